// Text: a word-wrapped page of 2,000 glyphs in a 760 x 560 box laid out by
// the text renderer in measure mode (layout only), laid out and queued on
// the renderer without a device, and drawn on the software renderer (layout,
// queue, rasteriser and present); against SDL2's software renderer copying
// the same glyph rectangles from the same atlas to the same places with
// blending, one SDL_RenderCopy per glyph and no layout, and a memcpy bound
// copying each glyph's rows out of a glyph atlas; all in glyphs per second.
#include "bench/SoftwareDevice.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/input/InputState.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

constexpr int kGlyphHeight = 18;
constexpr int kFirst = 32, kLast = 126;
constexpr int kAtlasWidth = 1024, kAtlasHeight = 32;
constexpr int kScreenWidth = 800, kScreenHeight = 600;

int GlyphWidth(int code)
{
    return code == ' ' ? 5 : 6 + code % 5;
}

// Ninety-five glyphs side by side in one 1024 x 32 atlas.
class CAtlasRecord : public ISpriteRecord
{
public:
    CAtlasRecord()
    {
        int u = 0;
        for (int c = kFirst; c <= kLast; ++c) {
            SSpritePiece p;
            p.width = GlyphWidth(c), p.height = kGlyphHeight;
            p.u = float(u) / 1024, p.du = 1.0f / 1024, p.dv = 1.0f / 32;
            p.texture = 0;
            pieces.push_back(p);
            u += p.width;
        }
    }
    const char* GetName() const override { return "font"; }
    int GetFrameCount() const override { return int(pieces.size()); }
    int GetFrameWidth(int frame) const override { return pieces[size_t(frame)].width; }
    int GetFrameHeight(int) const override { return kGlyphHeight; }
    int GetPieceCount(int) const override { return 1; }
    bool GetPiece(int frame, int, SSpritePiece& out) const override
    {
        if (frame < 0 || frame >= int(pieces.size()))
            return false;
        out = pieces[size_t(frame)];
        return true;
    }
    int GetFrameAtTime(float) const override { return 0; }
    void ClearSharedInstance(const CAnimSprite*) override {}

    std::vector<SSpritePiece> pieces;
};

class CAtlasFile : public ISpriteFile
{
public:
    // Without a texture: a stand-in of the atlas's size.
    explicit CAtlasFile(ref_ptr<CTexture> atlas = nullptr)
        : texture(atlas ? atlas : ref_ptr<CTexture>(new CTexture(nullptr, nullptr, kAtlasWidth, kAtlasHeight)))
    {}
    CTexture* GetSpriteTexture(int) const override { return texture.get_raw(); }
    void RemoveAnimSprite(CAnimSprite*) override {}
    ISpriteRecord* FindSpriteRecord(const char*) const override { return const_cast<CAtlasRecord*>(&record); }

    CAtlasRecord record;
    ref_ptr<CTexture> texture;
};

// White glyphs whose alpha is their coverage: about a third of each glyph
// bare, the rest partly or fully covered. Bytes red, green, blue, alpha.
std::vector<uint32_t> AtlasPixels()
{
    std::vector<uint32_t> pixels(size_t(kAtlasWidth) * kAtlasHeight, 0x00FFFFFFu);
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kAtlasWidth; ++x) {
            const uint32_t alpha = (x + y) % 3 == 0 ? 0u
                : (x * 37 + y * 11) % 5 == 0        ? 255u
                                                    : uint32_t(x * 7 + y * 13) & 0xFFu;
            pixels[size_t(y) * kAtlasWidth + size_t(x)] = 0x00FFFFFFu | alpha << 24;
        }
    return pixels;
}

CFontDescription Description()
{
    CFontDescription d;
    d.sprite = "font";
    d.height = kGlyphHeight;
    for (int c = kFirst; c <= kLast; ++c) {
        CFontGlyph g;
        g.symbol = char16_t(c);
        d.glyphs.push_back(g);
    }
    d.kernPairs.push_back({u'A', u'V', -1});
    return d;
}

// About 2,000 glyphs of words of 3 to 9 letters.
std::string Page()
{
    std::string page;
    unsigned seed = 7;
    int glyphs = 0;
    while (glyphs < 2000) {
        seed = seed * 1103515245u + 12345u;
        const int length = 3 + int(seed >> 16) % 7;
        for (int i = 0; i < length; ++i)
            page += char('a' + (seed >> (i + 3)) % 26);
        page += ' ';
        glyphs += length;
    }
    return page;
}

void Text(benchmark::State& state, int layout)
{
    Input::CInputState input;
    CGraphics_Null graphics(&input);
    graphics.GetVideoMode().width = 800;
    graphics.GetVideoMode().height = 600;
    SetSpriteGraphics(&graphics);
    InitSpriteVertexBuffer();
    InitSpriteQueue();
    {
        ref_ptr<CAtlasFile> file(new CAtlasFile);
        ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), Description());
        CTextRenderer text;
        text.SetFont(font.get_raw());
        const std::string page = Page();
        for (auto _ : state) {
            ResetSpriteVertices();
            text.DrawText(20, 20, page.c_str(), 760, 560, TextLayout_WordWrap | layout, 0);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
    }
    DoneSpriteQueue();
}

void BM_Text_Layout(benchmark::State& state)
{
    Text(state, TextLayout_Measure);
}

void BM_Text_Null(benchmark::State& state)
{
    Text(state, 0);
}

// Each glyph's rows copied from the atlas into an 800 x 600 target.
void BM_Peer_MemcpyGlyphs(benchmark::State& state)
{
    std::vector<uint32_t> atlas(1024 * 32, 0xFFFFFFFFu), target(800 * 600);
    const std::string page = Page();
    for (auto _ : state) {
        int x = 20, y = 20, glyphs = 0;
        for (size_t i = 0; glyphs < 2000; i = (i + 1) % page.size()) {
            const int c = page[i];
            const int w = GlyphWidth(c);
            if (x + w > 780)
                x = 20, y = y + kGlyphHeight > 560 ? 20 : y + kGlyphHeight;
            const int u = (c - kFirst) * 10 % 1000;
            for (int row = 0; row < kGlyphHeight; ++row)
                std::memcpy(&target[size_t(y + row) * 800 + size_t(x)], &atlas[size_t(row) * 1024 + size_t(u)],
                            size_t(w) * 4);
            x += w;
            ++glyphs;
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}

// The page drawn on the software renderer each iteration: clear, layout,
// queue, rasterise, present (dirty-rectangle mode off).
void BM_Text_SFTW(benchmark::State& state)
{
    BenchSupport::SSoftwareDevice device(kScreenWidth, kScreenHeight, "bench_text");
    if (!device.ok) {
        state.SkipWithError("no software renderer");
        return;
    }
    CGraphics& graphics = *device.graphics;
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->Create(kAtlasWidth, kAtlasHeight)) {
        state.SkipWithError("no atlas bitmap");
        return;
    }
    const std::vector<uint32_t> pixels = AtlasPixels();
    std::copy(pixels.begin(), pixels.end(), bitmap->GetPixels());
    SetSpriteGraphics(&graphics);
    InitSpriteVertexBuffer();
    InitSpriteQueue();
    {
        ref_ptr<CAtlasFile> file(new CAtlasFile(graphics.GetTextureManager()->Create(bitmap.get_raw(), "bench/font")));
        ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), Description());
        CTextRenderer text;
        text.SetFont(font.get_raw());
        const std::string page = Page();
        graphics.SetClearColor(0, 0, 0);
        for (auto _ : state) {
            graphics.gBeginScene();
            ResetSpriteVertices();
            graphics.gClear(Clear_Color);
            graphics.Enable(Switch_AlphaBlend);
            graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
            text.DrawText(20, 20, page.c_str(), 760, 560, TextLayout_WordWrap, 0);
            graphics.gEndScene();
            graphics.gFlipBuffers();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
        text.SetFont(nullptr);
        font = nullptr;
        graphics.GetTextureManager()->ReleaseTexture(file->texture.get_raw());
        file->texture = nullptr;
    }
    DoneSpriteQueue();
    SetSpriteGraphics(nullptr);
}

// Where the text renderer puts each glyph of the page, and which atlas
// rectangle it shows there, collected once.
std::vector<std::pair<SDL_Rect, SDL_Rect>> GlyphCopies()
{
    Input::CInputState input;
    CGraphics_Null graphics(&input);
    ref_ptr<CAtlasFile> file(new CAtlasFile);
    ref_ptr<CFont> font = graphics.CreateFont(file.get_raw(), Description());
    CTextRenderer text;
    text.SetFont(font.get_raw());
    text.SetCollect(true);
    text.DrawText(20, 20, Page().c_str(), 760, 560, TextLayout_WordWrap, 0);
    std::vector<std::pair<SDL_Rect, SDL_Rect>> copies;
    for (const SGlyphRecord& glyph : text.GetGlyphList()) {
        SSpritePiece piece;
        if (!file->record.GetPiece(glyph.frame, 0, piece))
            continue;
        const SDL_Rect source{int(piece.u * kAtlasWidth + 0.5f), 0, piece.width, piece.height};
        const SDL_Rect target{int(glyph.x), int(glyph.y), piece.width, piece.height};
        copies.push_back({source, target});
    }
    return copies;
}

// SDL's software renderer on an 800 x 600 ARGB8888 surface: the same glyph
// rectangles from the same atlas, blended, one copy each, no layout.
void BM_Peer_SDLGlyphs(benchmark::State& state)
{
    const std::vector<std::pair<SDL_Rect, SDL_Rect>> copies = GlyphCopies();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* atlas = renderer
        ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kAtlasWidth, kAtlasHeight)
        : nullptr;
    if (atlas) {
        const std::vector<uint32_t> pixels = AtlasPixels();
        SDL_UpdateTexture(atlas, nullptr, pixels.data(), kAtlasWidth * 4);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        for (auto _ : state) {
            SDL_RenderClear(renderer);
            for (const auto& copy : copies)
                SDL_RenderCopy(renderer, atlas, &copy.first, &copy.second);
            SDL_RenderPresent(renderer);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(copies.size()));
    } else {
        state.SkipWithError("no SDL software renderer");
    }
    if (atlas)
        SDL_DestroyTexture(atlas);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
}

BENCHMARK(BM_Text_Layout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text_SFTW)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDLGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_MemcpyGlyphs)->Unit(benchmark::kMicrosecond);

} // namespace
