// How reflected members box what a native call returns: a value of the
// decayed result type (the empty value for void); a ref_ptr result becomes a
// ref_ptr value when its class has a registered ref_ptr type, else a plain
// pointer value. Used by methods and constructors only.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <type_traits>

namespace Engine {
namespace Reflection {

// The registry type of a method's result: void, or the decayed type.
template <class R> CTypeInfo* GetResultTypeOf()
{
    return GetType<std::remove_cv_t<std::remove_reference_t<R>>>();
}

template <class R, class Call> CValue& StoreResult(CValue& out, Call&& call)
{
    using Decayed = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (std::is_void<R>::value) {
        call();
        out = CValue();
    } else if constexpr (CValue::SIsRefPtr<Decayed>::value) {
        const Decayed result = call();
        CValue pointer(result.Get());
        CValue shared = pointer.MakeRefPtrValue();
        out = shared.IsEmpty() ? std::move(pointer) : std::move(shared);
    } else {
        // Reusing the output's box keeps repeated calls free of allocation.
        out.Assign(static_cast<const Decayed&>(call()));
    }
    return out;
}

} // namespace Reflection
} // namespace Engine
