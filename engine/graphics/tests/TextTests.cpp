#include "engine/graphics/Font.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "testsupport/SpriteFixtures.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

struct SFontChar
{
    char16_t code;
    int width, height;
};

// Characters ' ' 4, 'a' 6, 'b' 6, 'W' 12 pixels wide and 10 high, all cut
// from one texture; kerning ('a', 'b') = -2.
const std::vector<SFontChar> kChars = {{u' ', 4, 10}, {u'a', 6, 10}, {u'b', 6, 10}, {u'W', 12, 10}};

class Text : public CSpriteQueueTest
{
protected:
    void SetUp() override
    {
        CSpriteQueueTest::SetUp();
        file->textures.push_back(MakeTexture(64, 64));
        file->records.push_back(&record);
        record.name = "font";
    }

    CFontDescription Describe(const std::vector<SFontChar>& chars)
    {
        CFontDescription d;
        d.sprite = "font";
        int u = 0;
        record.frames.clear();
        for (const SFontChar& c : chars) {
            SSpritePiece piece = WholePiece(c.width, c.height, 0);
            piece.u = float(u) / 64, piece.du = piece.dv = 1.0f / 64;
            u += c.width;
            record.frames.push_back({c.width, c.height, {piece}});
            CFontGlyph g;
            g.symbol = c.code;
            d.glyphs.push_back(g);
        }
        d.kernPairs.push_back({u'a', u'b', -2});
        return d;
    }
    ref_ptr<CFont> Make(const CFontDescription& d) { return graphics().CreateFont(file.get_raw(), d); }
    // A renderer with the default font, collecting glyphs.
    CTextRenderer& Collecting()
    {
        font = Make(Describe(kChars));
        text.SetFont(font.get_raw());
        text.SetCollect(true);
        return text;
    }
    std::string Codes() const
    {
        std::string s;
        for (const SGlyphRecord& g : const_cast<CTextRenderer&>(text).GetGlyphList())
            s += char(g.code);
        return s;
    }
    const SGlyphRecord& Glyph(size_t i) { return text.GetGlyphList().at(i); }

    CFakeSpriteRecord record; // outlives every font of the test
    ref_ptr<CFakeSpriteFile> file{new CFakeSpriteFile};
    ref_ptr<CFont> font;
    CTextRenderer text;
};

TEST_F(Text, FontMetricsFollowTheDescriptionAndTheFrames)
{
    CFontDescription d = Describe(kChars);
    d.glyphs[3].horzAdvance = 11;
    d.glyphs[3].bitmapOffsetY = 2;
    d.letterPadding = {1, 1, 1, 1};
    d.texturePadding = {2, 3, 2, 3};
    ref_ptr<CFont> f = Make(d);
    EXPECT_EQ(f->FindGlyph(u'a')->advance, 4); // frame width minus the letter padding
    EXPECT_EQ(f->FindGlyph(u'W')->advance, 11);
    EXPECT_EQ(f->FindGlyph(u'W')->frame, 3);
    EXPECT_EQ(f->FindGlyph(u'W')->offsetY, 2);
    EXPECT_EQ(f->GetCharWidth(u'a'), 8); // plus the texture padding
    EXPECT_EQ(f->GetCharWidth(u'z'), 0);
    EXPECT_EQ(f->GetFixedWidth(), -1);
    EXPECT_EQ(f->GetHeight(), 10 + 6 - 2); // frame height: texture padding in, letter padding out
    d.height = 20;
    EXPECT_EQ(Make(d)->GetHeight(), 26);

    ref_ptr<CFont> fixed = Make(Describe({{u'a', 7, 9}, {u'b', 7, 9}}));
    EXPECT_EQ(fixed->GetFixedWidth(), 7);
    EXPECT_EQ(fixed->GetHeight(), 9);
}

TEST_F(Text, MeasuringAppliesKerningAndSpacingWithinASequenceOnly)
{
    ref_ptr<CFont> f = Make(Describe(kChars));
    EXPECT_EQ(f->GetTextWidth("ab"), 10); // 6 + 6 - 2
    EXPECT_EQ(f->GetTextWidth("a\tb"), 12); // the tab restarts the sequence (tab width 0)
    EXPECT_EQ(f->GetTextWidthW(u"a\tb", 16, -1, 2), 2 * (6 + 16 + 6));
    EXPECT_EQ(f->GetTextWidthW(u"abW", 0, 2, 1), 10);
    EXPECT_EQ(f->GetTextWidth("aza"), 12); // a missing character measures 0
    EXPECT_EQ(f->GetTextWidth(nullptr), 0);
    f->letterSpacing = 1;
    EXPECT_EQ(f->GetTextWidth("aaa"), 20);
}

TEST_F(Text, FontsThatDoNotFitTheirSpriteFailWithTheirMessages)
{
    CFontDescription missing = Describe(kChars);
    missing.sprite = "nope";
    EXPECT_EQ(EngineTest::ThrownMessage([&] { Make(missing); }), "Can't find anim sprite 'nope'");

    CFontDescription fewer = Describe(kChars);
    record.frames.pop_back();
    EXPECT_EQ(EngineTest::ThrownMessage([&] { Make(fewer); }),
              "CFont::CheckForValidSprite(...) : Invalid number of frames (3 - found, 4 - should be, sprite = font)");

    CFontDescription uneven = Describe({{u'a', 6, 10}, {u'b', 6, 11}});
    EXPECT_EQ(EngineTest::ThrownMessage([&] { Make(uneven); }),
              "CFont::CheckForValidSprite(...) : Font characters must have same height");
    uneven.height = 12; // a given height allows frames of any height
    EXPECT_EQ(Make(uneven)->GetHeight(), 12);
    EXPECT_TRUE(file->instances.empty());
}

TEST_F(Text, FontMetricsThatAddUpPastAnIntAreRefused)
{
    // Fonts of a locale file, over the frames of kChars (6 x 10 for 'a'):
    // each number fits, but a sum the font or the renderer makes of them
    // may not. A font that loads is measured and drawn.
    const struct
    {
        const char* attrs; // of the font element
        const char* glyphs; // of every character element
        const char* error; // null: loads
    } cases[] = {
        {"texture_padding_left=\"2147483600\"", "", nullptr},
        {"texture_padding_left=\"2147483647\"", "",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the width of character 0 is out of range"},
        {"letter_padding_left=\"-2147483648\"", "",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the advance of character 0 is out of range"},
        {"", "bitmap_offset_x=\"2147483647\"", nullptr},
        {"texture_padding_left=\"1\"", "bitmap_offset_x=\"2147483647\"",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the horizontal offset of character 0 is out of range"},
        {"letter_padding_top=\"-2147483648\"", "",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the vertical offset of character 0 is out of range"},
        {"texture_padding_left=\"2147483640\" letter_padding_left=\"-10\"",
         "horz_advance=\"0\" bitmap_offset_x=\"-20\"",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the horizontal offset of a missing character is out of "
         "range"},
        {"height=\"2147483647\" texture_padding_top=\"1\"", "",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the height is out of range"},
        {"height=\"2147483640\" texture_padding_top=\"3\" texture_padding_bottom=\"3\"", "",
         "CFont::CFont(...) : FAILED : font of sprite 'font' : the drawn height is out of range"},
    };
    for (const auto& c : cases) {
        // The paddings a font must give: 0 where the case gives none.
        std::string attrs = c.attrs;
        for (const char* side : {"left", "top", "right", "bottom"})
            for (const char* padding : {"texture_padding_", "letter_padding_"})
                if (attrs.find(std::string(padding) + side + "=") == std::string::npos)
                    attrs += std::string(" ") + padding + side + "=\"0\"";
        std::string xml = "<root><locale lang=\"en\"><fonts><font id=\"f\" sprite=\"font\" ascent=\"8\" " + attrs + ">";
        for (const char* symbol : {" ", "a", "b", "W"})
            xml += std::string("<char symbol=\"") + symbol + "\" " + c.glyphs + "/>";
        xml += "</font></fonts></locale></root>";
        CXMLFile file;
        file.ParseFromMemory(xml.data(), xml.size());
        CLocaleManager locale;
        locale.LoadFromXML(file.GetRoot());
        CFontDescription d = locale.FindFont("f");
        Describe(kChars); // the frames
        const std::string message = EngineTest::ThrownMessage([&] {
            font = Make(d);
            text.SetFont(font.get_raw());
            text.SetCollect(true);
            (void)font->GetTextWidth("ab z");
            text.DrawText(0, 0, "ab z");
            (void)text.GetTextExtent("ab z", 100, 0, false);
        });
        EXPECT_EQ(message, c.error ? c.error : "(nothing thrown)") << c.attrs << " " << c.glyphs;
        text.SetFont(nullptr);
        font = nullptr;
    }
}

TEST_F(Text, GlyphsArePlacedWithKerningTabsAndMissingCharacters)
{
    CTextRenderer& t = Collecting();
    t.DrawText(100, 50, "ab\taz");
    ASSERT_EQ(Codes(), "abaz");
    EXPECT_EQ(Glyph(0).x, 100);
    EXPECT_EQ(Glyph(1).x, 104); // kerned
    EXPECT_EQ(Glyph(2).x, 126); // after the tab: 110 + 16, no kerning across it
    EXPECT_EQ(Glyph(3).x, 132);
    EXPECT_EQ(Glyph(3).frame, 0); // missing: frame 0, advance 0
    EXPECT_EQ(Glyph(3).centerX, 132);
    EXPECT_EQ(Glyph(1).frame, 2);
    EXPECT_EQ(Glyph(0).y, 50);
    EXPECT_EQ(Glyph(0).color, 0xFFFFFFFFu);
}

TEST_F(Text, LinesAlignInTheBoxWithoutWrapping)
{
    CTextRenderer& t = Collecting();
    // Two lines exactly filling the box, vertically centred: the box top.
    t.DrawText(10, 20, "a\nb", 100, 20, TextLayout_VCenter, 0);
    ASSERT_EQ(Codes(), "ab");
    EXPECT_EQ(Glyph(0).y, 20);
    EXPECT_EQ(Glyph(1).y, 30);
    t.GetGlyphList().clear();

    struct SCase
    {
        int layout;
        float x, y;
    } cases[] = {
        {TextLayout_Left, 10, 20},
        {TextLayout_Center, 10 + 39, 20}, // floor((100 - 22) / 2)
        {TextLayout_Right, 10 + 78, 20},
        {TextLayout_Bottom, 10, 20 + 40},
        {TextLayout_Center | TextLayout_VCenter, 10 + 39, 20 + 20},
    };
    for (const SCase& c : cases) {
        t.GetGlyphList().clear();
        t.DrawText(10, 20, "a W", 100, 50, c.layout, 0);
        ASSERT_EQ(Codes(), "a W") << c.layout;
        EXPECT_EQ(Glyph(0).x, c.x) << c.layout;
        EXPECT_EQ(Glyph(0).y, c.y) << c.layout;
    }
}

TEST_F(Text, TabsAtAScaleLandWhereTheyWereMeasured)
{
    CTextRenderer& t = Collecting();
    t.DrawText(0, 0, "a\tb", 200, 0, 2, 2, TextLayout_Right, 0);
    ASSERT_EQ(Codes(), "ab");
    // Right-aligned: the last glyph ends exactly at the box's right edge.
    EXPECT_EQ(Glyph(1).x + 2 * 6, 200);
}

TEST_F(Text, WrappingBreaksAtWordsKeepsIndentsAndNeverCutsAWord)
{
    CTextRenderer& t = Collecting();
    // Box 30 wide: "aa" 12, space 4. The leading spaces indent the first
    // line, the space before a moved word goes, the line feed's space
    // indents, and "WWWW" (48) takes a line of its own.
    t.DrawText(0, 0, "  aa aa aa\n aa WWWW", 30, 0, TextLayout_WordWrap, 0);
    ASSERT_EQ(Codes(), "aaaaaaaaWWWW");
    const float xs[] = {8, 14, 0, 6, 16, 22, 4, 10, 0, 12, 24, 36};
    const float ys[] = {0, 0, 10, 10, 10, 10, 20, 20, 30, 30, 30, 30};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(Glyph(i).x, xs[i]) << i;
        EXPECT_EQ(Glyph(i).y, ys[i]) << i;
    }
}

TEST_F(Text, JustifiedTextSpreadsEveryLineOfAParagraphButItsLast)
{
    CTextRenderer& t = Collecting();
    // Box 40: "a a a a a" wraps to "a a a a" + "a"; the paragraph after the
    // line feed is one line and stays left.
    t.DrawText(0, 0, "a a a a a a\na a", 40, 0, TextLayout_WordWrap | TextLayout_Justify, 0);
    ASSERT_EQ(Codes(), "aaaaaaaa");
    // First line: four words, gap (40 - 24) / 3 = 5.33, offsets floored.
    const float xs[] = {0, 11, 22, 34, 0, 10, 0, 10};
    const float ys[] = {0, 0, 0, 0, 10, 10, 20, 20};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Glyph(i).x, xs[i]) << i;
        EXPECT_EQ(Glyph(i).y, ys[i]) << i;
    }
}

TEST_F(Text, WrappedLinesAlignByTheirWordsAndGaps)
{
    CTextRenderer& t = Collecting();
    t.DrawText(0, 0, "a a", 40, 0, TextLayout_WordWrap | TextLayout_Right, 0);
    ASSERT_EQ(Codes(), "aa");
    EXPECT_EQ(Glyph(1).x + 6, 40);
    EXPECT_EQ(Glyph(0).x, 40 - 16);
}

TEST_F(Text, MeasuringGivesTheExtentAndDrawsNothing)
{
    CTextRenderer& t = Collecting();
    t.SetCollect(false);
    EXPECT_EQ(t.GetTextExtent("", 100, 0, false).x, 0);
    EXPECT_EQ(t.GetTextExtent("", 100, 0, false).y, 0);
    const Geometry::CVector2 e = t.GetTextExtent("ab\nW", 100, TextLayout_VCenter, false);
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 20);
    const Geometry::CVector2 wrapped = t.GetTextExtent("aa aa", 20, TextLayout_WordWrap, false);
    EXPECT_EQ(wrapped.x, 12);
    EXPECT_EQ(wrapped.y, 20);
    EXPECT_TRUE(draws().empty());
}

TEST_F(Text, WithoutAFontNothingIsDrawnOrMeasured)
{
    CTextRenderer t;
    t.DrawText(0, 0, "ab");
    EXPECT_EQ(t.GetTextExtent("ab", 0, 0, false).x, 0);
    EXPECT_EQ(t.DrawLine(0, 0, u"ab", 2, 1, 1, 0, 0), 0);
    EXPECT_EQ(t.GetFontHeight(), 0);
    EXPECT_TRUE(draws().empty());
}

TEST_F(Text, APageOfTextInOneFontIsOneDrawCall)
{
    font = Make(Describe(kChars));
    text.SetFont(font.get_raw());
    text.SetColor(0xFF00FF00u);
    std::string page;
    for (int i = 0; i < 200; ++i)
        page += i % 7 == 6 ? "W " : "ab ";
    text.DrawText(20, 30, page.c_str(), 400, 300, TextLayout_WordWrap, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_GT(draws()[0].count, 300);
    // The first glyph's quad at the pen, the colour carried.
    ASSERT_FALSE(draws()[0].vertices.empty());
    float minX = 1e9f, minY = 1e9f;
    for (const SRecordedVertex& v : draws()[0].vertices)
        minX = std::min(minX, v.x), minY = std::min(minY, v.y);
    EXPECT_NEAR(minX, 20, 0.6);
    EXPECT_NEAR(minY, 30, 0.6);
    EXPECT_EQ(draws()[0].vertices[0].color & 0x00FFFFFFu, 0x0000FF00u);
}

} // namespace
