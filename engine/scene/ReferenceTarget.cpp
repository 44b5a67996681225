#include "engine/scene/ReferenceTarget.h"

#include "engine/scene/SceneTypes.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {
namespace Scene {

namespace {

// An entry as an argument: null when its object is dead, so that no
// reference is ever taken to a destroyed object.
CReferenceTarget::Ptr LiveEntry(const CReferenceTarget::Ptr& entry)
{
    return entry.IsValid() ? entry : CReferenceTarget::Ptr();
}

// The answers of the objects a broadcast has told, for the ways that lead
// to one of them again. Few are searched, many indexed as well.
class CHeard
{
public:
    bool Find(const CReferenceTarget* object, int& answer) const
    {
        if (m_bIndexed) {
            const auto found = m_index.find(object);
            if (found == m_index.end())
                return false;
            answer = found->second;
            return true;
        }
        for (const auto& entry : m_told) {
            if (entry.first == object) {
                answer = entry.second;
                return true;
            }
        }
        return false;
    }
    void Note(const CReferenceTarget* object, int answer)
    {
        m_told.emplace_back(object, answer);
        if (m_bIndexed) {
            m_index.emplace(object, answer);
        } else if (m_told.size() > kSearched) {
            m_index.insert(m_told.begin(), m_told.end());
            m_bIndexed = true;
        }
    }

private:
    static constexpr size_t kSearched = 16;
    std::vector<std::pair<const CReferenceTarget*, int>> m_told;
    std::unordered_map<const CReferenceTarget*, int> m_index;
    bool m_bIndexed = false;
};

} // namespace

CReferenceTarget::~CReferenceTarget()
{
    // Both arrays hold strong references the other way too, so an object
    // that reaches its destructor through Release has no counterpart that
    // still lists it; only a dependent added on its own can remain, and it
    // hears of the end without a sender.
    if (!m_dependents.IsEmpty())
        Broadcast(Ptr(), kMessageDropped, true);
    m_references.Clear();
    m_dependents.Clear();
}

int CReferenceTarget::CLinks::Insert(const Ptr& object, int index)
{
    const int count = Count();
    const int at = index < 0 || count == 0 ? 0 : (index >= count ? count - 1 : index);
    m_entries.insert(m_entries.end() - at, object);
    return at;
}

int CReferenceTarget::CLinks::IndexOf(const Ptr& object) const
{
    CReferenceTarget* wanted = object.Get();
    for (int i = 0; i < Count(); ++i) {
        if (At(i).Get() == wanted)
            return i;
    }
    return -1;
}

CReferenceTarget::Ptr CReferenceTarget::CLinks::Take(int i)
{
    const auto at = m_entries.end() - 1 - i;
    Ptr taken = std::move(*at);
    m_entries.erase(at);
    return taken;
}

CReferenceTarget::Ptr CReferenceTarget::Self()
{
    return IsAlive() ? Ptr(this) : Ptr();
}

CReferenceTarget::Ptr CReferenceTarget::GetReference(int i) const
{
    if (i < 0 || i >= m_references.Count())
        return Ptr();
    return LiveEntry(m_references.At(i));
}

CReferenceTarget::Ptr CReferenceTarget::GetDependent(int i) const
{
    if (i < 0 || i >= m_dependents.Count())
        return Ptr();
    return LiveEntry(m_dependents.At(i));
}

bool CReferenceTarget::AddReference(Ptr target, int index)
{
    if (!target.IsValid() || target.get_raw() == this)
        return false;
    const int at = m_references.Insert(target, index);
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
    if (m_dependents.IsEmpty())
        return kNotifyContinue;
    return Broadcast(Self(), message, passOn);
}

int CReferenceTarget::Broadcast(const Ptr& sender, int message, bool passOn)
{
    // The way up from this object, walked depth first as a recursion would:
    // each step an object passing the message on, the dependent it has come
    // to, and the object as the sender. The first step holds no reference
    // (this object may be going).
    struct SStep
    {
        CReferenceTarget* object;
        Ptr keep;
        Ptr sender;
        int next;
    };
    std::vector<SStep> way;
    way.push_back(SStep{this, Ptr(), sender, 0});
    CHeard heard;
    while (!way.empty()) {
        SStep& step = way.back();
        // The count is read anew each step: a handler may change the array.
        if (step.next >= step.object->m_dependents.Count()) {
            way.pop_back();
            continue;
        }
        Ptr dependent = LiveEntry(step.object->m_dependents.At(step.next++));
        if (!dependent)
            continue;
        int answer = kNotifyContinue;
        const bool told = heard.Find(dependent.get_raw(), answer);
        if (!told) {
            answer = dependent->OnNotify(step.sender, message);
            heard.Note(dependent.get_raw(), answer);
        }
        if (answer == kNotifyStop) {
            if (way.size() == 1)
                return kNotifyStop;
            way.pop_back();
            continue;
        }
        if (told || !passOn || dependent->m_dependents.IsEmpty())
            continue;
        CReferenceTarget* raw = dependent.get_raw();
        Ptr self = dependent->Self();
        way.push_back(SStep{raw, std::move(dependent), std::move(self), 0});
    }
    return kNotifyContinue;
}

bool CReferenceTarget::AddDependent(Ptr dependent, int index)
{
    if (!dependent.IsValid() || dependent.get_raw() == this)
        return false;
    m_dependents.Insert(dependent, index);
    return true;
}

bool CReferenceTarget::RemoveReference(Ptr target)
{
    // The other side's call back ends the exchange; with a repeated entry it
    // would otherwise take the next occurrence too.
    if (m_pUnlinking && target.get_raw() == m_pUnlinking)
        return false;
    const int i = m_references.IndexOf(target);
    if (i < 0)
        return false;
    Ptr keep = Self();
    Ptr removed = m_references.Take(i);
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
    const int i = m_dependents.IndexOf(dependent);
    if (i < 0)
        return false;
    Ptr keep = Self();
    Ptr removed = m_dependents.Take(i);
    if (removed.IsValid()) {
        CReferenceTarget* outer = m_pUnlinking;
        m_pUnlinking = removed.get_raw();
        removed->RemoveReference(keep);
        m_pUnlinking = outer;
    }
    if (m_dependents.IsEmpty())
        ReleaseControllers();
    return true;
}

bool CReferenceTarget::DropAllReferences()
{
    Ptr keep = Self();
    NotifyDependents(kMessageDropped, true);
    while (!m_references.IsEmpty())
        RemoveReference(LiveEntry(m_references.At(0)));
    while (!m_dependents.IsEmpty())
        RemoveDependent(LiveEntry(m_dependents.At(0)));
    return true;
}

void CReferenceTarget::ReleaseControllers()
{
    DropAllReferences();
}

} // namespace Scene
} // namespace Engine
