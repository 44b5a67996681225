#include "tools/fonttool/FontBaker.h"

#include "tools/common/XmlText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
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
    if (options.first < 1 || options.last > 0xFFFF || options.first > options.last || options.size < 1 ||
        options.size > 512 || options.pad < 0 || options.pad > 64) {
        error = "invalid character range or size";
        return false;
    }
    SFreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(ft.library, options.ttf.c_str(), 0, &ft.face) != 0) {
        error = "'" + options.ttf + "' is not a font FreeType can read";
        return false;
    }
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.size)) != 0) {
        error = "the font has no size " + std::to_string(options.size);
        return false;
    }
    const int ascent = Round26(ft.face->size->metrics.ascender);
    const int height = std::max(1, ascent - Round26(ft.face->size->metrics.descender));
    const int pad = options.pad;

    // One frame per character, all as high as the line, a transparent column
    // on each side so filtering never picks up a neighbour in the atlas.
    std::vector<CBitmapIO::CImage> frames;
    std::ostringstream chars;
    for (int code = options.first; code <= options.last; ++code) {
        int advance = 0, left = 0;
        CBitmapIO::CImage image;
        image.m_height = height + 2 * pad;
        image.m_width = 2 + 2 * pad;
        if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = ft.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            advance = Round26(slot->advance.x);
            left = slot->bitmap_left;
            image.m_width = int(bitmap.width) + 2 + 2 * pad;
            image.m_data.assign(size_t(image.m_width) * size_t(image.m_height) * 4, 0);
            for (int y = 0; y < int(bitmap.rows); ++y) {
                const int row = ascent - slot->bitmap_top + y;
                if (row < 0 || row >= height)
                    continue;
                for (int x = 0; x < int(bitmap.width); ++x) {
                    const uint8_t coverage = bitmap.buffer[y * bitmap.pitch + x];
                    uint8_t* p = &image.m_data[(size_t(row + pad) * size_t(image.m_width) + size_t(x + 1 + pad)) * 4];
                    p[0] = p[1] = p[2] = 0xFF;
                    p[3] = coverage;
                }
            }
        } else {
            image.m_data.assign(size_t(image.m_width) * size_t(image.m_height) * 4, 0);
        }
        if (options.style)
            options.style(image);
        frames.push_back(std::move(image));
        chars << "      <char symbol=\"" << Escape(EncodeUTF8(unsigned(code))) << "\" bitmap_offset_x=\"" << left - 1
              << "\" bitmap_offset_y=\"0\" horz_advance=\"" << advance << "\"/>\n";
    }

    std::ostringstream kerning;
    if (FT_HAS_KERNING(ft.face)) {
        for (int a = options.first; a <= options.last; ++a) {
            const FT_UInt ga = FT_Get_Char_Index(ft.face, FT_ULong(a));
            if (!ga)
                continue;
            for (int b = options.first; b <= options.last; ++b) {
                const FT_UInt gb = FT_Get_Char_Index(ft.face, FT_ULong(b));
                FT_Vector delta{};
                if (!gb || FT_Get_Kerning(ft.face, ga, gb, FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int amount = Round26(delta.x);
                if (amount != 0)
                    kerning << "      <kern_pair first=\"" << Escape(EncodeUTF8(unsigned(a))) << "\" second=\""
                            << Escape(EncodeUTF8(unsigned(b))) << "\" amount=\"" << amount << "\"/>\n";
            }
        }
    }

    out.writer.AddSprite(options.sprite.c_str(), frames, true);
    out.glyphCount = int(frames.size());
    out.frames = std::move(frames);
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
