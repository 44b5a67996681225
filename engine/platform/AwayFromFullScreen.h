// Whether a full-screen window is away from full screen, and what its
// return takes: the one record of it, and the one sequence of what the
// window is asked to do about it. The system window and the tests' fake
// window both carry it out through IAwayWindow, while the window manager
// and SDL act on the window in their own time.
//
// Stepping aside at full screen asks the window manager to minimise the
// window as it is, at full screen. The manager may carry the minimise out
// at once, late (after the player came back), or never (a tiling manager);
// it may take the window out of full screen itself (i3 does, for another
// window activated on the game's workspace); another program may minimise
// the window and bring it back before the game reads either. Whatever
// happened, the game back in front is at full screen over the display
// again.
#pragma once

namespace Engine::Platform {

class CAwayFromFullScreen
{
public:
    // The window as the record reads it and what the record has it do.
    class IAwayWindow
    {
    public:
        virtual ~IAwayWindow() = default;
        // Iconified, as the system last said.
        virtual bool IsIconic() const = 0;
        // The keyboard focus, as the system last said (ahead of the events
        // not handled yet).
        virtual bool HasKeyboardFocus() const = 0;
        // Over the whole display (in the manager's full-screen state, when a
        // manager runs) now, whatever the window was asked to be.
        virtual bool IsOverDisplay() const = 0;
        // A window manager runs and keeps the window out of its full-screen
        // state now (it took the window out itself, or is on its way to
        // putting it back).
        virtual bool IsOutOfManagersFullScreen() const = 0;
        // Asks the window manager to iconify the window, left at full screen.
        virtual void AskMinimise() = 0;
        // Asks the window manager for an answer that comes only once it has
        // handled every request the window made before (see ManagerCaughtUp).
        virtual void AskManagerToCatchUp() = 0;
        // Shows the window again from the icon.
        virtual void Restore() = 0;
        // Takes the window out of full screen and puts it back over the
        // display (the window's last full-screen placement, again).
        virtual void PlaceAtFullScreen() = 0;
    };

    enum class EStepAside
    {
        NotAtFullScreen, // placed in a window: nothing to step aside from
        FocusBack, // the focus came back before the loss was handled: nothing asked
        Minimised, // iconified already (from outside, or a late minimise being undone): nothing asked
        MinimiseLanding, // the loss is that of a minimise of its own landing late, which is undone: nothing asked
        AskMinimise, // the window manager is asked to minimise the window
    };

    explicit CAwayFromFullScreen(IAwayWindow& window) : m_window(window) {}
    CAwayFromFullScreen(const CAwayFromFullScreen&) = delete;
    CAwayFromFullScreen& operator=(const CAwayFromFullScreen&) = delete;

    // The window is placed, at full screen or in a window. True for a
    // full-screen placement of a window that left full screen since it was
    // last placed there and is not iconified: SDL still counts it at full
    // screen and would ask for nothing, so the window takes it out and puts
    // it back.
    bool Placed(bool fullScreen);
    // The application lost the focus to another program.
    EStepAside StepAside();
    // The window system iconified the window (SDL takes a full-screen window
    // out of full screen as it goes). When the application came back while
    // its own minimise was still outstanding, the minimise lands now and
    // would hide the game for good: the window is restored at once.
    void Iconified();
    // The window manager answered what AskManagerToCatchUp asked: it has
    // handled the minimise asked before, and one not carried out by now was
    // ignored (a tiling manager): nothing of it is left to undo.
    void ManagerCaughtUp();
    // The application is active again: the window is shown again from the
    // icon and placed at full screen over the display when it was away or
    // is not there now. True when it is placed.
    bool ComeBack();
    // The window's events were handled: a window back (not away) and shown,
    // but out of full screen since it was last placed there (it went to an
    // icon and came back in events read after the return was handled), is
    // placed at full screen again.
    void EventsHandled();
    // Stepped aside and not back yet, out of full screen since it was last
    // placed there, or kept out of it by the window manager: the sizes the
    // window passes through are not the full screen's.
    bool IsAway() const { return m_fullScreen && (m_away || m_leftFullScreen || m_window.IsOutOfManagersFullScreen()); }

private:
    IAwayWindow& m_window;
    bool m_fullScreen = false; // last placed at full screen
    bool m_away = false; // stepped aside, not back
    bool m_leftFullScreen = false; // since it was last placed at full screen
    bool m_minimiseOutstanding = false; // asked, neither carried out nor known ignored yet
    bool m_undoMinimise = false; // back while it was outstanding: restored when it lands
};

} // namespace Engine::Platform
