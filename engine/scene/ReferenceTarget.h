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
    // dependent's own chain). A dependent answering kNotifyStop ends the whole
    // broadcast with that answer; otherwise the answer is kNotifyContinue.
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

    int GetReferenceCount() const { return int(m_references.size()); }
    int GetDependentCount() const { return int(m_dependents.size()); }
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
    static int ClampIndex(int index, int count);
    static int IndexOf(const std::vector<Ptr>& entries, const Ptr& object);

    std::vector<Ptr> m_dependents;
    std::vector<Ptr> m_references;
    // The object this one is removing a link with right now: its call back
    // is the end of the exchange, so that each removal takes one link.
    CReferenceTarget* m_pUnlinking = nullptr;
};

} // namespace Scene
} // namespace Engine
