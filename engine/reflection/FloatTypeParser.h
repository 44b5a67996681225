// Reads a float as ParseFloatToken does (no exponent, no '+'), with
// whitespace allowed around and nothing else.
// Refused text throws CTypeFormatException (empty message).
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CFloatTypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
