// Creating an animation object of a registered class by its type entry, as
// the scene reader and the default controllers do.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/Value.h"

#include <vector>

namespace Engine {
namespace Scene {

// A new T of the class the type entry names, built by its best-fitting
// reflected constructor. Throws CNoMatchingConstructorException when the
// class is not T or derived from it, is abstract, or has no fitting
// constructor.
template <class T>
ref_ptr<T> CreateInstanceAs(Reflection::CTypeInfo* type, const std::vector<Reflection::CValue>& arguments)
{
    Reflection::CTypeInfo* wanted = Reflection::GetType<T>();
    if (type != wanted && !type->IsDerivedFrom(wanted))
        throw Reflection::CNoMatchingConstructorException(FormatString("CreateInstanceAs : FAILED : '%s' is not a '%s'",
                                                                       type->GetFullName().c_str(),
                                                                       wanted->GetFullName().c_str()));
    Reflection::CValue created;
    type->CreateInstance(created, arguments);
    // The new object has no strong reference yet; the result takes the first.
    return ref_ptr<T>(Reflection::CastValue<T*>(created));
}

} // namespace Scene
} // namespace Engine
