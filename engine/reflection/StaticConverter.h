// Converts a From pointer value into a To pointer value with static_cast: an
// upcast (adjusting the pointer under multiple inheritance), adding const, or
// a void* to a typed pointer.
#pragma once

#include "engine/reflection/PointerConverter.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class From, class To> struct SStaticPointerCast
{
    static To Apply(From from) { return static_cast<To>(from); }
};

template <class From, class To> class CStaticConverter final
    : public CPointerConverter<From, To, SStaticPointerCast<From, To>>
{
    static_assert(std::is_convertible<From, To>::value || std::is_void<std::remove_pointer_t<From>>::value,
                  "a static converter only upcasts, adds const, or types a void*");
};

} // namespace Reflection
} // namespace Engine
