// The window-message input drivers: the window calls feed them, and a frame
// tick's poll hands over what arrived since the last one, one change of each
// key or button per tick (a quick tap is down in one tick and up in the
// next; see InputEdgeQueue.h). Also the touch
// screen that keeps the points it is given, and the accelerometer of machines
// without one.
#pragma once

#include "engine/input/AccelerometerDriver.h"
#include "engine/input/KeyboardDriver.h"
#include "engine/input/MouseDriver.h"
#include "engine/input/TouchScreenDriver.h"
#include "engine/platform/InputEdgeQueue.h"

#include <functional>

namespace Engine::Input {
class CMouseState;
}

namespace Engine::Input::Drivers::Callback {

class CKeyboard : public CKeyboardDriver
{
public:
    class CParams : public CDriverParams
    {};

    CKeyboard();
    ~CKeyboard() override;

    bool Init(const CDriverParams&) override { return true; }
    void Done() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(uint8_t keys[256]) override;
    // Codes outside 0..255 (the untranslatable -1 among them) change nothing.
    void OnKeyDown(int code) override;
    void OnKeyUp(int code) override;

private:
    Platform::CInputEdgeQueue m_events;
};

class CMouse : public CMouseDriver
{
public:
    class CParams : public CDriverParams
    {};

    explicit CMouse(CMouseState* state);
    ~CMouse() override;

    bool Init(const CDriverParams&) override { return true; }
    void Done() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool Poll(int x, int y, int clipWidth, int clipHeight, int& dx, int& dy, int& wheel, uint8_t buttons[3]) override;
    void OnWheel(int delta) override;
    // Buttons 0..2; others change nothing.
    void OnButtonUp(int button) override;
    void OnButtonDown(int button) override;
    void OnMove(int x, int y) override;
    void OnFocusLost() override;
    bool PollBeganWithFocusLoss() const override { return m_pollBeganWithFocusLoss; }
    // Where the system cursor is, in the window's client pixels (or on the
    // desktop without a window); false when it cannot be read. Read instead
    // of the last move when the state takes system-cursor positions.
    using CCursorSource = std::function<bool(int& x, int& y)>;
    void SetSystemCursorSource(CCursorSource source) { m_systemCursor = std::move(source); }

private:
    CMouseState* m_state; // the state this driver feeds
    CCursorSource m_systemCursor;
    Platform::CInputEdgeQueue m_events;
    int m_x = 0, m_y = 0; // the last move a tick took
    bool m_pollBeganWithFocusLoss = false;
};

class CTouchScreen : public CTouchScreenDriver
{
public:
    class CParams : public CDriverParams
    {};

    void GetPoints(std::vector<STouchPoint>& points) override { points = m_points; }
    void SetPoints(const std::vector<STouchPoint>& points) override { m_points = points; }
    bool Init(const CDriverParams&) override { return true; }
    void Done() override {}

private:
    std::vector<STouchPoint> m_points;
};

} // namespace Engine::Input::Drivers::Callback

namespace Engine::Input::Drivers {

class CAccelerometerDriver_NoAccelerometer : public CAccelerometerDriver
{
public:
    class CParams : public CDriverParams
    {};

    void Poll(SAcceleration& acceleration) override { acceleration = SAcceleration(); }
    bool Init(const CDriverParams&) override { return true; }
    void Done() override {}
};

} // namespace Engine::Input::Drivers
