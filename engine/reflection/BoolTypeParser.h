// Reads a bool: exactly "true" or "false", with whitespace allowed around.
// Refused text throws CTypeFormatException (empty message).
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CBoolTypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
