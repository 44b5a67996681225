// The touch-screen driver interface: it keeps the points the window gave it.
#pragma once

#include "engine/input/DriverParams.h"

#include <vector>

namespace Engine::Input {

struct STouchPoint
{
    int id = 0;
    int x = 0;
    int y = 0;
    int flags = 0;
};

class CTouchScreenDriver
{
public:
    virtual ~CTouchScreenDriver() = default;
    virtual void GetPoints(std::vector<STouchPoint>& points) = 0;
    virtual void SetPoints(const std::vector<STouchPoint>& points) = 0;
    virtual bool Init(const CDriverParams& params) = 0;
    virtual void Done() = 0;
};

} // namespace Engine::Input
