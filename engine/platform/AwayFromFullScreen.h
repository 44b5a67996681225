// Whether a full-screen window is away from full screen, and what its
// return takes: the one record of it, which the system window keeps (and a
// fake window in tests keeps the same way) while the window manager and
// SDL act on the window in their own time.
//
// Stepping aside at full screen asks the window manager to minimise the
// window, and SDL takes the window out of full screen to ask. The manager
// may carry the minimise out at once, late (after the player came back),
// or never (a tiling manager); another program may minimise the window and
// bring it back before the game reads either. Whatever happened, the game
// back in front is at full screen over the display again.
#pragma once

namespace Engine::Platform {

class CAwayFromFullScreen
{
public:
    enum class EStepAside
    {
        NotAtFullScreen, // placed in a window: nothing to step aside from
        FocusBack, // the focus came back before the loss was handled: nothing asked
        Minimised, // iconified already (from outside, or a late minimise being undone): nothing asked
        AskMinimise, // the window manager is to be asked to minimise the window
    };
    struct SComeBack
    {
        bool restore = false; // shown again from the icon
        bool placeAtFullScreen = false; // taken out of full screen and put back over the display
    };

    // The window is placed, at full screen or in a window. True for a
    // full-screen placement of a window that left full screen since it was
    // last placed there and is not iconified: SDL still counts it at full
    // screen and would ask for nothing, so it is taken out and put back.
    bool Place(bool fullScreen, bool minimised);
    // The application lost the focus to another program.
    EStepAside StepAside(bool hasFocus, bool minimised);
    // The window system iconified the window (SDL takes a full-screen window
    // out of full screen as it goes). True when the window must be restored
    // at once: the application came back while its own minimise was still
    // outstanding, which lands now and would hide the game for good.
    bool Iconified();
    // The application is active again: what the window must do to be back at
    // full screen over the display. Nothing unless it was away or left full
    // screen since it was last placed there.
    SComeBack ComeBack(bool minimised);
    // Back (not away) and shown, but out of full screen since it was last
    // placed there: it went to an icon and came back in events read after
    // the return was handled. It is placed at full screen again.
    bool IsBackOutOfFullScreen(bool minimised) const
    {
        return m_fullScreen && !m_away && m_leftFullScreen && !minimised;
    }
    // Stepped aside and not back yet, or out of full screen since it was
    // last placed there: the sizes the window passes through are not the
    // full screen's.
    bool IsAway() const { return m_fullScreen && (m_away || m_leftFullScreen); }

private:
    bool m_fullScreen = false; // last placed at full screen
    bool m_away = false; // stepped aside, not back
    bool m_leftFullScreen = false; // since it was last placed at full screen
    bool m_minimiseOutstanding = false; // asked, not yet seen carried out
    bool m_undoMinimise = false; // back while it was outstanding: restored when it lands
};

} // namespace Engine::Platform
