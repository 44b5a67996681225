// The keyboard as seen by one frame tick: keys now and in the previous tick.
#pragma once

#include "engine/input/KeyboardDriver.h"

#include <cstdint>
#include <memory>

namespace Engine::Input {

class CInputState;

class CKeyboardState
{
public:
    explicit CKeyboardState(CInputState* owner) : m_owner(owner) {}

    void SetDriver(std::unique_ptr<CKeyboardDriver> driver) { m_driver = std::move(driver); }
    CKeyboardDriver* GetDriver() const { return m_driver.get(); }
    std::unique_ptr<CKeyboardDriver> TakeDriver() { return std::move(m_driver); }

    void Update();
    bool IsKeyDown(int code) const { return InRange(code) && m_keys[code] != 0; }
    bool WasKeyDown(int code) const { return InRange(code) && m_previousKeys[code] != 0; }
    // Down now and up in the previous tick: true in one tick per press.
    bool IsKeyPressed(int code) const { return IsKeyDown(code) && !WasKeyDown(code); }
    const uint8_t* GetKeys() const { return m_keys; }
    CInputState* GetOwner() const { return m_owner; }

private:
    static bool InRange(int code) { return code >= 0 && code < 256; }

    std::unique_ptr<CKeyboardDriver> m_driver;
    uint8_t m_keys[256] = {};
    uint8_t m_previousKeys[256] = {};
    CInputState* m_owner;
};

} // namespace Engine::Input
