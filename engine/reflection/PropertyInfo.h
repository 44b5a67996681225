// A named property of a reflected type: a getter and a setter method of the
// type's method list (which owns them). Owned by its type.
#pragma once

#include "engine/reflection/CustomAttributeProvider.h"

#include <string>

namespace Engine {
namespace Reflection {

class CMethodInfo;
class CTypeInfo;
class CValue;

class CPropertyInfo : public CCustomAttributeProvider
{
public:
    // The setter may be null (a read-only property).
    CPropertyInfo(const std::string& name, CTypeInfo* pOwnerType, CTypeInfo* pValueType, CMethodInfo* pGetter,
                  CMethodInfo* pSetter)
        : m_pSetter(pSetter), m_pGetter(pGetter), m_pOwnerType(pOwnerType), m_pValueType(pValueType), m_name(name)
    {}

    // Per direct base of the owner, its first own property with the same
    // name and the same native value type.
    void GetParents(std::vector<const CCustomAttributeProvider*>& parents) const override;

    const std::string& GetName() const { return m_name; }
    CMethodInfo* GetSetter() const { return m_pSetter; }
    CMethodInfo* GetGetter() const { return m_pGetter; }
    CTypeInfo* GetOwnerType() const { return m_pOwnerType; }
    CTypeInfo* GetValueType() const { return m_pValueType; }

    // The getter through InvokeConst. A missing getter throws
    // CInvalidFunctionPointerException.
    CValue& GetValue(CValue& out, const CValue& object) const;
    // The setter through Invoke with the one value; its result is dropped.
    // A read-only property throws CInvalidFunctionPointerException.
    void SetValue(const CValue& object, const CValue& value) const;

private:
    CMethodInfo* m_pSetter;
    CMethodInfo* m_pGetter;
    CTypeInfo* m_pOwnerType;
    CTypeInfo* m_pValueType;
    std::string m_name;
};

} // namespace Reflection
} // namespace Engine
