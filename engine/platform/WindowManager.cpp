#include "engine/platform/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Engine::Platform {

#if defined(SDL_VIDEO_DRIVER_X11)

} // namespace Engine::Platform

#include <X11/Xatom.h>

namespace Engine::Platform {

namespace {

struct SXWindow
{
    Display* display = nullptr;
    ::Window window = 0;
};

bool GetXWindow(void* sdlWindow, SXWindow& out)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

// The atoms of one display, asked once (a round trip each): an event's
// atom is compared on every window-system event.
struct SAtoms
{
    Display* display = nullptr;
    Atom frameExtents = None, requestFrameExtents = None, state = None, fullScreen = None, supportingCheck = None;
};

const SAtoms& AtomsOf(Display* display)
{
    static SAtoms atoms;
    if (atoms.display != display) {
        atoms.display = display;
        atoms.frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        atoms.requestFrameExtents = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        atoms.state = XInternAtom(display, "_NET_WM_STATE", False);
        atoms.fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        atoms.supportingCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    }
    return atoms;
}

// The errors of the requests made in its scope are this code's to judge
// (a window named by another client may be gone); older ones go on to the
// handler that was there before, as they would have.
class CScopedErrorTrap
{
public:
    explicit CScopedErrorTrap(Display* display) : m_display(display), m_first(NextRequest(display))
    {
        s_trap = this;
        m_previous = XSetErrorHandler(&CScopedErrorTrap::OnError);
    }
    ~CScopedErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
        s_trap = nullptr;
    }
    CScopedErrorTrap(const CScopedErrorTrap&) = delete;
    CScopedErrorTrap& operator=(const CScopedErrorTrap&) = delete;
    bool Failed()
    {
        XSync(m_display, False);
        return m_failed;
    }

private:
    static int OnError(Display* display, XErrorEvent* error)
    {
        CScopedErrorTrap* trap = s_trap;
        if (trap && display == trap->m_display && error->serial >= trap->m_first) {
            trap->m_failed = true;
            return 0;
        }
        return trap && trap->m_previous ? trap->m_previous(display, error) : 0;
    }

    static inline CScopedErrorTrap* s_trap = nullptr; // main thread, one at a time
    Display* m_display;
    unsigned long m_first;
    XErrorHandler m_previous = nullptr;
    bool m_failed = false;
};

// The window a property of `owner` names, or None.
::Window WindowProperty(Display* display, ::Window owner, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = ::Window(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return named;
}

bool InFullScreenState(Display* display, ::Window window)
{
    const SAtoms& atoms = AtomsOf(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, atoms.state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* states = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = Atom(states[i]) == atoms.fullScreen;
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

bool HasWindowManager(void* sdlWindow)
{
    SXWindow x;
    if (!GetXWindow(sdlWindow, x))
        return false;
    const Atom check = AtomsOf(x.display).supportingCheck;
    const ::Window root = DefaultRootWindow(x.display);
    const ::Window named = WindowProperty(x.display, root, check);
    if (named == None)
        return false;
    // A manager that ended leaves the root's word behind, naming a window
    // that is gone (or no longer names itself).
    CScopedErrorTrap trap(x.display);
    const ::Window confirmed = WindowProperty(x.display, named, check);
    return !trap.Failed() && confirmed == named;
}

bool AskToIconify(void* sdlWindow)
{
    SXWindow x;
    if (!GetXWindow(sdlWindow, x))
        return false;
    XIconifyWindow(x.display, x.window, DefaultScreen(x.display));
    XFlush(x.display);
    return true;
}

bool AskManagerToCatchUp(void* sdlWindow)
{
    SXWindow x;
    if (!GetXWindow(sdlWindow, x))
        return false;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = x.window;
    request.xclient.message_type = AtomsOf(x.display).requestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(x.display);
    return true;
}

bool IsManagerCatchUp(void* sdlWindow, const void* xEvent)
{
    const auto* event = static_cast<const XEvent*>(xEvent);
    if (!event || event->type != PropertyNotify)
        return false;
    SXWindow x;
    return GetXWindow(sdlWindow, x) && event->xproperty.window == x.window &&
        event->xproperty.atom == AtomsOf(x.display).frameExtents;
}

bool IsOverDisplayNow(void* sdlWindow)
{
    SXWindow x;
    if (!GetXWindow(sdlWindow, x))
        return true;
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(sdlWindow));
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0)
        return true;
    XWindowAttributes attributes;
    int left = 0, top = 0;
    ::Window child = None;
    if (!XGetWindowAttributes(x.display, x.window, &attributes) ||
        !XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &left, &top, &child))
        return true; // a window that is gone is the display loss's to tell
    if (left != bounds.x || top != bounds.y || attributes.width != bounds.w || attributes.height != bounds.h)
        return false;
    return !HasWindowManager(sdlWindow) || InFullScreenState(x.display, x.window);
}

bool IsOutOfManagersFullScreen(void* sdlWindow)
{
    SXWindow x;
    return GetXWindow(sdlWindow, x) && HasWindowManager(sdlWindow) && !InFullScreenState(x.display, x.window);
}

bool SetFullScreenStateForNextMap(void* sdlWindow)
{
    SXWindow x;
    if (!GetXWindow(sdlWindow, x))
        return false;
    const SAtoms& atoms = AtomsOf(x.display);
    const unsigned long state = atoms.fullScreen;
    XChangeProperty(x.display, x.window, atoms.state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
    XFlush(x.display);
    return true;
}

#else

bool HasWindowManager(void*)
{
    return false;
}
bool AskToIconify(void*)
{
    return false;
}
bool AskManagerToCatchUp(void*)
{
    return false;
}
bool IsManagerCatchUp(void*, const void*)
{
    return false;
}
bool IsOverDisplayNow(void*)
{
    return true;
}
bool IsOutOfManagersFullScreen(void*)
{
    return false;
}
bool SetFullScreenStateForNextMap(void*)
{
    return false;
}

#endif

} // namespace Engine::Platform
