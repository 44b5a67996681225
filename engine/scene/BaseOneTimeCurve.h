// CBaseOneTimeCurve<T>: a span that gives a value at its current time. Made
// under a parent, it tells the parent (a curve list sums up its duration).
#pragma once

#include "engine/scene/BaseTimeSpan.h"

namespace Engine {
namespace KeyFramer {

template <class T> class CBaseOneTimeCurve : public CBaseTimeSpan
{
public:
    CBaseOneTimeCurve(Ptr parent, double offset, double duration) : CBaseTimeSpan(std::move(parent), offset, duration)
    {
        if (CBaseTimeObject* owner = GetParent().get_raw())
            owner->OnCurveAdded(this);
    }

    virtual T GetValue() const = 0;
};

} // namespace KeyFramer
} // namespace Engine
