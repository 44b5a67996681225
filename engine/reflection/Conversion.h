// Converting a value to another registered type through the registry's
// conversion table (pointer conversions between classes and their bases).
// A conversion between types that are not directly connected is found by a
// depth-first search. Constness is never removed.
//
// The chain found for a (from, to) pair is kept per thread until the
// registry registers a converter or replaces a type, so a repeated
// conversion costs a table look-up and the converters' own work.
#pragma once

#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {

class CTypeInfo;

// The converted value (a copy for the same native type), or the empty value
// when no conversion exists. Throws CEmptyValueException for an empty input.
CValue TryConvertValue(CTypeInfo* target, const CValue& value);

// As TryConvertValue, but a missing conversion throws CNoConversionException
// (a CReflectionException carrying code 1).
CValue ConvertValue(CTypeInfo* target, const CValue& value);

} // namespace Reflection
} // namespace Engine
