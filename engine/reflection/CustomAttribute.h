// Base of every custom attribute: a small object that a registration attaches
// to a type or member and that other code later finds by its class.
#pragma once

namespace Engine {
namespace Reflection {

class CCustomAttribute
{
public:
    CCustomAttribute() = default;
    CCustomAttribute(const CCustomAttribute&) = delete;
    CCustomAttribute& operator=(const CCustomAttribute&) = delete;
    virtual ~CCustomAttribute() = default;
};

} // namespace Reflection
} // namespace Engine
