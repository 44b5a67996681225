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

// Effects of a place layer for a screen: every object names its effect by
// its string properties "lumo_file" and "lumo_emitter" and runs it at the
// centre of its pixel rectangle, started at time. Throws the place object's
// CException for a missing property ("Can't find setting named '%s'") and
// the effect file's for a missing file or emitter.
Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager>
CreateLumoEffects(const Engine::Graphics::PlaceFile::CPlaceLayer& layer, Engine::Particles::CParticleSystem* system,
                  double time);

// Moves emitter i of the set's first file onto the centre of object i of the
// layer plus the offset (as many as both have); returns the set.
Engine::Particles::CLumoFileLocalManager* PlaceLumoEmitters(const Engine::Graphics::PlaceFile::CPlaceLayer& layer,
                                                            Engine::Particles::CLumoFileLocalManager* effects,
                                                            const Engine::Geometry::CVector2& offset);

} // namespace Game
