// CCurveList: an ordered list of curves (float controllers) that a standard
// controller owns, as its ease list or its multiplier list. The list holds
// its curves strongly without linking them as references; they are its
// sub-anims.
#pragma once

#include "engine/scene/Animatable.h"

#include <vector>

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CCurveList : public CAnimatable
{
public:
    // Removes every curve, first to last, each with message 18.
    ~CCurveList() override;

    int GetCurveCount() const { return int(m_curves.size()); }
    ControllerPtr GetCurve(int i) const;
    // A null curve is kept as a null entry (as a file may hold one).
    void AppendCurve(ControllerPtr curve);
    // Empties the list without a message, for the release of a whole graph:
    // a curve that holds, through its own lists, the list that holds it
    // would keep that ring alive.
    void ForgetCurves();

    // Replaces curve i.
    void SetController(ControllerPtr curve, int i) override;
    // Erases curve i and sends 18 from the list.
    void RemoveController(int i) override;
    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    CString GetSubAnimName(int i) const override;
    // The float type, valid.
    SAnimType GetSubAnimType(int i) const override;

protected:
    CCurveList() = default;
    // The animatable chunk, then chunk id with the curves as object records.
    bool SerializeCurves(CArchive& archive, int version, uint32_t chunkId);

private:
    std::vector<ControllerPtr> m_curves;
};

} // namespace Scene
} // namespace Engine
