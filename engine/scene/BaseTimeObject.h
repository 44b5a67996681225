// CBaseTimeObject: a node of a tree of time objects that share one clock.
// The caller sets the time of a root once per update and it passes down to
// every child unchanged (absolute, not relative). An object starts at its
// offset plus its parent's time at construction.
//
// Ownership: a child holds its parent strongly; a parent lists its children
// without references, and a child leaves the list when it is destroyed.
// Main thread only.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

#include <vector>

namespace Engine {
namespace KeyFramer {

class CBaseTimeObject : public CReferenced
{
public:
    using Ptr = ref_ptr<CBaseTimeObject>;

    // With a parent: starts at offset + the parent's time, joins its
    // children and takes its time at once.
    CBaseTimeObject(Ptr parent, double offset);
    // Leaves the parent's list, then lets go of the parent.
    ~CBaseTimeObject() override;
    CBaseTimeObject(const CBaseTimeObject&) = delete;
    CBaseTimeObject& operator=(const CBaseTimeObject&) = delete;

    // Called on the parent when a one-time curve is made under it.
    virtual void OnCurveAdded(CBaseTimeObject* child);
    virtual void OnChildRemoved(CBaseTimeObject* child);
    // Sets the time and step here and in every descendant.
    virtual void SetTime(double time, double step);

    double GetStartTime() const { return m_start; }
    // Moves the start; no child is told.
    void SetStartTime(double start) { m_start = start; }
    double GetTime() const { return m_time; }
    double GetStep() const { return m_step; }
    // time - start; negative before the start.
    double GetElapsedTime() const { return m_time - m_start; }
    bool IsBeforeStart() const { return m_start > m_time; }
    Ptr GetParent() const { return m_pParent; }

    int GetChildCount() const { return int(m_children.size()); }
    // A new strong reference to child i; null for a bad index.
    Ptr GetChild(int i) const;
    // Child i without a reference: a child under construction has none yet,
    // and a reference taken and dropped then would destroy it.
    CBaseTimeObject* GetChildObject(int i) const;
    // Appends the child and gives it this object's time and step.
    void AddChild(CBaseTimeObject* child);
    // Takes a listed child out and drops its reference to this object;
    // others are ignored.
    void RemoveChild(CBaseTimeObject* child);
    void RemoveAllChildren();
    // True when every child that is a span has finished (children of other
    // kinds have no end and are skipped); true without children.
    bool AreChildrenFinished() const;

private:
    double m_start;
    double m_time = 0.0;
    double m_step = 0.0;
    Ptr m_pParent;
    std::vector<CBaseTimeObject*> m_children;
};

} // namespace KeyFramer
} // namespace Engine
