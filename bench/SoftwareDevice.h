// The software renderer on a window of SDL's dummy video driver (another
// driver when SDL_VIDEODRIVER names one), for the benchmarks that draw
// through it and present each frame.
#pragma once

#include "engine/graphics/Graphics.h"
#include "engine/graphics/VideoMode.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "engine/input/InputState.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace BenchSupport {

inline bool StartVideo()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return started;
}

struct SSoftwareDevice
{
    SSoftwareDevice(int width, int height, const char* caption)
    {
        if (!StartVideo())
            return;
        graphics.reset(Engine::Graphics::CreateGraphics_SFTW(&input));
        Engine::Graphics::CVideoMode mode;
        mode.width = width, mode.height = height, mode.colorBits = 24, mode.alphaBits = 8;
        ok = graphics->InitDriverLibrary() && graphics->Create(caption, mode);
    }
    ~SSoftwareDevice()
    {
        if (!graphics)
            return;
        graphics->SetTexture(0, nullptr);
        graphics->Destroy();
        graphics->DoneDriverLibrary();
    }
    SSoftwareDevice(const SSoftwareDevice&) = delete;
    SSoftwareDevice& operator=(const SSoftwareDevice&) = delete;

    Engine::Input::CInputState input;
    std::unique_ptr<Engine::Graphics::CGraphics> graphics;
    bool ok = false;
};

} // namespace BenchSupport
