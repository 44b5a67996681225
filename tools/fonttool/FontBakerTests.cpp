#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "tools/fonttool/FontBaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontBaker : public CSprFileTest
{};

TEST_F(FontBaker, ABakedFontLoadsThroughTheLocaleAndTheSpriteFile)
{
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
    EXPECT_EQ(file->GetBitmapEntries().size(), 1u);
    ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), description);
    EXPECT_EQ(font->GetGlyphCount(), 95);
    EXPECT_EQ(font->GetHeight(), description.height);
    EXPECT_GT(font->GetHeight(), 24);
    EXPECT_LT(font->GetHeight(), 32);
    // Proportional: 'i' narrower than 'W', both plausible at 24 px.
    EXPECT_LT(font->GetCharWidth(u'i'), font->GetCharWidth(u'W'));
    EXPECT_GT(font->GetCharWidth(u'W'), 15);
    EXPECT_EQ(font->GetTextWidth("Hello"),
              float(font->GetCharWidth(u'H') + font->GetCharWidth(u'e') + 2 * font->GetCharWidth(u'l') +
                    font->GetCharWidth(u'o')) +
                  float(font->GetKerning(u'H', u'e') + font->GetKerning(u'e', u'l') + font->GetKerning(u'l', u'l') +
                        font->GetKerning(u'l', u'o')));
    // Every frame is one piece of the one atlas bitmap.
    for (int frame = 0; frame < 95; ++frame) {
        SSpritePiece piece;
        ASSERT_TRUE(font->GetSprite().GetSpriteRecord()->GetPiece(frame, 0, piece));
        EXPECT_EQ(piece.texture, 0);
        EXPECT_EQ(font->GetSprite().GetSpriteRecord()->GetPieceCount(frame), 1);
    }
}

TEST_F(FontBaker, AFileThatIsNoFontIsRefusedWithItsName)
{
    std::ofstream(Path("bad.ttf")) << "not a font";
    Tools::SFontBakeOptions options;
    options.ttf = Path("bad.ttf");
    Tools::SBakedFont baked;
    std::string error;
    EXPECT_FALSE(Tools::BakeFont(options, baked, error));
    EXPECT_NE(error.find("bad.ttf' is not a font"), std::string::npos) << error;
    options.ttf = kDejaVu;
    options.first = 127, options.last = 32;
    EXPECT_FALSE(Tools::BakeFont(options, baked, error));
}

} // namespace
