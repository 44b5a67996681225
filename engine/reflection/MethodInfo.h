// A method of a reflected type, invoked by name on an object value. Owned by
// its type's method list.
#pragma once

#include "engine/reflection/CustomAttributeProvider.h"
#include "engine/reflection/ParameterInfo.h"

#include <string>
#include <vector>

namespace Engine {
namespace Reflection {

class CTypeInfo;
class CValue;

class CMethodInfo : public CCustomAttributeProvider
{
public:
    CMethodInfo(const std::string& name, CTypeInfo* pOwnerType, CTypeInfo* pResultType,
                const std::vector<CParameterInfo>& parameters)
        : m_parameters(parameters), m_name(name), m_pOwnerType(pOwnerType), m_pResultType(pResultType)
    {
    }

    const std::vector<CParameterInfo>& GetParameters() const { return m_parameters; }
    const std::string& GetName() const { return m_name; }
    CTypeInfo* GetOwnerType() const { return m_pOwnerType; }
    CTypeInfo* GetResultType() const { return m_pResultType; }

    // True when the method has a const member function.
    virtual bool IsConst() const = 0;
    // Both throw CInvokeNotImplementedException unless a subclass implements
    // them; the output receives the result (empty for no result).
    virtual CValue& Invoke(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const;
    virtual CValue& InvokeConst(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const;

private:
    std::vector<CParameterInfo> m_parameters;
    std::string m_name;
    CTypeInfo* m_pOwnerType;
    CTypeInfo* m_pResultType; // the void type for methods without result
};

} // namespace Reflection
} // namespace Engine
