// Creator policy of class constructors: allocates a new T from the arguments
// and returns a value holding the T*. The caller owns the object (for a
// reference-counted class, typically by taking a ref_ptr to it at once).
#pragma once

#include "engine/reflection/Value.h"

#include <memory>
#include <utility>

namespace Engine {
namespace Reflection {

template <class T> struct CObjectInstanceCreator
{
    template <class... A> static CValue Create(A&&... arguments)
    {
        std::unique_ptr<T> object(new T(std::forward<A>(arguments)...));
        CValue value(object.get());
        object.release();
        return value;
    }
};

} // namespace Reflection
} // namespace Engine
