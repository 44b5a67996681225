#include "engine/platform/AwayFromFullScreen.h"

namespace Engine::Platform {

bool CAwayFromFullScreen::Placed(bool fullScreen)
{
    if (!fullScreen) {
        m_fullScreen = m_away = m_leftFullScreen = m_minimiseOutstanding = m_undoMinimise = false;
        return false;
    }
    // An iconified window is put back at full screen by SDL as it is shown
    // again.
    const bool out = m_fullScreen && m_leftFullScreen && !m_window.IsIconic();
    m_fullScreen = true;
    m_leftFullScreen = false;
    return out;
}

CAwayFromFullScreen::EStepAside CAwayFromFullScreen::StepAside()
{
    if (!m_fullScreen)
        return EStepAside::NotAtFullScreen;
    // A minimise asked now would land after the return and hide the game.
    // The window may have gone to an icon and back meanwhile: the return
    // looks at where it is.
    if (m_window.HasKeyboardFocus())
        return EStepAside::FocusBack;
    // The focus a landing minimise takes, which is undone already.
    if (m_away)
        return EStepAside::Minimised;
    m_away = true;
    // The focus a landing minimise takes, read before its iconify: the
    // iconify, when it is read, is undone all the same.
    if (m_undoMinimise)
        return EStepAside::MinimiseLanding;
    if (m_window.IsIconic()) {
        m_leftFullScreen = true;
        return EStepAside::Minimised;
    }
    m_minimiseOutstanding = true;
    m_window.AskMinimise();
    m_window.AskManagerToCatchUp();
    return EStepAside::AskMinimise;
}

void CAwayFromFullScreen::Iconified()
{
    if (!m_fullScreen)
        return;
    m_leftFullScreen = true;
    m_minimiseOutstanding = false;
    if (!m_undoMinimise)
        return;
    m_undoMinimise = false;
    // Away until the window, shown again, is activated: the focus loss that
    // comes with the landing asks for nothing more.
    m_away = true;
    m_window.Restore();
}

void CAwayFromFullScreen::ManagerCaughtUp()
{
    m_minimiseOutstanding = false;
    m_undoMinimise = false;
}

bool CAwayFromFullScreen::ComeBack()
{
    if (!m_fullScreen)
        return false;
    if (m_window.IsIconic()) {
        m_leftFullScreen = true;
        m_window.Restore();
    } else if (!m_window.IsOverDisplay()) {
        // The manager took it out of full screen (i3 does, for another
        // window activated beside it), tiled or resized it: SDL still counts
        // it at full screen.
        m_leftFullScreen = true;
    }
    m_away = false;
    // A minimise asked and not yet carried out may still land: it is undone
    // then, unless the manager shows first that it ignored it.
    m_undoMinimise = m_minimiseOutstanding;
    if (!m_leftFullScreen)
        return false;
    m_window.PlaceAtFullScreen();
    return true;
}

void CAwayFromFullScreen::EventsHandled()
{
    if (m_fullScreen && !m_away && m_leftFullScreen && !m_window.IsIconic())
        m_window.PlaceAtFullScreen();
}

} // namespace Engine::Platform
