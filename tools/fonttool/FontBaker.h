// Bakes a TrueType font into a font sprite and its locale description: each
// character rendered by FreeType (white, coverage as alpha) into a frame
// that holds its whole ink box with a transparent pixel all round, the
// frames laid out in square power-of-two atlas bitmaps (as many as they
// need), and a locale file whose "font" element carries the metrics, one
// "char" per glyph (its frame's offset from the pen's line box) and the
// font's kerning pairs. Characters the font has no glyph for are left out.
// Used by fonttool and the demo-content generator.
#pragma once

#include "engine/resources/SprFileWriter.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

struct SFontBakeOptions
{
    std::string ttf; // path of the TrueType file
    int size = 24; // pixel size
    int first = 32, last = 126; // character range, both included
    // Further ranges, both ends included, baked after the first one.
    std::vector<std::pair<int, int>> moreRanges;
    std::string id = "default"; // the locale font id
    std::string sprite = "font"; // the sprite name
    std::string lang = "en"; // the locale holding the font
    // Transparent pixels added on every side of each glyph, declared as the
    // letter padding, so that a style can draw outlines and shadows there.
    int pad = 0;
    // Called with each glyph image (white, coverage as alpha, padded)
    // before it is added: colours, outlines and shadows of styled fonts.
    // The line box (with its padding) is the image's rows lineTop to
    // lineTop + lineRows - 1; ink above or below it lies outside them.
    std::function<void(Engine::Resources::CBitmapIO::CImage&, int lineTop, int lineRows)> style;
};

struct SBakedFont
{
    Engine::Graphics::CSprFileWriter writer; // one sprite on square power-of-two atlases
    std::string localeXml; // a whole locale file
    std::string fontXml; // the "font" element of that file alone
    std::vector<Engine::Resources::CBitmapIO::CImage> frames; // the glyph images, in character order
    std::vector<int> codes; // the character of each frame
    int glyphCount = 0;
};

// False with the reason when the font cannot be read or the range is empty.
bool BakeFont(const SFontBakeOptions& options, SBakedFont& out, std::string& error);

} // namespace Tools
