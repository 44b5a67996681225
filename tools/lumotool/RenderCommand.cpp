// lumotool render: an effect run for one second at 60 steps a second through
// the engine's particle adapter and the OpenGL renderer, each frame drawn
// over the demo's dusk background; the brightest frame is saved as a PNG.
// Without a display it fails at once with status 1.
#include "RenderCommand.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/input/InputState.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Environment.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/ParticleImages.h"
#include "particles/LumoParticles.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace LumoTool {

namespace {

using namespace Engine;
using namespace Engine::Graphics;

// Scores each frame by its lit pixels and keeps a copy of the best one so far, so a single picture
// is written after the last step. Render is the way in and checks for a display before
// RenderEmitter touches the file or the renderer. Set-up runs from file layer to renderer to
// particle system, and tear-down goes the other way. The pixel words from the back buffer are
// shared by CountLit, which sums their colour bytes, and SavePNG, which copies them unchanged.
constexpr int kWidth = 400, kHeight = 300;

// The demo's dusk: deep teal at the top to purple at the bottom.
void DrawBackground(CGraphics& graphics, CVertexBuffer& buffer)
{
    // When the lock fails the draw is skipped too, so the quad is never drawn from vertices that
    // were not filled.
    if (!buffer.Lock(0, kSpriteQuadBytes, true))
        return;
    auto* v = static_cast<SSpriteVertex*>(buffer.GetData());
    const float xs[4] = {0, kWidth, kWidth, 0}, ys[4] = {0, 0, kHeight, kHeight};
    const uint32_t colors[4] = {0xFF4A3A12, 0xFF4A3A12, 0xFF4A1A36, 0xFF4A1A36}; // 0xAABBGGRR
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i], v[i].y = ys[i], v[i].z = 0, v[i].rhw = 1;
        // The other colour order swaps the lowest and third bytes and leaves alpha and green in
        // place: 0xFF4A3A12 becomes 0xFF123A4A.
        v[i].color = graphics.HasRGBAColorOrder()
            ? colors[i]
            : (colors[i] & 0xFF00FF00) | (colors[i] >> 16 & 0xFF) | (colors[i] & 0xFF) << 16;
        v[i].u = v[i].v = 0;
    }
    buffer.Unlock();
    // The quad must show its vertex colours alone, so blending and any texture left by an earlier
    // draw are switched off first.
    graphics.Disable(Switch_AlphaBlend);
    graphics.SetTexture(0, nullptr);
    graphics.DrawPrimitives(Primitive_Quads, &buffer, 0, 1, nullptr);
}

// Pixels well above the background's brightness: what the effect drew.
int CountLit(const std::vector<uint32_t>& pixels)
{
    // The background's corners sum to 150 (18+58+74) at the top and 154 (54+26+74) at the bottom,
    // well under 260. A change to those colours has to keep that gap, or bare background counts as
    // lit.
    int lit = 0;
    for (uint32_t pixel : pixels)
        if (int(pixel & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel >> 16 & 0xFF) > 260)
            ++lit;
    return lit;
}

// Writes the picture; false with the reason.
bool SavePNG(int width, int height, const std::vector<uint32_t>& pixels, const char* path, std::string& reason)
{
    Resources::CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(pixels.size() * 4);
    // Each pixel word is four bytes, so the image buffer is sized to four times the pixel count
    // before the copy.
    std::memcpy(image.m_data.data(), pixels.data(), image.m_data.size());
    std::vector<uint8_t> png;
    if (!Resources::CBitmapIO::WritePNG(image, png, false, -1)) {
        reason = "the PNG encoder failed";
        return false;
    }
    return Tools::WriteWholeFile(path, png, reason);
}

int RenderEmitter(const char* path, const char* emitterName, const char* out)
{
    // Effect files are read through the engine's file layer, which serves
    // loose files relative to its base folder only.
    const std::filesystem::path file = std::filesystem::absolute(path);
    CFileManager& files = CFileManager::GetInstance();
    files.SetLooseFilesAllowed(true);
    // The path is made absolute first, so a bare file name still has a parent folder. For
    // /fx/a.bin the base folder is /fx, and LoadFile below is given only a.bin.
    files.SetBaseFolder(file.parent_path().string().c_str());

    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(CreateGraphics_OGL(&input));
    CVideoMode mode;
    mode.width = kWidth;
    mode.height = kHeight;
    mode.colorBits = 24;
    mode.alphaBits = 8;
    mode.requireHardware = false;
    // Create is tried only after the driver library has loaded.
    if (!graphics->InitDriverLibrary() || !graphics->Create("lumotool render", mode)) {
        graphics->Destroy();
        return Tools::Fail("the OpenGL renderer could not be created");
    }
    SMatrix34 identity;
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
    graphics->SetViewMatrix(identity);
    graphics->SetWorldMatrix(identity);
    // With identity view and world matrices, the projection matches the 400 by 300 units in which
    // the background's corners and the emitter's position are given.
    graphics->SetOrtho2(float(kWidth), float(kHeight), -1.0f, 1.0f);
    ref_ptr<CVertexBuffer> background =
        graphics->CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);

    bool saved = false;
    std::string reason = "no frame could be read back";
    // A frame must beat lit strictly, so the earliest of equally bright frames wins and one with
    // no lit pixel is never kept.
    int best = -1, lit = 0;
    {
        // The inner block ends the particle system's life before the renderer is destroyed further
        // down.
        Particles::CParticleSystem system(graphics.get(), &Resources::DecodeParticleImage);
        system.InitDevice();
        ref_ptr<Particles::CLumoFileLocalManager> local = new Particles::CLumoFileLocalManager(&system);
        ref_ptr<Particles::CLumoFile> effects = local->LoadFile(file.filename().string().c_str());
        // The fixed seed comes before the emitter is created, so its random choices start from the
        // same state in every run.
        CRandom::GetInstance().Seed(1);
        ref_ptr<Particles::CLumoParticleEmitter> effect = effects->CreateEmitter(emitterName, 0);
        effect->SetPosition(kWidth / 2.0f, kHeight * 0.6f);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels, kept;
        for (int step = 1; step <= 60; ++step) {
            // Time is the end of the step: 1/60 at the first and 1.0 at the sixtieth.
            local->Update(float(step) / 60, 1.0f / 60);
            graphics->gBeginScene();
            graphics->gClear(Clear_Color);
            {
#if defined(__SANITIZE_ADDRESS__)
                // llvmpipe keeps a few bytes from its first draws for the
                // life of the process (see gfxprobe).
                __lsan::ScopedDisabler driverSetUp;
#endif
                // The background is opaque and covers the frame, so it has to come before the
                // particles.
                DrawBackground(*graphics, *background);
                local->Render();
            }
            graphics->gEndScene();
            const int count =
                effect->GetEmitter() && effects->GetEmitterCount() > 0 ? effect->GetEmitter()->GetParticleCount() : 0;
            // The read comes before the flip, because a back buffer's contents are not defined
            // after a swap.
            if (ReadBackBuffer_OGL(*graphics, width, height, pixels)) {
                const int frameLit = CountLit(pixels);
                if (frameLit > lit) {
                    lit = frameLit;
                    best = count;
                    kept = pixels;
                }
            }
            graphics->gFlipBuffers();
        }
        if (!kept.empty())
            saved = SavePNG(width, height, kept, out, reason);

        // The emitter goes first, then its file, then the manager, all while the particle system
        // still exists.
        effect = nullptr;
        effects = nullptr;
        local = nullptr;
    }
    // The vertex buffer is released while the renderer that created it is still there.
    background = nullptr;
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    if (!saved)
        return Tools::Fail(Tools::CannotWrite(out, reason));
    std::printf("rendered %s: %d particles at the brightest frame, %d lit pixels\n", emitterName, best, lit);
    return 0;
}

} // namespace

int Render(const char* file, const char* emitter, const char* out)
{
    if (!Engine::Platform::IsDisplayAvailable())
        return Tools::Fail("no display: rendering needs an X11 or Wayland display "
                           "(DISPLAY or WAYLAND_DISPLAY is not set)");
    return RenderEmitter(file, emitter, out);
}

} // namespace LumoTool
