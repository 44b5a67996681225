// COneTimeFallingCurve<T>: a value under constant acceleration from a start
// value to an end value, lasting the time the acceleration needs to cover
// the distance. The acceleration keeps its sign: a curve towards a smaller
// value takes a negative one.
#pragma once

#include "engine/scene/BaseOneTimeCurve.h"

#include <cmath>

namespace Engine {
namespace KeyFramer {

template <class T> class COneTimeFallingCurve : public CBaseOneTimeCurve<T>
{
public:
    using Ptr = CBaseTimeObject::Ptr;

    COneTimeFallingCurve(Ptr parent, double offset, T from, T to, double acceleration)
        : CBaseOneTimeCurve<T>(std::move(parent), offset, FallDuration(from, to, acceleration)),
          m_acceleration(acceleration), m_from(from), m_to(to)
    {}

    // sqrt(2 |a| |to - from|) / |a|; 0 without acceleration (it would never
    // arrive).
    static double FallDuration(T from, T to, double acceleration)
    {
        const double a = std::fabs(acceleration);
        if (!(a > 0.0))
            return 0.0;
        return std::sqrt(2.0 * a * std::fabs(double(to) - double(from))) / a;
    }

    T GetValue() const override
    {
        if (this->IsBeforeStart())
            return m_from;
        if (this->IsFinished())
            return m_to;
        const double elapsed = this->GetElapsedTime();
        return T(double(m_from) + m_acceleration * elapsed * elapsed / 2.0);
    }

private:
    double m_acceleration;
    T m_from;
    T m_to;
};

} // namespace KeyFramer
} // namespace Engine
