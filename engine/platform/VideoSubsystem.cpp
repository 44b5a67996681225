#include "engine/platform/VideoSubsystem.h"

#include <SDL.h>

namespace Engine::Platform {

bool StartVideoSubsystem()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the event pump installs the engine's own
    // An X server that is busy or has just closed other connections now and
    // then refuses a new one (the connect fails with EAGAIN or a reset), and
    // SDL reports "x11 not available"; a new attempt a moment later gets in.
    const int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        if (attempt == kAttempts)
            return false;
        SDL_Delay(Uint32(20 * attempt));
    }
}

} // namespace Engine::Platform
