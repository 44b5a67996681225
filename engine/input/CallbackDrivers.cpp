/*
 * Window calls put key, button, wheel and move events into a queue for each device, and GetState
 * or Poll takes one frame out of it each tick. The mouse also keeps its last position, since a
 * frame may bring no move.
 */
#include "engine/input/CallbackDrivers.h"

#include "engine/input/MouseState.h"

namespace Engine::Input::Drivers::Callback {

using Platform::CInputEdgeQueue;

CKeyboard::CKeyboard() : m_events(256, CInputEdgeQueue::EMotion::Absolute) {}

CKeyboard::~CKeyboard() = default;

void CKeyboard::OnKeyDown(int code)
{
    m_events.Press(code);
}

void CKeyboard::OnKeyUp(int code)
{
    m_events.Release(code);
}

bool CKeyboard::GetState(uint8_t keys[256])
{
    m_events.TakeFrame(keys);
    return true;
}

CMouse::CMouse(CMouseState* state) : m_state(state), m_events(3, CInputEdgeQueue::EMotion::Absolute) {}

CMouse::~CMouse() = default;

void CMouse::OnWheel(int delta)
{
    m_events.Wheel(delta);
}

void CMouse::OnButtonUp(int button)
{
    m_events.Release(button);
}

void CMouse::OnButtonDown(int button)
{
    m_events.Press(button);
}

void CMouse::OnMove(int x, int y)
{
    m_events.Move(x, y);
}

void CMouse::OnFocusLost()
{
    m_events.Interrupt();
}

bool CMouse::Poll(int x, int y, int, int, int& dx, int& dy, int& wheel, uint8_t buttons[3])
{
    const CInputEdgeQueue::SFrame frame = m_events.TakeFrame(buttons);
    m_pollBeganWithFocusLoss = frame.interrupted;
    // Without a move the frame's position is not used, and the pointer stays where it was.
    if (frame.moved)
        m_x = frame.x, m_y = frame.y;
    wheel = frame.wheel;
    int px = m_x, py = m_y;
    // Moves come only while the pointer is over the window (or captured);
    // the system cursor is read wherever it is.
    if (m_state && !m_state->HasWindowPositions() && m_systemCursor && !m_systemCursor(px, py)) {
        // A failed read may have changed px and py, so both go back to the last move.
        px = m_x;
        py = m_y;
    }
    // The change is measured from the position the caller passes in, not from the previous poll.
    dx = px - x;
    dy = py - y;
    return true;
}

} // namespace Engine::Input::Drivers::Callback
