#include "engine/platform/AwayFromFullScreen.h"

namespace Engine::Platform {

bool CAwayFromFullScreen::Place(bool fullScreen, bool minimised)
{
    if (!fullScreen) {
        *this = CAwayFromFullScreen();
        return false;
    }
    // An iconified window is put back at full screen by SDL as it is shown
    // again.
    const bool out = m_fullScreen && m_leftFullScreen && !minimised;
    m_fullScreen = true;
    m_leftFullScreen = false;
    return out;
}

CAwayFromFullScreen::EStepAside CAwayFromFullScreen::StepAside(bool hasFocus, bool minimised)
{
    if (!m_fullScreen)
        return EStepAside::NotAtFullScreen;
    // A minimise asked now would land after the return and hide the game.
    // The focus went and came back while the game was not looking, though:
    // the window may have gone to an icon and back meanwhile, and come back
    // out of full screen (openbox does so, and SDL may report nothing but
    // the focus): the return places it at full screen again.
    if (hasFocus) {
        m_leftFullScreen = true;
        return EStepAside::FocusBack;
    }
    // The focus a landing minimise takes, which is undone already.
    if (m_away)
        return EStepAside::Minimised;
    m_away = true;
    m_undoMinimise = false;
    if (minimised) {
        m_leftFullScreen = true;
        return EStepAside::Minimised;
    }
    m_leftFullScreen = true; // SDL leaves full screen to ask
    m_minimiseOutstanding = true;
    return EStepAside::AskMinimise;
}

bool CAwayFromFullScreen::Iconified()
{
    if (!m_fullScreen)
        return false;
    m_leftFullScreen = true;
    m_minimiseOutstanding = false;
    const bool undo = m_undoMinimise;
    m_undoMinimise = false;
    // Away until the window, shown again, is activated: the focus loss
    // that comes with the landing asks for nothing more.
    m_away = m_away || undo;
    return undo;
}

CAwayFromFullScreen::SComeBack CAwayFromFullScreen::ComeBack(bool minimised)
{
    SComeBack steps;
    if (!m_fullScreen)
        return steps;
    steps.restore = minimised;
    steps.placeAtFullScreen = m_away || m_leftFullScreen;
    m_away = false;
    // A minimise asked and not yet carried out may still land: it is undone
    // then (a manager that ignores it never carries it out).
    m_undoMinimise = m_minimiseOutstanding;
    return steps;
}

} // namespace Engine::Platform
