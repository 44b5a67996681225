// CStepFloatCtrl: a float that jumps from key to key.
#pragma once

#include "engine/scene/ControllerTags.h"
#include "engine/scene/FloatKeys.h"
#include "engine/scene/StepFloatStrategy.h"
#include "engine/scene/SupportGetORTControllerValue.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CStepFloatCtrl : public CStepFloatStrategy<ILinFloatKey>,
                       public IFloatController,
                       public ISupportGetORTControllerValue
{
public:
    // Starts without keys.
    explicit CStepFloatCtrl(IAnimatableTarget* target = nullptr);
};

} // namespace Scene
} // namespace Engine
