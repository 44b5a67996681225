// The keyboard driver interface. Keys are DirectInput key codes 0..255.
#pragma once

#include "engine/input/DriverParams.h"

#include <cstdint>

namespace Engine::Input {

class CKeyboardDriver
{
public:
    virtual ~CKeyboardDriver() = default;
    virtual bool Init(const CDriverParams& params) = 0;
    virtual void Done() = 0;
    virtual void Acquire() = 0;
    virtual void Unacquire() = 0;
    // Fills 256 bytes, 1 for every key that is down.
    virtual bool GetState(uint8_t keys[256]) = 0;
    virtual void OnKeyDown(int /*code*/) {}
    virtual void OnKeyUp(int /*code*/) {}
};

} // namespace Engine::Input
