// The effects of scene documents run by the application's particle system:
// each place file gets a particle-file set of its own.
#pragma once

#include "engine/resources/PlaceEffects.h"

namespace Engine::Particles {
class CParticleSystem;
}

namespace Engine {

// The maker the place-file manager calls for each new place file; the
// particle system must outlive the files it makes.
Graphics::PlaceFile::PlaceEffectsMaker MakeLumoPlaceEffects(Particles::CParticleSystem* particles);

} // namespace Engine
