#include "engine/platform/AwayFromFullScreen.h"

namespace Engine::Platform {

unsigned CAwayFromFullScreen::AskToCatchUp()
{
    return m_window.AskManagerToCatchUp() ? ++m_answersAsked : 0;
}

void CAwayFromFullScreen::NoteRequest()
{
    m_ownRequest = true;
    m_requestAnswer = AskToCatchUp();
}

void CAwayFromFullScreen::Place(bool fullScreen)
{
    if (!fullScreen) {
        m_fullScreen = m_away = m_leftFullScreen = m_minimiseOutstanding = m_undoMinimise = false;
        m_lossSeen = m_lossHeld = m_ownRequest = false;
        m_window.PlaceInWindow();
        return;
    }
    // An iconified window is put back at full screen by SDL as it is shown
    // again.
    const bool putBack = m_fullScreen && m_leftFullScreen && !m_window.IsIconic();
    m_fullScreen = true;
    m_leftFullScreen = false;
    m_window.PlaceAtFullScreen(putBack);
    NoteRequest();
}

void CAwayFromFullScreen::PlaceAgain()
{
    m_leftFullScreen = false;
    m_window.PlaceAtFullScreen(!m_window.IsIconic());
    NoteRequest();
}

CAwayFromFullScreen::EStepAside CAwayFromFullScreen::StepAside()
{
    if (!m_fullScreen)
        return EStepAside::NotAtFullScreen;
    // A minimise asked now would land after the return and hide the game.
    // The window may have gone to an icon and back meanwhile: the return
    // looks at where it is.
    if (m_window.HasKeyboardFocus()) {
        m_lossSeen = m_lossSeen || !m_ownRequest;
        return EStepAside::FocusBack;
    }
    // The focus a landing minimise takes, which is undone already.
    if (m_away)
        return EStepAside::Minimised;
    // The focus a landing minimise takes, read before its iconify: the
    // iconify, when it is read, is undone all the same.
    if (m_undoMinimise) {
        m_away = true;
        return EStepAside::MinimiseLanding;
    }
    if (m_window.IsIconic()) {
        m_away = m_leftFullScreen = m_lossSeen = true;
        return EStepAside::Minimised;
    }
    // The manager at work on what the window asked: however late its
    // events come, the player did not leave.
    if (m_ownRequest)
        return EStepAside::OwnRequest;
    switch (m_window.KeyboardNow()) {
    case EKeyboard::Ours:
        m_lossSeen = true;
        return EStepAside::FocusBack;
    case EKeyboard::Nowhere:
        // A manager between two windows: the loss is judged again when the
        // player may have gone somewhere (JudgeHeldLossAgain).
        m_lossSeen = m_lossHeld = true;
        return EStepAside::NobodyHasIt;
    case EKeyboard::Elsewhere:
        break;
    }
    m_away = m_lossSeen = true;
    m_lossHeld = false;
    m_minimiseOutstanding = true;
    m_window.AskMinimise();
    m_minimiseAnswer = AskToCatchUp();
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
    NoteRequest();
}

void CAwayFromFullScreen::ManagerCaughtUp()
{
    ++m_answersHad;
    if (m_minimiseAnswer != 0 && m_answersHad >= m_minimiseAnswer) {
        m_minimiseAnswer = 0;
        m_minimiseOutstanding = false;
        m_undoMinimise = false;
    }
}

bool CAwayFromFullScreen::ComeBack()
{
    m_lossHeld = false;
    if (!m_fullScreen)
        return false;
    if (m_window.IsIconic()) {
        m_leftFullScreen = true;
        m_window.Restore();
    } else if (m_lossSeen && !m_window.IsOverDisplay()) {
        // The manager took it out of full screen (i3 does, for another
        // window activated beside it), tiled or resized it while the player
        // was away: SDL still counts it at full screen.
        m_leftFullScreen = true;
    }
    m_away = m_lossSeen = false;
    // A minimise asked and not yet carried out may still land: it is undone
    // then, unless the manager shows first that it ignored it.
    m_undoMinimise = m_minimiseOutstanding;
    if (!m_leftFullScreen)
        return false;
    PlaceAgain();
    return true;
}

void CAwayFromFullScreen::EventsHandled()
{
    if (m_ownRequest && m_window.HasKeyboardFocus() && (m_requestAnswer == 0 || m_answersHad >= m_requestAnswer))
        m_ownRequest = false;
    if (m_fullScreen && !m_away && m_leftFullScreen && !m_window.IsIconic())
        PlaceAgain();
}

bool CAwayFromFullScreen::JudgeHeldLossAgain()
{
    if (!m_lossHeld || m_away || m_ownRequest || m_window.HasKeyboardFocus())
        return false;
    m_lossHeld = false;
    return true;
}

} // namespace Engine::Platform
