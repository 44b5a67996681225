#include "engine/scene/ReferenceTarget.h"

#include "engine/scene/SceneTypes.h"

#include <utility>

namespace Engine {
namespace Scene {

namespace {

// An entry as an argument: null when its object is dead, so that no
// reference is ever taken to a destroyed object.
CReferenceTarget::Ptr LiveEntry(const CReferenceTarget::Ptr& entry)
{
    return entry.IsValid() ? entry : CReferenceTarget::Ptr();
}

} // namespace

CReferenceTarget::~CReferenceTarget()
{
    // Both arrays hold strong references the other way too, so an object
    // that reaches its destructor through Release has no counterpart that
    // still lists it; only a dependent added on its own can remain, and it
    // hears of the end without a sender.
    if (!m_dependents.empty())
        Broadcast(Ptr(), kMessageDropped, true);
    m_references.clear();
    m_dependents.clear();
}

int CReferenceTarget::ClampIndex(int index, int count)
{
    if (index < 0 || count == 0)
        return 0;
    return index >= count ? count - 1 : index;
}

int CReferenceTarget::IndexOf(const std::vector<Ptr>& entries, const Ptr& object)
{
    CReferenceTarget* wanted = object.Get();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Get() == wanted)
            return int(i);
    }
    return -1;
}

CReferenceTarget::Ptr CReferenceTarget::Self()
{
    return IsAlive() ? Ptr(this) : Ptr();
}

CReferenceTarget::Ptr CReferenceTarget::GetReference(int i) const
{
    if (i < 0 || i >= int(m_references.size()))
        return Ptr();
    return LiveEntry(m_references[i]);
}

CReferenceTarget::Ptr CReferenceTarget::GetDependent(int i) const
{
    if (i < 0 || i >= int(m_dependents.size()))
        return Ptr();
    return LiveEntry(m_dependents[i]);
}

bool CReferenceTarget::AddReference(Ptr target, int index)
{
    if (!target.IsValid() || target.get_raw() == this)
        return false;
    const int at = ClampIndex(index, int(m_references.size()));
    m_references.insert(m_references.begin() + at, target);
    // Not Self(): a new object links itself from its constructor, before
    // anyone holds it, and the dependent entry becomes its first reference.
    target->AddDependent(Ptr(this), at);
    return true;
}

int CReferenceTarget::OnNotify(Ptr, int)
{
    return kNotifyContinue;
}

int CReferenceTarget::NotifyDependents(int message, bool passOn)
{
    if (m_dependents.empty())
        return kNotifyContinue;
    return Broadcast(Self(), message, passOn);
}

int CReferenceTarget::Broadcast(const Ptr& sender, int message, bool passOn)
{
    // The count is read anew each step: a handler may change the array.
    for (size_t i = 0; i < m_dependents.size(); ++i) {
        Ptr dependent = LiveEntry(m_dependents[i]);
        if (!dependent)
            continue;
        if (dependent->OnNotify(sender, message) == kNotifyStop)
            return kNotifyStop;
        if (passOn)
            dependent->NotifyDependents(message, passOn);
    }
    return kNotifyContinue;
}

bool CReferenceTarget::AddDependent(Ptr dependent, int index)
{
    if (!dependent.IsValid() || dependent.get_raw() == this)
        return false;
    const int at = ClampIndex(index, int(m_dependents.size()));
    m_dependents.insert(m_dependents.begin() + at, dependent);
    return true;
}

bool CReferenceTarget::RemoveReference(Ptr target)
{
    // The other side's call back ends the exchange; with a repeated entry it
    // would otherwise take the next occurrence too.
    if (m_pUnlinking && target.get_raw() == m_pUnlinking)
        return false;
    const int i = IndexOf(m_references, target);
    if (i < 0)
        return false;
    Ptr keep = Self();
    Ptr removed = std::move(m_references[i]);
    m_references.erase(m_references.begin() + i);
    if (removed.IsValid()) {
        CReferenceTarget* outer = m_pUnlinking;
        m_pUnlinking = removed.get_raw();
        removed->RemoveDependent(keep);
        m_pUnlinking = outer;
    }
    return true;
}

bool CReferenceTarget::RemoveDependent(Ptr dependent)
{
    if (m_pUnlinking && dependent.get_raw() == m_pUnlinking)
        return false;
    const int i = IndexOf(m_dependents, dependent);
    if (i < 0)
        return false;
    Ptr keep = Self();
    Ptr removed = std::move(m_dependents[i]);
    m_dependents.erase(m_dependents.begin() + i);
    if (removed.IsValid()) {
        CReferenceTarget* outer = m_pUnlinking;
        m_pUnlinking = removed.get_raw();
        removed->RemoveReference(keep);
        m_pUnlinking = outer;
    }
    if (m_dependents.empty())
        ReleaseControllers();
    return true;
}

bool CReferenceTarget::DropAllReferences()
{
    Ptr keep = Self();
    NotifyDependents(kMessageDropped, true);
    while (!m_references.empty())
        RemoveReference(LiveEntry(m_references.front()));
    while (!m_dependents.empty())
        RemoveDependent(LiveEntry(m_dependents.front()));
    return true;
}

void CReferenceTarget::ReleaseControllers()
{
    DropAllReferences();
}

} // namespace Scene
} // namespace Engine
