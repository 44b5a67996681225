// gfxprobe text --locale F.xml --font ID --spr F.spr --box X,Y,W,H
//               [--align left|center|right|justify] [--valign top|center|bottom]
//               [--wrap] [--driver OpenGL|SFTW] TEXT --out t.png
// Loads the locale file and the .spr (loose files under the current folder),
// makes the font through the renderer and prints "extent W x H" (the text
// renderer's extent of TEXT in the box's width, unaligned), "line height L", "line 1 at
// (x, y)" (the first line's pen start after alignment) and "ink L T R B" (the
// lit pixels' bounds, inclusive; "ink none" when nothing is lit), then saves
// the picture.
#include "tools/gfxprobe/TextCommand.h"

#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/SprFileManager.h"
#include "tools/gfxprobe/CommandSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct SOptions
{
    std::string locale, font, spr, out, text, driver = "OpenGL";
    float x = 0, y = 0, width = 0, height = 0;
    int layout = 0;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: gfxprobe text --locale F.xml --font ID --spr F.spr --box X,Y,W,H "
                 "[--align left|center|right|justify] [--valign top|center|bottom] [--wrap] "
                 "[--driver OpenGL|SFTW] TEXT --out t.png\n");
    return 2;
}

bool Parse(int argc, char** argv, SOptions& o)
{
    bool haveText = false, haveBox = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--wrap") {
            o.layout |= TextLayout_WordWrap;
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            if (haveText)
                return false;
            o.text = a, haveText = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--locale")
            o.locale = v;
        else if (a == "--font")
            o.font = v;
        else if (a == "--spr")
            o.spr = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--driver")
            o.driver = v;
        else if (a == "--box")
            haveBox = std::sscanf(v.c_str(), "%f,%f,%f,%f", &o.x, &o.y, &o.width, &o.height) == 4;
        else if (a == "--align" && (v == "left" || v == "center" || v == "right" || v == "justify"))
            o.layout |= v == "center" ? TextLayout_Center
                : v == "right"        ? TextLayout_Right
                : v == "justify"      ? TextLayout_Justify
                                      : 0;
        else if (a == "--valign" && (v == "top" || v == "center" || v == "bottom"))
            o.layout |= v == "center" ? TextLayout_VCenter : v == "bottom" ? TextLayout_Bottom : 0;
        else
            return false;
    }
    return haveText && haveBox && !o.locale.empty() && !o.font.empty() && !o.spr.empty() && !o.out.empty();
}

int Run(CGraphics& graphics, const GfxProbe::Reader& reader, const SOptions& o)
{
    CLocaleManager locales;
    locales.Load(o.locale.c_str());
    if (const CLocale* first = locales.GetLocaleCount() > 0 ? locales.GetLocale(0) : nullptr)
        if (!locales.GetActiveLocale())
            locales.SetActiveLocale(first->GetLang());
    const CFontDescription& description = locales.FindFont(o.font.c_str());
    InstallSprFileManager(graphics);
    ref_ptr<CSprFile> file = graphics.GetSprFileManager()->LoadSprFile(o.spr.c_str(), false);
    ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), description);

    CTextRenderer text;
    text.SetFont(font.get_raw());
    // The text's own size: without the horizontal alignment, which would add
    // its offset in the box.
    const Geometry::CVector2 extent = text.GetTextExtent(o.text.c_str(), o.width, o.layout & ~7, false);
    std::printf("extent %g x %g\n", double(extent.x), double(extent.y));
    std::printf("line height %g\n", double(text.GetLineHeight()));
    text.SetCollect(true);
    text.DrawText(o.x, o.y, o.text.c_str(), o.width, o.height, o.layout, 0);
    text.SetCollect(false);
    if (!text.GetGlyphList().empty()) {
        const SGlyphRecord& g = text.GetGlyphList().front();
        const CFont::SGlyph* glyph = font->FindGlyph(g.code);
        const float offsetX =
            float(font->GetTexturePadding().left - font->GetLetterPadding().left + (glyph ? glyph->offsetX : 0));
        const float offsetY =
            float(font->GetTexturePadding().top - font->GetLetterPadding().top + (glyph ? glyph->offsetY : 0));
        std::printf("line 1 at (%g, %g)\n", double(g.x - offsetX), double(g.y - offsetY));
    }

    GfxProbe::BeginSpriteFrame(graphics);
    text.DrawText(o.x, o.y, o.text.c_str(), o.width, o.height, o.layout, 0);
    graphics.gEndScene();
    SPicture picture;
    if (!reader(graphics, picture) || picture.width <= 0) {
        std::printf("FAILED readback\n");
        return 1;
    }
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != 0)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    if (right < 0)
        std::printf("ink none\n");
    else
        std::printf("ink %d %d %d %d\n", left, top, right, bottom);
    graphics.gFlipBuffers();
    return GfxProbe::SavePicture(picture, o.out) ? 0 : 1;
}

} // namespace

int RunTextCommand(int argc, char** argv)
{
    SOptions o;
    if (!Parse(argc, argv, o))
        return Usage();
    GfxProbe::Factory factory;
    GfxProbe::Reader reader;
    if (!GfxProbe::FindDriver(o.driver, factory, reader)) {
        std::fprintf(stderr, "gfxprobe: the %s driver is not available\n", o.driver.c_str());
        return 2;
    }
    if (!GfxProbe::IsHeadless(o.driver) && !RequireDisplay())
        return 1;
    return GfxProbe::RunWithSprites(factory, "gfxprobe text",
                                    [&](CGraphics& graphics) { return Run(graphics, reader, o); });
}
