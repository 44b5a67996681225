/*
 * Bakes fonts, writes the results as a sprite file and a locale file, loads both back through the
 * engine and compares them with what was asked for. One test builds a CFont from the pair and
 * checks counts and metrics, another renders the same characters again with FreeType and compares
 * pixels, and the last covers refusals. Glyph descriptions and sprite frames are paired by index
 * throughout, so the order of the characters matters as much as their number.
 */
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "tools/fonttool/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Adds the bake-and-reload round trip and the atlas shape check to the sprite file fixture, whose
// Write, Path and manager() do the file work.
class FontBaker : public CSprFileTest
{
protected:
    // Bakes, writes and loads the font: its description and sprite file.
    ref_ptr<CSprFile> BakeAndLoad(const Tools::SFontBakeOptions& options, CFontDescription& description)
    {
        Tools::SBakedFont baked;
        std::string error;
        // The ASSERT macros return without a value, so they cannot be used in a helper that
        // returns a pointer. A failed bake is recorded here and the steps below still run, which
        // is why the caller asserts on the pointer it gets.
        EXPECT_TRUE(Tools::BakeFont(options, baked, error)) << error;
        Write("spr/font.spr", baked.writer);
        // The unnamed stream is closed at the end of this statement, so the text is fully on disk
        // before the locale manager reads it.
        std::ofstream(Path("Locale.xml"), std::ios::binary) << baked.localeXml;
        CLocaleManager locales;
        locales.Load("Locale.xml");
        locales.SetActiveLocale(options.lang.c_str());
        // Assigned to the caller's object because the locale manager is local and gone once this
        // function returns.
        description = locales.FindFont(options.id.c_str());
        return manager().LoadSprFile("spr/font.spr", false);
    }

    // Every bitmap of the file is square with a power-of-two side.
    static void ExpectSquareAtlases(const CSprFile& file)
    {
        for (const auto& entry : file.GetBitmapEntries()) {
            const int side = entry->image->GetWidth();
            EXPECT_EQ(entry->image->GetHeight(), side);
            // Clearing the lowest set bit of a power of two leaves nothing: 256 & 255 is 0, while
            // 96 & 95 is 64. The test for a positive side is needed because 0 would pass the bit
            // test too.
            EXPECT_TRUE(side > 0 && (side & (side - 1)) == 0) << side;
        }
    }
};

TEST_F(FontBaker, ABakedFontLoadsThroughTheLocaleAndTheSpriteFile)
{
    // Skips instead of failing where the system font is absent, since the expected counts below
    // hold for this face.
    if (!std::filesystem::exists(kDejaVu))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Tools::SFontBakeOptions options;
    options.ttf = kDejaVu;
    options.size = 24;
    options.id = "main";
    options.sprite = "font_main";
    Tools::SBakedFont baked;
    std::string error;
    ASSERT_TRUE(Tools::BakeFont(options, baked, error)) << error;
    // The default range 32 to 126 includes both ends: 126 - 32 + 1 = 95, so '~' has index 94
    // below.
    EXPECT_EQ(baked.glyphCount, 95);
    Write("spr/font.spr", baked.writer);
    std::ofstream(Path("Locale.xml"), std::ios::binary) << baked.localeXml;

    CLocaleManager locales;
    locales.Load("Locale.xml");
    locales.SetActiveLocale("en");
    const CFontDescription& description = locales.FindFont("main");
    ASSERT_EQ(description.glyphs.size(), 95u);
    EXPECT_EQ(description.glyphs[0].symbol, u' ');
    EXPECT_EQ(description.glyphs[94].symbol, u'~');

    ref_ptr<CSprFile> file = manager().LoadSprFile("spr/font.spr", false);
    ASSERT_TRUE(file);
    ExpectSquareAtlases(*file);
    ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), description);
    EXPECT_EQ(font->GetGlyphCount(), 95);
    EXPECT_EQ(font->GetHeight(), description.height);
    // Loose bounds on purpose: the line height comes from the face's own metrics, which exceed the
    // 24 pixel size, so only 25 to 31 is accepted.
    EXPECT_GT(font->GetHeight(), 24);
    EXPECT_LT(font->GetHeight(), 32);
    // Proportional: 'i' narrower than 'W', both plausible at 24 px.
    EXPECT_LT(font->GetCharWidth(u'i'), font->GetCharWidth(u'W'));
    EXPECT_GT(font->GetCharWidth(u'W'), 15);
    // The width of a text is the sum of its character widths plus the kerning of each neighbouring
    // pair. Five letters make four pairs, and nothing is added after the last one.
    EXPECT_EQ(font->GetTextWidth("Hello"),
              float(font->GetCharWidth(u'H') + font->GetCharWidth(u'e') + 2 * font->GetCharWidth(u'l') +
                    font->GetCharWidth(u'o')) +
                  float(font->GetKerning(u'H', u'e') + font->GetKerning(u'e', u'l') + font->GetKerning(u'l', u'l') +
                        font->GetKerning(u'l', u'o')));
    // Every glyph is one piece of an atlas.
    for (int frame = 0; frame < 95; ++frame) {
        SSpritePiece piece;
        ASSERT_TRUE(font->GetSprite().GetSpriteRecord()->GetPiece(frame, 0, piece));
        EXPECT_GE(piece.texture, 0);
        // A single piece means the glyph was not split, neither within an atlas nor across two of
        // them.
        EXPECT_EQ(font->GetSprite().GetSpriteRecord()->GetPieceCount(frame), 1);
    }
}

// Accents above capitals reach above the font's ascent ('Ă', 'Ż' in the
// bold face at 30 px): each glyph's frame holds FreeType's whole bitmap at
// the place the pen puts it, in square power-of-two atlases, and
// characters the font lacks are left out.
TEST_F(FontBaker, EveryGlyphsWholeInkLandsInTheAtlasWhereThePenDrawsIt)
{
    if (!std::filesystem::exists(kDejaVuBold))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Tools::SFontBakeOptions options;
    options.ttf = kDejaVuBold;
    options.size = 30;
    options.first = 32, options.last = 0x17F;
    // This range must add nothing to the glyph count checked below, which shows that characters
    // without a glyph are dropped and get no empty frame.
    options.moreRanges = {{0x378, 0x379}}; // unassigned
    CFontDescription description;
    ref_ptr<CSprFile> file = BakeAndLoad(options, description);
    ASSERT_TRUE(file);
    ExpectSquareAtlases(*file);
    const CSprFile::CSpriteEntry* sprite = file->FindSprite("font");
    ASSERT_TRUE(sprite);
    // The loop below uses one index for both the glyph description and the sprite frame, so the
    // two counts must agree before it starts.
    ASSERT_EQ(int(description.glyphs.size()), sprite->GetFrameCount());
    // 32-126, 160-383: the C1 controls and the unassigned codes have no glyph.
    EXPECT_EQ(description.glyphs.size(), 95u + 224u);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kDejaVuBold, 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both, which gives the same 30 pixel size
    // as the bake.
    FT_Set_Pixel_Sizes(face, 0, 30);
    // FreeType gives the ascender in 64ths of a pixel; adding 32 before the division rounds to the
    // nearest pixel. For example 1830 is 28.6 pixels, and (1830 + 32) / 64 gives 29.
    const int ascent = int((face->size->metrics.ascender + 32) / 64);
    // Guards the premise of the test: if no bitmap rose above the ascent, the comparisons could
    // pass without ever meeting a tall accent.
    bool sawInkAboveTheLine = false;
    for (size_t i = 0; i < description.glyphs.size(); ++i) {
        const CFontGlyph& glyph = description.glyphs[i];
        ASSERT_EQ(FT_Load_Char(face, glyph.symbol, FT_LOAD_RENDER), 0);
        // Refers to the face's one glyph slot, which the next FT_Load_Char overwrites, so it is
        // good for this round of the loop only.
        const FT_Bitmap& ink = face->glyph->bitmap;
        sawInkAboveTheLine = sawInkAboveTheLine || (ink.rows > 0 && face->glyph->bitmap_top > ascent);
        // The frame's pixels by position on the line: one piece, a whole glyph.
        ASSERT_EQ(sprite->GetPieceCount(int(i)), 1);
        SSpritePiece piece;
        ASSERT_TRUE(sprite->GetPiece(int(i), 0, piece));
        const CBitmap& atlas = *file->GetBitmapEntries()[size_t(piece.texture)]->image;
        const CSprFrame& source = sprite->sprite->m_frames[i]->m_pieces[0];
        // Turns a position on the line into one in the frame by taking off the glyph's offset,
        // then into an atlas index through the piece's corner. Outside the frame it returns -1,
        // which no coverage from 0 to 255 equals, so ink cut off by the frame fails the
        // comparison.
        auto alphaAt = [&](int x, int y) -> int { // line coordinates, pen at 0
            const int fx = x - glyph.bitmapOffsetX, fy = y - glyph.bitmapOffsetY;
            if (fx < 0 || fy < 0 || fx >= piece.width || fy >= piece.height)
                return -1;
            return int(
                atlas.GetPixels()[size_t(source.m_top + fy) * size_t(atlas.GetWidth()) + size_t(source.m_left + fx)] >>
                24);
        };
        int inkPixels = 0, framePixels = 0;
        for (int y = 0; y < int(ink.rows); ++y)
            for (int x = 0; x < int(ink.width); ++x) {
                // Rows are pitch bytes apart, which may be more than the width, so the index steps
                // by pitch.
                const int coverage = ink.buffer[y * ink.pitch + x];
                inkPixels += coverage != 0;
                // bitmap_top counts upwards from the baseline while rows count downwards from the
                // top of the line, hence the subtraction. With an ascent of 28 and a bitmap_top of
                // 31 the first row lands at -3, above the line.
                EXPECT_EQ(alphaAt(face->glyph->bitmap_left + x, ascent - face->glyph->bitmap_top + y), coverage)
                    << "U+" << std::hex << glyph.symbol << std::dec << " at " << x << "," << y;
            }
        int darkClearPixels = 0;
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x) {
                const uint32_t pixel =
                    atlas.GetPixels()[size_t(source.m_top + y) * size_t(atlas.GetWidth()) + size_t(source.m_left + x)];
                framePixels += (pixel >> 24) != 0;
                // Clear pixels are white: the software renderer's blend
                // leaves what lies under them untouched.
                darkClearPixels += (pixel >> 24) == 0 && (pixel & 0xFFFFFF) != 0xFFFFFF;
            }
        // The loop above found each ink pixel at its place, so equal counts leave no room for
        // stray pixels elsewhere in the frame, such as parts of a neighbouring glyph.
        EXPECT_EQ(framePixels, inkPixels) << "U+" << std::hex << glyph.symbol << ": nothing but the ink";
        EXPECT_EQ(darkClearPixels, 0) << "U+" << std::hex << glyph.symbol;
    }
    EXPECT_TRUE(sawInkAboveTheLine);
    // The face goes before the library, because closing the library also destroys the faces still
    // open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Covers three refusals: a file that is not a font, a range whose end lies before its start, and a
// well-formed range in which the font has no glyph. The first must name the file, and the last
// must give its exact message.
TEST_F(FontBaker, AFileThatIsNoFontIsRefusedWithItsName)
{
    std::ofstream(Path("bad.ttf")) << "not a font";
    Tools::SFontBakeOptions options;
    options.ttf = Path("bad.ttf");
    Tools::SBakedFont baked;
    std::string error;
    EXPECT_FALSE(Tools::BakeFont(options, baked, error));
    EXPECT_NE(error.find("bad.ttf': not a font"), std::string::npos) << error;
    options.ttf = kDejaVu;
    options.first = 127, options.last = 32;
    EXPECT_FALSE(Tools::BakeFont(options, baked, error));
    options.first = 0x378, options.last = 0x379;
    EXPECT_FALSE(Tools::BakeFont(options, baked, error)) << "no glyph in the range";
    EXPECT_EQ(error, "the font has no glyph in the character range");
}

} // namespace
