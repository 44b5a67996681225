// The scene module's registrations with the reflection registry. The
// module's one static initialiser (SceneRegistration.cpp) calls
// RegisterSceneTypes once; the types are entered in this fixed order, derived
// classes naming bases that are registered later.
#pragma once

namespace Engine {
namespace Scene {

// Runs once; later calls do nothing.
void RegisterSceneTypes();

} // namespace Scene
} // namespace Engine
