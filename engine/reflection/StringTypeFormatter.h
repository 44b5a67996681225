// The text form of Engine::CString: the text itself.
// A value of another type is converted first and fails as the conversion does.
#pragma once

#include "engine/reflection/TypeFormatter.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CStringTypeFormatter final : public CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
