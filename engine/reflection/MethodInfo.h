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
    {}

    // Per direct base of the owner, its own method (bases of the base not
    // searched) with the same name and an equal parameter list.
    void GetParents(std::vector<const CCustomAttributeProvider*>& parents) const override;

    const std::vector<CParameterInfo>& GetParameters() const { return m_parameters; }
    const std::string& GetName() const { return m_name; }
    CTypeInfo* GetOwnerType() const { return m_pOwnerType; }
    CTypeInfo* GetResultType() const { return m_pResultType; }

    // True when the method has a const member function.
    virtual bool IsConst() const = 0;
    // Invoke may modify the object; InvokeConst treats it as const and so
    // needs the const member function (CConstIsConstException when only a
    // non-const one exists). A const-pointer object always needs it. The
    // output receives the result (empty for no result). Both throw
    // CInvokeNotImplementedException unless a subclass implements them.
    virtual CValue& Invoke(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const;
    virtual CValue& InvokeConst(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const;

    // Same const-ness, native owner and result types, name, and parameter
    // types (entry by entry): a registration adds such a method only once.
    static bool IsSameSignature(const CMethodInfo& a, const CMethodInfo& b);

private:
    std::vector<CParameterInfo> m_parameters;
    std::string m_name;
    CTypeInfo* m_pOwnerType;
    CTypeInfo* m_pResultType; // the void type for methods without result
};

// The type's first method, in registration order, with the name and an
// equal parameter list; with searchBases, then the same search in each base
// in order, depth-first. Null when there is none.
CMethodInfo* FindMethod(const CTypeInfo* type, const std::string& name, const std::vector<CParameterInfo>& parameters,
                        bool searchBases);

} // namespace Reflection
} // namespace Engine
