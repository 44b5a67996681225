// The comparator of totally ordered types: numbers, bool, the character
// types, the two string types, every const-pointer type (by address) and
// enumerations (by their number as a signed 32-bit value).
// Operands are read as T, converting on the way; a failed conversion throws
// as ConvertValue does.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/StringOrder.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Engine {
namespace Reflection {

template <class T> class CTotalOrderComparator final : public CComparator
{
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        const T& x = CastValue<const T&>(a);
        const T& y = CastValue<const T&>(b);
        if constexpr (std::is_pointer<T>::value)
            return Address(x) == Address(y);
        else if constexpr (std::is_enum<T>::value)
            return Number(x) == Number(y);
        else if constexpr (std::is_same<T, CString>::value)
            return x <= y && y <= x;
        else if constexpr (std::is_floating_point<T>::value)
            return !std::isunordered(x, y) && !(y < x) && !(x < y); // NaN equals nothing
        else
            return !(y < x) && !(x < y);
    }

    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        const T& x = CastValue<const T&>(a);
        const T& y = CastValue<const T&>(b);
        if constexpr (std::is_pointer<T>::value)
            return Address(x) <= Address(y);
        else if constexpr (std::is_enum<T>::value)
            return Number(x) <= Number(y);
        else if constexpr (std::is_same<T, CString>::value)
            return x <= y;
        else if constexpr (std::is_floating_point<T>::value)
            return !std::isunordered(x, y) && !(y < x);
        else
            return !(y < x);
    }

private:
    template <class E> static int32_t Number(E value) { return int32_t(static_cast<std::underlying_type_t<E>>(value)); }
    template <class P> static uintptr_t Address(P pointer)
    {
        return reinterpret_cast<uintptr_t>(static_cast<const volatile void*>(pointer));
    }
};

} // namespace Reflection
} // namespace Engine
