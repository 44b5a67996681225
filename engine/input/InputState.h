// The application's input: mouse, keyboard, touch screen and accelerometer
// states, refreshed from their drivers once per frame tick.
#pragma once

#include "engine/input/AccelerometerDriver.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/MouseState.h"
#include "engine/input/TouchScreenDriver.h"

#include <memory>
#include <vector>

namespace Engine::Input {

// Only holds the touch driver. It has no Update, because the points stay in the driver and are
// fetched from there.
class CTouchState
{
public:
    void SetDriver(std::unique_ptr<CTouchScreenDriver> driver) { m_driver = std::move(driver); }
    CTouchScreenDriver* GetDriver() const { return m_driver.get(); }
    // Ownership passes to the caller and the state is left without a driver, so GetDriver gives
    // null until the next SetDriver.
    std::unique_ptr<CTouchScreenDriver> TakeDriver() { return std::move(m_driver); }

private:
    std::unique_ptr<CTouchScreenDriver> m_driver;
};

// Keeps the last acceleration its driver wrote. Without a driver, Update leaves that value alone,
// so readers need no check for one.
class CAccelerometerState
{
public:
    void SetDriver(std::unique_ptr<CAccelerometerDriver> driver) { m_driver = std::move(driver); }
    CAccelerometerDriver* GetDriver() const { return m_driver.get(); }
    std::unique_ptr<CAccelerometerDriver> TakeDriver() { return std::move(m_driver); }
    void Update();
    const SAcceleration& GetAcceleration() const { return m_acceleration; }

private:
    std::unique_ptr<CAccelerometerDriver> m_driver;
    SAcceleration m_acceleration;
};

// Owns the four states and, through them, their drivers. The mouse and keyboard states point back
// to this object, so it must stay at one address: a copied state would still name the old owner.
// That is why copying is deleted.
class CInputState
{
public:
    // The states receive this object before it is fully built. That works because their
    // constructors only store the pointer.
    explicit CInputState(void* application = nullptr) : m_application(application), m_mouse(this), m_keyboard(this) {}
    CInputState(const CInputState&) = delete;
    CInputState& operator=(const CInputState&) = delete;

    CMouseState& GetMouse() { return m_mouse; }
    CKeyboardState& GetKeyboard() { return m_keyboard; }
    CTouchState& GetTouch() { return m_touch; }
    CAccelerometerState& GetAccelerometer() { return m_accelerometer; }
    const CMouseState& GetMouse() const { return m_mouse; }
    const CKeyboardState& GetKeyboard() const { return m_keyboard; }

    // Mouse, then keyboard, then accelerometer; the touch state keeps what
    // the window gave its driver.
    void Update();

    void* GetApplication() const { return m_application; }
    void SetWindow(void* window) { m_window = window; }
    void* GetWindow() const { return m_window; }

private:
    // Kept as an untyped pointer that is handed back unchanged and neither followed nor freed
    // here; the same goes for m_window.
    void* m_application;
    CMouseState m_mouse;
    CKeyboardState m_keyboard;
    CTouchState m_touch;
    CAccelerometerState m_accelerometer;
    // Null until SetWindow is called, so code that builds driver parameters from it must run after
    // that.
    void* m_window = nullptr;
};

} // namespace Engine::Input
