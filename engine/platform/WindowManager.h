// What the game asks of the desktop's window manager for its window (an
// SDL_Window*), and what it reads of the manager's doings, where SDL has no
// word for it. X11 only: elsewhere each says it could not (false), and the
// caller takes SDL's own way.
//
// One per window: the atoms it compares are the window's own display's,
// asked once as it is made (an X server numbers its atoms its own way, and a
// later connection to another server may have the same address as a closed
// one).
#pragma once

#include "engine/platform/AwayFromFullScreen.h"

namespace Engine::Platform {

class CWindowManager
{
public:
    // The window's display and the atoms of it (one round trip).
    explicit CWindowManager(void* sdlWindow);
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;
    // Lets go of what it made on the display, while the display is still
    // open; nothing is asked of the manager afterwards.
    void Close();

    // A window manager runs on the window's display (it says so on the root
    // window, as the desktop's managers do).
    bool IsRunning() const;

    // Asks the window manager to iconify the window as it stands, at full
    // screen or not. (SDL's minimise first takes a full-screen window out of
    // full screen: a manager that ignores the minimise, as a tiling one
    // does, then shows it out of full screen, tiled, when its workspace
    // comes back.)
    bool AskToIconify() const;

    // Asks the window manager for the frame extents of a window of this
    // one's that is never mapped (the request is meant for such a window:
    // openbox answers it for no window it manages). A manager handles a
    // client's requests in the order they come, so its answer (IsCatchUp)
    // says it has handled every request the window made before. False when
    // no answer will come: no manager runs, or it does not say it answers
    // such a request (_NET_SUPPORTED).
    bool AskToCatchUp() const;
    // True for the X event (an XEvent*) of that answer on the window.
    bool IsCatchUp(const void* xEvent) const;

    // True for the X event (an XEvent*) of a change of the window's states
    // (_NET_WM_STATE): the manager put it in or out of its full-screen
    // state.
    bool IsStateChange(const void* xEvent) const;
    // True for the X event (an XEvent*) of the manager naming another
    // window active (_NET_ACTIVE_WINDOW on the root), once WatchActiveWindow
    // asked for it.
    bool IsActiveWindowChange(const void* xEvent) const;
    // Asks the X server for the root window's changes of property, which
    // bring IsActiveWindowChange's events (the others asked of the root by
    // this connection stay).
    void WatchActiveWindow() const;

    // The window over the whole of the display it is on, asked of the X
    // server now (SDL's own idea lags and keeps a window it put at full
    // screen there whatever the manager did), and in the manager's
    // full-screen state when a manager runs. True off X11.
    bool IsOverDisplayNow() const;

    // A window manager runs, and the window is not in its full-screen state,
    // asked of the X server now. False off X11.
    bool IsOutOfFullScreenStateNow() const;

    // Where the keyboard is, asked of the X server now: this window (or one
    // in it) has it; nobody has it (no window, the root, or a window of the
    // manager's own, none of a program: a manager on its way from one
    // window to another); or another program's window has it, or this
    // window is not shown (another workspace, an icon). Elsewhere off X11.
    CAwayFromFullScreen::EKeyboard KeyboardNow() const;

    // The window, withdrawn, is mapped next in the manager's full-screen
    // state as well as the states it had: the manager manages it at full
    // screen at once (SDL would map it as a window first, and ask for full
    // screen only once it is shown).
    bool SetFullScreenStateForNextMap() const;

private:
    void* m_sdlWindow = nullptr;
    void* m_display = nullptr; // the window's X Display, or null off X11
    unsigned long m_window = 0;
    unsigned long m_root = 0;
    // The atoms of the window's display.
    unsigned long m_frameExtents = 0, m_requestFrameExtents = 0, m_state = 0, m_fullScreen = 0, m_supportingCheck = 0,
                  m_activeWindow = 0, m_wmState = 0, m_supported = 0;
    unsigned long m_asked = 0; // the window the manager is asked about to catch up
};

} // namespace Engine::Platform
