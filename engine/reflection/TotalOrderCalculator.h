// Arithmetic of the numeric primitive types. The result is always a value of
// T, whatever the operands' static types. Integer results wrap to the width
// and signedness of T: the operation runs in the unsigned form of T's
// promoted type (signed overflow would be undefined) and is cast back, so an
// 8-bit 200 + 100 gives 44. Division truncates toward zero; a zero divisor,
// and the one quotient that overflows the promoted type (its minimum divided
// by -1), throw CCalculationNotPermittedException instead of trapping.
// Floating types compute in their own precision.
#pragma once

#include "engine/reflection/Calculator.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/ReflectionException.h"

#include <limits>
#include <type_traits>

namespace Engine {
namespace Reflection {

template <class T> class CTotalOrderCalculator final : public CCalculator
{
    static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, "numbers only");

public:
    CValue& Add(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Store(out, Compute<'+'>(Read(a), Read(b)));
    }
    CValue& Subtract(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Store(out, Compute<'-'>(Read(a), Read(b)));
    }
    CValue& Multiply(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Store(out, Compute<'*'>(Read(a), Read(b)));
    }
    CValue& Divide(CValue& out, const CValue& a, const CValue& b) const override
    {
        const T x = Read(a);
        const T y = Read(b);
        if constexpr (std::is_integral<T>::value) {
            using Promoted = decltype(+x);
            if (y == 0)
                throw CCalculationNotPermittedException();
            if (std::is_signed<Promoted>::value && Promoted(x) == std::numeric_limits<Promoted>::min() &&
                Promoted(y) == Promoted(-1))
                throw CCalculationNotPermittedException();
            return Store(out, T(Promoted(x) / Promoted(y)));
        } else {
            return Store(out, T(x / y));
        }
    }

private:
    static T Read(const CValue& value) { return CastValue<const T&>(value); }

    static CValue& Store(CValue& out, T result)
    {
        out = CValue(result);
        return out;
    }

    template <char Op> static T Compute(T x, T y)
    {
        if constexpr (std::is_integral<T>::value) {
            using Unsigned = std::make_unsigned_t<decltype(+x)>;
            const Unsigned ux = Unsigned(x);
            const Unsigned uy = Unsigned(y);
            if constexpr (Op == '+')
                return T(Unsigned(ux + uy));
            else if constexpr (Op == '-')
                return T(Unsigned(ux - uy));
            else
                return T(Unsigned(ux * uy));
        } else {
            if constexpr (Op == '+')
                return x + y;
            else if constexpr (Op == '-')
                return x - y;
            else
                return x * y;
        }
    }
};

} // namespace Reflection
} // namespace Engine
