/*
 * Matches constructors by parameter list: exactly, to find the counterparts in direct bases, and
 * loosely, to rate how well argument values fit.
 */
#include "engine/reflection/ConstructorInfo.h"

#include "engine/reflection/Conversion.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {

bool HaveEqualParameters(const std::vector<CParameterInfo>& a, const std::vector<CParameterInfo>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Compares native type ids, not pointers, so two registry entries of one type count as
        // equal.
        if (a[i].m_pType->GetTypeId() != b[i].m_pType->GetTypeId() || a[i].m_flags != b[i].m_flags)
            return false;
    }
    return true;
}

void CConstructorInfo::GetParents(std::vector<const CCustomAttributeProvider*>& parents) const
{
    for (const CTypeInfo* base : m_pOwnerType->GetBases()) {
        for (const CConstructorInfo* constructor : base->GetConstructors()) {
            if (HaveEqualParameters(constructor->GetParameters(), m_parameters)) {
                parents.push_back(constructor);
                break;
            }
        }
    }
}

bool CConstructorInfo::Score(const std::vector<CValue>& arguments, float& score) const
{
    score = 0.0f;
    // Handled apart because the division below would be 0/0.
    if (m_parameters.empty()) {
        score = 1.0f;
        return arguments.empty();
    }
    int exact = 0;
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        if (i >= arguments.size())
            return false;
        CTypeInfo* wanted = m_parameters[i].m_pType;
        if (arguments[i].GetType()->GetTypeId() == wanted->GetTypeId())
            ++exact;
        else if (TryConvertValue(wanted, arguments[i]).IsEmpty())
            return false;
    }
    // Two exact arguments and one convertible give 2/3; if all need converting the score is 0, yet
    // the call still returns true.
    score = float(exact) / float(m_parameters.size());
    return true;
}

} // namespace Reflection
} // namespace Engine
