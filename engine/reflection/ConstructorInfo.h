// A constructor of a reflected type: creates a value of the type from a list
// of argument values. Owned by its type.
#pragma once

#include "engine/reflection/CustomAttributeProvider.h"
#include "engine/reflection/ParameterInfo.h"

#include <vector>

namespace Engine {
namespace Reflection {

class CTypeInfo;
class CValue;

class CConstructorInfo : public CCustomAttributeProvider
{
public:
    CConstructorInfo(CTypeInfo* pOwnerType, const std::vector<CParameterInfo>& parameters)
        : m_pOwnerType(pOwnerType), m_parameters(parameters)
    {
    }

    CTypeInfo* GetOwnerType() const { return m_pOwnerType; }
    const std::vector<CParameterInfo>& GetParameters() const { return m_parameters; }

    // Writes the new value into out and returns it.
    virtual CValue& Create(CValue& out, const std::vector<CValue>& arguments) const = 0;

private:
    CTypeInfo* m_pOwnerType;
    std::vector<CParameterInfo> m_parameters;
};

} // namespace Reflection
} // namespace Engine
