// The formatter of the colour entry reached by the name "Engine::CColor"
// (its first registration): always the empty text. Kept because data written
// through that entry has always been empty.
// A value of another type is converted first and fails as the conversion does.
#pragma once

#include "engine/reflection/TypeFormatter.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CEmptyColorTypeFormatter final : public CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
