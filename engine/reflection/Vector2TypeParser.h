// The reflection parser of CVector2: "x, y" as TryParseVector2 reads it;
// anything else throws CTypeFormatException (empty message).
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CVector2TypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
