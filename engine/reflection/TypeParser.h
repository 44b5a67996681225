// Reads a value of a type from text (the type's parser; owned by the type).
// Text it does not accept throws CTypeFormatException.
#pragma once

#include "engine/core/String.h"

namespace Engine {
namespace Reflection {

class CValue;

class CTypeParser
{
public:
    CTypeParser() = default;
    CTypeParser(const CTypeParser&) = delete;
    CTypeParser& operator=(const CTypeParser&) = delete;
    // Virtual, so a parser is always freed as its own class.
    virtual ~CTypeParser() = default;

    virtual CValue& Parse(CValue& out, const CString& text) const = 0;
};

} // namespace Reflection
} // namespace Engine
