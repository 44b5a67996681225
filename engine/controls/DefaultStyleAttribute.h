// The default style of a control class, attached to its reflected type by
// the class's registration. A class without one takes the first found on
// its bases (the attribute look-up searches them); a class carrying 0 stops
// that search with a hidden top-level style.
#pragma once

#include "engine/reflection/CustomAttribute.h"

#include <cstdint>

namespace Engine::Controls {

class CDefaultStyleAttribute : public Reflection::CCustomAttribute
{
public:
    explicit CDefaultStyleAttribute(uint32_t style) : m_style(style) {}

    uint32_t GetStyle() const { return m_style; }

private:
    uint32_t m_style;
};

} // namespace Engine::Controls
