// COneTimeEasyCurve<T>: accelerates evenly over the first fraction of its
// span (ease-in), moves at constant speed, and decelerates evenly over the
// last fraction (ease-out); fractions adding up to more than 1 are scaled
// down to add up to 1.
#pragma once

#include "engine/scene/BaseOneTimeEasyCurve.h"

namespace Engine {
namespace KeyFramer {

// The easing of a progress t with ease-in fraction b and ease-out c.
float EaseInOut(double b, double c, double t);

template <class T> class COneTimeEasyCurve : public CBaseOneTimeEasyCurve<T>
{
public:
    using Ptr = CBaseTimeObject::Ptr;

    COneTimeEasyCurve(Ptr parent, double offset, double duration, T from, T to, double easeIn, double easeOut)
        : CBaseOneTimeEasyCurve<T>(std::move(parent), offset, duration, from, to), m_easeIn(easeIn), m_easeOut(easeOut)
    {}

    T Ease(double progress) const override { return T(EaseInOut(m_easeIn, m_easeOut, progress)); }

private:
    double m_easeIn;
    double m_easeOut;
};

} // namespace KeyFramer
} // namespace Engine
