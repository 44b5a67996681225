// Applies a list of converters in order. Made for one conversion and
// destroyed after it; the converters belong to the registry.
#pragma once

#include "engine/reflection/Converter.h"

#include <vector>

namespace Engine {
namespace Reflection {

class CCompositeConverter final : public CConverter
{
public:
    explicit CCompositeConverter(std::vector<const CConverter*>&& converters) : m_converters(std::move(converters)) {}

    CValue& Convert(CValue& out, const CValue& in) const override;

private:
    std::vector<const CConverter*> m_converters;
};

} // namespace Reflection
} // namespace Engine
