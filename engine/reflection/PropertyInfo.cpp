/*
 * Reads and writes a property by forwarding to its getter or setter method, and finds the matching
 * properties of the owner's direct bases.
 */
#include "engine/reflection/PropertyInfo.h"

#include "engine/reflection/MethodInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {

void CPropertyInfo::GetParents(std::vector<const CCustomAttributeProvider*>& parents) const
{
    for (const CTypeInfo* base : m_pOwnerType->GetBases()) {
        for (const CPropertyInfo* property : base->GetProperties()) {
            // Both value types are checked for null before they are dereferenced, so a property
            // without one matches nothing. The break leaves only the inner loop; the next base is
            // still searched.
            if (property->m_name == m_name && property->m_pValueType && m_pValueType &&
                property->m_pValueType->GetTypeId() == m_pValueType->GetTypeId()) {
                parents.push_back(property);
                break;
            }
        }
    }
}

CValue& CPropertyInfo::GetValue(CValue& out, const CValue& object) const
{
    if (!m_pGetter)
        throw CInvalidFunctionPointerException();
    // Built once and shared by later calls, which is fine because it stays empty and const.
    static const std::vector<CValue> s_noArguments;
    return m_pGetter->InvokeConst(out, object, s_noArguments);
}

void CPropertyInfo::SetValue(const CValue& object, const CValue& value) const
{
    if (!m_pSetter)
        throw CInvalidFunctionPointerException();
    CValue ignored;
    m_pSetter->Invoke(ignored, object, std::vector<CValue>{value});
}

} // namespace Reflection
} // namespace Engine
