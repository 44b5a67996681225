// IValueTypeAttribute: names the value type that the controllers of the
// carrying interface produce; controller classes find it through their
// registered bases.
#pragma once

#include "engine/reflection/CustomAttribute.h"

namespace Engine {
namespace Reflection {
class CTypeInfo;
}

namespace Scene {

class IValueTypeAttribute : public Reflection::CCustomAttribute
{
public:
    explicit IValueTypeAttribute(Reflection::CTypeInfo* type) : m_pType(type) {}
    Reflection::CTypeInfo* GetValueType() const { return m_pType; }

private:
    Reflection::CTypeInfo* m_pType;
};

} // namespace Scene
} // namespace Engine
