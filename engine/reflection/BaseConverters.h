// Records B as a direct base of T and registers the pointer conversions
// between them: T* to B*, const T* to const B*, T* to const B* (static), and
// for polymorphic classes the checked way back, B* to T*, const B* to
// const T*, B* to const T*. Conversions to indirect bases are not registered;
// the conversion search chains them.
#pragma once

#include "engine/reflection/DynamicConverter.h"
#include "engine/reflection/StaticConverter.h"
#include "engine/reflection/TypeRegistry.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

template <class T, class B> void AddBaseWithConverters()
{
    static_assert(std::is_base_of<B, T>::value && !std::is_same<B, T>::value, "B must be a base of T");
    CTypeRegistry& registry = GetTypeRegistry();
    GetType<T>()->AddBase(GetType<B>());
    registry.RegisterConverter(GetType<T*>(), GetType<B*>(), new CStaticConverter<T*, B*>);
    registry.RegisterConverter(GetType<const T*>(), GetType<const B*>(), new CStaticConverter<const T*, const B*>);
    registry.RegisterConverter(GetType<T*>(), GetType<const B*>(), new CStaticConverter<T*, const B*>);
    if constexpr (std::is_polymorphic<B>::value) {
        registry.RegisterConverter(GetType<B*>(), GetType<T*>(), new CDynamicConverter<B*, T*>);
        registry.RegisterConverter(GetType<const B*>(), GetType<const T*>(), new CDynamicConverter<const B*, const T*>);
        registry.RegisterConverter(GetType<B*>(), GetType<const T*>(), new CDynamicConverter<B*, const T*>);
    }
}

} // namespace Reflection
} // namespace Engine
