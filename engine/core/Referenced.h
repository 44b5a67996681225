// Intrusive reference counting: the base of every shared engine object.
//
// Two counts: strong references keep the object alive, weak references keep
// only its storage, so that a weak pointer can still see that the object died.
// The counts are plain integers: an object and its pointers belong to one
// thread at a time (anything shared with the sound worker sits behind the
// sound driver's own lock).
#pragma once

#include <cstdint>

// Weak pointers call into objects that were destroyed but not yet freed; the
// vptr check of UBSan would take that for a wrong dynamic type.
#define ENGINE_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

namespace Engine {

class CReferenced
{
public:
    CReferenced() = default;
    // A copy is a new object: it never inherits the counts of its source.
    CReferenced(const CReferenced&) {}
    CReferenced& operator=(const CReferenced&) { return *this; }
    virtual ~CReferenced() = default;

    void AddRef() { ++m_strong; }
    void AddWeakRef() { ++m_weak; }

    // Drops a strong reference; the last one destroys the object, and frees
    // its storage too unless weak references remain.
    ENGINE_NO_VPTR_CHECK void Release();
    // Drops a weak reference; frees the storage of a destroyed object when it
    // was the last reference of any kind.
    ENGINE_NO_VPTR_CHECK void ReleaseWeak();

    // Called through weak pointers on destroyed objects too, whose counts stay
    // readable until the storage is freed.
    ENGINE_NO_VPTR_CHECK bool IsAlive() const { return m_strong > 0; }
    int32_t GetRefCount() const { return m_strong; }
    int32_t GetWeakRefCount() const { return m_weak; }

private:
    int32_t m_strong = 0;
    int32_t m_weak = 0;
    // Distance from the start of the storage to this base, recorded when the
    // object is destroyed while weak references remain; -1 while not destroyed.
    // An object that was never alive is never freed by a weak release.
    int32_t m_storageOffset = -1;
};

} // namespace Engine
