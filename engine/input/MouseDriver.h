// The mouse driver interface.
#pragma once

#include "engine/input/DriverParams.h"

#include <cstdint>

namespace Engine::Input {

class CMouseDriver
{
public:
    virtual ~CMouseDriver() = default;
    virtual bool Init(const CDriverParams& params) = 0;
    virtual void Done() = 0;
    virtual void Acquire() = 0;
    virtual void Unacquire() = 0;
    // Movement since the state's position (x, y), the wheel movement since the
    // last poll, and the three buttons (left, right, middle) written straight
    // into buttons.
    virtual bool Poll(int x, int y, int clipWidth, int clipHeight, int& dx, int& dy, int& wheel,
                      uint8_t buttons[3]) = 0;
    virtual void OnWheel(int /*delta*/) {}
    virtual void OnButtonUp(int /*button*/) {}
    virtual void OnButtonDown(int /*button*/) {}
    virtual void OnMove(int /*x*/, int /*y*/) {}
    // The window lost the focus: a button held is let go of over another
    // window, where its release goes.
    virtual void OnFocusLost()
    {
        for (int button = 0; button < 3; ++button)
            OnButtonUp(button);
    }
    // Whether the last poll began where the focus was lost: the presses
    // before it were cut off there, not released over what they pressed.
    virtual bool PollBeganWithFocusLoss() const { return false; }
};

} // namespace Engine::Input
