// Reads an int: an optional '-' and decimal digits, with whitespace allowed
// around and nothing else. Digits beyond the 32-bit range wrap around.
// Refused text throws CTypeFormatException (empty message).
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CIntTypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
