// Sprites per second through the sprite queue on the OpenGL renderer and on
// the Direct3D 8 renderer (its device interface translated onto OpenGL)
// against SDL2's own renderer on its OpenGL back end, drawing the same scene
// in the same run: N alpha-blended 32 x 32 sprites at seeded positions in an
// 800 x 600 window, one batch and one present per iteration, the window
// cleared and a few frames drawn before timing. All are timed by the wall
// clock (llvmpipe rasterises in threads of its own). Needs a display.
//
// BM_SpriteQueue_Null measures the queue's own CPU cost per sprite on the
// renderer without a device (records, sorting, quads, the buffer copy).
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/graphics/ogl/Direct3D8_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/input/InputState.h"
#include "engine/platform/Environment.h"
#include "bench/SpriteScene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

constexpr int kWidth = BenchSupport::kSceneWidth, kHeight = BenchSupport::kSceneHeight,
              kSprite = BenchSupport::kSceneSprite;

using BenchSupport::Positions;
using BenchSupport::SPosition;
using BenchSupport::SpritePixels;

// Frames drawn and presented before the clock starts, on every renderer
// alike: the first frames of a context pay the driver's first use (llvmpipe
// compiles its shaders then), tens of milliseconds that would otherwise be
// spread over the timed frames.
constexpr int kWarmUpFrames = 3;

// SDL's video stays up for the whole run: starting it again after the last
// window of a run went can fail on the X server.
bool KeepVideo()
{
    static const bool started = Platform::IsDisplayAvailable() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return started;
}

double Minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

void QueueScene(const CAnimSprite& sprite, int count)
{
    const std::vector<SPosition>& positions = Positions(count);
    CSpriteBatch batch;
    for (int i = 0; i < count; ++i)
        batch.Draw(sprite, float(positions[size_t(i)].x), float(positions[size_t(i)].y), kSpriteWhite,
                   SPRITE_BLEND_ALPHA);
}

ref_ptr<CTexture> MakeSpriteTexture(CGraphics& graphics)
{
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->Create(kSprite, kSprite))
        return nullptr;
    const std::vector<uint32_t> pixels = SpritePixels();
    std::copy(pixels.begin(), pixels.end(), bitmap->GetPixels());
    return graphics.GetTextureManager()->Create(bitmap.get_raw(), "bench/sprite");
}

void SpritesOn(benchmark::State& state, CGraphics* (*factory)(Input::CInputState*))
{
    if (!KeepVideo()) {
        state.SkipWithError("no display");
        return;
    }
    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(factory(&input));
    CVideoMode mode;
    mode.width = kWidth, mode.height = kHeight;
    mode.colorBits = 24, mode.alphaBits = 8;
    mode.requireHardware = false;
    if (!graphics->InitDriverLibrary() || !graphics->Create("bench_sprites", mode)) {
        graphics->Destroy();
        graphics->DoneDriverLibrary();
        state.SkipWithError("the renderer cannot start");
        return;
    }
    SetSpriteGraphics(graphics.get());
    InitSpriteVertexBuffer();
    InitSpriteQueue();
    graphics->SetOrtho2(float(kWidth), float(kHeight), -1.0f, 1.0f);
    ref_ptr<CTexture> texture = MakeSpriteTexture(*graphics);
    CAnimSprite sprite;
    sprite.drawState.texture = texture;
    const int count = int(state.range(0));
    graphics->SetClearColor(0, 0, 0);
    graphics->gClear(Clear_Color);
    const auto frame = [&] {
        graphics->gBeginScene();
        ResetSpriteVertices();
        QueueScene(sprite, count);
        graphics->gEndScene();
        graphics->gFlipBuffers();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    // Where the wall time of a frame goes: queueing and drawing, the end of
    // the scene (the rasteriser's flush) and the present.
    using Clock = std::chrono::steady_clock;
    double queueing = 0, ending = 0, presenting = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        graphics->gBeginScene();
        ResetSpriteVertices();
        QueueScene(sprite, count);
        const Clock::time_point queued = Clock::now();
        graphics->gEndScene();
        const Clock::time_point ended = Clock::now();
        graphics->gFlipBuffers();
        const Clock::time_point presented = Clock::now();
        queueing += std::chrono::duration<double>(queued - start).count();
        ending += std::chrono::duration<double>(ended - queued).count();
        presenting += std::chrono::duration<double>(presented - ended).count();
    }
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["queue_us"] = queueing / frames * 1e6;
    state.counters["end_us"] = ending / frames * 1e6;
    state.counters["present_us"] = presenting / frames * 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    sprite.drawState.texture = nullptr;
    graphics->GetTextureManager()->ReleaseTexture(texture.get_raw());
    texture = nullptr;
    DoneSpriteQueue();
    graphics->Destroy();
    graphics->DoneDriverLibrary();
}

void BM_Sprites_OpenGL(benchmark::State& state)
{
    SpritesOn(state, CreateGraphics_OGL);
}

// The same through the Direct3D 8 renderer on its device interface
// translated onto OpenGL.
void BM_Sprites_D3D8(benchmark::State& state)
{
    RegisterDirect3DLayer_OGL();
    SpritesOn(state, CreateGraphics_D3D8);
}

// Naming a render driver turns SDL's batching off unless it is asked for.
void PeerSDLOpenGL(benchmark::State& state, bool batching)
{
    if (!KeepVideo()) {
        state.SkipWithError("no display");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, batching ? "1" : "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Window* window = SDL_CreateWindow("bench_sprites peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengl") != 0) {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        state.SkipWithError("no SDL OpenGL renderer");
        return;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSprite, kSprite);
    const std::vector<uint32_t> pixels = SpritePixels();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSprite * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const int count = int(state.range(0));
    const std::vector<SPosition>& positions = Positions(count);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const auto draw = [&] {
        for (int i = 0; i < count; ++i) {
            const SDL_Rect target{positions[size_t(i)].x, positions[size_t(i)].y, kSprite, kSprite};
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        draw();
        SDL_RenderPresent(renderer);
    }
    using Clock = std::chrono::steady_clock;
    double queueing = 0, presenting = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        draw();
        const Clock::time_point queued = Clock::now();
        SDL_RenderPresent(renderer);
        queueing += std::chrono::duration<double>(queued - start).count();
        presenting += std::chrono::duration<double>(Clock::now() - queued).count();
    }
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["queue_us"] = queueing / frames * 1e6;
    state.counters["present_us"] = presenting / frames * 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

// The peer at its best: batched, as SDL's default renderer choice would be.
void BM_Peer_SDLOpenGL(benchmark::State& state)
{
    PeerSDLOpenGL(state, true);
}

// The peer as SDL runs it once the OpenGL driver is named and nothing more.
void BM_Peer_SDLOpenGL_Unbatched(benchmark::State& state)
{
    PeerSDLOpenGL(state, false);
}

void BM_SpriteQueue_Null(benchmark::State& state)
{
    Input::CInputState input;
    CGraphics_Null graphics(&input);
    graphics.GetVideoMode().width = kWidth; // the visible area, without a window
    graphics.GetVideoMode().height = kHeight;
    SetSpriteGraphics(&graphics);
    InitSpriteVertexBuffer();
    InitSpriteQueue();
    CAnimSprite sprite;
    sprite.drawState.texture = new CTexture(nullptr, nullptr, kSprite, kSprite);
    const int count = int(state.range(0));
    for (auto _ : state) {
        ResetSpriteVertices();
        QueueScene(sprite, count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    DoneSpriteQueue();
}

#define SPRITES_BENCH(name)                                                                                            \
    BENCHMARK(name)                                                                                                    \
        ->Arg(1000)                                                                                                    \
        ->Arg(10000)                                                                                                   \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->Iterations(40)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", Minimum)                                                                            \
        ->ReportAggregatesOnly(true)

SPRITES_BENCH(BM_Sprites_OpenGL)->UseRealTime();
SPRITES_BENCH(BM_Sprites_D3D8)->UseRealTime();
SPRITES_BENCH(BM_Peer_SDLOpenGL)->UseRealTime();
SPRITES_BENCH(BM_Peer_SDLOpenGL_Unbatched)->UseRealTime();
SPRITES_BENCH(BM_SpriteQueue_Null);

} // namespace
