// Writing the place tables through the scene-document library: a plain
// document, its sprite library naming the sprite files and sprites, one
// object per table row with its custom properties, and an empty scene.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/mkdemo/Places.h"

#include <map>
#include <set>

namespace Demo {

namespace {

using namespace PlaceSDK;

// Keeps the empty scene alive for the length of WritePlace. The destructor's body runs before the
// member ref_ptr lets go, so the graph is released while the pointer is still valid.
struct SScene
{
    Engine::ref_ptr<Engine::Scene::CScene> scene{new Engine::Scene::CScene};
    ~SScene() { Engine::Scene::ReleaseSceneGraph(scene.Get()); }
};

// The set remembers names only, not their types: the first use of a name fixes its declared type
// for the whole document, so one name has to carry one type in every object of a place.
template <class T> void Declare(CPlaceDoc& doc, std::set<std::string>& declared, const std::string& name)
{
    if (declared.insert(name).second)
        doc.GetDescriptions().AddDeclaration(name.c_str(), GetPropertyType<T>());
}

// The alternative held by the variant picks the property's type, and the name is declared with
// that type before the object's value is set. A further alternative in SPropValue needs its own
// branch here, or its values would be skipped silently.
void SetProperty(CPlaceDoc& doc, std::set<std::string>& declared, CPlaceObject& object, const SProp& prop)
{
    CCustomPropertyValues& values = object.GetValues();
    if (const auto* text = std::get_if<std::string>(&prop.value)) {
        Declare<Engine::CString>(doc, declared, prop.name);
        values.Ensure<Engine::CString>(prop.name.c_str())->Set(Engine::CString(text->c_str()));
    } else if (const auto* number = std::get_if<int>(&prop.value)) {
        Declare<int32_t>(doc, declared, prop.name);
        values.Ensure<int32_t>(prop.name.c_str())->Set(int32_t(*number));
    } else if (const auto* flag = std::get_if<bool>(&prop.value)) {
        Declare<bool>(doc, declared, prop.name);
        values.Ensure<bool>(prop.name.c_str())->Set(*flag);
    } else if (const auto* real = std::get_if<float>(&prop.value)) {
        Declare<float>(doc, declared, prop.name);
        values.Ensure<float>(prop.name.c_str())->Set(*real);
    }
}

} // namespace

std::vector<uint8_t> WritePlace(const SPlaceSpec& spec, const CContent& content)
{
    CPlainPlaceDocument bundle;
    CPlaceDoc& doc = bundle.doc;
    CPlaceFileFactory& factory = *doc.GetFactory();
    // Both maps, like the declared names, live for one document: objects that show the same
    // picture share one library entry.
    std::map<std::string, SprSDK::CSprSpriteFile*> files;
    std::map<std::pair<std::string, std::string>, SprSDK::CSprSprite*> sprites;
    std::set<std::string> declared;

    for (const SPlaceLayer& layerSpec : spec.layers) {
        if (content.Omitted(layerSpec.name))
            continue;
        CPlaceLayer* layer = factory.CreateLayer(&doc);
        layer->m_name = layerSpec.name.c_str();
        factory.AddLayer(&doc, layer);
        for (const SPlaceObject& o : layerSpec.objects) {
            if (content.Omitted(o.name))
                continue;
            CPlaceObject* object = nullptr;
            if (o.kind == SPlaceObject::Sprite) {
                CPlaceSpriteObject* sprite = factory.CreateSpriteObject(&doc);
                // A reference to the map's slot: operator[] makes it null for a new name, and
                // assigning through it fills the cache.
                SprSDK::CSprSpriteFile*& file = files[o.sprFile];
                if (!file)
                    file = bundle.sprites.AddFile(o.sprFile.c_str());
                // Keyed by file and sprite together, so equal sprite names in two files stay two
                // entries.
                SprSDK::CSprSprite*& entry = sprites[{o.sprFile, o.sprite}];
                if (!entry)
                    entry = file->AddSprite(o.sprite.c_str());
                sprite->SetSprite(entry);
                sprite->SetFrame(o.frame);
                object = sprite;
            } else {
                object = factory.CreatePointObject(&doc);
            }
            object->m_name = o.name.c_str();
            factory.AddToLayer(layer, object);
            CPlaceRect& rect = *object->GetRect();
            rect.size = {float(o.w), float(o.h), 0.0f};
            rect.anchor = {float(o.anchorX), float(o.anchorY), 0.0f};
            // The position is the anchor point, not the corner. A box 380 wide starting 190 left
            // of the wheel's centre, with anchor 0.5, gets exactly that centre.
            rect.position = {float(o.x + o.w * o.anchorX), float(o.y + o.h * o.anchorY), 0.0f};
            rect.zoom = {1.0f, 1.0f, 1.0f};
            object->SetFlag(CPlaceObject::kFlagHidden, o.hidden);
            // An omitted property is not declared either.
            for (const SProp& prop : o.props)
                if (!content.Omitted(prop.name))
                    SetProperty(doc, declared, *object, prop);
        }
    }

    // The inner scope ends the archive before the buffer is read, so whatever it writes on
    // destruction is counted. The bytes are then copied, since the memory file is local.
    SScene scene;
    Engine::CMemoryFile file;
    {
        Engine::CArchive archive(file, true);
        WritePlaceFile(archive, doc, *scene.scene);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

} // namespace Demo
