// Arithmetic on two values of a type (the type's calculator; owned by the
// type). Each operation writes its result into the output and returns it.
#pragma once

namespace Engine {
namespace Reflection {

class CValue;

class CCalculator
{
public:
    CCalculator() = default;
    CCalculator(const CCalculator&) = delete;
    CCalculator& operator=(const CCalculator&) = delete;
    virtual ~CCalculator() = default;

    virtual CValue& Add(CValue& out, const CValue& a, const CValue& b) const = 0;
    virtual CValue& Subtract(CValue& out, const CValue& a, const CValue& b) const = 0;
    virtual CValue& Multiply(CValue& out, const CValue& a, const CValue& b) const = 0;
    virtual CValue& Divide(CValue& out, const CValue& a, const CValue& b) const = 0;
};

} // namespace Reflection
} // namespace Engine
