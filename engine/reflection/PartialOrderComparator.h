// The comparator of the colour and geometry value types: equality compares
// every component (exactly, for floats); there is no order, so LessOrEqual
// throws CComparisonOperatorNotSupportedException.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/ReflectionException.h"

namespace Engine {
namespace Reflection {

template <class T> class CPartialOrderComparator final : public CComparator
{
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        return CastValue<const T&>(a) == CastValue<const T&>(b);
    }

    bool LessOrEqual(const CValue&, const CValue&) const override { throw CComparisonOperatorNotSupportedException(); }
};

} // namespace Reflection
} // namespace Engine
