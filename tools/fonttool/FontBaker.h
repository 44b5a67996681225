// Bakes a TrueType font into a font sprite and its locale description: each
// character rendered by FreeType into one atlas bitmap (white, coverage as
// alpha), one frame per character, and a locale file whose "font" element
// carries the metrics, one "char" per glyph and the font's kerning pairs.
// Used by fonttool and the demo-content generator.
#pragma once

#include "engine/resources/SprFileWriter.h"

#include <functional>
#include <string>

namespace Tools {

struct SFontBakeOptions
{
    std::string ttf; // path of the TrueType file
    int size = 24; // pixel size
    int first = 32, last = 126; // character range, both included
    std::string id = "default"; // the locale font id
    std::string sprite = "font"; // the sprite name
    std::string lang = "en"; // the locale holding the font
    // Transparent pixels added on every side of each glyph, declared as the
    // letter padding, so that a style can draw outlines and shadows there.
    int pad = 0;
    // Called with each glyph image (white, coverage as alpha, padded)
    // before it is added: colours, outlines and shadows of styled fonts.
    std::function<void(Engine::Resources::CBitmapIO::CImage&)> style;
};

struct SBakedFont
{
    Engine::Graphics::CSprFileWriter writer; // one sprite, one atlas bitmap
    std::string localeXml; // a whole locale file
    std::string fontXml; // the "font" element of that file alone
    std::vector<Engine::Resources::CBitmapIO::CImage> frames; // the glyph images, in character order
    int glyphCount = 0;
};

// False with the reason when the font cannot be read or the range is empty.
bool BakeFont(const SFontBakeOptions& options, SBakedFont& out, std::string& error);

} // namespace Tools
