// placetool: scene documents from the command line.
//
//   placetool types                  the library's registrations, as
//                                    reflectprobe list prints them
//   placetool parse enum|flags TEXT  the parsed number, or the error (1)
//   placetool model-demo             attach, iterate, describe and remove on
//                                    a small document
//   placetool make FILE              writes the demo document
//   placetool dump FILE              version, layers, objects, effects,
//                                    strings and the scene part
//   placetool rewrite IN OUT         reads IN and writes it to OUT
//   placetool props CLASS            a registered class's property names
//   placetool get FILE LAYER OBJECT PROPERTY [T]
//                                    a property of an object's animated
//                                    counterpart, after the scene is
//                                    evaluated at T when given
//   placetool mesh FILE LAYER OBJECT T
//                                    a mesh object's geometry at T
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/SubScene.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeParser.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "sdk/place/SplineShape.h"
#include "tools/common/ToolSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

using namespace PlaceSDK;
using Engine::CString;

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] =
    "usage: placetool types | parse enum|flags TEXT | model-demo | make FILE | dump FILE | rewrite IN OUT\n"
    "       placetool props CLASS | get FILE LAYER OBJECT PROPERTY [T] | mesh FILE LAYER OBJECT T\n";

const char* Capability(bool present, const char* word)
{
    return present ? word : "-";
}

// Both tests anchor at the first character: "PlaceSDK::" is 10 characters long and "CAni" is 4. A
// name shorter than a prefix compares unequal, so it is filtered out without any length check.
// Every name starting with "CAni" passes, whatever follows those letters.
bool IsLibraryType(const std::string& name)
{
    return name.compare(0, 10, "PlaceSDK::") == 0 || name.compare(0, 4, "CAni") == 0;
}

// Walks the registry in the order it returns its types, so a type that appears there twice prints
// twice. The last column is empty for a concrete type and " abstract" otherwise; its leading space
// belongs to the word, so no line ends in a blank.
int Types()
{
    for (const auto* type : Engine::Reflection::GetTypeRegistry().GetRegisteredTypes()) {
        const std::string name = type->GetFullName();
        if (!IsLibraryType(name))
            continue;
        std::printf("%s\t%s %s %s %s constructors=%zu%s\n", name.c_str(),
                    Capability(type->GetComparator() != nullptr, "comparator"),
                    Capability(type->GetCalculator() != nullptr, "calculator"),
                    Capability(type->FindFormatter() != nullptr, "formatter"),
                    Capability(type->FindParser() != nullptr, "parser"), type->GetConstructors().size(),
                    type->IsAbstract() ? " abstract" : "");
    }
    return 0;
}

// The kind selects one of two registered type names, and the registry's own parser and formatter
// do the rest. Any other kind leaves typeName null and ends in the usage text before the registry
// is asked.
int Parse(const std::string& kind, const char* text)
{
    const char* typeName = kind == "enum" ? "PlaceSDK::CPlaceEnum"
        : kind == "flags"                 ? "PlaceSDK::CPlaceFlags"
                                          : nullptr;
    if (!typeName)
        return Usage();
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType(typeName);
    Engine::Reflection::CValue value;
    // Only a format error is turned into the "not a valid value" message here. Any other exception
    // passes through to the guard in Run.
    try {
        type->FindParser()->Parse(value, text);
    } catch (const Engine::Reflection::CTypeFormatException&) {
        std::fprintf(stderr, "placetool: '%s' is not a valid %s value\n", text, kind.c_str());
        return 1;
    }
    // Printed as the type's formatter gives it, so that the text parses back.
    Engine::CString formatted;
    type->FindFormatter()->Format(formatted, value);
    std::printf("%s\n", formatted.c_str());
    return 0;
}

// Names the object and attaches it in one place. A non-null group wins, and the layer is then
// ignored: Add(doc, x, "G1", l, g) puts x into g and never reads l. The same pointer comes back
// with its concrete type, so callers can chain calls such as SetSprite without a cast.
template <class T> T* Add(CPlaceDoc& doc, T* object, const char* name, CPlaceLayer* layer, CPlaceGroupObject* group)
{
    object->m_name = name;
    if (group)
        doc.GetFactory()->AddToGroup(group, object);
    else
        doc.GetFactory()->AddToLayer(layer, object);
    return object;
}

// Creating a layer and attaching it are separate factory calls; both are needed, since the
// document is only told to take the layer by the second. The name is already set by then.
CPlaceLayer* AddLayer(CPlaceDoc& doc, const char* name)
{
    CPlaceLayer* layer = doc.GetFactory()->CreateLayer(&doc);
    layer->m_name = name;
    doc.GetFactory()->AddLayer(&doc, layer);
    return layer;
}

// The iterator starts before the first object, so Next has to succeed before Current is read. Each
// name brings its own leading space, which leaves plain "order:" for a document without objects.
std::string Order(const CPlaceDoc& doc)
{
    std::string order = "order:";
    CPlaceObjectIterator it(&doc);
    while (it.Next())
        order += std::string(" ") + it.Current()->m_name.c_str();
    return order;
}

// Builds layer L with A, G and B, where G holds G1 and G2 and G2 holds G2a, then an empty M, then
// N with camera C. It prints the walk order first, changes the tree twice and prints again, so the
// two order lines can be compared.
int ModelDemo()
{
    CPlainPlaceDocument bundle;
    CPlaceDoc& doc = bundle.doc;
    CPlaceFileFactory& f = *doc.GetFactory();
    SprSDK::CSprSprite* sprite = bundle.sprites.AddFile("spr/demo.spr")->AddSprite("s");

    CPlaceLayer* l = AddLayer(doc, "L");
    AddLayer(doc, "M");
    CPlaceLayer* n = AddLayer(doc, "N");
    Add(doc, f.CreateSpriteObject(&doc), "A", l, nullptr)->SetSprite(sprite);
    CPlaceGroupObject* g = Add(doc, f.CreateGroupObject(&doc), "G", l, nullptr);
    CPlaceObject* g1 = Add(doc, f.CreatePointObject(&doc), "G1", l, g);
    CPlaceGroupObject* g2 = Add(doc, f.CreateGroupObject(&doc), "G2", l, g);
    Add(doc, f.CreateSpriteObject(&doc), "G2a", l, g2)->SetSprite(sprite);
    Add(doc, f.CreateSpriteObject(&doc), "B", l, nullptr);
    CPlaceCameraObject* c = Add(doc, f.CreateCameraObject(&doc), "C", n, nullptr);
    // The camera refers to two layers, one of which is removed further down. That is the case the
    // "C layers:" line is there to show.
    c->m_layers = {l, n};

    std::printf("%s\n", Order(doc).c_str());
    std::printf("users: %s\n", doc.DescribeSpriteUse(sprite).c_str());
    // G1 is still a child of G when it is added to layer N. G had two children, G1 and G2, so the
    // count printed next tells whether the move also took G1 out of its old parent.
    f.AddToLayer(n, g1);
    std::printf("G: %zu child%s\n", g->m_children.size(), g->m_children.size() == 1 ? "" : "ren");
    // RemoveLayer takes an index, so the pointer is translated first. After this call l, g and the
    // objects under them are not touched again; only the document and the camera in N are read.
    doc.RemoveLayer(doc.GetLayerIndex(l));
    std::string layers = "C layers:";
    // An entry may be null here and is printed as "-", so the pointer has to be tested before its
    // name is read.
    for (CPlaceLayer* layer : c->m_layers)
        layers += std::string(" ") + (layer ? layer->m_name.c_str() : "-");
    std::printf("%s\n%s\n", layers.c_str(), Order(doc).c_str());
    return 0;
}

// --- files --------------------------------------------------------------------------------

bool Save(CPlaceDoc& doc, Engine::Scene::CScene& scene, const char* path)
{
    Engine::CMemoryFile file;
    {
        // The archive gets a scope of its own so that it is destroyed before the buffer is
        // measured and copied. Reading the size while it is still open could miss whatever it
        // writes on closing.
        Engine::CArchive archive(file, true);
        WritePlaceFile(archive, doc, scene);
    }
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    std::string reason;
    // The message is printed here, so callers only turn false into exit status 1 and must not
    // report it again.
    if (!Tools::WriteWholeFile(path, bytes, reason)) {
        Fail(Tools::CannotWrite(path, reason));
        return false;
    }
    return true;
}

// Releases the scene's object graph however the tool ends.
struct SScene
{
    Engine::ref_ptr<Engine::Scene::CScene> scene{new Engine::Scene::CScene};
    // A destructor's body runs before its members are destroyed, so the scene is still referenced
    // while its graph is released. Tying this to a destructor covers early returns and exceptions
    // alike.
    ~SScene() { Engine::Scene::ReleaseSceneGraph(scene.Get()); }
};

// Failure comes in two forms. A file that cannot be read prints its reason and returns false; a
// document the reader rejects throws out of ReadPlaceFile. Callers therefore have to run inside
// OnFile, as dump, rewrite, get and mesh do.
bool Load(CPlaceDoc& doc, Engine::Scene::CScene& scene, const char* path)
{
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure)) {
        Fail(failure);
        return false;
    }
    // The byte vector is declared before the memory file and the archive, so it is destroyed after
    // both. Keep that order, because the memory file is built on the vector's data.
    Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(file, false);
    ReadPlaceFile(archive, doc, scene, path);
    return true;
}

// Runs a command that reads the file: whatever it throws is the reader's
// reason the file cannot be read.
template <class TBody> int OnFile(const char* path, TBody&& body)
{
    // The body's own status is passed on unchanged, so a command that already printed its reason
    // and returned 1 is not reported twice. Exceptions not derived from std::exception carry no
    // text, hence the fixed reason in the last handler.
    try {
        return body();
    } catch (const std::exception& e) {
        return Fail(Tools::CannotRead(path, Tools::PlainReason(e.what(), "a scene document")));
    } catch (...) {
        return Fail(Tools::CannotRead(path, "not a scene document"));
    }
}

// Declares a document property and gives it a value of the same type. T is deduced from the value,
// so the argument's exact type decides the declared one: a bare "Demo" would deduce a char array,
// which is why callers write CString("Demo") and int32_t(3). The definition is passed only for
// types that need a list of names, here the enum and the flags.
template <class T> void Declare(CPlaceDoc& doc, const char* name, const T& value, const char* definition = nullptr)
{
    CCustomDocProperty& descriptions = doc.GetDescriptions();
    descriptions.AddDeclaration(name, GetPropertyType<T>());
    if (definition)
        descriptions.SetDefinition(name, definition);
    doc.GetValues().Ensure<T>(name)->Set(value);
}

// The walker moves from (10, 20) at 0 s to (30, 40) at 2 s; its colour is
// set without a controller.
Engine::ref_ptr<Engine::Scene::CAnimatable> AnimateWalker(CPlaceSpriteObject& walker)
{
    Engine::ref_ptr<Engine::Scene::CAnimatable> animated = walker.CreateAnimatable();
    // The static cast relies on a sprite object's animated counterpart being a CAniSpriteObject;
    // nothing checks it at run time.
    auto* sprite = static_cast<CAniSpriteObject*>(animated.Get());
    sprite->SetColor(Engine::Geometry::CVector4(100.0f, 50.0f, 0.0f, 100.0f));
    const int position = animated->IndexOfSubAnimName("Position", true);
    // The controller class is looked up from the value type of the Position property instead of
    // being named here, so it follows whatever default is registered for that type.
    Engine::Reflection::CTypeInfo* controller =
        Engine::Scene::CClassDir::Get().FindDefaultController(animated->GetProperty(position)->GetValueType());
    // The constructor argument is a null target, but CValue records a type along with the value.
    // The cast makes it a null IAnimatableTarget* instead of a plain nullptr.
    animated->ReplaceController(
        position,
        Engine::dynamic_ref_cast<Engine::Scene::CController>(
            Engine::Scene::CreateInstanceAs<Engine::Scene::CAnimatable>(
                controller, {Engine::Reflection::CValue(static_cast<Engine::Scene::IAnimatableTarget*>(nullptr))})));
    // Each Record follows the SetPosition whose value it is meant to take: (10, 20) at 0 s, then
    // (30, 40) at 2 s. Swapping a pair would key the wrong position. The last call puts (10, 20)
    // back, the same place Make gives the walker's rectangle.
    sprite->SetPosition(Engine::Geometry::CVector2(10.0f, 20.0f));
    animated->Record(0.0, true);
    sprite->SetPosition(Engine::Geometry::CVector2(30.0f, 40.0f));
    animated->Record(2.0, true);
    sprite->SetPosition(Engine::Geometry::CVector2(10.0f, 20.0f));
    return animated;
}

// Builds the demo document step by step and saves it. Objects that others refer to come first:
// sprites before the objects showing them, layers before their contents, and pin before the link
// that names it.
int Make(const char* path)
{
    CPlainPlaceDocument bundle;
    CPlaceDoc& doc = bundle.doc;
    CPlaceFileFactory& f = *doc.GetFactory();
    SprSDK::CSprSpriteFile* sprites = bundle.sprites.AddFile("spr/demo.spr");
    SprSDK::CSprSprite* walk = sprites->AddSprite("walk");
    SprSDK::CSprSprite* bonus = sprites->AddSprite("bonus");

    CPlaceLayer* main = AddLayer(doc, "main");
    CPlaceLayer* top = AddLayer(doc, "top_menu");
    top->m_sort = true;

    CPlaceSpriteObject* walker = Add(doc, f.CreateSpriteObject(&doc), "walker", main, nullptr);
    walker->SetSprite(walk);
    walker->GetRect()->size = {64.0f, 96.0f, 0.0f};
    walker->GetRect()->position = {10.0f, 20.0f, 0.0f};
    walker->m_frame = 2;
    Add(doc, f.CreateSpriteObject(&doc), "blank", main, nullptr)->GetRect()->size = {32.0f, 32.0f, 0.0f};

    CPlaceSplineObject* path_ = Add(doc, f.CreateSplineObject(&doc), "path", main, nullptr);
    path_->GetRect()->size = {100.0f, 50.0f, 0.0f};
    for (const auto& p : {Engine::Geometry::CVector3(0.0f, 0.0f, 0.0f), Engine::Geometry::CVector3(1.0f, 0.0f, 0.0f),
                          Engine::Geometry::CVector3(0.5f, 1.0f, 0.0f)}) {
        // The reference is used only within this pass. The next append may move the stored points,
        // so it must not be kept across iterations.
        CPlaceSplinePoint& point = AppendDefaultPoint(*path_->GetShape());
        point.position = p;
        point.inMode = point.outMode = CPlaceSplinePoint::kModeAuto;
    }
    path_->GetShape()->m_closed = true;
    // Runs after all three points, their modes and the closed flag are set, so the automatic
    // handles are worked out from the finished shape. Points changed later would need another
    // call.
    UpdateHandles(*path_->GetShape());

    CPlaceGroupObject* group = Add(doc, f.CreateGroupObject(&doc), "group", main, nullptr);
    group->GetRect()->position = {200.0f, 100.0f, 0.0f};
    CPlaceObject* pin = Add(doc, f.CreatePointObject(&doc), "pin", main, group);
    pin->SetFlag(CPlaceObject::kFlagFollowParent, true);
    // An empty group inside a group gives the file a nested container without children, next to
    // pin, which is a leaf at the same level.
    Add(doc, f.CreateGroupObject(&doc), "inner", main, group);

    CPlaceCameraObject* camera = Add(doc, f.CreateCameraObject(&doc), "camera", main, nullptr);
    camera->m_layers.push_back(main);
    doc.GetView().m_pCamera = camera;

    CPlaceLumoObject* sparks = Add(doc, f.CreateLumoObject(&doc), "sparks", main, nullptr);
    CLumoFile* effects = bundle.effects.AddFile("lumo/game.elumo");
    sparks->SetEmitter(f.CreateEmitter(effects, "match"));
    sparks->GetEmitter()->m_value = 0.5f;
    CPlaceMeshObject* flag = Add(doc, f.CreateMeshObject(&doc), "flag", main, nullptr);
    flag->GetRect()->size = {128.0f, 64.0f, 0.0f};
    // The modifier is constructed for a mesh and then handed to that same mesh through the
    // factory. Both calls have to name the same object, as they do here for flag and for morph.
    auto* hotel = new CPlaceMeshHotelFlagModifier(flag);
    hotel->m_segments = Engine::Geometry::CPoint(1, 1);
    f.AddMeshModifier(flag, hotel);
    CPlaceMeshObject* morphMesh = Add(doc, f.CreateMeshObject(&doc), "morph", main, nullptr);
    auto* morph = new CPlaceMeshMorphModifier(morphMesh);
    // Three attributes, three indices and three positions per target have to agree, because the
    // indices 0, 1, 2 address the vertices of a single triangle. The second target is the first
    // moved by (4, 4, 0), and its weight of 3 sets it apart from the first, which keeps its
    // default weight.
    morph->m_attributes.resize(3);
    morph->m_indices = {0, 1, 2};
    morph->AddTarget()->m_positions = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    CPlaceMeshMorphModifier::CMorphTarget* heavy = morph->AddTarget();
    heavy->m_positions = {{4, 4, 0}, {8, 4, 0}, {4, 8, 0}};
    heavy->m_weight = 3.0f;
    f.AddMeshModifier(morphMesh, morph);

    Add(doc, f.CreateSpriteObject(&doc), "bonus1", top, nullptr)->SetSprite(bonus);
    Add(doc, f.CreateSpriteObject(&doc), "tool", top, nullptr)->SetSprite(bonus);

    Declare(doc, "title", CString("Demo"));
    Declare(doc, "level", int32_t(3));
    Declare(doc, "speed", 1.5f);
    Declare(doc, "locked", true);
    Declare(doc, "spawn", Engine::Geometry::CVector2(4.0f, 8.0f));
    CPlaceLink link;
    link.id = 0;
    Declare(doc, "target", link);
    Declare(doc, "tint", Engine::CColor(1.0f, 0.5f, 0.0f, 1.0f));
    // Numbers and definitions belong together: 1 is "hard" in the enum's list, and the flags value
    // 5 is sound (1) plus hints (4), leaving music (2) unset.
    Declare(doc, "mode", CPlaceEnum{1}, "easy=0;hard=1");
    Declare(doc, "options", CPlaceFlags{5}, "sound=1;music=2;hints=4");
    // The layer stores its own level of 7 beside the document's 3, so the file holds the same
    // property name at two levels.
    main->m_values.Ensure<int32_t>("level")->Set(7);
    CPlaceLink pinLink;
    pinLink.id = 1;
    // A link stores an object's write ID, not a pointer. The numbering is reset before pin's ID is
    // requested, so the ID does not depend on anything numbered earlier.
    doc.ResetWriteIds();
    pinLink.AddId(doc.GetWriteId(pin));
    walker->GetValues().Ensure<CPlaceLink>("target")->Set(pinLink);
    // The walker's own mode is 0, "easy" in the definition above, while the document's value is 1,
    // "hard".
    walker->GetValues().Ensure<CPlaceEnum>("mode")->Set(CPlaceEnum{0});

    // The first ruler keeps its defaults. Index 1 is valid only once both rulers have been pushed.
    doc.GetSnap().m_rulers.push_back(new CPlaceRuler);
    doc.GetSnap().m_rulers.push_back(new CPlaceRuler);
    doc.GetSnap().m_rulers[1]->m_orientation = 1;
    doc.GetSnap().m_rulers[1]->m_position = 240.0f;
    doc.GetStrings() = {"first", "second"};

    // Declared after the bundle and therefore destroyed before it, so the scene graph is released
    // while the document still exists. The other commands declare the two in the same order.
    SScene scene;
    Engine::ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    sub->AddMember(AnimateWalker(*walker));
    scene.scene->AddMember(sub);
    return Save(doc, *scene.scene, path) ? 0 : 1;
}

// Prints one object and then, for a group, its children one level deeper. The width 2 * depth pads
// an empty string, so depth 1 gives two spaces and depth 2 gives four. The kind is printed as its
// bare number.
void DumpObject(const CPlaceObject* object, int depth)
{
    std::printf("%*s%d %s\n", 2 * depth, "", int(object->m_kind), object->m_name.c_str());
    if (auto* group = dynamic_cast<const CPlaceGroupObject*>(object))
        for (const CPlaceObject* child : group->m_children)
            DumpObject(child, depth + 1);
}

int Dump(const char* path)
{
    CPlainPlaceDocument bundle;
    SScene scene;
    if (!Load(bundle.doc, *scene.scene, path))
        return 1;
    CPlaceDoc& doc = bundle.doc;
    std::printf("place version %u\n", unsigned(doc.GetFormatVersion()));
    for (const CPlaceLayer* layer : doc.m_layers) {
        // The count is the size of the layer's own list. Children held by groups are not added in;
        // they show up only in the indented lines.
        std::printf("layer %s objects=%zu\n", layer->m_name.c_str(), layer->m_objects.size());
        for (const CPlaceObject* object : layer->m_objects)
            DumpObject(object, 1);
    }
    std::printf("effects files=%zu emitters=%zu\n", bundle.effects.m_files.size(), bundle.effects.m_emitters.size());
    std::printf("strings %zu\n", doc.m_strings.size());
    std::printf("scene subscenes=%d\n", scene.scene->GetMemberCount());
    return 0;
}

// The input is read completely before Save opens anything, so a document that fails to load leaves
// OUT as it was.
int Rewrite(const char* in, const char* out)
{
    CPlainPlaceDocument bundle;
    SScene scene;
    if (!Load(bundle.doc, *scene.scene, in))
        return 1;
    return Save(bundle.doc, *scene.scene, out) ? 0 : 1;
}

// Names come out on one line in the order GetAllProperties supplies them. An unknown class is an
// error with status 1, while a class without properties prints an empty line.
int Props(const char* className)
{
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType(className);
    if (!type) {
        std::fprintf(stderr, "placetool: no registered class '%s'\n", className);
        return 1;
    }
    std::vector<Engine::Reflection::CPropertyInfo*> properties;
    type->GetAllProperties(properties);
    std::string names;
    for (const auto* property : properties)
        names += (names.empty() ? "" : " ") + property->GetName();
    std::printf("%s\n", names.c_str());
    return 0;
}

// The shortest text that reads back as the same float.
std::string FormatNumber(float value)
{
    char text[48];
    // Whole numbers below 1e9 are printed without an exponent. Negative zero also passes this test
    // and would print as "-0", so it is turned into "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e9f) {
        std::snprintf(text, sizeof(text), "%.0f", double(value));
        return std::strcmp(text, "-0") == 0 ? "0" : text;
    }
    // Tries one more significant digit each time until the text reads back equal: 1.5 fails as "2"
    // and succeeds as "1.5". Nine digits are enough for every finite float, so the loop cannot end
    // on a lossy text. NaN never compares equal and simply keeps the ninth attempt.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, double(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// Compares exact types, because CastValue is then asked for precisely that type. Floats, booleans,
// vectors and the axis-angle type are written out here; everything else, integers and strings
// included, goes to its registered formatter.
std::string FormatValue(const Engine::Reflection::CValue& value)
{
    using namespace Engine::Geometry;
    using Engine::Reflection::CastValue;
    Engine::Reflection::CTypeInfo* type = value.GetType();
    auto join = [](std::initializer_list<float> parts) {
        std::string text;
        for (float part : parts)
            text += (text.empty() ? "" : " ") + FormatNumber(part);
        return text;
    };
    if (type == Engine::Reflection::GetType<float>())
        return FormatNumber(CastValue<float>(value));
    if (type == Engine::Reflection::GetType<bool>())
        return CastValue<bool>(value) ? "true" : "false";
    if (type == Engine::Reflection::GetType<CVector2>()) {
        const CVector2 v = CastValue<CVector2>(value);
        return join({v.x, v.y});
    }
    if (type == Engine::Reflection::GetType<CVector3>()) {
        const CVector3 v = CastValue<CVector3>(value);
        return join({v.x, v.y, v.z});
    }
    if (type == Engine::Reflection::GetType<CVector4>()) {
        const CVector4 v = CastValue<CVector4>(value);
        return join({v.x, v.y, v.z, v.w});
    }
    if (type == Engine::Reflection::GetType<CAXYZ>()) {
        const CAXYZ v = CastValue<CAXYZ>(value);
        // The angle comes first, ahead of the axis.
        return join({v.angle, v.x, v.y, v.z});
    }
    Engine::CString text;
    // A type without a formatter leaves the text empty, so the command prints a blank line instead
    // of failing.
    if (type->FindFormatter())
        type->FindFormatter()->Format(text, value);
    return text.c_str();
}

// The object of that name in the layer, groups searched depth first.
CPlaceObject* FindObject(CPlaceDoc& doc, const char* layerName, const char* objectName)
{
    CPlaceObjectIterator it(&doc);
    while (it.Next()) {
        CPlaceObject* object = it.Current();
        const CPlaceLayer* layer = object->GetTopLayer();
        // GetTopLayer also finds the layer of an object nested in groups, so nested objects can be
        // addressed by layer name too. If two objects share a name within the layer, the first in
        // iteration order is returned.
        if (layer && layer->m_name == layerName && object->m_name == objectName)
            return object;
    }
    return nullptr;
}

// Expects FILE, LAYER, OBJECT, PROPERTY and perhaps T in args, which Run has already checked to be
// four or five entries. T is parsed before the file is opened, so a bad number gives the usage
// text and reads nothing.
int GetProperty(const std::vector<const char*>& args)
{
    double time = 0.0;
    if (args.size() == 5 && !Tools::ParseNumber(args[4], time))
        return Usage();
    CPlainPlaceDocument bundle;
    SScene scene;
    if (!Load(bundle.doc, *scene.scene, args[0]))
        return 1;
    CPlaceObject* object = FindObject(bundle.doc, args[1], args[2]);
    if (!object) {
        std::fprintf(stderr, "placetool: %s: no object '%s' in layer '%s'\n", args[0], args[2], args[1]);
        return 1;
    }
    Engine::ref_ptr<Engine::Scene::CAnimatable> animated = object->GetAnimatable();
    if (!animated.IsValid()) {
        std::fprintf(stderr, "placetool: %s: '%s' has no animated counterpart\n", args[0], args[2]);
        return 1;
    }
    // Presence is decided by the argument count, not by the value, since a T of 0 is a valid time.
    // Without T the property is printed as the document stored it.
    if (args.size() == 5)
        animated->Evaluate(time);
    // Applied to a reference to a polymorphic object, typeid yields the run-time class. The
    // property is thus looked up on the actual counterpart class, where names such as Position are
    // registered, and not on CAnimatable.
    const auto& animatedObject = *animated;
    Engine::Reflection::CPropertyInfo* property =
        Engine::Reflection::GetTypeRegistry().GetType(typeid(animatedObject))->FindProperty(args[3]);
    if (!property) {
        std::fprintf(stderr, "placetool: %s: '%s' has no property '%s'\n", args[0], args[2], args[3]);
        return 1;
    }
    Engine::Reflection::CValue value;
    property->GetValue(value, animated->GetTargetValue());
    std::printf("%s\n", FormatValue(value).c_str());
    return 0;
}

int Mesh(const std::vector<const char*>& args)
{
    double time = 0.0;
    if (!Tools::ParseNumber(args[3], time))
        return Usage();
    CPlainPlaceDocument bundle;
    SScene scene;
    if (!Load(bundle.doc, *scene.scene, args[0]))
        return 1;
    CPlaceObject* object = FindObject(bundle.doc, args[1], args[2]);
    // A dynamic_cast of null is null, so this one test covers both a missing object and one of
    // another kind. The object pointer then tells which message applies.
    auto* mesh = dynamic_cast<CPlaceMeshObject*>(object);
    if (!mesh) {
        if (object)
            std::fprintf(stderr, "placetool: %s: '%s' is not a mesh object\n", args[0], args[2]);
        else
            std::fprintf(stderr, "placetool: %s: no object '%s' in layer '%s'\n", args[0], args[2], args[1]);
        return 1;
    }
    // Has to come before the counts and loops below, which print the geometry as it stands in the
    // mesh after this call.
    mesh->Apply(time);
    std::printf("vertices %zu indices %zu\n", mesh->m_vertices.size(), mesh->m_indices.size());
    for (const SPlaceMeshVertex& v : mesh->m_vertices)
        std::printf("v %s %s %s\n", FormatNumber(v.x).c_str(), FormatNumber(v.y).c_str(), FormatNumber(v.z).c_str());
    // Steps through whole triangles only: with 7 indices it prints those at 0 and 3 and stops,
    // leaving the last index out. Adding 2 to i, instead of subtracting it from the size, keeps an
    // empty list from wrapping around.
    for (size_t i = 0; i + 2 < mesh->m_indices.size(); i += 3)
        std::printf("t %d %d %d\n", mesh->m_indices[i], mesh->m_indices[i + 1], mesh->m_indices[i + 2]);
    return 0;
}

} // namespace

// Matches the command name together with the exact argument count, where argc includes the program
// and the command: get with four arguments of its own arrives as 6. A known command with the wrong
// count falls through to the usage text like an unknown one. Commands that read a document go
// through OnFile; the others rely on RunGuarded alone.
static int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    return Tools::RunGuarded([&]() -> int {
        if (command == "types" && argc == 2)
            return Types();
        if (command == "parse" && argc == 4)
            return Parse(argv[2], argv[3]);
        if (command == "model-demo" && argc == 2)
            return ModelDemo();
        if (command == "make" && argc == 3)
            return Make(argv[2]);
        if (command == "dump" && argc == 3)
            return OnFile(argv[2], [&] { return Dump(argv[2]); });
        if (command == "rewrite" && argc == 4)
            return OnFile(argv[2], [&] { return Rewrite(argv[2], argv[3]); });
        if (command == "props" && argc == 3)
            return Props(argv[2]);
        const std::vector<const char*> args(argv + 2, argv + argc);
        if (command == "get" && (argc == 6 || argc == 7))
            return OnFile(argv[2], [&] { return GetProperty(args); });
        if (command == "mesh" && argc == 6)
            return OnFile(argv[2], [&] { return Mesh(args); });
        return Usage();
    });
}

int main(int argc, char** argv)
{
    // The tool's name and usage text are set before Run can reach Usage or Fail.
    Tools::SetTool("placetool", kUsage);
    return Tools::RunBatchOr(argc, argv, Run);
}
