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
};

} // namespace Engine::Input
