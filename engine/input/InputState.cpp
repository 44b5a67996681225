/*
 * Brings the drivers' readings into the state objects once per tick. Mouse and keyboard first copy
 * their current buttons or keys to the previous ones and then let the driver overwrite them.
 * Presses and releases are the difference between the two, so a second Update within one tick
 * would use them up.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cstring>

namespace Engine::Input {

bool CMouseState::Update()
{
    std::memcpy(m_previousButtons, m_buttons, sizeof(m_buttons));
    m_focusLost = false;
    if (!m_driver)
        return false;
    int dx = 0, dy = 0, wheel = 0;
    if (!m_driver->Poll(m_x, m_y, m_clipWidth, m_clipHeight, dx, dy, wheel, m_buttons))
        return false;
    m_focusLost = m_driver->PollBeganWithFocusLoss();
    int nx = m_x + dx;
    int ny = m_y + dy;
    // With a clip width of 800, x stays in 0..799. The inner max keeps the upper bound from
    // falling below 0 when no clip size is set, which std::clamp does not allow.
    if (m_windowPositions) {
        nx = std::clamp(nx, 0, std::max(0, m_clipWidth - 1));
        ny = std::clamp(ny, 0, std::max(0, m_clipHeight - 1));
    }
    // Taken after clamping: from x 790 a movement of 30 ends at 799 and gives a delta of 9.
    m_deltaX = nx - m_x;
    m_deltaY = ny - m_y;
    m_wheelDelta = wheel;
    m_x = nx;
    m_y = ny;
    m_wheelTotal += wheel;
    return true;
}

void CKeyboardState::Update()
{
    std::memcpy(m_previousKeys, m_keys, sizeof(m_keys));
    if (m_driver)
        m_driver->GetState(m_keys);
}

void CAccelerometerState::Update()
{
    if (m_driver)
        m_driver->Poll(m_acceleration);
}

void CInputState::Update()
{
    m_mouse.Update();
    m_keyboard.Update();
    m_accelerometer.Update();
}

} // namespace Engine::Input
