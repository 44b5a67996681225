// The mouse as seen by one frame tick, in logical screen coordinates.
#pragma once

#include "engine/input/MouseDriver.h"

#include <cstdint>
#include <memory>

namespace Engine::Input {

class CInputState;

class CMouseState
{
public:
    explicit CMouseState(CInputState* owner) : m_owner(owner) {}

    void SetDriver(std::unique_ptr<CMouseDriver> driver) { m_driver = std::move(driver); }
    CMouseDriver* GetDriver() const { return m_driver.get(); }
    std::unique_ptr<CMouseDriver> TakeDriver() { return std::move(m_driver); }

    // One poll of the driver; false (and the last values kept) without one.
    bool Update();

    void SetClipSize(int width, int height)
    {
        m_clipWidth = width;
        m_clipHeight = height;
    }
    int GetClipWidth() const { return m_clipWidth; }
    int GetClipHeight() const { return m_clipHeight; }
    // Positions from window messages are clamped to the screen; positions
    // from the system cursor are not.
    void SetWindowPositions(bool windowPositions) { m_windowPositions = windowPositions; }
    bool HasWindowPositions() const { return m_windowPositions; }

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetDeltaX() const { return m_deltaX; }
    int GetDeltaY() const { return m_deltaY; }
    int GetWheelDelta() const { return m_wheelDelta; }
    int GetWheelTotal() const { return m_wheelTotal; }
    bool IsButtonDown(int button) const { return InRange(button) && m_buttons[button] != 0; }
    bool WasButtonDown(int button) const { return InRange(button) && m_previousButtons[button] != 0; }
    bool IsButtonPressed(int button) const { return IsButtonDown(button) && !WasButtonDown(button); }
    bool IsButtonReleased(int button) const { return !IsButtonDown(button) && WasButtonDown(button); }
    // This tick's changes came after the window lost the focus: a button
    // pressed before it and released now was let go of elsewhere.
    bool TickBeganWithFocusLoss() const { return m_focusLost; }
    CInputState* GetOwner() const { return m_owner; }

private:
    static bool InRange(int button) { return button >= 0 && button < 3; }

    std::unique_ptr<CMouseDriver> m_driver;
    int m_clipWidth = 0, m_clipHeight = 0;
    CInputState* m_owner;
    uint8_t m_buttons[3] = {};
    uint8_t m_previousButtons[3] = {};
    bool m_windowPositions = true;
    bool m_focusLost = false;
    int m_deltaX = 0, m_deltaY = 0;
    int m_wheelDelta = 0;
    int m_x = 0, m_y = 0;
    int m_wheelTotal = 0;
};

} // namespace Engine::Input
