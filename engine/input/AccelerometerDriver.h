// The accelerometer driver interface.
#pragma once

#include "engine/input/DriverParams.h"

namespace Engine::Input {

struct SAcceleration
{
    float x = 0, y = 0, z = 0;
    float value1 = 0, value2 = 0; // two further values the device reports
};

class CAccelerometerDriver
{
public:
    virtual ~CAccelerometerDriver() = default;
    virtual void Poll(SAcceleration& acceleration) = 0;
    virtual void OnAcceleration(SAcceleration /*acceleration*/) {}
    virtual bool Init(const CDriverParams& params) = 0;
    virtual void Done() = 0;
};

} // namespace Engine::Input
