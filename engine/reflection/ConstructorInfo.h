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
    {}

    // Per direct base of the owner, its first constructor with an equal
    // parameter list.
    void GetParents(std::vector<const CCustomAttributeProvider*>& parents) const override;

    CTypeInfo* GetOwnerType() const { return m_pOwnerType; }
    const std::vector<CParameterInfo>& GetParameters() const { return m_parameters; }

    // Writes the new value into out and returns it. Arguments are read as
    // the parameter types, converting on demand; a missing argument throws
    // CNoMatchingConstructorException.
    virtual CValue& Create(CValue& out, const std::vector<CValue>& arguments) const = 0;

    // How well the arguments fit: false when some parameter has no argument
    // or an argument that cannot be converted; otherwise the share of
    // arguments whose type is exactly the parameter's (1 for no parameters
    // and no arguments). Arguments beyond the parameters are not examined.
    bool Score(const std::vector<CValue>& arguments, float& score) const;

private:
    CTypeInfo* m_pOwnerType;
    std::vector<CParameterInfo> m_parameters;
};

} // namespace Reflection
} // namespace Engine
