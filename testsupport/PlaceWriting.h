// Scene documents (.place) for tests, written through the document
// library's plain classes and writer as the content generator writes them:
// layers of sprite objects (or points), each at a pixel rectangle with an
// optional hidden flag and string properties.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace EngineTest {

// Where one sprite object or point goes and what it carries. The choice between the two hangs on
// sprFile alone, so a point's sprite name goes unused.
struct SPlaceObjectSpec
{
    // There is no parameter for the string properties: a test fills strings on the finished spec.
    SPlaceObjectSpec(std::string name_, std::string sprFile_, std::string sprite_, int x_, int y_, int w_, int h_,
                     bool hidden_ = false)
        : name(std::move(name_)), sprFile(std::move(sprFile_)), sprite(std::move(sprite_)), x(x_), y(y_), w(w_), h(h_),
          hidden(hidden_)
    {}
    std::string name;
    std::string sprFile; // empty: a point object
    std::string sprite;
    int x = 0, y = 0, w = 0, h = 0;
    bool hidden = false;
    std::vector<std::pair<std::string, std::string>> strings; // string properties
};

struct SPlaceLayerSpec
{
    std::string name;
    std::vector<SPlaceObjectSpec> objects;
};

// Builds the document layer by layer in the order given, writes it into a memory file and returns
// a copy of the bytes. An empty list still gives a written document, one to which no layer was
// added.
inline std::vector<uint8_t> StorePlace(const std::vector<SPlaceLayerSpec>& layers)
{
    PlaceSDK::CPlainPlaceDocument bundle;
    PlaceSDK::CPlaceDoc& doc = bundle.doc;
    PlaceSDK::CPlaceFileFactory& factory = *doc.GetFactory();
    // Sprite files already added, by name, so that objects naming the same file share one entry in
    // the document.
    std::map<std::string, SprSDK::CSprSpriteFile*> files;
    // Property keys already declared: the declaration belongs to the document and is made once,
    // however many objects carry the key.
    std::map<std::string, bool> declared;
    for (const SPlaceLayerSpec& spec : layers) {
        PlaceSDK::CPlaceLayer* layer = factory.CreateLayer(&doc);
        layer->m_name = spec.name.c_str();
        factory.AddLayer(&doc, layer);
        for (const SPlaceObjectSpec& o : spec.objects) {
            PlaceSDK::CPlaceObject* object = nullptr;
            if (!o.sprFile.empty()) {
                PlaceSDK::CPlaceSpriteObject* sprite = factory.CreateSpriteObject(&doc);
                // A reference into the map: a name seen for the first time starts as null, and the
                // assignment below stores the new file for later objects.
                SprSDK::CSprSpriteFile*& file = files[o.sprFile];
                if (!file)
                    file = bundle.sprites.AddFile(o.sprFile.c_str());
                // Two objects showing the same sprite of a file share its entry; only the first
                // adds it.
                SprSDK::CSprSprite* entry = file->FindSprite(o.sprite.c_str());
                sprite->SetSprite(entry ? entry : file->AddSprite(o.sprite.c_str()));
                object = sprite;
            } else {
                object = factory.CreatePointObject(&doc);
            }
            object->m_name = o.name.c_str();
            factory.AddToLayer(layer, object);
            PlaceSDK::CPlaceRect& rect = *object->GetRect();
            // With a zero anchor and a zoom of one, the spec's pixel values go in unchanged as
            // position and size.
            rect.size = {float(o.w), float(o.h), 0.0f};
            rect.anchor = {0.0f, 0.0f, 0.0f};
            rect.position = {float(o.x), float(o.y), 0.0f};
            rect.zoom = {1.0f, 1.0f, 1.0f};
            object->SetFlag(PlaceSDK::CPlaceObject::kFlagHidden, o.hidden);
            for (const auto& [key, value] : o.strings) {
                // Looking up an unknown key inserts it as false, which is what makes its first use
                // declare it.
                if (!declared[key]) {
                    doc.GetDescriptions().AddDeclaration(key.c_str(), PlaceSDK::GetPropertyType<Engine::CString>());
                    declared[key] = true;
                }
                object->GetValues().Ensure<Engine::CString>(key.c_str())->Set(Engine::CString(value.c_str()));
            }
        }
    }
    Engine::ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    Engine::CMemoryFile file;
    {
        // The archive has a scope of its own, so that it is destroyed before the file's buffer is
        // read below.
        Engine::CArchive archive(file, true);
        PlaceSDK::WritePlaceFile(archive, doc, *scene);
    }
    Engine::Scene::ReleaseSceneGraph(scene.Get());
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

} // namespace EngineTest
