// Whole .place files around a scene part, written through the plain
// document and the document writer: for the loaders' tests, the load
// benchmark and the fuzz seeds (make_place_seeds).
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SubScene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlaceTest {

inline std::vector<uint8_t> StoreDocument(PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene& scene)
{
    Engine::CMemoryFile file;
    {
        Engine::CArchive archive(file, true);
        PlaceSDK::WritePlaceFile(archive, document, scene);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// A layer of points named "p0", "p1" ...
inline PlaceSDK::CPlaceLayer* AddPoints(PlaceSDK::CPlainPlaceDocument& bundle, int count)
{
    PlaceSDK::CPlaceFileFactory& factory = bundle.factory;
    PlaceSDK::CPlaceLayer* layer = factory.CreateLayer(&bundle.doc);
    layer->m_name = "points";
    factory.AddLayer(&bundle.doc, layer);
    for (int i = 0; i < count; ++i) {
        PlaceSDK::CPlacePointObject* point = factory.CreatePointObject(&bundle.doc);
        point->m_name = ("p" + std::to_string(i)).c_str();
        factory.AddToLayer(layer, point);
    }
    return layer;
}

// A document of one point, then scene.
inline std::vector<uint8_t> StorePlaceWithScene(Engine::Scene::CScene& scene)
{
    PlaceSDK::CPlainPlaceDocument bundle;
    AddPoints(bundle, 1);
    return StoreDocument(bundle.doc, scene);
}

// A document of count points whose animated counterparts are the members
// of one sub-scene. The animated place objects must be registered.
inline std::vector<uint8_t> StorePointsInOneSubScene(int count)
{
    PlaceSDK::CPlainPlaceDocument bundle;
    PlaceSDK::CPlaceLayer* layer = AddPoints(bundle, count);
    Engine::Scene::CSceneHolder scene;
    Engine::ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    for (PlaceSDK::CPlaceObject* point : layer->GetObjects())
        sub->AddMember(point->CreateAnimatable());
    scene->AddMember(sub);
    return StoreDocument(bundle.doc, *scene);
}

} // namespace PlaceTest
