// Whether the player left a full-screen window, what the window does about
// it, and what its return takes: the one record of it, and the one
// sequence of what the window is asked to do. The system window and the
// tests' fake window both carry it out through IAwayWindow, while the window
// manager and SDL act on the window in their own time. The record keeps its
// own state: it places the window itself (the application's placements
// come through Place), and a window only carries out what it is asked.
//
// The player's presence and the window's shape are two things. The player
// has left when another program has the keyboard, the game's workspace is
// not shown or the window is iconified: only then does a full-screen window
// step aside, asking the window manager to minimise it as it is, at full
// screen. The manager may carry the minimise out at once, late (after the
// player came back), or never (a tiling manager); it may take the window
// out of full screen itself (i3 does, for another window activated on the
// game's workspace); another program may minimise the window and bring it
// back before the game reads either. Whatever happened, the game the player
// comes back to is at full screen over the display again.
//
// What the manager does to the window while the player stays in the game
// (takes it out of full screen, tiles it, gives it a size) is the window's
// shape, kept until the player leaves and comes back. And a focus change
// that follows a request of the window's own (a placement, a remap, a
// restore) is the manager at work, not the player: it asks for nothing,
// whatever the order or the lateness of the manager's events.
#pragma once

namespace Engine::Platform {

class CAwayFromFullScreen
{
public:
    // Where the keyboard is, as the window system says now.
    enum class EKeyboard
    {
        Ours, // the window has it
        Nowhere, // no program has it, the window shown: a manager on its way from one window to another
        Elsewhere, // another program has it, or the window is not shown (another workspace, an icon)
    };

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
        // Where the keyboard is now, asked of the window system (ahead of
        // the events it has not sent yet): read only as a loss is judged.
        virtual EKeyboard KeyboardNow() const = 0;
        // Over the whole display (in the manager's full-screen state, when a
        // manager runs) now, whatever the window was asked to be.
        virtual bool IsOverDisplay() const = 0;
        // A window manager runs and keeps the window out of its full-screen
        // state, as the manager last said: read at no cost, every frame.
        virtual bool IsOutOfManagersFullScreen() const = 0;
        // Asks the window manager to iconify the window, left at full screen.
        virtual void AskMinimise() = 0;
        // Asks the window manager for an answer that comes only once it has
        // handled every request the window made before (see
        // ManagerCaughtUp): true when one will come (a manager runs that
        // answers such a request).
        virtual bool AskManagerToCatchUp() = 0;
        // Shows the window again from the icon.
        virtual void Restore() = 0;
        // Places the window at full screen over the display. putBack: it
        // left full screen behind SDL's back (to an icon and back, or the
        // manager took it out), and SDL, which still counts it at full
        // screen and would ask for nothing, takes it out and puts it back.
        virtual void PlaceAtFullScreen(bool putBack) = 0;
        // Places the window in a window of the application's size.
        virtual void PlaceInWindow() = 0;
    };

    enum class EStepAside
    {
        NotAtFullScreen, // placed in a window: nothing to step aside from
        FocusBack, // the focus came back before the loss was handled: nothing asked
        OwnRequest, // the loss follows a request of the window's own, the manager at work: nothing asked
        NobodyHasIt, // no program has the keyboard, the window shown: nothing asked until another has it
        Minimised, // iconified already (from outside, or a late minimise being undone): nothing asked
        MinimiseLanding, // the loss is that of a minimise of its own landing late, which is undone: nothing asked
        AskMinimise, // the window manager is asked to minimise the window
    };

    // The window was made at full screen or in a window.
    CAwayFromFullScreen(IAwayWindow& window, bool fullScreen) : m_window(window), m_fullScreen(fullScreen) {}
    CAwayFromFullScreen(const CAwayFromFullScreen&) = delete;
    CAwayFromFullScreen& operator=(const CAwayFromFullScreen&) = delete;

    // The application places the window, at full screen or in a window:
    // carried out through the window, the manager's focus changes on the
    // way its own.
    void Place(bool fullScreen);
    // The application lost the focus to another program.
    EStepAside StepAside();
    // The window system iconified the window (SDL takes a full-screen window
    // out of full screen as it goes). When the application came back while
    // its own minimise was still outstanding, the minimise lands now and
    // would hide the game for good: the window is restored at once.
    void Iconified();
    // The window manager answered one request AskManagerToCatchUp made, in
    // the order they were made: it has handled what the window asked
    // before. A minimise not carried out by then was ignored (a tiling
    // manager): nothing of it is left to undo. A request of the window's own
    // is over once the manager caught up with it and the window has the
    // keyboard (EventsHandled).
    void ManagerCaughtUp();
    // The application is active again (the window has the keyboard): the
    // window is shown again from the icon and, when the player may have
    // left since it was last back, placed at full screen over the display
    // if it is not there now. A window the manager reshaped while the
    // player stayed keeps its shape. True when it is placed.
    bool ComeBack();
    // The window's events were handled (those read with the manager's last
    // answer too): a request of its own the manager caught up with is over
    // once the window has the keyboard. A window back (not away) and shown,
    // but out of full screen since it was last placed there (it went to an
    // icon and came back in events read after the return was handled), is
    // placed at full screen again.
    void EventsHandled();
    // The window system reported what may be the player leaving after a
    // loss judged NobodyHasIt (the window hidden, another window made
    // active): true when that loss is to be judged again (StepAside).
    bool JudgeHeldLossAgain();
    // Stepped aside and not back yet, out of full screen since it was last
    // placed there, or kept out of it by the window manager while the
    // application does not have the focus: the sizes the window passes
    // through are not the player's. (A window the manager reshaped while
    // the player is in the game is the player's: the picture is laid out
    // for it.)
    bool IsAway() const
    {
        return m_fullScreen &&
            (m_away || m_leftFullScreen || (!m_window.HasKeyboardFocus() && m_window.IsOutOfManagersFullScreen()));
    }

private:
    // A placement at full screen of the record's own.
    void PlaceAgain();
    // A request of the window's own was made: the manager's focus changes
    // are its own until it is over.
    void NoteRequest();
    // The number of the manager's answer that will say it caught up with
    // what was asked so far, or 0 when none will come.
    unsigned AskToCatchUp();

    IAwayWindow& m_window;
    bool m_fullScreen = false; // last placed at full screen
    bool m_away = false; // stepped aside, not back
    bool m_leftFullScreen = false; // since it was last placed at full screen
    bool m_minimiseOutstanding = false; // asked, neither carried out nor known ignored yet
    bool m_undoMinimise = false; // back while it was outstanding: restored when it lands
    // A request of the window's own (its map, a placement, a remap, a
    // restore) since it last came back: a focus loss is the manager's.
    bool m_ownRequest = false;
    // A focus loss that was the player's (not of a request of the window's
    // own) since the window last came back: the manager may have moved the
    // window meanwhile.
    bool m_lossSeen = false;
    // The last loss was judged NobodyHasIt, and the window has not come back.
    bool m_lossHeld = false;
    // The manager's answers asked for and had, and the one each of the
    // minimise and the request of its own waits for (0: none will come).
    unsigned m_answersAsked = 0, m_answersHad = 0, m_minimiseAnswer = 0, m_requestAnswer = 0;
};

} // namespace Engine::Platform
