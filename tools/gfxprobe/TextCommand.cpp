// gfxprobe text --locale F.xml --font ID --spr F.spr --box X,Y,W,H
//               [--align left|center|right|justify] [--valign top|center|bottom]
//               [--wrap] [--driver OpenGL|D3D8|SFTW] TEXT --out t.png [--compare OTHER.png]
// Loads the locale file and the .spr (loose files under the current folder),
// makes the font through the renderer and prints "extent W x H" (the text
// renderer's extent of TEXT in the box's width, unaligned), "line height L", "line 1 at
// (x, y)" (the first line's pen start after alignment), "ink L T R B" (the
// lit pixels' bounds, inclusive; "ink none" when nothing is lit) and "glyph
// pixels differing N of M" (the pixels that differ from the baked glyphs laid
// over the black frame where the layout puts them, of the M they light),
// then saves the picture. With --compare, "pixels differing N" from another
// renderer's picture of the same text (status 1 when any differ).
#include "tools/gfxprobe/TextCommand.h"

#include "engine/core/LocaleManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/SprFileManager.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/CommandSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct STextOptions
{
    std::string locale, font, spr, out, text, compare, driver = "OpenGL";
    float x = 0, y = 0, width = 0, height = 0;
    int layout = 0;
};

bool ParseTextOptions(int argc, char** argv, STextOptions& o)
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
        else if (a == "--compare")
            o.compare = v;
        else if (a == "--driver")
            o.driver = v;
        else if (a == "--box") {
            float box[4];
            if (!Tools::ParseList(v, box))
                return false;
            o.x = box[0], o.y = box[1], o.width = box[2], o.height = box[3];
            haveBox = true;
        } else if (a == "--align" && (v == "left" || v == "center" || v == "right" || v == "justify"))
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

// The baked glyphs' pixels laid over black (alpha blending) at the places
// of the collected glyph records: what every renderer must show.
std::vector<uint32_t> BakedGlyphs(const CSprFile& file, const std::vector<SGlyphRecord>& glyphs, int width, int height)
{
    std::vector<double> rgb(size_t(width) * size_t(height) * 3, 0.0);
    for (const SGlyphRecord& g : glyphs) {
        const CSprFile::CSpriteEntry* sprite = g.sprite ? file.FindSprite(g.sprite->GetName()) : nullptr;
        if (!sprite || g.frame < 0 || g.frame >= sprite->GetFrameCount())
            continue;
        const auto& pieces = sprite->sprite->m_frames[size_t(g.frame)]->m_pieces;
        for (const CSprFrame& piece : pieces) {
            if (piece.m_bitmap < 0 || size_t(piece.m_bitmap) >= file.GetBitmapEntries().size())
                continue;
            const CBitmap& atlas = *file.GetBitmapEntries()[size_t(piece.m_bitmap)]->image;
            for (int y = 0; y < piece.Height(); ++y)
                for (int x = 0; x < piece.Width(); ++x) {
                    const int px = int(std::lround(g.x)) + piece.m_destLeft + x;
                    const int py = int(std::lround(g.y)) + piece.m_destTop + y;
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    const uint32_t t =
                        atlas
                            .GetPixels()[size_t(piece.m_top + y) * size_t(atlas.GetWidth()) + size_t(piece.m_left + x)];
                    const double a = double(t >> 24) / 255.0;
                    for (int c = 0; c < 3; ++c) {
                        double& d = rgb[(size_t(py) * size_t(width) + size_t(px)) * 3 + size_t(c)];
                        const double tint = double((g.color >> (8 * c)) & 0xFF) / 255.0;
                        d = double((t >> (8 * c)) & 0xFF) * tint * a + d * (1.0 - a);
                    }
                }
        }
    }
    std::vector<uint32_t> out(size_t(width) * size_t(height), 0);
    for (size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < 3; ++c)
            out[i] |= uint32_t(std::lround(rgb[i * 3 + size_t(c)])) << (8 * c);
    return out;
}

// The pixels (colour only) in which two pictures of one size differ; -1
// when the other picture cannot be read or has another size.
int DifferingPixels(const SPicture& picture, const std::string& otherPath)
{
    std::ifstream in(otherPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Resources::CBitmapIO::CImage image;
    if (bytes.empty() || !Resources::CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false) ||
        image.m_format != PixelFormatA8B8G8R8 || image.m_width != picture.width || image.m_height != picture.height ||
        image.m_data.size() < picture.pixels.size() * 4)
        return -1;
    int differing = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint32_t other = 0;
        std::memcpy(&other, &image.m_data[i * 4], 4);
        differing += ((picture.pixels[i] ^ other) & 0x00FFFFFF) != 0;
    }
    return differing;
}

int DrawTextProbe(CGraphics& graphics, const GfxProbe::Reader& reader, const STextOptions& o)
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
    const std::vector<SGlyphRecord> glyphs = text.GetGlyphList();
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
    if (!reader(graphics, picture) || picture.width <= 0)
        return Tools::Fail("the picture could not be read back");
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
    const std::vector<uint32_t> baked = BakedGlyphs(*file, glyphs, picture.width, picture.height);
    int differing = 0, lit = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t want = baked[size_t(y) * size_t(picture.width) + size_t(x)];
            lit += want != 0;
            differing += picture.At(x, y) != want;
        }
    std::printf("glyph pixels differing %d of %d\n", differing, lit);
    graphics.gFlipBuffers();
    if (!GfxProbe::SavePicture(picture, o.out))
        return 1;
    if (!o.compare.empty()) {
        const int other = DifferingPixels(picture, o.compare);
        if (other < 0)
            return Tools::Fail(Tools::CannotRead(o.compare, "not a PNG picture of the same size"));
        std::printf("pixels differing %d\n", other);
        if (other != 0)
            return Tools::Fail("the picture differs from '" + o.compare + "' in " + std::to_string(other) + " pixels");
    }
    return 0;
}

} // namespace

int RunTextCommand(int argc, char** argv)
{
    STextOptions o;
    GfxProbe::Factory factory;
    GfxProbe::Reader reader;
    if (!ParseTextOptions(argc, argv, o) || !GfxProbe::FindDriver(o.driver, factory, reader))
        return Tools::Usage();
    std::string failure;
    if (!GfxProbe::CheckLocaleFile(o.locale, failure) || !GfxProbe::CheckSpriteFile(o.spr, failure) ||
        !Tools::CheckOutput(o.out, failure) || (!o.compare.empty() && !Tools::CheckInput(o.compare, failure)))
        return Tools::Fail(failure);
    if (!GfxProbe::IsHeadless(o.driver) && !RequireDisplay())
        return 1;
    return GfxProbe::RunWithSprites(factory, "gfxprobe text",
                                    [&](CGraphics& graphics) { return DrawTextProbe(graphics, reader, o); });
}
