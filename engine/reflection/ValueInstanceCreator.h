// Creator policy of the default constructor of primitive and value types: a
// value holding the value-initialised T (zero, false, the empty text, the
// type's default colour or geometry).
#pragma once

#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {

template <class T> struct CValueInstanceCreator
{
    static CValue Create() { return CValue(T()); }
};

} // namespace Reflection
} // namespace Engine
