#include "engine/platform/DisplayLoss.h"

#include "engine/platform/Environment.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Platform {

namespace {

constexpr const char* kWindowDestroyed = "the window was destroyed";

DisplayLostHandler g_handler = nullptr;
void* g_context = nullptr;
DisplayErrorHandler g_errorHandler = nullptr;
void* g_errorContext = nullptr;

std::atomic<bool> g_windowLost{false};
std::atomic<bool> g_lossPending{false};

#if defined(SDL_VIDEO_DRIVER_X11)

struct SWatchedWindow
{
    SDL_Window* sdl = nullptr;
    Display* display = nullptr;
    ::Window window = 0;
};

// Xlib's handlers are the process's, not a display's: what is not about the
// watched display goes to the handler that was there before (SDL's, which
// restores the desktop's mode and hands on to Xlib's).
std::vector<SWatchedWindow> g_watchedWindows;
std::vector<XID> g_lost; // never forgotten: errors about them come late
Display* g_display = nullptr;
XErrorHandler g_previousError = nullptr;
XErrorHandler g_defaultError = nullptr;
XIOErrorHandler g_previousIOError = nullptr;
thread_local int g_errorDepth = 0;
// The watched display's errors not yet judged, oldest first (see OnXError).
std::vector<XErrorEvent> g_kept;

bool IsWatched(XID id)
{
    return std::any_of(g_watchedWindows.begin(), g_watchedWindows.end(),
                       [id](const SWatchedWindow& w) { return w.window == id; });
}

bool IsLost(XID id)
{
    return std::find(g_lost.begin(), g_lost.end(), id) != g_lost.end();
}

void MarkLost(XID id)
{
    if (IsLost(id))
        return;
    g_lost.push_back(id);
    g_windowLost.store(true);
    g_lossPending.store(true);
}

int HandOn(Display* display, XErrorEvent* error)
{
    // A handler that was put in place while this one was (and so hands on
    // to it) would send the error round for ever: Xlib's own takes it then.
    XErrorHandler next = g_errorDepth > 0 || !g_previousError ? g_defaultError : g_previousError;
    ++g_errorDepth;
    const int result = next ? next(display, error) : 0;
    --g_errorDepth;
    return result;
}

// Once the window is gone, every call SDL and GL make on it fails, and not
// only with its own id: SDL's step out of full screen as the window goes
// asks for the window's parent, which the failed question leaves unset, and
// then asks about that (window 0, or whatever id was left there). Such an
// error can come before the window's DestroyNotify has been read, and
// nothing may be asked of the X server in here: the watched display's
// errors are kept, and judged outside the handler (JudgeKeptErrors), once
// it is known whether the window is still there. After the loss, whatever
// that display reports is the loss's doing.
int OnXError(Display* display, XErrorEvent* error)
{
    if (!error || display != g_display)
        return HandOn(display, error);
    if (g_windowLost.load())
        return 0;
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && IsWatched(error->resourceid)) {
        MarkLost(error->resourceid);
        return 0;
    }
    g_kept.push_back(*error);
    return 0;
}

// An error as Xlib names it: its code's text, the request, the value.
std::string Describe(XErrorEvent& error)
{
    char text[160] = "";
    XGetErrorText(error.display, error.error_code, text, sizeof(text));
    char line[320];
    std::snprintf(line, sizeof(line), "%s, request %d.%d, value 0x%lx", text, int(error.request_code),
                  int(error.minor_code), static_cast<unsigned long>(error.resourceid));
    return line;
}

// Asks the X server about each watched window, with this module's handler
// on top for the while: a window that is gone is marked lost by the answer.
void CheckWatchedWindows()
{
    const XErrorHandler top = XSetErrorHandler(&OnXError);
    for (const SWatchedWindow& w : std::vector<SWatchedWindow>(g_watchedWindows)) {
        XWindowAttributes attributes;
        XGetWindowAttributes(w.display, w.window, &attributes);
    }
    XSetErrorHandler(top);
}

// Outside Xlib's handler: the kept errors are dropped when a watched window
// turned out to be gone, and handed on, in order, when none is.
void JudgeKeptErrors()
{
    if (g_kept.empty())
        return;
    if (!g_windowLost.load() && !g_watchedWindows.empty())
        CheckWatchedWindows();
    std::vector<XErrorEvent> kept;
    kept.swap(g_kept);
    if (g_windowLost.load())
        return;
    // Xlib's own handler ends the process: what a close writes is written
    // first, out here, where files may be written.
    if (g_errorHandler)
        g_errorHandler(g_errorContext, Describe(kept.front()).c_str());
    for (XErrorEvent& error : kept)
        HandOn(error.display, &error);
}

// Called by Xlib when the connection broke, with its own lock held and the
// display of no more use; Xlib ends the process when this returns, so it
// does not return.
int OnXIOError(Display* display)
{
    if (display != g_display || !g_display)
        return g_previousIOError ? g_previousIOError(display) : 0;
    static std::atomic<bool> s_ending{false};
    if (s_ending.exchange(true))
        _exit(kDisplayLostStatus); // another thread's call, meanwhile
    char reason[256];
    const char* name = DisplayString(display);
    std::snprintf(reason, sizeof(reason), "the connection to the X display '%s' was lost", name ? name : "");
    if (g_handler)
        g_handler(g_context, reason);
    else
        std::fprintf(stderr, "%s\n", reason);
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): the libraries' exit handlers would talk to the display.
    _exit(kDisplayLostStatus);
}

// Once the last window is gone SDL may close the display, and a display
// opened later (a message box's) may get its address.
void ForgetDisplayWithoutWindows()
{
    if (!g_watchedWindows.empty())
        return;
    JudgeKeptErrors();
    g_display = nullptr;
}

void InstallHandlers(Display* display)
{
    if (!g_defaultError) {
        // Xlib hands back its own handler when asked to put the default in.
        const XErrorHandler current = XSetErrorHandler(nullptr);
        g_defaultError = XSetErrorHandler(current);
    }
    // SDL puts its first handler back when its video ends, and sets its own
    // again when it starts: ours goes on top of whatever is there now.
    const XErrorHandler error = XSetErrorHandler(&OnXError);
    if (error != &OnXError)
        g_previousError = error;
    const XIOErrorHandler io = XSetIOErrorHandler(&OnXIOError);
    if (io != &OnXIOError)
        g_previousIOError = io;
    g_display = display;
}

#endif

} // namespace

void WatchWindow(void* sdlWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    InstallHandlers(info.info.x11.display);
    g_watchedWindows.push_back({window, info.info.x11.display, info.info.x11.window});
#else
    (void)sdlWindow;
#endif
}

void DestroyWatchedWindow(void* sdlWindow)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    const auto watched = std::find_if(g_watchedWindows.begin(), g_watchedWindows.end(),
                                      [window](const SWatchedWindow& w) { return w.sdl == window; });
    if (watched == g_watchedWindows.end()) {
        SDL_DestroyWindow(window);
        return;
    }
    JudgeKeptErrors(); // while the window can still be asked about
    const SWatchedWindow w = *watched;
    g_watchedWindows.erase(watched);
    if (!IsLost(w.window)) {
        SDL_DestroyWindow(window);
        ForgetDisplayWithoutWindows();
        return;
    }
    // SDL hides a window before it destroys it: it asks whether the window
    // is mapped (a question that fails for a window that is gone, its answer
    // left unset) and, if it thinks so, waits for the X server's word that
    // it is unmapped, which would never come. The word is there already.
    XEvent unmapped = {};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = w.display;
    unmapped.xunmap.event = w.window;
    unmapped.xunmap.window = w.window;
    XPutBackEvent(w.display, &unmapped);
    SDL_DestroyWindow(window);
    // The errors of the release arrive here, while our handler is in place,
    // not when SDL closes the display behind its own.
    XSync(w.display, False);
    ForgetDisplayWithoutWindows();
#else
    SDL_DestroyWindow(window);
#endif
}

bool IsWindowLost(const void* sdlWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    for (const SWatchedWindow& w : g_watchedWindows)
        if (w.sdl == sdlWindow)
            return IsLost(w.window);
#else
    (void)sdlWindow;
#endif
    return false;
}

void NoteWindowSystemEvent(const void* xEvent)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const auto* x = static_cast<const XEvent*>(xEvent);
    if (x && x->type == DestroyNotify && IsWatched(x->xdestroywindow.window))
        MarkLost(x->xdestroywindow.window);
#else
    (void)xEvent;
#endif
}

const char* GetWindowLoss()
{
    return g_windowLost.load() ? kWindowDestroyed : nullptr;
}

bool TakeWindowLoss()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    JudgeKeptErrors();
#endif
    return g_lossPending.exchange(false);
}

bool IsWindowLossPending()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    JudgeKeptErrors();
#endif
    return g_lossPending.load();
}

void SetDisplayLostHandler(DisplayLostHandler handler, void* context)
{
    g_handler = handler;
    g_context = context;
}

void SetDisplayErrorHandler(DisplayErrorHandler handler, void* context)
{
    g_errorHandler = handler;
    g_errorContext = context;
}

void MakeTestXErrorWhenAsked(void* sdlWindow)
{
#if defined(ENGINE_TEST_HOOKS) && defined(SDL_VIDEO_DRIVER_X11)
    static const std::string s_trigger = GetEnvironment(Switch::kTestXError);
    static bool s_made = false;
    struct stat status;
    if (s_made || s_trigger.empty() || stat(s_trigger.c_str(), &status) != 0)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    s_made = true;
    Display* display = info.info.x11.display;
    XCreatePixmap(display, DefaultRootWindow(display), 1, 1, 99);
    XSync(display, False);
#else
    (void)sdlWindow;
#endif
}

} // namespace Engine::Platform
