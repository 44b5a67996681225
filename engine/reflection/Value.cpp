#include "engine/reflection/Value.h"

#include "engine/reflection/TypeRegistry.h"

#include <memory>
#include <utility>

namespace Engine {
namespace Reflection {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_BOX_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_BOX_POOL 0
#endif
#endif
#ifndef ENGINE_BOX_POOL
#define ENGINE_BOX_POOL 1
#endif

// Size classes of 16 bytes up to 128; larger boxes use the heap. Freed
// boxes wait on the freeing thread's list for the next box of their class;
// the blocks they come from are kept for the life of the process. Under
// AddressSanitizer every box is a heap block of its own, so that misuse of
// a freed box is still caught.
constexpr std::size_t kBoxGrain = 16;
constexpr std::size_t kBoxClasses = 8;
constexpr std::size_t kBoxBlock = 16384;

struct SFreeBox
{
    SFreeBox* next;
};

struct SBoxPool
{
    SFreeBox* free[kBoxClasses];
    char* block;
    std::size_t left;
};

// Trivially constructed, so that reaching it costs no initialisation check;
// initial-exec, as the reflection library is linked, never loaded later.
__attribute__((tls_model("initial-exec"))) thread_local SBoxPool t_boxes;

} // namespace

void* CValue::CInstanceBoxBase::operator new(std::size_t size)
{
    const std::size_t grains = (size + kBoxGrain - 1) / kBoxGrain;
    if (!ENGINE_BOX_POOL || grains == 0 || grains > kBoxClasses)
        return ::operator new(size);
    SBoxPool& pool = t_boxes;
    if (SFreeBox* box = pool.free[grains - 1]) {
        pool.free[grains - 1] = box->next;
        return box;
    }
    const std::size_t bytes = grains * kBoxGrain;
    if (pool.left < bytes) {
        pool.block = static_cast<char*>(::operator new(kBoxBlock));
        pool.left = kBoxBlock;
    }
    void* box = pool.block;
    pool.block += bytes;
    pool.left -= bytes;
    return box;
}

void CValue::CInstanceBoxBase::operator delete(void* box, std::size_t size) noexcept
{
    if (!box)
        return;
    const std::size_t grains = (size + kBoxGrain - 1) / kBoxGrain;
    if (!ENGINE_BOX_POOL || grains == 0 || grains > kBoxClasses) {
        ::operator delete(box);
        return;
    }
    SBoxPool& pool = t_boxes;
    auto* freed = static_cast<SFreeBox*>(box);
    freed->next = pool.free[grains - 1];
    pool.free[grains - 1] = freed;
}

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
