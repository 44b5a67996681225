// COneTimeCurveList<T>: curves made under the list play one after another.
// Its value is the current curve's: the first before it starts, the last
// once it has finished, else the first running one, and in a gap between
// curves the last curve (which has not started: its start value). Its
// duration reaches the end of its latest curve.
#pragma once

#include "engine/scene/BaseOneTimeCurve.h"

#include <algorithm>

namespace Engine {
namespace KeyFramer {

template <class T> class COneTimeCurveList : public CBaseTimeSpan
{
public:
    COneTimeCurveList(Ptr parent, double offset) : CBaseTimeSpan(std::move(parent), offset, 0.0) {}

    void OnCurveAdded(CBaseTimeObject*) override { UpdateDuration(); }

    // 0 without a current curve.
    T GetValue() const
    {
        const CBaseOneTimeCurve<T>* curve = GetCurrentCurve();
        return curve ? curve->GetValue() : T(0);
    }

    const CBaseOneTimeCurve<T>* GetCurrentCurve() const
    {
        const int count = GetChildCount();
        if (count == 0)
            return nullptr;
        const CBaseTimeObject* first = GetChildObject(0);
        if (first->IsBeforeStart())
            return AsCurve(first);
        const auto* last = AsCurve(GetChildObject(count - 1));
        if (last && last->IsFinished())
            return last;
        for (int i = 0; i < count; ++i) {
            const auto* curve = AsCurve(GetChildObject(i));
            if (curve && curve->IsRunning())
                return curve;
        }
        return last;
    }

    void UpdateDuration()
    {
        double duration = 0.0;
        for (int i = 0; i < GetChildCount(); ++i) {
            if (const auto* curve = AsCurve(GetChildObject(i)))
                duration = std::max(duration, curve->GetStartTime() + curve->GetDuration() - GetStartTime());
        }
        SetDuration(duration);
    }

private:
    static const CBaseOneTimeCurve<T>* AsCurve(const CBaseTimeObject* child)
    {
        return dynamic_cast<const CBaseOneTimeCurve<T>*>(child);
    }
};

} // namespace KeyFramer
} // namespace Engine
