#include "engine/platform/WindowWaitWake.h"

#include "engine/platform/QuitSignals.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Engine::Platform {

namespace {

struct SWakeWindow
{
    void* sdlWindow = nullptr;
    std::string display; // as the game's connection was opened
    uint32_t window = 0;
};

// Read on the quit signals' thread, changed on the main thread.
std::mutex g_wakeLock;
std::vector<SWakeWindow> g_wakeWindows;

#if defined(SDL_VIDEO_DRIVER_X11)
// On the quit signals' thread, through xcb, whose errors come back as
// values: Xlib's error handlers are the whole process's, and the game's own
// (DisplayLoss.h) hand an error of an unknown display to Xlib's, which ends
// the process.
void WakeOnDisplay(const std::string& display, const std::vector<uint32_t>& windows)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        for (const uint32_t window : windows) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
            // A wait for the map is a wait of a window not mapped yet.
            const bool unmapped = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
            std::free(attributes);
            if (!unmapped)
                continue;
            // What the X server sends as it maps the window, to the clients
            // that watch its structure: the game's.
            xcb_map_notify_event_t mapped;
            char event[32] = {};
            static_assert(sizeof(mapped) <= sizeof(event), "an X event is 32 bytes");
            std::memset(&mapped, 0, sizeof(mapped));
            mapped.response_type = XCB_MAP_NOTIFY;
            mapped.event = window;
            mapped.window = window;
            std::memcpy(event, &mapped, sizeof(mapped));
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event);
        }
        // A round trip: every event is sent before the connection closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}
#endif

void WakeWindowWaits()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::vector<SWakeWindow> windows;
    {
        const std::lock_guard<std::mutex> lock(g_wakeLock);
        windows = g_wakeWindows;
    }
    while (!windows.empty()) {
        const std::string display = windows.front().display;
        std::vector<uint32_t> on;
        std::vector<SWakeWindow> others;
        for (const SWakeWindow& w : windows) {
            if (w.display == display)
                on.push_back(w.window);
            else
                others.push_back(w);
        }
        WakeOnDisplay(display, on);
        windows.swap(others);
    }
#endif
}

} // namespace

void WakeWindowWaitsOnQuit(void* sdlWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    const char* name = DisplayString(info.info.x11.display);
    {
        const std::lock_guard<std::mutex> lock(g_wakeLock);
        g_wakeWindows.push_back({sdlWindow, name ? name : "", uint32_t(info.info.x11.window)});
    }
    SetQuitSignalWake(&WakeWindowWaits);
#else
    (void)sdlWindow;
#endif
}

void StopWakingWindowWaits(void* sdlWindow)
{
    const std::lock_guard<std::mutex> lock(g_wakeLock);
    for (auto it = g_wakeWindows.begin(); it != g_wakeWindows.end();)
        it = it->sdlWindow == sdlWindow ? g_wakeWindows.erase(it) : it + 1;
}

} // namespace Engine::Platform
