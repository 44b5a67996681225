#include "tools/fonttool/FontBaker.h"

#include "tools/common/XmlText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace Tools {

namespace {

using Engine::Resources::CBitmapIO;

std::string EncodeUTF8(unsigned code)
{
    std::string s;
    if (code < 0x80) {
        s += char(code);
    } else if (code < 0x800) {
        s += char(0xC0 | (code >> 6));
        s += char(0x80 | (code & 0x3F));
    } else {
        s += char(0xE0 | (code >> 12));
        s += char(0x80 | ((code >> 6) & 0x3F));
        s += char(0x80 | (code & 0x3F));
    }
    return s;
}

// The apostrophe as an entity too, as the baked files have always had it.
std::string Escape(const std::string& text)
{
    return EscapeXmlText(text, true);
}

struct SFreeType
{
    ~SFreeType()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

int Round26(FT_Pos value)
{
    return int((value + (value >= 0 ? 32 : -32)) / 64);
}

} // namespace

bool BakeFont(const SFontBakeOptions& options, SBakedFont& out, std::string& error)
{
    std::vector<std::pair<int, int>> ranges{{options.first, options.last}};
    ranges.insert(ranges.end(), options.moreRanges.begin(), options.moreRanges.end());
    bool rangesValid = true;
    for (const auto& [first, last] : ranges)
        rangesValid = rangesValid && first >= 1 && last <= 0xFFFF && first <= last;
    if (!rangesValid || options.size < 1 || options.size > 512 || options.pad < 0 || options.pad > 64) {
        error = "invalid character range or size";
        return false;
    }
    SFreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(ft.library, options.ttf.c_str(), 0, &ft.face) != 0) {
        error = "cannot read '" + options.ttf + "': not a font FreeType can read";
        return false;
    }
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.size)) != 0) {
        error = "the font has no size " + std::to_string(options.size);
        return false;
    }
    const int ascent = Round26(ft.face->size->metrics.ascender);
    const int height = std::max(1, ascent - Round26(ft.face->size->metrics.descender));
    const int pad = options.pad;

    // The characters the font has, each once, in the order of the ranges.
    std::vector<int> codes;
    std::set<int> seen;
    for (const auto& [first, last] : ranges)
        for (int code = first; code <= last; ++code)
            if (FT_Get_Char_Index(ft.face, FT_ULong(code)) != 0 && seen.insert(code).second)
                codes.push_back(code);

    // One frame per character: the ink box (with the style's padding) and
    // a transparent pixel all round, so filtering never reads past it.
    std::vector<CBitmapIO::CImage> frames;
    std::vector<int> baked;
    std::ostringstream chars;
    for (const int code : codes) {
        if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int advance = Round26(slot->advance.x);
        const int left = slot->bitmap_left;
        // The canvas spans the line box and the ink, whichever reaches
        // further, with the padding around: rows in line terms r0 to r1.
        const int inkTop = ascent - slot->bitmap_top;
        const int r0 = std::min(0, inkTop) - pad, r1 = std::max(height, inkTop + int(bitmap.rows)) + pad;
        CBitmapIO::CImage canvas;
        canvas.m_width = int(bitmap.width) + 2 + 2 * pad;
        canvas.m_height = r1 - r0;
        canvas.m_data.assign(size_t(canvas.m_width) * size_t(canvas.m_height) * 4, 0);
        for (int y = 0; y < int(bitmap.rows); ++y)
            for (int x = 0; x < int(bitmap.width); ++x) {
                uint8_t* p =
                    &canvas.m_data[(size_t(inkTop + y - r0) * size_t(canvas.m_width) + size_t(x + 1 + pad)) * 4];
                p[0] = p[1] = p[2] = 0xFF;
                p[3] = bitmap.buffer[y * bitmap.pitch + x];
            }
        if (options.style)
            options.style(canvas, -pad - r0, height + 2 * pad);
        // Cropped to the rows that hold anything, one clear row kept above
        // and below.
        const size_t rowBytes = size_t(canvas.m_width) * 4;
        int top = canvas.m_height, bottom = -1;
        for (int y = 0; y < canvas.m_height; ++y)
            for (int x = 0; x < canvas.m_width; ++x)
                if (canvas.m_data[size_t(y) * rowBytes + size_t(x) * 4 + 3] != 0) {
                    top = std::min(top, y);
                    bottom = y;
                    break;
                }
        CBitmapIO::CImage image;
        image.m_width = canvas.m_width;
        int offsetY = 0;
        if (bottom < 0) {
            image.m_height = 1; // no ink: a clear row keeps the frame
        } else {
            image.m_height = bottom - top + 3;
            offsetY = r0 + top - 1 + pad;
        }
        image.m_data.assign(size_t(image.m_width) * size_t(image.m_height) * 4, 0);
        if (bottom >= 0)
            std::memcpy(&image.m_data[rowBytes], &canvas.m_data[size_t(top) * rowBytes],
                        size_t(bottom - top + 1) * rowBytes);
        // A clear pixel is stored white: the software renderer blends
        // D + floor((S - D)(a + 1) / 256), which leaves the picture under a
        // clear pixel as it is only when S is at least D; a clear black one
        // would darken it one step, and text would differ from the GPU
        // renderers' wherever a glyph's clear border overlaps a neighbour.
        for (size_t i = 0; i < image.m_data.size(); i += 4)
            if (image.m_data[i + 3] == 0)
                image.m_data[i] = image.m_data[i + 1] = image.m_data[i + 2] = 0xFF;
        frames.push_back(std::move(image));
        baked.push_back(code);
        chars << "      <char symbol=\"" << Escape(EncodeUTF8(unsigned(code))) << "\" bitmap_offset_x=\"" << left - 1
              << "\" bitmap_offset_y=\"" << offsetY << "\" horz_advance=\"" << advance << "\"/>\n";
    }
    if (frames.empty()) {
        error = "the font has no glyph in the character range";
        return false;
    }

    std::ostringstream kerning;
    if (FT_HAS_KERNING(ft.face)) {
        std::vector<FT_UInt> glyphs;
        for (const int code : baked)
            glyphs.push_back(FT_Get_Char_Index(ft.face, FT_ULong(code)));
        for (size_t i = 0; i < baked.size(); ++i) {
            const int a = baked[i];
            for (size_t j = 0; j < baked.size(); ++j) {
                const int b = baked[j];
                FT_Vector delta{};
                if (FT_Get_Kerning(ft.face, glyphs[i], glyphs[j], FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int amount = Round26(delta.x);
                if (amount != 0)
                    kerning << "      <kern_pair first=\"" << Escape(EncodeUTF8(unsigned(a))) << "\" second=\""
                            << Escape(EncodeUTF8(unsigned(b))) << "\" amount=\"" << amount << "\"/>\n";
            }
        }
    }

    // A letter drawn in pieces would gain nothing: each glyph stays whole.
    // One atlas whenever the glyphs fit the largest, however empty it
    // stays: a text's glyphs then draw from one texture.
    Engine::Graphics::SSprPackOptions pack;
    pack.minFill = 0;
    out.writer.SetPackOptions(pack);
    out.writer.AddPackedSprite(options.sprite.c_str(), frames, false);
    out.glyphCount = int(frames.size());
    out.frames = std::move(frames);
    out.codes = std::move(baked);
    std::ostringstream font;
    font << "    <font id=\"" << Escape(options.id) << "\" sprite=\"" << Escape(options.sprite) << "\" ascent=\""
         << ascent << "\" height=\"" << height << "\""
         << " texture_padding_left=\"0\" texture_padding_top=\"0\" texture_padding_right=\"0\""
            " texture_padding_bottom=\"0\" letter_padding_left=\""
         << pad << "\" letter_padding_top=\"" << pad << "\" letter_padding_right=\"" << pad
         << "\" letter_padding_bottom=\"" << pad << "\">\n"
         << chars.str() << kerning.str() << "    </font>\n";
    out.fontXml = font.str();
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<locales active=\"" << Escape(options.lang) << "\">\n"
        << "  <locale lang=\"" << Escape(options.lang) << "\">\n"
        << "    <fonts>\n"
        << out.fontXml << "    </fonts>\n"
        << "  </locale>\n"
        << "</locales>\n";
    out.localeXml = xml.str();
    return true;
}

} // namespace Tools
