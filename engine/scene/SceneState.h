// The process-wide state of the animation model in one place, for tests: the
// object counter, the forced-evaluation flag and the class directory.
#pragma once

namespace Engine {
namespace Scene {

// Counter back to 1001, flag cleared, class directory rebuilt on next use.
void ResetSceneState();

} // namespace Scene
} // namespace Engine
