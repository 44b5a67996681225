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
    bool ConvertAddress(void* in, void*& out) const override
    {
        out = const_cast<void*>(static_cast<const volatile void*>(static_cast<To>(static_cast<From>(in))));
        return true;
    }
    CValue MakeTarget(void* address) const override { return CValue(static_cast<To>(address)); }
    bool FindCompleteObject(void* address, const void*& complete, const std::type_info*& type) const override
    {
        if constexpr (std::is_polymorphic<std::remove_cv_t<std::remove_pointer_t<From>>>::value) {
            const From object = static_cast<From>(address);
            if (!object)
                return false;
            complete = const_cast<const void*>(dynamic_cast<const volatile void*>(object));
            type = &typeid(*object);
            return true;
        } else {
            (void)address;
            (void)complete;
            (void)type;
            return false;
        }
    }
};

} // namespace Reflection
} // namespace Engine
