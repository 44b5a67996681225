/*
 * Talks to the X server directly to learn what the window manager did with one SDL window, and to
 * ask for things SDL has no call for. The constructor looks up display, window and atoms once;
 * while m_display is null, as after Close, the methods give a fixed answer instead. Questions
 * about the present read properties, geometry and focus by round trips. Requests are sent and
 * flushed without waiting, and the manager's doings come back as property events for the caller to
 * pass to the matching tests. The second half holds the fixed answers of builds without X11.
 */
#include "engine/platform/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

namespace Engine::Platform {

#if defined(SDL_VIDEO_DRIVER_X11)

} // namespace Engine::Platform

#include <X11/Xatom.h>

namespace Engine::Platform {

namespace {

// The errors of the requests made in its scope are this code's to judge
// (a window named by another client may be gone); older ones go on to the
// handler that was there before, as they would have.
class CScopedErrorTrap
{
public:
    // NextRequest gives the serial the next request will carry, which is the border between older
    // errors and this scope's. With 500 as the next serial, a late error of request 499 goes to
    // the previous handler and one of 500 is recorded here.
    explicit CScopedErrorTrap(Display* display) : m_display(display), m_first(NextRequest(display))
    {
        s_trap = this;
        m_previous = XSetErrorHandler(&CScopedErrorTrap::OnError);
    }
    ~CScopedErrorTrap()
    {
        // Requests without a reply may still have errors on the way. The sync brings them in while
        // this handler is installed; otherwise they would reach the previous one.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
        s_trap = nullptr;
    }
    CScopedErrorTrap(const CScopedErrorTrap&) = delete;
    CScopedErrorTrap& operator=(const CScopedErrorTrap&) = delete;
    // Costs a round trip: the sync makes the server work through what was sent so far, so an error
    // of the last request is counted too.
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

// A property of `owner` of 32-bit items of the type, empty when it has none.
std::vector<unsigned long> ListProperty(Display* display, ::Window owner, Atom property, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, owner, property, 0, 64, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        actual == type && format == 32 && data) {
        // Xlib hands over 32-bit items as an array of C longs, which take 8 bytes each on 64-bit
        // Linux. Reading them as uint32_t would give wrong items there.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Freed outside the branch above, since Xlib can return a buffer also when the type does not
    // match or the property holds no items.
    if (data)
        XFree(data);
    return items;
}

// The window a property of `owner` names, or None.
::Window WindowProperty(Display* display, ::Window owner, Atom property)
{
    // A property with no item or with several names no single window, so both cases give None.
    const std::vector<unsigned long> named = ListProperty(display, owner, property, XA_WINDOW);
    return named.size() == 1 ? ::Window(named[0]) : None;
}

bool HasProperty(Display* display, ::Window owner, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads zero items, as only the type matters: it stays None when the property does not exist,
    // and an existing but empty property still counts.
    const bool has = XGetWindowProperty(display, owner, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                        &after, &data) == Success &&
        type != None;
    if (data)
        XFree(data);
    return has;
}

bool Contains(const std::vector<unsigned long>& items, unsigned long item)
{
    for (const unsigned long each : items)
        if (each == item)
            return true;
    return false;
}

Display* XDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

CWindowManager::CWindowManager(void* sdlWindow)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    // SDL reads the version in the struct before it fills the rest, so it has to be set before the
    // call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    m_sdlWindow = sdlWindow;
    m_display = display;
    m_window = info.info.x11.window;
    m_root = DefaultRootWindow(display);
    // The order here is the order of the indices below. A new name goes at the end, with the array
    // size and the count passed to XInternAtoms raised along with it.
    const char* names[] = {
        "_NET_FRAME_EXTENTS",       "_NET_REQUEST_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
        "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW",         "WM_STATE",      "_NET_SUPPORTED"};
    Atom atoms[8] = {};
    XInternAtoms(display, const_cast<char**>(names), 8, False, atoms);
    m_frameExtents = atoms[0];
    m_requestFrameExtents = atoms[1];
    m_state = atoms[2];
    m_fullScreen = atoms[3];
    m_supportingCheck = atoms[4];
    m_activeWindow = atoms[5];
    m_wmState = atoms[6];
    m_supported = atoms[7];
    // The window the manager is asked about to catch up: never mapped, as
    // the request is meant for (a manager need not answer it for a window
    // it manages: openbox does not).
    XSetWindowAttributes attributes{};
    // Without this mask the server would not send the PropertyNotify that IsCatchUp looks for when
    // the manager writes the extents on this window.
    attributes.event_mask = PropertyChangeMask;
    m_asked = XCreateWindow(display, m_root, -1, -1, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask,
                            &attributes);
}

void CWindowManager::Close()
{
    if (m_display && m_asked)
        XDestroyWindow(XDisplay(m_display), m_asked);
    // With the display null the other methods return early, and a second Close does nothing.
    m_display = nullptr;
    m_asked = 0;
}

// The root's property names a window, and that window must carry the same property naming itself.
// If the root names 0x400003, the property on 0x400003 has to read 0x400003 as well.
bool CWindowManager::IsRunning() const
{
    Display* display = XDisplay(m_display);
    if (!display)
        return false;
    const ::Window named = WindowProperty(display, m_root, m_supportingCheck);
    if (named == None)
        return false;
    // A manager that ended leaves the root's word behind, naming a window
    // that is gone (or no longer names itself).
    CScopedErrorTrap trap(display);
    const ::Window confirmed = WindowProperty(display, named, m_supportingCheck);
    return !trap.Failed() && confirmed == named;
}

// True says that there was a display to ask, not that the window became an icon; the manager
// decides that later.
bool CWindowManager::AskToIconify() const
{
    Display* display = XDisplay(m_display);
    if (!display)
        return false;
    XIconifyWindow(display, m_window, DefaultScreen(display));
    // No reply is awaited here, so without the flush the request could sit in Xlib's buffer until
    // some later call sends it.
    XFlush(display);
    return true;
}

bool CWindowManager::AskToCatchUp() const
{
    Display* display = XDisplay(m_display);
    if (!display || !m_asked || !IsRunning() ||
        !Contains(ListProperty(display, m_root, m_supported, XA_ATOM), m_requestFrameExtents))
        return false;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_asked;
    request.xclient.message_type = m_requestFrameExtents;
    request.xclient.format = 32;
    // Sent to the root with the substructure masks, which is how a client message reaches the
    // manager: it is the client that selected redirection there.
    XSendEvent(display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    return true;
}

bool CWindowManager::IsCatchUp(const void* xEvent) const
{
    const auto* event = static_cast<const XEvent*>(xEvent);
    // The type is tested before the xproperty fields, because they are valid in the event union
    // only for a PropertyNotify.
    return m_display && event && event->type == PropertyNotify && event->xproperty.window == m_asked &&
        event->xproperty.atom == m_frameExtents;
}

bool CWindowManager::IsStateChange(const void* xEvent) const
{
    const auto* event = static_cast<const XEvent*>(xEvent);
    return m_display && event && event->type == PropertyNotify && event->xproperty.window == m_window &&
        event->xproperty.atom == m_state;
}

bool CWindowManager::IsActiveWindowChange(const void* xEvent) const
{
    const auto* event = static_cast<const XEvent*>(xEvent);
    return m_display && event && event->type == PropertyNotify && event->xproperty.window == m_root &&
        event->xproperty.atom == m_activeWindow;
}

void CWindowManager::WatchActiveWindow() const
{
    Display* display = XDisplay(m_display);
    if (!display)
        return;
    XWindowAttributes root;
    if (!XGetWindowAttributes(display, m_root, &root))
        return;
    // XSelectInput replaces this connection's whole mask on the root, so the present one is merged
    // in. With StructureNotifyMask (0x20000) already chosen, the new mask is 0x420000; passing
    // PropertyChangeMask alone would cut off the other events.
    XSelectInput(display, m_root, root.your_event_mask | PropertyChangeMask);
    XFlush(display);
}

// Answers true whenever the question cannot be settled (no display, no bounds, no window), so
// false always rests on something actually read.
bool CWindowManager::IsOverDisplayNow() const
{
    Display* display = XDisplay(m_display);
    if (!display)
        return true;
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(m_sdlWindow));
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0)
        return true;
    XWindowAttributes attributes;
    int left = 0, top = 0;
    ::Window child = None;
    // The position in the attributes is relative to the parent, which may be the manager's frame.
    // Translating the window's own 0,0 to the root gives the place on the desktop, in the
    // coordinates of the display bounds.
    if (!XGetWindowAttributes(display, m_window, &attributes) ||
        !XTranslateCoordinates(display, m_window, m_root, 0, 0, &left, &top, &child))
        return true; // a window that is gone is the display loss's to tell
    // On a display at 1920,0 of 1920x1080, a window at 1920,24 of 1920x1056 differs in top and
    // height and gives false.
    if (left != bounds.x || top != bounds.y || attributes.width != bounds.w || attributes.height != bounds.h)
        return false;
    // Without a manager nobody keeps the state property up to date, so the matching geometry is
    // enough.
    return !IsRunning() || Contains(ListProperty(display, m_window, m_state, XA_ATOM), m_fullScreen);
}

// Not the plain opposite of IsOverDisplayNow: without a manager this is false whatever the
// geometry. With one, a window that has no state property counts as out of full screen.
bool CWindowManager::IsOutOfFullScreenStateNow() const
{
    Display* display = XDisplay(m_display);
    return display && IsRunning() && !Contains(ListProperty(display, m_window, m_state, XA_ATOM), m_fullScreen);
}

CAwayFromFullScreen::EKeyboard CWindowManager::KeyboardNow() const
{
    using EKeyboard = CAwayFromFullScreen::EKeyboard;
    Display* display = XDisplay(m_display);
    if (!display)
        return EKeyboard::Elsewhere;
    CScopedErrorTrap trap(display);
    XWindowAttributes own{};
    // IsViewable needs the ancestors mapped too, so a window whose frame the manager unmapped
    // counts as not shown.
    if (!XGetWindowAttributes(display, m_window, &own) || own.map_state != IsViewable)
        return EKeyboard::Elsewhere;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == m_root)
        return EKeyboard::Nowhere;
    // Up from the focus to the window on the root: a program's window is
    // one the manager manages (WM_STATE); its frame and its own windows are
    // not.
    bool program = false;
    ::Window top = None;
    for (::Window at = focus; at != None && top == None;) {
        if (at == m_window)
            return EKeyboard::Ours;
        // Remembered over the whole climb, as the mark sits on the program's main window and not
        // on what surrounds it. From a text field inside another program the steps are field (no
        // mark), main window (marked), frame (no mark, child of the root), and the result is
        // Elsewhere.
        program = program || HasProperty(display, at, m_wmState);
        ::Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // Setting top ends the loop before the root itself is looked at.
        if (parent == m_root || parent == None)
            top = at;
        at = parent;
    }
    // A window gone on the way: the focus is on the move.
    if (trap.Failed() || top == None)
        return EKeyboard::Nowhere;
    if (program)
        return EKeyboard::Elsewhere;
    if (IsRunning())
        return EKeyboard::Nowhere;
    // No manager: a shown window of the desktop's that is not a pop-up is
    // a program's.
    XWindowAttributes attributes{};
    const bool shown = XGetWindowAttributes(display, top, &attributes) && attributes.map_state == IsViewable &&
        !attributes.override_redirect;
    return shown && !trap.Failed() ? EKeyboard::Elsewhere : EKeyboard::Nowhere;
}

bool CWindowManager::SetFullScreenStateForNextMap() const
{
    Display* display = XDisplay(m_display);
    if (!display)
        return false;
    // The property is replaced as a whole below, so the present states are read first and written
    // back. A list of one other state becomes that state plus full screen; a list that has full
    // screen already stays as it is.
    std::vector<unsigned long> states = ListProperty(display, m_window, m_state, XA_ATOM);
    if (!Contains(states, m_fullScreen))
        states.push_back(m_fullScreen);
    // Format 32 takes an array of C longs here as well, which is why the vector's data can be
    // passed unchanged.
    XChangeProperty(display, m_window, m_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
    XFlush(display);
    return true;
}

#else

CWindowManager::CWindowManager(void*) {}
void CWindowManager::Close() {}
bool CWindowManager::IsRunning() const
{
    return false;
}
bool CWindowManager::AskToIconify() const
{
    return false;
}
bool CWindowManager::AskToCatchUp() const
{
    return false;
}
bool CWindowManager::IsCatchUp(const void*) const
{
    return false;
}
bool CWindowManager::IsStateChange(const void*) const
{
    return false;
}
bool CWindowManager::IsActiveWindowChange(const void*) const
{
    return false;
}
void CWindowManager::WatchActiveWindow() const {}
bool CWindowManager::IsOverDisplayNow() const
{
    // True as in the X11 half without a display: the caller is not told of a window that left its
    // place when nothing was measured.
    return true;
}
bool CWindowManager::IsOutOfFullScreenStateNow() const
{
    return false;
}
CAwayFromFullScreen::EKeyboard CWindowManager::KeyboardNow() const
{
    return CAwayFromFullScreen::EKeyboard::Elsewhere;
}
bool CWindowManager::SetFullScreenStateForNextMap() const
{
    return false;
}

#endif

} // namespace Engine::Platform
