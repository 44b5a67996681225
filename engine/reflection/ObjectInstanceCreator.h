// Creator policies of class constructors: each allocates a new T and returns
// a value holding the T*. The caller owns the object (for a
// reference-counted class, typically by taking a ref_ptr to it at once).
#pragma once

#include "engine/reflection/Value.h"

#include <memory>
#include <utility>

namespace Engine {
namespace Reflection {

// Constructs T from the constructor's arguments.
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

// Constructs T with its default constructor. The arguments have been read
// as the parameter types already, so an argument that cannot be converted
// still fails the creation; their values are not used. Serves classes whose
// reflected constructor takes an argument that the C++ class does not.
template <class T> struct CDefaultObjectInstanceCreator
{
    template <class... A> static CValue Create(A&&...) { return CObjectInstanceCreator<T>::Create(); }
};

} // namespace Reflection
} // namespace Engine
