// Particle effects placed by a scene document: every object of an effect
// layer names an effect file and an emitter in its properties and stands
// where that effect runs.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/reflection/Vector2.h"

namespace Engine::Graphics::PlaceFile {
class CPlaceLayer;
}

namespace Engine::Particles {
class CParticleSystem;
}

namespace Game {

// One effect per object of the layer ("lumo_file", "lumo_emitter"), started
// at time and placed on the centre of its object. A missing property throws
// the place object's "Can't find setting named '%s'".
Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager>
CreateLumoEffects(const Engine::Graphics::PlaceFile::CPlaceLayer& layer, Engine::Particles::CParticleSystem* system,
                  double time);

// Moves emitter i of the set's first file onto the centre of object i of the
// layer plus the offset (as many as both have).
Engine::Particles::CLumoFileLocalManager* PlaceLumoEmitters(const Engine::Graphics::PlaceFile::CPlaceLayer& layer,
                                                            Engine::Particles::CLumoFileLocalManager* effects,
                                                            const Engine::Geometry::CVector2& offset);

} // namespace Game
