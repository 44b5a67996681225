/*
 * Keeps a tree of time objects on one clock and moves repeating events on to their next start. A
 * time set on a node is stored and passed on to its children, and a child that joins late gets the
 * parent's current time at once. Parent and child point at each other, so leaving the list and
 * dropping the parent reference happen together in RemoveChild, which the destructor also goes
 * through.
 */
#include "engine/scene/BaseTimeObject.h"

#include "engine/scene/BaseTimeSpan.h"
#include "engine/scene/OneTimeEvent.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace KeyFramer {

CBaseTimeObject::CBaseTimeObject(Ptr parent, double offset) : m_start(offset), m_pParent(std::move(parent))
{
    if (m_pParent) {
        m_start += m_pParent->GetTime();
        // AddChild calls SetTime while this object is still being built, so the base version runs
        // here and an override in a derived class does not see this first time.
        m_pParent->AddChild(this);
    }
}

CBaseTimeObject::~CBaseTimeObject()
{
    if (m_pParent)
        m_pParent->RemoveChild(this);
    m_pParent.Reset();
}

void CBaseTimeObject::OnCurveAdded(CBaseTimeObject*) {}
void CBaseTimeObject::OnChildRemoved(CBaseTimeObject*) {}

void CBaseTimeObject::SetTime(double time, double step)
{
    m_time = time;
    m_step = step;
    for (CBaseTimeObject* child : m_children)
        child->SetTime(time, step);
}

CBaseTimeObject::Ptr CBaseTimeObject::GetChild(int i) const
{
    if (i < 0 || i >= int(m_children.size()))
        return Ptr();
    return Ptr(m_children[i]);
}

CBaseTimeObject* CBaseTimeObject::GetChildObject(int i) const
{
    return i >= 0 && i < int(m_children.size()) ? m_children[i] : nullptr;
}

void CBaseTimeObject::AddChild(CBaseTimeObject* child)
{
    m_children.push_back(child);
    child->SetTime(m_time, m_step);
}

void CBaseTimeObject::RemoveChild(CBaseTimeObject* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    OnChildRemoved(child);
    // The child's reference may be the last one to this object.
    Ptr keep = IsAlive() ? Ptr(this) : Ptr();
    child->m_pParent.Reset();
}

void CBaseTimeObject::RemoveAllChildren()
{
    while (!m_children.empty())
        RemoveChild(m_children.front());
}

bool CBaseTimeObject::AreChildrenFinished() const
{
    for (CBaseTimeObject* child : m_children) {
        const auto* span = dynamic_cast<const CBaseTimeSpan*>(child);
        if (span && !span->IsFinished())
            return false;
    }
    return true;
}

// Moves the start by whole periods to the first one not before the current time, and clears the
// confirmation so that the event can count again. With start 1, period 2 and time 6, ceil(2.5) = 3
// periods give start 7. A start far ahead moves back in the same way. A zero, negative or NaN
// period changes nothing.
void COneTimeEvent::SkipPeriods(double period)
{
    if (!(period > 0.0))
        return;
    m_bConfirmed = false;
    SetStartTime(GetStartTime() + period * std::ceil((GetTime() - GetStartTime()) / period));
}

} // namespace KeyFramer
} // namespace Engine
