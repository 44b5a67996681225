// The text form of double: "%lf" (six decimals).
// A value of another type is converted first and fails as the conversion does.
#pragma once

#include "engine/reflection/TypeFormatter.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CDoubleTypeFormatter final : public CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
