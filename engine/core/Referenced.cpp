#include "engine/core/Referenced.h"

#include <new>

namespace Engine {

void CReferenced::Release()
{
    if (--m_strong != 0)
        return;
    // The storage is the most-derived object, which need not start at this base.
    char* storage = static_cast<char*>(dynamic_cast<void*>(this));
    const auto offset = int32_t(reinterpret_cast<char*>(this) - storage);
    this->~CReferenced();
    if (m_weak == 0) {
        ::operator delete(storage);
        return;
    }
    // The count words outlive the destructor: weak pointers still read them.
    m_storageOffset = offset;
}

void CReferenced::ReleaseWeak()
{
    if (--m_weak == 0 && m_storageOffset >= 0)
        ::operator delete(reinterpret_cast<char*>(this) - m_storageOffset);
}

} // namespace Engine
