// CBezierFloatCtrl: cubic curves between keys, shaped on each side of a key
// by a tangent and a handle length (a fraction of the interval to the
// neighbour). Handles can be selected, hit, moved and offset like keys.
#pragma once

#include "engine/scene/ControllerTags.h"
#include "engine/scene/FloatKeys.h"
#include "engine/scene/StdFloatKeyTableCtrl.h"
#include "engine/scene/SupportGetORTControllerValue.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

// Where the two handles of a key stand, in time and value.
struct SBezierHandles
{
    double inTime = 0.0;
    double inValue = 0.0;
    double outTime = 0.0;
    double outValue = 0.0;
};

class CBezierFloatCtrl : public CStdFloatKeyTableCtrl<IBezFloatKey>,
                         public IFloatController,
                         public ISupportGetORTControllerValue
{
public:
    // One key at 0 with the default fields.
    explicit CBezierFloatCtrl(IAnimatableTarget* target = nullptr);

    float ValueAt(double time) const override;

    SBezierHandles GetBezierHandles(int i) const;
    // Tangents and lengths of key i from handle positions; nothing with
    // fewer than two keys. A side without a neighbour (or with one at the
    // same time) gets length 1/3 and tangent 0.
    void SetBezierHandles(int i, double inValue, double outValue, double inTime, double outTime);

    // Keys as the table tests them, then the handles: (i, 1) and (i, 2).
    int HitTestKeys(std::vector<SKeyHit>& hits, double fromTime, double toTime, float fromValue, float toValue,
                    int flags) override;
    void SelectKeys(int mode, const std::vector<SKeyHit>& hits) override;
    // Moves the selected handles of unselected keys first, then the keys; 16.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // With flag 2 every handle keeps its shape: its time is taken before the
    // keys move and mapped once.
    void TransformKeyTimes(const KeyTimeTransform& transform, int flags) override;
};

} // namespace Scene
} // namespace Engine
