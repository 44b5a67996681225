/*
 * Puts the animation model's process-wide state back to its starting point, so that tests do not
 * affect one another.
 */
#include "engine/scene/SceneState.h"

#include "engine/scene/Animatable.h"
#include "engine/scene/ClassDir.h"

namespace Engine {
namespace Scene {

void ResetSceneState()
{
    CAnimatable::SetObjectCounter(CAnimatable::kFirstObjectId);
    CAnimatable::SetForcedEvaluation(false);
    CClassDir::Destroy();
}

} // namespace Scene
} // namespace Engine
