// Converts a base-class pointer value into a derived-class pointer value with
// a checked downcast; an object of another class gives a null pointer of the
// target type (a value, not the empty value).
#pragma once

#include "engine/reflection/PointerConverter.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class From, class To> struct SDynamicPointerCast
{
    static To Apply(From from) { return dynamic_cast<To>(from); }
};

template <class From, class To> class CDynamicConverter final
    : public CPointerConverter<From, To, SDynamicPointerCast<From, To>>
{
    static_assert(std::is_polymorphic<std::remove_pointer_t<From>>::value,
                  "a checked downcast needs a polymorphic class");
};

} // namespace Reflection
} // namespace Engine
