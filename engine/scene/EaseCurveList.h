// CEaseCurveList: the curves through which a standard controller maps a time
// before it looks up its own value. Several curves chain: each maps the
// result of the one before.
#pragma once

#include "engine/scene/CurveList.h"

namespace Engine {
namespace Scene {

class CEaseCurveList : public CCurveList
{
public:
    explicit CEaseCurveList(IAnimatableTarget* target = nullptr);
    CString GetName() const override;
    bool Serialize(CArchive& archive, int version) override;
    // The time through every curve in order; a curve without a value at a
    // time leaves it unchanged.
    virtual double EaseTime(double time);
    // The time a curve's value gives to the next curve: the value itself
    // when it is a number, else time unchanged.
    static double NextTime(const Reflection::CValue& value, double time);
};

} // namespace Scene
} // namespace Engine
