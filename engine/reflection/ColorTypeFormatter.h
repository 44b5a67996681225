// The text form of a colour reached by its native type: "0x%08x" of the
// packed value (red in the low byte), eight lower-case hexadecimal digits.
// A value of another type is converted first and fails as the conversion does.
#pragma once

#include "engine/reflection/TypeFormatter.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CColorTypeFormatter final : public CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
