#include "engine/platform/VideoSubsystem.h"

#include "engine/platform/Environment.h"

#include <SDL.h>

#include <cstring>

namespace Engine::Platform {

namespace {

// Without a display SDL falls back by itself to its offscreen driver (and
// would to the dummy one): a game on it runs with no window anyone sees.
// Those drivers are for the ones who ask for them by SDL_VIDEODRIVER.
bool IsUnaskedStandIn()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return false;
    return GetEnvironment("SDL_VIDEODRIVER").empty();
}

} // namespace

bool StartVideoSubsystem()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the event pump installs the engine's own
    // The click that activates the window also acts on what it lands on: a
    // player who clicks a button of the game while another window is in
    // front means that button, and should not have to click twice. SDL's
    // X11 driver drops a press that comes within a moment of the focus, and
    // a window manager gives the focus on that very press: the click that
    // brings the game back would go nowhere, and its release, alone, would
    // leave a button lit but unpressed. This hint asks SDL to keep it. SDL
    // drops a press of its own accord too: it lets go of the pointer with
    // the focus, so a button pressed on the game and released over another
    // window stays down for it, and the next press on the game changes
    // nothing it would report. The event pump (EventPump.cpp) sees X's own
    // button events (SDL_SYSWMEVENT) and passes on a press or release SDL
    // reported nothing for: with both, every click on the game is whole.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // An X server that is busy or has just closed other connections now and
    // then refuses a new one (the connect fails with EAGAIN or a reset), and
    // SDL reports "x11 not available"; a new attempt a moment later gets in.
    const int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            if (!IsUnaskedStandIn())
                return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("no display to show a window on (DISPLAY and WAYLAND_DISPLAY are unset)");
            return false;
        }
        if (attempt == kAttempts)
            return false;
        SDL_Delay(Uint32(20 * attempt));
    }
}

} // namespace Engine::Platform
