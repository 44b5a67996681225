#include "engine/input/CallbackDrivers.h"

#include "engine/input/MouseState.h"

#include <cstring>

namespace Engine::Input::Drivers::Callback {

bool CKeyboard::GetState(uint8_t keys[256])
{
    std::memcpy(keys, m_keys, sizeof(m_keys));
    return true;
}

void CKeyboard::OnKeyDown(int code)
{
    if (unsigned(code) <= 255)
        m_keys[code] = 1;
}

void CKeyboard::OnKeyUp(int code)
{
    if (unsigned(code) <= 255)
        m_keys[code] = 0;
}

bool CMouse::Poll(int x, int y, int, int, int& dx, int& dy, int& wheel, uint8_t buttons[3])
{
    wheel = m_wheel;
    m_wheel = 0;
    std::memcpy(buttons, m_buttons, sizeof(m_buttons));
    int px = m_x, py = m_y;
    // Moves come only while the pointer is over the window (or captured);
    // the system cursor is read wherever it is.
    if (m_state && !m_state->HasWindowPositions() && m_systemCursor && !m_systemCursor(px, py)) {
        px = m_x;
        py = m_y;
    }
    dx = px - x;
    dy = py - y;
    return true;
}

void CMouse::OnButtonUp(int button)
{
    if (button >= 0 && button < 3)
        m_buttons[button] = 0;
}

void CMouse::OnButtonDown(int button)
{
    if (button >= 0 && button < 3)
        m_buttons[button] = 1;
}

void CMouse::OnMove(int x, int y)
{
    m_x = x;
    m_y = y;
}

} // namespace Engine::Input::Drivers::Callback
