// Arithmetic of the colour and geometry value types: component-wise addition
// and subtraction (through the type's own + and -); multiplication and
// division throw CCalculationNotPermittedException. A rotation (CAXYZ) has
// no meaningful sum: both operations give the default rotation. A colour
// sum is clamped to [0, 1] like every colour built from channels.
#pragma once

#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Calculator.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/ReflectionException.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class T> class CAddSubCalculator final : public CCalculator
{
public:
    CValue& Add(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Store(out, Combine(CastValue<const T&>(a), CastValue<const T&>(b), 1.0f));
    }
    CValue& Subtract(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Store(out, Combine(CastValue<const T&>(a), CastValue<const T&>(b), -1.0f));
    }
    CValue& Multiply(CValue&, const CValue&, const CValue&) const override
    {
        throw CCalculationNotPermittedException();
    }
    CValue& Divide(CValue&, const CValue&, const CValue&) const override { throw CCalculationNotPermittedException(); }

private:
    static CValue& Store(CValue& out, const T& result)
    {
        out = CValue(result);
        return out;
    }

    // sign is +1 for a sum, -1 for a difference.
    static T Combine(const T& x, const T& y, float sign)
    {
        if constexpr (std::is_same<T, Geometry::CAXYZ>::value) {
            return T();
        } else if constexpr (std::is_same<T, CColor>::value) {
            return CColor(x.r + sign * y.r, x.g + sign * y.g, x.b + sign * y.b, x.a + sign * y.a);
        } else {
            return sign > 0 ? x + y : x - y;
        }
    }
};

} // namespace Reflection
} // namespace Engine
