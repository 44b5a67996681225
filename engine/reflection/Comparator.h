// Compares two values of a type (the type's comparator; owned by the type).
#pragma once

namespace Engine {
namespace Reflection {

class CValue;

class CComparator
{
public:
    CComparator() = default;
    CComparator(const CComparator&) = delete;
    CComparator& operator=(const CComparator&) = delete;
    virtual ~CComparator() = default;

    virtual bool Equal(const CValue& a, const CValue& b) const = 0;
    virtual bool LessOrEqual(const CValue& a, const CValue& b) const = 0;
};

} // namespace Reflection
} // namespace Engine
