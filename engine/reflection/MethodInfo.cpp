/*
 * Looks methods up by name and parameters, compares their signatures and supplies the throwing
 * defaults for invocation. GetParents uses FindMethod one level deep; attribute look-ups climb
 * further because each parent method found is asked for its own parents in turn.
 */
#include "engine/reflection/MethodInfo.h"

#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"

namespace Engine {
namespace Reflection {

CValue& CMethodInfo::Invoke(CValue&, const CValue&, const std::vector<CValue>&) const
{
    throw CInvokeNotImplementedException();
}

CValue& CMethodInfo::InvokeConst(CValue&, const CValue&, const std::vector<CValue>&) const
{
    throw CInvokeNotImplementedException();
}

void CMethodInfo::GetParents(std::vector<const CCustomAttributeProvider*>& parents) const
{
    // A direct base without a matching method adds nothing, so the climb ends there even if a base
    // further up has one.
    for (const CTypeInfo* base : m_pOwnerType->GetBases()) {
        if (CMethodInfo* method = FindMethod(base, m_name, m_parameters, false))
            parents.push_back(method);
    }
}

bool CMethodInfo::IsSameSignature(const CMethodInfo& a, const CMethodInfo& b)
{
    if (a.IsConst() != b.IsConst() || a.m_name != b.m_name || a.m_parameters.size() != b.m_parameters.size())
        return false;
    // Owner and result are compared by native type id, but the parameters below by registry entry,
    // so two entries of one native type differ only as parameters.
    if (a.m_pOwnerType->GetTypeId() != b.m_pOwnerType->GetTypeId() ||
        a.m_pResultType->GetTypeId() != b.m_pResultType->GetTypeId())
        return false;
    for (size_t i = 0; i < a.m_parameters.size(); ++i) {
        if (a.m_parameters[i].m_pType != b.m_parameters[i].m_pType)
            return false;
    }
    return true;
}

CMethodInfo* FindMethod(const CTypeInfo* type, const std::string& name, const std::vector<CParameterInfo>& parameters,
                        bool searchBases)
{
    for (CMethodInfo* method : type->GetMethods()) {
        // Constness is not compared: of a const and a non-const method that otherwise match, the
        // one registered first is returned.
        if (method->GetName() == name && HaveEqualParameters(method->GetParameters(), parameters))
            return method;
    }
    if (!searchBases)
        return nullptr;
    // The first base's whole ancestry is searched before the second base is looked at.
    for (const CTypeInfo* base : type->GetBases()) {
        if (CMethodInfo* method = FindMethod(base, name, parameters, true))
            return method;
    }
    return nullptr;
}

} // namespace Reflection
} // namespace Engine
