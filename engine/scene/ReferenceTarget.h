// CReferenceTarget: the base of every object of the animation model. It knows
// the targets it uses (references) and the targets that use it (dependents),
// both held strongly, and tells changes upward as numbered messages.
//
// A reference and its matching dependent entry keep two objects alive both
// ways; the cycle is broken explicitly (RemoveReference, RemoveDependent,
// DropAllReferences), and an object whose last dependent goes unlinks its own
// references (ReleaseControllers). Objects of the model live on the heap
// under ref_ptr. Main thread only.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

#include <vector>

namespace Engine {
namespace Scene {

class CReferenceTarget : public CReferenced
{
public:
    using Ptr = ref_ptr<CReferenceTarget>;

    CReferenceTarget() = default;
    CReferenceTarget(const CReferenceTarget&) = delete;
    CReferenceTarget& operator=(const CReferenceTarget&) = delete;
    // Tells the dependents that this object goes (18) and unlinks both arrays.
    ~CReferenceTarget() override;

    // Inserts target into the references at the index clamped to
    // [0, count - 1] (so never behind the last entry of a non-empty array),
    // then makes this object target's dependent at the same index. False for
    // a null or dead target, and for the object itself: a self-link would
    // make every broadcast recurse without end. Repeats are kept.
    virtual bool AddReference(Ptr target, int index);
    // The answer to a message from a reference: kNotifyContinue or kNotifyStop.
    virtual int OnNotify(Ptr sender, int message);
    // Sends message to each dependent in order (and, with passOn, up each
    // dependent's own chain, depth first). A dependent answering kNotifyStop
    // ends its own level of the broadcast, and the whole broadcast with that
    // answer when it is a direct dependent; otherwise the answer is
    // kNotifyContinue. Each object hears a message once: a later way to it
    // gets its first answer and goes no further up, so that shared links
    // do not double the broadcast at every level and a ring of links ends.
    // The chains are walked here, not through each dependent's
    // NotifyDependents, so that a long one takes no stack.
    virtual int NotifyDependents(int message, bool passOn);
    // As AddReference on the dependent array, without calling back.
    virtual bool AddDependent(Ptr dependent, int index);
    // Removes the first equal reference and this object from its dependents.
    virtual bool RemoveReference(Ptr target);
    // Removes the first equal dependent and this object from its references;
    // the last dependent's removal calls ReleaseControllers.
    virtual bool RemoveDependent(Ptr dependent);
    // Broadcasts 18, then removes every reference and every dependent.
    virtual bool DropAllReferences();
    // Lets go of everything this object uses; here DropAllReferences.
    virtual void ReleaseControllers();

    int GetReferenceCount() const { return m_references.Count(); }
    int GetDependentCount() const { return m_dependents.Count(); }
    // Entry i (a strong reference), null for a dead entry or a bad index.
    Ptr GetReference(int i) const;
    Ptr GetDependent(int i) const;

protected:
    // A strong reference to this object to hand to others, or null while
    // the object is being destroyed (a reference then would revive it).
    Ptr Self();
    // The broadcast of NotifyDependents with an explicit sender.
    int Broadcast(const Ptr& sender, int message, bool passOn);

private:
    // A link array. Links are added and dropped at the front (a container
    // links each new member at index 0, an object drops its links first to
    // last), so the entries are kept last first: the front is the vector's
    // cheap end.
    class CLinks
    {
    public:
        int Count() const { return int(m_entries.size()); }
        bool IsEmpty() const { return m_entries.empty(); }
        const Ptr& At(int i) const { return m_entries[m_entries.size() - 1 - size_t(i)]; }
        // Inserts at index clamped to [0, count - 1]; answers the index.
        int Insert(const Ptr& object, int index);
        // The first entry equal to object (a dead one equals null), or -1.
        int IndexOf(const Ptr& object) const;
        Ptr Take(int i);
        void Clear() { m_entries.clear(); }

    private:
        std::vector<Ptr> m_entries;
    };

    CLinks m_dependents;
    CLinks m_references;
    // The object this one is removing a link with right now: its call back
    // is the end of the exchange, so that each removal takes one link.
    CReferenceTarget* m_pUnlinking = nullptr;
};

} // namespace Scene
} // namespace Engine
