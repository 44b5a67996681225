// A parser for types that have no text form to read (CPoint, CAXYZ, the
// colour): every text throws CTypeFormatException (empty message).
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CRejectingTypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

// The colour has no text form to read back.
using CColorTypeParser = CRejectingTypeParser;

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
