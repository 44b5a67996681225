// Arithmetic of bool: addition and subtraction are exclusive or,
// multiplication and division are and.
#pragma once

#include "engine/reflection/Calculator.h"

namespace Engine {
namespace Reflection {

class CBoolOrderCalculator final : public CCalculator
{
public:
    CValue& Add(CValue& out, const CValue& a, const CValue& b) const override;
    CValue& Subtract(CValue& out, const CValue& a, const CValue& b) const override;
    CValue& Multiply(CValue& out, const CValue& a, const CValue& b) const override;
    CValue& Divide(CValue& out, const CValue& a, const CValue& b) const override;
};

} // namespace Reflection
} // namespace Engine
