// Sprites per second through the sprite queue on the software renderer
// (dirty-rectangle mode off) against SDL2's software
// renderer on an 800 x 600 ARGB8888 surface, drawing the same scene in the
// same run: N 32 x 32 sprites at seeded positions, alpha-blended, additive,
// or turned 0.3 rad about their centres; one present per iteration. The
// dirty-rectangle figure moves a tenth of the sprites each frame.
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "engine/input/InputState.h"
#include "bench/SoftwareDevice.h"
#include "bench/SpriteScene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// Size and sprite edge come from the shared scene, so the engine and SDL runs cover the same area
// with the same quads.
constexpr int kWidth = BenchSupport::kSceneWidth, kHeight = BenchSupport::kSceneHeight,
              kSprite = BenchSupport::kSceneSprite;
constexpr float kTurn = 0.3f;

using BenchSupport::Positions;
using BenchSupport::SPosition;
using BenchSupport::SpritePixels;

using BenchSupport::StartVideo;

double Minimum(const std::vector<double>& v)
{
    // Needs at least one value, since an empty vector would dereference end(); SOFTWARE_BENCH
    // supplies three repetitions.
    return *std::min_element(v.begin(), v.end());
}

// Add differs from Alpha only in the blend, Rotated only in the geometry.
enum EScene
{
    Scene_Alpha,
    Scene_Add,
    Scene_Rotated,
};

// The four corners of sprite i, turned about its centre for the rotated scene.
void Corners(const SPosition& p, EScene scene, float xs[4], float ys[4])
{
    const float cx = float(p.x) + kSprite / 2.0f, cy = float(p.y) + kSprite / 2.0f, h = kSprite / 2.0f;
    // Offsets run top left, top right, bottom right, bottom left with y pointing down. The us and
    // vs tables and the triangle indices elsewhere rely on this order.
    const float dx[4] = {-h, h, h, -h}, dy[4] = {-h, -h, h, h};
    // Unturned scenes use exactly 1 and 0, so the formula below yields the plain square: a
    // 32-pixel sprite at (100, 50) has x from 100 to 132 and y from 50 to 82.
    const float c = scene == Scene_Rotated ? std::cos(kTurn) : 1.0f,
                s = scene == Scene_Rotated ? std::sin(kTurn) : 0.0f;
    for (int i = 0; i < 4; ++i) {
        // A positive angle turns clockwise on screen because y points down. At 0.3 rad the top
        // left offset (-16, -16) becomes about (-10.6, -20.0).
        xs[i] = cx + dx[i] * c - dy[i] * s;
        ys[i] = cy + dx[i] * s + dy[i] * c;
    }
}

// The software renderer on a dummy-driver window, with the sprite texture.
struct SSoftware : BenchSupport::SSoftwareDevice
{
    SSoftware() : SSoftwareDevice(kWidth, kHeight, "bench_software")
    {
        // The base constructor leaves ok false when video, driver or window creation failed; the
        // texture then stays null and callers must test ok before drawing.
        if (!ok)
            return;
        ref_ptr<CBitmap> bitmap(new CBitmap);
        ok = bitmap->Create(kSprite, kSprite);
        const std::vector<uint32_t> pixels = SpritePixels();
        // The copy has no bound of its own, so SpritePixels must not return more than kSprite *
        // kSprite values.
        std::copy(pixels.begin(), pixels.end(), bitmap->GetPixels());
        texture = graphics->GetTextureManager()->Create(bitmap.get_raw(), "bench/sprite");
    }
    ~SSoftware()
    {
        // This body runs before the base destructor destroys the renderer, so the buffer and the
        // texture are given up while their renderer still exists.
        vertices = nullptr;
        if (!graphics)
            return;
        // Stage 0 may still hold the sprite texture from the last Draw, so it is unbound before
        // the texture manager is asked to release it.
        graphics->SetTexture(0, nullptr);
        if (texture)
            graphics->GetTextureManager()->ReleaseTexture(texture.get_raw());
        texture = nullptr;
    }

    // The quads of the scene in one buffer, sprite i moved by shift pixels.
    void Fill(int count, EScene scene, int shift = 0, int every = 0)
    {
        // The buffer is made on first use and replaced only when it is too small for four vertices
        // per sprite, so repeated frames of the same count reuse it.
        if (!vertices.IsValid() || vertices->GetCount() < count * 4)
            vertices = graphics->CreateVertexBuffer(count * 4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
        vertices->Lock(0, count * kSpriteQuadBytes, true);
        auto* v = static_cast<SSpriteVertex*>(vertices->GetData());
        const std::vector<SPosition>& positions = Positions(count);
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < count; ++i) {
            SPosition p = positions[size_t(i)];
            // The test for every > 0 also guards the remainder against a zero divisor. With every
            // = 10 the sprites 0, 10, 20 and so on move, 100 out of 1000; with the default 0 none
            // do.
            if (every > 0 && i % every == 0)
                p.x += shift;
            float xs[4], ys[4];
            Corners(p, scene, xs, ys);
            // v moves on through the whole buffer across sprites, so quad i fills vertices 4 * i
            // to 4 * i + 3.
            for (int k = 0; k < 4; ++k, ++v)
                v->x = xs[k], v->y = ys[k], v->color = 0xFFFFFFFF, v->u = us[k], v->v = vs[k];
        }
        vertices->Unlock();
    }

    // Fill must have run with at least this count, since the vertices are read from the buffer it
    // made. The last argument of the draw call counts sprites, not vertices.
    void Draw(int count, EScene scene)
    {
        graphics->SetTexture(0, texture.get_raw());
        graphics->Enable(Switch_AlphaBlend);
        // A destination factor of one keeps what is already on the surface and adds the source
        // scaled by its alpha; the other pair fades the destination by the inverse alpha.
        if (scene == Scene_Add)
            graphics->SetBlendFunc(Blend_SrcAlpha, Blend_One);
        else
            graphics->SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
        graphics->DrawBufferedPrimitives(vertices.get_raw(), texture.get_raw(), 0, count);
    }

    // Shared with the sprite in RunSoftware, which drops its own reference before this structure
    // goes.
    ref_ptr<CTexture> texture;
    ref_ptr<CVertexBuffer> vertices;
};

// The scene through the sprite queue, one batch, dirty-rectangle mode off.
void RunSoftware(benchmark::State& state, EScene scene)
{
    // Tested apart from s.ok, so a missing video system and a failed renderer are reported with
    // different messages.
    if (!StartVideo()) {
        state.SkipWithError("no video");
        return;
    }
    SSoftware s;
    if (!s.ok) {
        state.SkipWithError("no software renderer");
        return;
    }
    // The sprite code draws through the renderer named here, so it is set before the vertex buffer
    // and queue are initialised.
    SetSpriteGraphics(s.graphics.get());
    if (!InitSpriteVertexBuffer() || !InitSpriteQueue()) {
        DoneSpriteQueue();
        state.SkipWithError("no sprite queue");
        return;
    }
    CAnimSprite sprite;
    sprite.drawState.texture = s.texture;
    const int count = int(state.range(0));
    const std::vector<SPosition>& positions = Positions(count);
    const int blend = scene == Scene_Add ? SPRITE_BLEND_ADD_ALPHA : SPRITE_BLEND_ALPHA;
    s.graphics->SetClearColor(0, 0, 0);
    for (auto _ : state) {
        s.graphics->gBeginScene();
        ResetSpriteVertices();
        s.graphics->gClear(Clear_Color);
        {
            // The inner block ends the batch's lifetime before gEndScene, so whatever its
            // destructor does still falls inside the scene and inside the timing.
            CSpriteBatch batch;
            for (int i = 0; i < count; ++i) {
                const float x = float(positions[size_t(i)].x), y = float(positions[size_t(i)].y);
                // Only the turned scene takes the overload with an angle and two scales of 1; the
                // others use the plain one with a colour.
                if (scene == Scene_Rotated)
                    batch.Draw(sprite, x, y, kTurn, 1.0f, 1.0f, blend);
                else
                    batch.Draw(sprite, x, y, kSpriteWhite, blend);
            }
        }
        s.graphics->gEndScene();
        s.graphics->gFlipBuffers();
    }
    // Counting sprites rather than frames makes the rates for 1000 and 10000 sprites directly
    // comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    sprite.drawState.texture = nullptr;
    // s is destroyed on return, so the queue is shut down here while the renderer it was set up
    // with is still alive.
    DoneSpriteQueue();
}

void BM_Sprites_SFTW(benchmark::State& state)
{
    RunSoftware(state, Scene_Alpha);
}

void BM_SpritesAdd_SFTW(benchmark::State& state)
{
    RunSoftware(state, Scene_Add);
}

void BM_SpritesRotated_SFTW(benchmark::State& state)
{
    RunSoftware(state, Scene_Rotated);
}

// Dirty-rectangle mode, a tenth of the sprites one pixel further each frame.
void BM_SpritesDirty10_SFTW(benchmark::State& state)
{
    if (!StartVideo()) {
        state.SkipWithError("no video");
        return;
    }
    SSoftware s;
    if (!s.ok) {
        state.SkipWithError("no software renderer");
        return;
    }
    // Switched on once before the loop, so the set-up cost is not part of a frame.
    s.graphics->InitDirtyRects();
    const int count = int(state.range(0));
    s.graphics->SetClearColor(0, 0, 0);
    int frame = 0;
    for (auto _ : state) {
        // The shift alternates between 0 and 1, so the moving tenth steps one pixel right and then
        // back, and positions never drift. Refilling the buffer is part of the timed frame.
        s.Fill(count, Scene_Alpha, frame++ % 2, 10);
        // Each frame clears the rectangles before the scene begins and updates them after the draw
        // but before the scene ends. The quads go straight from the buffer to the renderer here,
        // without the sprite queue.
        s.graphics->ClearDirtyRects();
        s.graphics->gBeginScene();
        s.graphics->gClear(Clear_Color);
        s.Draw(count, Scene_Alpha);
        s.graphics->UpdateDirtyRects();
        s.graphics->gEndScene();
        s.graphics->gFlipBuffers();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// SDL's software renderer on an 800 x 600 ARGB8888 surface.
struct SPeer
{
    SPeer(SDL_BlendMode blend)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        // Each step depends on the one before, so a failure leaves all later pointers null. A
        // non-null texture therefore proves that surface and renderer exist too, and callers test
        // only that.
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        // ABGR8888 has red in the low byte of each 32-bit pixel, unlike the ARGB8888 surface, so
        // SDL reorders the channels when it draws.
        texture = renderer
            ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSprite, kSprite)
            : nullptr;
        if (texture) {
            const std::vector<uint32_t> pixels = SpritePixels();
            // The pitch is in bytes: a row of 32 pixels takes 128.
            SDL_UpdateTexture(texture, nullptr, pixels.data(), kSprite * 4);
            SDL_SetTextureBlendMode(texture, blend);
            // SDL_RenderClear fills with this colour, opaque black, to match the clear colour of
            // the engine runs.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        }
    }
    ~SPeer()
    {
        // The order matters: destroying an SDL renderer also frees its textures, so the texture
        // goes first, and the surface goes last because the renderer draws into it.
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

void RunPeerCopies(benchmark::State& state, SDL_BlendMode blend)
{
    SPeer peer(blend);
    if (!peer.texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    const int count = int(state.range(0));
    const std::vector<SPosition>& positions = Positions(count);
    for (auto _ : state) {
        SDL_RenderClear(peer.renderer);
        for (int i = 0; i < count; ++i) {
            // The target has the texture's own size, so SDL copies without scaling.
            const SDL_Rect target{positions[size_t(i)].x, positions[size_t(i)].y, kSprite, kSprite};
            SDL_RenderCopy(peer.renderer, peer.texture, nullptr, &target);
        }
        // SDL may queue copies and only carry them out when flushed, so the present belongs inside
        // the timed loop.
        SDL_RenderPresent(peer.renderer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_Peer_SDLSoftware(benchmark::State& state)
{
    RunPeerCopies(state, SDL_BLENDMODE_BLEND);
}

void BM_Peer_SDLSoftwareAdd(benchmark::State& state)
{
    RunPeerCopies(state, SDL_BLENDMODE_ADD);
}

// Vertices and indices are built once ahead of the loop, so this times SDL's drawing alone, while
// the engine's turned run passes the angle for each sprite in every frame.
void BM_Peer_SDLGeometryRotated(benchmark::State& state)
{
    SPeer peer(SDL_BLENDMODE_BLEND);
    if (!peer.texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    const int count = int(state.range(0));
    const std::vector<SPosition>& positions = Positions(count);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < count; ++i) {
        float xs[4], ys[4];
        Corners(positions[size_t(i)], Scene_Rotated, xs, ys);
        // Indices are absolute within the shared vertex list. Sprite 2 starts at vertex 8 and gets
        // the triangles 8, 9, 10 and 8, 10, 11, which meet along the diagonal.
        const int base = int(vertices.size());
        for (int k = 0; k < 4; ++k)
            vertices.push_back({{xs[k], ys[k]}, {255, 255, 255, 255}, {us[k], vs[k]}});
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_RenderClear(peer.renderer);
        SDL_RenderGeometry(peer.renderer, peer.texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderPresent(peer.renderer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// Both arguments are sprite counts read through state.range(0). The macro leaves out the final
// semicolon, so each use supplies it.
#define SOFTWARE_BENCH(name)                                                                                           \
    BENCHMARK(name)                                                                                                    \
        ->Arg(1000)                                                                                                    \
        ->Arg(10000)                                                                                                   \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->Repetitions(3)                                                                                               \
        ->ComputeStatistics("min", Minimum)                                                                            \
        ->ReportAggregatesOnly(true)

// Each engine run is registered next to the SDL run of the same scene, which puts the two side by
// side in the report; the dirty-rectangle run has no counterpart.
SOFTWARE_BENCH(BM_Sprites_SFTW);
SOFTWARE_BENCH(BM_Peer_SDLSoftware);
SOFTWARE_BENCH(BM_SpritesAdd_SFTW);
SOFTWARE_BENCH(BM_Peer_SDLSoftwareAdd);
SOFTWARE_BENCH(BM_SpritesRotated_SFTW);
SOFTWARE_BENCH(BM_Peer_SDLGeometryRotated);
SOFTWARE_BENCH(BM_SpritesDirty10_SFTW);

} // namespace
