// What a locale file says about one bitmap font: metrics, the sprite holding
// the glyph images, paddings, glyphs and kerning pairs. The font code builds
// drawable fonts from it; nothing here draws.
#pragma once

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Left, top, right and bottom in pixels. The core cannot use the reflection
// module's CRect (it sits above the core), so paddings carry their own four
// fields with the same meaning.
struct CFontPadding
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const CFontPadding& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct CFontGlyph
{
    char16_t symbol = 0; // the first UTF-16 unit of the "symbol" text
    int32_t bitmapOffsetX = 0;
    int32_t bitmapOffsetY = 0;
    int32_t horzAdvance = -1; // -1: not given, the font code decides
};

struct CFontKernPair
{
    char16_t first = 0;
    char16_t second = 0;
    int32_t amount = 0;
};

struct CFontDescription
{
    int32_t ascent = 0;
    int32_t height = -1; // -1: not given
    CString sprite;
    CFontPadding texturePadding;
    CFontPadding letterPadding;
    std::vector<CFontGlyph> glyphs; // in file order
    std::vector<CFontKernPair> kernPairs; // in file order
};

} // namespace Engine
