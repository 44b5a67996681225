/*
 * Builds a set of particle effects from the objects of a place layer and positions its emitters at
 * the object centres. CreateLumoEffects loads the file and creates the emitter that each object
 * names, then passes the set through PlaceLumoEmitters with a zero offset. PlaceLumoEmitters can
 * also be called alone to move an existing set by an offset.
 */
#include "game/app/LumoEffects.h"

#include "engine/resources/PlaceFile.h"

#include <algorithm>

namespace Game {

using Engine::ref_ptr;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Particles::CLumoFileLocalManager;

ref_ptr<CLumoFileLocalManager> CreateLumoEffects(const CPlaceLayer& layer, Engine::Particles::CParticleSystem* system,
                                                 double time)
{
    ref_ptr<CLumoFileLocalManager> effects(new CLumoFileLocalManager(system));
    for (int i = 0; i < layer.GetObjectCount(); ++i) {
        const CPlaceObject* object = layer.GetObjectAt(i);
        const Engine::CString file = object->GetStringProperty("lumo_file");
        const Engine::CString emitter = object->GetStringProperty("lumo_emitter");
        ref_ptr<Engine::Particles::CLumoFile> lumo = effects->LoadFile(file);
        ref_ptr<Engine::Particles::CLumoParticleEmitter> effect = lumo->CreateEmitter(emitter.c_str(), float(time));
        effect->SetPosition(float(object->GetCenterX()), float(object->GetCenterY()));
    }
    // Placing creates the device objects, and so does the set once placed:
    // the order the game has always had.
    PlaceLumoEmitters(layer, effects.get_raw(), Engine::Geometry::CVector2(0.0f, 0.0f));
    effects->CreateDeviceObjects();
    return effects;
}

CLumoFileLocalManager* PlaceLumoEmitters(const CPlaceLayer& layer, CLumoFileLocalManager* effects,
                                         const Engine::Geometry::CVector2& offset)
{
    // Leaves before GetFileAt(0) when there is no set or no file in it; device objects are not
    // created on this path.
    if (!effects || effects->GetFileCount() == 0)
        return effects;
    ref_ptr<Engine::Particles::CLumoFile> first = effects->GetFileAt(0);
    // Emitters of the first file pair with layer objects by index, so the object order matters.
    // With 3 emitters and 5 objects, the first 3 pairs are placed and the rest ignored.
    const int count = std::min(first->GetEmitterCount(), layer.GetObjectCount());
    for (int i = 0; i < count; ++i) {
        const CPlaceObject* object = layer.GetObjectAt(i);
        if (ref_ptr<Engine::Particles::CLumoParticleEmitter> emitter = first->GetEmitter(i))
            emitter->SetPosition(float(object->GetCenterX()) + offset.x, float(object->GetCenterY()) + offset.y);
    }
    effects->CreateDeviceObjects();
    return effects;
}

} // namespace Game
