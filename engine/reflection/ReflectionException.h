// The exceptions of the reflection registry. All derive from
// CReflectionException, which is a CException, so a handler for either
// catches them. Only the registry's own messages (duplicate names, missing
// formatters and parsers, failed conversions) carry text; the others are
// identified by their class and carry an empty message.
//
// The family is kept in one header: the classes have no members of their own
// and are always caught together.
#pragma once

#include "engine/core/Exception.h"

namespace Engine {
namespace Reflection {

class CReflectionException : public CException
{
public:
    CReflectionException() : CException(CString()) {}
    explicit CReflectionException(const CString& message) : CException(message) {}
};

#define ENGINE_REFLECTION_EXCEPTION(Name)                                                                              \
    class Name : public CReflectionException                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        Name() = default;                                                                                              \
    }

// A conversion or typed read of a value that holds nothing.
ENGINE_REFLECTION_EXCEPTION(CEmptyValueException);
// Neither operand's type has a comparator.
ENGINE_REFLECTION_EXCEPTION(CComparisonNotPermittedException);
// Less-or-equal on a type that is only partially ordered.
ENGINE_REFLECTION_EXCEPTION(CComparisonOperatorNotSupportedException);
// Arithmetic without a calculator, or an operation the calculator refuses.
ENGINE_REFLECTION_EXCEPTION(CCalculationNotPermittedException);
// A method invocation form the method does not have.
ENGINE_REFLECTION_EXCEPTION(CInvokeNotImplementedException);
// A non-const method invoked on a const object.
ENGINE_REFLECTION_EXCEPTION(CConstIsConstException);
// A method without a usable member function.
ENGINE_REFLECTION_EXCEPTION(CInvalidFunctionPointerException);
// Text that a parser rejects.
ENGINE_REFLECTION_EXCEPTION(CTypeFormatException);

#undef ENGINE_REFLECTION_EXCEPTION

// No conversion exists between a value's type and the requested one.
// Designs of this registry traditionally threw a bare int 1 here; a named
// exception keeps that code (GetCode) while every CException handler at an
// engine boundary can report it instead of ending in std::terminate.
class CNoConversionException : public CReflectionException
{
public:
    explicit CNoConversionException(const CString& message) : CReflectionException(message) {}
    static int GetCode() { return 1; }
};

// No constructor of a type matches the arguments, or the type is abstract.
// Same convention as CNoConversionException.
class CNoMatchingConstructorException : public CReflectionException
{
public:
    explicit CNoMatchingConstructorException(const CString& message) : CReflectionException(message) {}
    static int GetCode() { return 1; }
};

} // namespace Reflection
} // namespace Engine
