// The calculator of types without arithmetic (the strings, the colour's
// second registration): every operation throws
// CCalculationNotPermittedException.
#pragma once

#include "engine/reflection/Calculator.h"
#include "engine/reflection/ReflectionException.h"

namespace Engine {
namespace Reflection {

template <class T> class CVoidCalculator final : public CCalculator
{
public:
    CValue& Add(CValue&, const CValue&, const CValue&) const override { throw CCalculationNotPermittedException(); }
    CValue& Subtract(CValue&, const CValue&, const CValue&) const override
    {
        throw CCalculationNotPermittedException();
    }
    CValue& Multiply(CValue&, const CValue&, const CValue&) const override
    {
        throw CCalculationNotPermittedException();
    }
    CValue& Divide(CValue&, const CValue&, const CValue&) const override { throw CCalculationNotPermittedException(); }
};

} // namespace Reflection
} // namespace Engine
