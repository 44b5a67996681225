// Base of every input driver's parameter record.
#pragma once

namespace Engine::Input {

class CDriverParams
{
public:
    virtual ~CDriverParams() = default;
};

} // namespace Engine::Input
