// CStepBoolCtrl: a bool property driven by step keys kept as floats (0
// false, 1 true). Inside the key range a value above 0.5 reads true; outside
// it, any value other than 0 does.
#pragma once

#include "engine/scene/ControllerTags.h"
#include "engine/scene/FloatKeys.h"
#include "engine/scene/StepFloatStrategy.h"
#include "engine/scene/SupportGetORTControllerValue.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CStepBoolCtrl : public CStepFloatStrategy<IBoolFloatKey>,
                      public IFloatController,
                      public IBoolController,
                      public ISupportGetORTControllerValue
{
public:
    // Starts without keys.
    explicit CStepBoolCtrl(IAnimatableTarget* target = nullptr);

    // A bool adds 0 or 1 without a limit; a float adds and clamps to [0, 1];
    // other values change nothing.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // Every key (or selected key) becomes 1 from 0.5 up, else 0.
    void SnapKeyValues(bool selectedOnly) override;

protected:
    float ToKeyValue(const Reflection::CValue& value) const override;
    void WriteKeyValue(Reflection::CValue& out, float value, bool outOfRange) const override;
};

} // namespace Scene
} // namespace Engine
