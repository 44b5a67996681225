/*
 * Both operands are read as bool through CastValue, and the output is then replaced by a new bool
 * value. The result is computed before the output is written, so the output may also be an
 * operand.
 */
#include "engine/reflection/BoolOrderCalculator.h"

#include "engine/reflection/CastValue.h"

namespace Engine {
namespace Reflection {
namespace {

bool ReadBool(const CValue& value)
{
    return CastValue<const bool&>(value);
}

CValue& StoreBool(CValue& out, bool result)
{
    out = CValue(result);
    return out;
}

} // namespace

CValue& CBoolOrderCalculator::Add(CValue& out, const CValue& a, const CValue& b) const
{
    return StoreBool(out, ReadBool(a) != ReadBool(b));
}

CValue& CBoolOrderCalculator::Subtract(CValue& out, const CValue& a, const CValue& b) const
{
    return StoreBool(out, ReadBool(a) != ReadBool(b));
}

CValue& CBoolOrderCalculator::Multiply(CValue& out, const CValue& a, const CValue& b) const
{
    return StoreBool(out, ReadBool(a) && ReadBool(b));
}

CValue& CBoolOrderCalculator::Divide(CValue& out, const CValue& a, const CValue& b) const
{
    // A false divisor gives false instead of throwing; when a is false, b is not read at all.
    return StoreBool(out, ReadBool(a) && ReadBool(b));
}

} // namespace Reflection
} // namespace Engine
