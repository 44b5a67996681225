// Reads an Engine::CString: the whole text, unchanged; never refuses.
#pragma once

#include "engine/reflection/TypeParser.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

class CStringTypeParser final : public CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override;
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
