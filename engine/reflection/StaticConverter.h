// Converts a From pointer value into a To pointer value with static_cast: an
// upcast (adjusting the pointer under multiple inheritance), adding const, or
// a void* to a typed pointer.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/Value.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class From, class To> class CStaticConverter final : public CConverter
{
    static_assert(std::is_pointer<From>::value && std::is_pointer<To>::value, "converters work on pointers");
    static_assert(std::is_convertible<From, To>::value || std::is_void<std::remove_pointer_t<From>>::value,
                  "a static converter only upcasts, adds const, or types a void*");

public:
    CValue& Convert(CValue& out, const CValue& in) const override
    {
        out = CValue(static_cast<To>(CastValue<From>(in)));
        return out;
    }
};

} // namespace Reflection
} // namespace Engine
