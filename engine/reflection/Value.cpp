#include "engine/reflection/Value.h"

#include "engine/reflection/TypeRegistry.h"

#include <memory>
#include <utility>

namespace Engine {
namespace Reflection {

CValue::CValue() : m_pBox(nullptr), m_pType(GetTypeRegistry().GetVoidType()), m_pPointeeType(nullptr) {}

CValue::CValue(const CValue& other)
    : m_pBox(other.m_pBox ? other.m_pBox->Clone() : nullptr), m_pType(other.m_pType),
      m_pPointeeType(other.m_pPointeeType), m_bPointeeKnown(other.m_bPointeeKnown)
{}

CValue::CValue(CValue&& other) noexcept
    : m_pBox(other.m_pBox), m_pType(other.m_pType), m_pPointeeType(other.m_pPointeeType),
      m_bPointeeKnown(other.m_bPointeeKnown), m_pKept(other.m_pKept)
{
    // The kept conversions move along: references into them stay valid, as
    // the boxes themselves do not move.
    other.m_pBox = nullptr;
    other.m_pKept = nullptr;
    other.m_pPointeeType = nullptr;
    other.m_bPointeeKnown = true;
    other.m_pType = GetTypeRegistry().GetVoidType();
}

CValue& CValue::operator=(const CValue& other)
{
    if (this == &other)
        return *this;
    CInstanceBoxBase* clone = other.m_pBox ? other.m_pBox->Clone() : nullptr;
    Clear();
    m_pBox = clone;
    m_pType = other.m_pType;
    m_pPointeeType = other.m_pPointeeType;
    m_bPointeeKnown = other.m_bPointeeKnown;
    return *this;
}

CValue& CValue::operator=(CValue&& other) noexcept
{
    if (this == &other)
        return *this;
    Clear();
    std::swap(m_pBox, other.m_pBox);
    std::swap(m_pKept, other.m_pKept);
    m_pType = other.m_pType;
    m_pPointeeType = other.m_pPointeeType;
    m_bPointeeKnown = other.m_bPointeeKnown;
    other.m_pPointeeType = nullptr;
    other.m_bPointeeKnown = true;
    other.m_pType = GetTypeRegistry().GetVoidType();
    return *this;
}

CValue::~CValue()
{
    Clear();
}

void CValue::Clear()
{
    delete m_pBox;
    m_pBox = nullptr;
    delete m_pKept;
    m_pKept = nullptr;
}

CValue CValue::FromBox(CInstanceBoxBase* pBox)
{
    std::unique_ptr<CInstanceBoxBase> owned(pBox);
    CValue value;
    if (pBox) {
        value.m_pType = pBox->GetStaticType();
        value.m_bPointeeKnown = false;
        value.m_pBox = owned.release();
    }
    return value;
}

void CValue::FindPointeeType() const
{
    m_pPointeeType = m_pBox ? m_pBox->GetPointeeType() : nullptr;
    m_bPointeeKnown = true;
}

void* CValue::GetObject() const
{
    return m_pBox ? m_pBox->GetObject() : nullptr;
}

CValue CValue::MakeRefPtrValue() const
{
    return FromBox(m_pBox ? m_pBox->MakeRefPtrBox() : nullptr);
}

CValue CValue::MakePointerValue() const
{
    return FromBox(m_pBox ? m_pBox->MakePointerBox() : nullptr);
}

const CValue& CValue::KeepConverted(CValue&& converted) const
{
    if (!m_pKept)
        m_pKept = new std::vector<CValue>;
    for (CValue& kept : *m_pKept) {
        if (kept.m_pType == converted.m_pType && kept.m_pBox && converted.m_pBox &&
            kept.m_pBox->AssignFrom(*converted.m_pBox)) {
            kept.m_pPointeeType = converted.m_pPointeeType;
            kept.m_bPointeeKnown = converted.m_bPointeeKnown;
            return kept;
        }
    }
    m_pKept->push_back(std::move(converted));
    return m_pKept->back();
}

} // namespace Reflection
} // namespace Engine
