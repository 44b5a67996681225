// Converts a base-class pointer value into a derived-class pointer value with
// a checked downcast; an object of another class gives a null pointer of the
// target type (a value, not the empty value).
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/Value.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class From, class To> class CDynamicConverter final : public CConverter
{
    static_assert(std::is_pointer<From>::value && std::is_pointer<To>::value, "converters work on pointers");
    static_assert(std::is_polymorphic<std::remove_pointer_t<From>>::value,
                  "a checked downcast needs a polymorphic class");

public:
    CValue& Convert(CValue& out, const CValue& in) const override
    {
        out = CValue(dynamic_cast<To>(CastValue<From>(in)));
        return out;
    }
};

} // namespace Reflection
} // namespace Engine
