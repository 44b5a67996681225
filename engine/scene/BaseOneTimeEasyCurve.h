// CBaseOneTimeEasyCurve<T>: runs once from a start value to an end value
// over its span through an easing of the progress: the start value before
// the start, the end value once finished.
#pragma once

#include "engine/scene/BaseOneTimeCurve.h"

namespace Engine {
namespace KeyFramer {

template <class T> class CBaseOneTimeEasyCurve : public CBaseOneTimeCurve<T>
{
public:
    using Ptr = CBaseTimeObject::Ptr;

    CBaseOneTimeEasyCurve(Ptr parent, double offset, double duration, T from, T to)
        : CBaseOneTimeCurve<T>(std::move(parent), offset, duration), m_from(from), m_to(to)
    {}

    // The eased progress for a progress in [0, 1].
    virtual T Ease(double progress) const = 0;

    T GetValue() const override
    {
        if (this->IsBeforeStart())
            return m_from;
        if (this->IsFinished())
            return m_to;
        return m_from + Ease(this->GetProgress()) * (m_to - m_from);
    }
    // The same run backwards, from the end value to the start value.
    T GetReversedValue() const { return m_from + m_to - GetValue(); }
    T GetStartValue() const { return m_from; }
    T GetEndValue() const { return m_to; }

private:
    T m_from;
    T m_to;
};

} // namespace KeyFramer
} // namespace Engine
