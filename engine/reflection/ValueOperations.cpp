/*
 * Both functions follow one pattern: pick the comparator or calculator of one operand's type,
 * bring the other operand to that type with ConvertValue, and delegate. If both types have one and
 * they differ, the left operand's is used.
 */
#include "engine/reflection/ValueOperations.h"

#include "engine/reflection/Calculator.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/Conversion.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"

namespace Engine {
namespace Reflection {

bool ValuesEqual(const CValue& a, const CValue& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    const CComparator* own = a.GetType()->GetComparator();
    const CComparator* other = b.GetType()->GetComparator();
    if (!own && !other)
        throw CComparisonNotPermittedException();
    // Past the check above at least one pointer is set, so equal pointers here are non-null and no
    // conversion is needed.
    if (own == other)
        return own->Equal(a, b);
    if (own)
        return own->Equal(a, ConvertValue(a.GetType(), b));
    return other->Equal(ConvertValue(b.GetType(), a), b);
}

CValue& SubtractValues(CValue& out, const CValue& a, const CValue& b)
{
    const CCalculator* own = a.GetType()->GetCalculator();
    const CCalculator* other = b.GetType()->GetCalculator();
    if (!own && !other)
        throw CCalculationNotPermittedException();
    if (own == other)
        return own->Subtract(out, a, b);
    if (own)
        return own->Subtract(out, a, ConvertValue(a.GetType(), b));
    // Only a is converted, yet it stays the minuend.
    return other->Subtract(out, ConvertValue(b.GetType(), a), b);
}

} // namespace Reflection
} // namespace Engine
