// COneTimeEasyInStrongCurve<T>: starts slowly and ends fast (progress⁴).
#pragma once

#include "engine/scene/BaseOneTimeEasyCurve.h"

namespace Engine {
namespace KeyFramer {

template <class T> class COneTimeEasyInStrongCurve : public CBaseOneTimeEasyCurve<T>
{
public:
    using CBaseOneTimeEasyCurve<T>::CBaseOneTimeEasyCurve;

    T Ease(double progress) const override { return T(progress * progress * progress * progress); }
};

} // namespace KeyFramer
} // namespace Engine
