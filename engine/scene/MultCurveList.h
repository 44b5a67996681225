// CMultCurveList: the multiplier curves of a standard controller. They are
// owned, stored and evaluated with it, and scale no value.
#pragma once

#include "engine/scene/CurveList.h"

namespace Engine {
namespace Scene {

class CMultCurveList : public CCurveList
{
public:
    explicit CMultCurveList(IAnimatableTarget* target = nullptr);
    CString GetName() const override;
    bool Serialize(CArchive& archive, int version) override;
};

} // namespace Scene
} // namespace Engine
