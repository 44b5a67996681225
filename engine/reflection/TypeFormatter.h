// Turns a value of a type into text (the type's formatter; owned by the type).
#pragma once

#include "engine/core/String.h"

namespace Engine {
namespace Reflection {

class CValue;

class CTypeFormatter
{
public:
    CTypeFormatter() = default;
    CTypeFormatter(const CTypeFormatter&) = delete;
    CTypeFormatter& operator=(const CTypeFormatter&) = delete;
    // Virtual, so a formatter is always freed as its own class.
    virtual ~CTypeFormatter() = default;

    virtual CString& Format(CString& out, const CValue& value) const = 0;
};

} // namespace Reflection
} // namespace Engine
