// Comparison and arithmetic on values whose native types the caller does not
// know: the comparator or calculator of either operand's type is used, and
// the other operand is converted to that type first.
#pragma once

#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {

// Two empty values are equal, an empty and a non-empty one are not. Throws
// CComparisonNotPermittedException when neither type has a comparator, and
// CNoConversionException when the other operand cannot be converted.
bool ValuesEqual(const CValue& a, const CValue& b);

// out := a - b. Throws CCalculationNotPermittedException when neither type
// has a calculator or the calculator refuses, CNoConversionException when
// the other operand cannot be converted, CEmptyValueException for an empty
// operand.
CValue& SubtractValues(CValue& out, const CValue& a, const CValue& b);

} // namespace Reflection
} // namespace Engine
