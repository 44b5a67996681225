// The part of a converter between object pointers that does not depend on
// how the pointer is cast: the target value at an address and the complete
// object behind a source pointer. Cast::Apply(From) gives the To pointer.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/Value.h"

#include <type_traits>
#include <typeinfo>

namespace Engine {
namespace Reflection {

template <class From, class To, class Cast> class CPointerConverter : public CConverter
{
    static_assert(std::is_pointer<From>::value && std::is_pointer<To>::value, "converters work on pointers");

public:
    CValue& Convert(CValue& out, const CValue& in) const override
    {
        out = CValue(Cast::Apply(CastValue<From>(in)));
        return out;
    }
    bool ConvertAddress(void* in, void*& out) const override
    {
        out = const_cast<void*>(static_cast<const volatile void*>(Cast::Apply(static_cast<From>(in))));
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
