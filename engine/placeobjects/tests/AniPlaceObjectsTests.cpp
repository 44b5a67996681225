// Animated place objects and mesh modifiers: the properties in editor
// units, the frame rules, binding through the loading document, the scene
// part written and read with a document, and the modifiers' geometry.
#include "engine/core/Archive.h"
#include "engine/core/MathConstants.h"
#include "engine/core/MemoryFile.h"
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SubScene.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/anim/SprFile.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceException.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace PlaceSDK;
using Engine::CArchive;
using Engine::CMemoryFile;
using Engine::ref_ptr;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using Engine::Reflection::CastValue;
using Engine::Reflection::CValue;
using Engine::Scene::CAnimatable;
using EngineTest::ThrownMessage;

namespace {

// A document with one layer named "main", the starting point of the tests that need place objects.
struct SDoc
{
    CPlainPlaceDocument bundle;
    CPlaceLayer* layer;

    SDoc()
    {
        layer = bundle.factory.CreateLayer(&bundle.doc);
        layer->m_name = "main";
        bundle.factory.AddLayer(&bundle.doc, layer);
    }
    // Names the object and adds it to the layer, then returns it with its own type, so a test can
    // create, place and keep it in one statement.
    template <class T> T* Put(T* object, const char* name)
    {
        object->m_name = name;
        bundle.factory.AddToLayer(layer, object);
        return object;
    }
};

// Reads a property the way the animation system names it. typeid on the reference gives the
// dynamic type, so a property of CAniSpriteObject is found although the parameter is only a
// CAnimatable.
CValue Get(CAnimatable& object, const char* property)
{
    Engine::Reflection::CPropertyInfo* info =
        Engine::Reflection::GetTypeRegistry().GetType(typeid(object))->FindProperty(property);
    EXPECT_NE(info, nullptr) << property;
    CValue out;
    info->GetValue(out, object.GetTargetValue());
    return out;
}

// The counterpart of Get, with the same lookup by dynamic type. The property must be registered
// for that class or one of its bases.
void Set(CAnimatable& object, const char* property, const CValue& value)
{
    Engine::Reflection::GetTypeRegistry()
        .GetType(typeid(object))
        ->FindProperty(property)
        ->SetValue(object.GetTargetValue(), value);
}

// A sprite of n frames in a sprite file of its own.
struct SFramedSprite
{
    // Members are initialised in this order, and the animation takes the address of the file, so
    // the file has to stay first. Destruction runs the other way round, which keeps the file alive
    // until the animation is gone.
    AnimSDK::CSprFile file;
    AnimSDK::CSprAnimation animation{&file};
    SprSDK::CSprSprite sprite{nullptr};

    explicit SFramedSprite(int frames)
    {
        // A count of 0 is valid and leaves an animation without frames, which the frame test uses.
        for (int i = 0; i < frames; ++i)
            animation.AddFrame();
        sprite.m_animation = &animation;
    }
};

} // namespace

TEST(PlaceAnimatedProperties, EditorUnitsOnThePlaceObject)
{
    SDoc d;
    CPlaceSpriteObject* s = d.Put(d.bundle.factory.CreateSpriteObject(&d.bundle.doc), "s");
    // The z of 3 is there to be lost: setting the two-component Position below writes 0 into z.
    s->GetRect()->position = CVector3(1, 2, 3);
    ref_ptr<CAnimatable> a = s->CreateAnimatable();
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(s->GetAnimatable().Get(), a.Get()) << "made on the target, held by it";
    EXPECT_EQ(a->GetName(), "s");

    Set(*a, "Angle", CValue(90.0f));
    EXPECT_FLOAT_EQ(s->GetAngle(), 1.5707961f);
    // Compared exactly, because the setter is expected to do this same single float multiplication
    // by the shared constant. The result is slightly below the float nearest to half pi.
    EXPECT_EQ(s->GetAngle(), 90.0f * Engine::kDegreesToRadians);
    // Angle and Rotation3D are two views of one rotation, so the value set through the first shows
    // up in the second.
    EXPECT_FLOAT_EQ(CastValue<Engine::Geometry::CAXYZ>(Get(*a, "Rotation3D")).angle, 1.5707961f);
    Set(*a, "Position", CValue(CVector2(10, 20)));
    EXPECT_EQ(s->GetRect()->position, CVector3(10, 20, 0));
    // Zoom is in percent, so 50 and 200 are stored as 0.5 and 2, and z becomes 0. Size below is
    // stored unscaled.
    Set(*a, "Zoom", CValue(CVector2(50, 200)));
    EXPECT_EQ(s->GetRect()->zoom, CVector3(0.5f, 2, 0));
    EXPECT_EQ(CastValue<CVector2>(Get(*a, "Zoom")), CVector2(50, 200));
    Set(*a, "Size", CValue(CVector2(4, 5)));
    EXPECT_EQ(s->GetRect()->size, CVector3(4, 5, 0));

    Set(*a, "Color", CValue(CVector4(100, 50, 0, 100)));
    // Components are percentages turned into bytes by truncation: 50 percent of 255 is 127.5 and
    // becomes 0x7F. The first component lands in the lowest byte and the fourth in the highest.
    EXPECT_EQ(s->m_color.GetPacked(), 0xFF007FFFu);
    const CVector4 color = CastValue<CVector4>(Get(*a, "Color"));
    // Reading back starts from the stored byte, so 50 does not survive the round trip: 127 / 255 *
    // 100 is 49.8039. The values 0 and 100 come back exactly.
    EXPECT_FLOAT_EQ(color.y, 49.803925f);
    EXPECT_EQ(color.x, 100.0f);
    // 150 is held to 0xFF and -10 to 0, so neither wraps round into another byte value.
    Set(*a, "Color", CValue(CVector4(150, -10, 0, 100)));
    EXPECT_EQ(s->m_color.GetPacked(), 0xFF0000FFu) << "clamped";

    s->m_color = Engine::CColor(1, 1, 1, 1);
    Set(*a, "Opacity", CValue(50.0f));
    // Opacity changes only the top byte, to 127 as above; the three colour bytes keep 0xFF.
    EXPECT_EQ(s->m_color.GetPacked(), 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(CastValue<float>(Get(*a, "Opacity")), 49.803925f);
    Set(*a, "Hide", CValue(true));
    EXPECT_TRUE(s->GetFlag(CPlaceObject::kFlagHidden));
    Set(*a, "SpriteOffset", CValue(CVector2(25, 50)));
    // The sprite offset is in percent too: 50 is stored as 0.5.
    EXPECT_FLOAT_EQ(s->m_offset[1], 0.5f);
}

TEST(PlaceAnimatedProperties, ClassesInTheirOrderWithTheirProperties)
{
    // Joins the property names with single spaces in the order GetAllProperties gives them, so one
    // string comparison checks the set and the order together.
    auto names = [](const char* className) {
        std::vector<Engine::Reflection::CPropertyInfo*> properties;
        Engine::Reflection::GetTypeRegistry().FindType(className)->GetAllProperties(properties);
        std::string joined;
        for (auto* p : properties)
            joined += (joined.empty() ? "" : " ") + p->GetName();
        return joined;
    };
    // The inherited properties come first, from Angle to Hide, followed by the sprite's own in
    // registration order.
    EXPECT_EQ(names("CAniSpriteObject"),
              "Angle Position Position3D Rotation3D Zoom Zoom3D Size Color Hide Frame "
              "SpriteOffset SpriteTile Opacity FlipX FlipY");
    EXPECT_EQ(names("CAniCameraObject"), "Angle Position Position3D Rotation3D Zoom Zoom3D Size Color Hide FOV");
    // This type is registered under its qualified name, unlike the animated classes, which scene
    // files name without a namespace.
    EXPECT_EQ(names("PlaceSDK::CPlaceMeshHotelFlagModifier"),
              "Sprite FixTop FixLeft FixRight FixBottom Speed WaveAmp XAngle YAngle WaveDir Segments Size Start");
    for (const char* creatable : {"CAniPlaceObject", "CAniLumoObject", "CAniMeshHotelFlagModifier"}) {
        Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType(creatable);
        ASSERT_NE(type, nullptr) << creatable;
        CValue made;
        // The null is cast so that the value carries the type IAnimatableTarget*, which the
        // registered constructor takes. A null target is valid and gives an object bound to
        // nothing.
        type->CreateInstance(made, {CValue(static_cast<Engine::Scene::IAnimatableTarget*>(nullptr))});
        // The ref_ptr takes over the raw pointer from the value, so each object is released at the
        // end of its iteration.
        ref_ptr<CAnimatable> unbound(CastValue<CAnimatable*>(made));
        EXPECT_TRUE(unbound.IsValid()) << creatable;
    }
    for (const char* abstract : {"CAniPlaceBaseObject", "CAniMeshModifierList", "CAniMeshBaseModifier"}) {
        CValue made;
        // The same argument list worked for the creatable classes above, so the exception comes
        // from the missing constructor and not from a bad argument.
        EXPECT_THROW(Engine::Reflection::GetTypeRegistry().FindType(abstract)->CreateInstance(
                         made, {CValue(static_cast<Engine::Scene::IAnimatableTarget*>(nullptr))}),
                     Engine::Reflection::CNoMatchingConstructorException)
            << abstract;
    }
}

TEST(PlaceAnimatedProperties, KindGettersNeedAModifiableObject)
{
    SDoc d;
    CPlaceSpriteObject* s = d.Put(d.bundle.factory.CreateSpriteObject(&d.bundle.doc), "s");
    ref_ptr<CAnimatable> a = s->CreateAnimatable();
    // The const pointer matters: CValue remembers constness, and the getters are then checked
    // against it.
    const CAniSpriteObject* constant = static_cast<CAniSpriteObject*>(a.Get());
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType("CAniSpriteObject");
    CValue out;
    EXPECT_THROW(type->FindProperty("Frame")->GetValue(out, CValue(constant)),
                 Engine::Reflection::CConstIsConstException);
    s->SetAngle(1.5707961f);
    // Angle has a getter that accepts a const object, so the same value that failed for Frame
    // works here. The stored radians come back as 90 degrees.
    type->FindProperty("Angle")->GetValue(out, CValue(constant));
    EXPECT_FLOAT_EQ(CastValue<float>(out), 90.0f);
}

TEST(PlaceAnimatedFrames, PercentClampAndWrap)
{
    struct SCase
    {
        bool percent, clamp;
        float value;
        int32_t frame;
    };
    // With 10 frames, 55 percent is 5.5 and gives frame 5. 100 percent is frame 10, one past the
    // end: clamping gives 9, wrapping gives 0. -5 percent is -0.5 and wraps to 9, not 0. Without
    // percent, 23.7 wraps to 3 and -11 to 9. The values of 1e30 lie far outside int32_t, so they
    // have to be limited before the conversion to an integer.
    const SCase cases[] = {
        {true, true, 55, 5},     {true, true, 100, 9},     {true, false, 100, 0},  {true, true, -5, 0},
        {true, false, -5, 9},    {false, false, 23.7f, 3}, {false, false, -11, 9}, {false, false, -10, 0},
        {false, true, 1e30f, 9}, {false, true, -1e30f, 0},
    };
    // Declared before the document, so it is destroyed after the place object that points to its
    // sprite.
    SFramedSprite ten(10);
    SDoc d;
    CPlaceSpriteObject* s = d.Put(d.bundle.factory.CreateSpriteObject(&d.bundle.doc), "s");
    s->SetSprite(&ten.sprite);
    ref_ptr<CAnimatable> a = s->CreateAnimatable();
    auto* sprite = static_cast<CAniSpriteObject*>(a.Get());
    for (const SCase& c : cases) {
        sprite->m_percentFrame = c.percent;
        sprite->m_clampFrame = c.clamp;
        // No case expects -7, so a SetFrame that wrote nothing would be noticed instead of passing
        // on the previous case's result.
        s->SetFrame(-7);
        sprite->SetFrame(c.value);
        EXPECT_EQ(s->GetFrame(), c.frame) << c.value << (c.percent ? " %" : "") << (c.clamp ? " clamp" : " wrap");
    }
    sprite->m_percentFrame = true;
    s->SetFrame(5);
    // The getter converts back by the frame count: frame 5 of 10 is 50 percent.
    EXPECT_EQ(sprite->GetFrame(), 50.0f);

    SFramedSprite none(0);
    s->SetSprite(&none.sprite);
    s->SetFrame(3);
    sprite->SetFrame(50);
    EXPECT_EQ(s->GetFrame(), 3) << "without frames nothing changes";
    // Percent mode is still on, but with no frames there is no count to divide by, so the getter
    // falls back to the index itself.
    EXPECT_EQ(sprite->GetFrame(), 3.0f) << "the raw index";
    // Covers a missing sprite as well as an empty one, and leaves the object without a pointer to
    // none, which is destroyed before the document.
    s->SetSprite(nullptr);
    sprite->SetFrame(50);
    EXPECT_EQ(s->GetFrame(), 3);
}

TEST(PlaceAnimatedBinding, AnotherKindAnswersZeroAndSetsNothing)
{
    SDoc d;
    CPlacePointObject* p = d.Put(d.bundle.factory.CreatePointObject(&d.bundle.doc), "p");
    // Constructing the animated object with a target is what binds it: no further call is made,
    // yet the point object reports it below. The sprite class is deliberately put on an object
    // that is not a sprite.
    ref_ptr<CAnimatable> a = CAnimatable::AnimatablePtr(new CAniSpriteObject(p));
    auto* sprite = static_cast<CAniSpriteObject*>(a.Get());
    EXPECT_EQ(p->GetAnimatable().Get(), a.Get());
    // The sprite setters check the kind of their target, so the flag stays clear on a point
    // object. The matching getters answer 0.
    sprite->SetFlipX(true);
    EXPECT_FALSE(p->GetFlag(CPlaceObject::kFlagFlipX));
    EXPECT_EQ(sprite->GetOpacity(), 0.0f);
    sprite->SetPosition(CVector2(3, 4));
    EXPECT_EQ(p->GetRect()->position, CVector3(3, 4, 0)) << "the common properties still act";

    // Both animated objects stay referenced here, which lets the test look at the replaced one. A
    // target holds one animated object at a time, and binding another clears the old one's pointer
    // back.
    ref_ptr<CAnimatable> camera = CAnimatable::AnimatablePtr(new CAniCameraObject(p));
    EXPECT_EQ(p->GetAnimatable().Get(), camera.Get()) << "a new binding replaces the old";
    EXPECT_EQ(sprite->GetPlaceObject(), nullptr) << "the replaced object forgets its target";
    static_cast<CAniCameraObject*>(camera.Get())->SetFOV(10);
    EXPECT_EQ(static_cast<CAniCameraObject*>(camera.Get())->GetFOV(), 0.0f);

    // Releasing undoes both sides of the link. The test's own reference keeps the camera object
    // alive, so its cleared target can be checked.
    p->ReleaseAnimatable();
    EXPECT_EQ(static_cast<CAniCameraObject*>(camera.Get())->GetPlaceObject(), nullptr) << "released: unbound";

    // A modifier that goes leaves its animated object unbound, however long
    // the scene keeps it.
    CPlaceMeshObject* mesh = d.Put(d.bundle.factory.CreateMeshObject(&d.bundle.doc), "m");
    // Allocated with new and then handed to the mesh, which takes it with it when the layer is
    // removed.
    auto* flag = new CPlaceMeshHotelFlagModifier(mesh);
    d.bundle.factory.AddMeshModifier(mesh, flag);
    ref_ptr<CAnimatable> flagAnim = flag->CreateAnimatable();
    // Removes the mesh and its modifier while flagAnim is still referenced. The animated object
    // must then report a null target, not a dangling one.
    d.bundle.doc.RemoveLayer(0);
    EXPECT_EQ(static_cast<CAniBaseObject*>(flagAnim.Get())->GetTarget(), nullptr);
}

// --- scene part -----------------------------------------------------------------------------

namespace {

// Returns the finished file as bytes, so that the document and scene it came from can be destroyed
// before anything is read back.
std::vector<uint8_t> WriteFile(CPlaceDoc& doc, Engine::Scene::CScene& scene)
{
    CMemoryFile file;
    {
        // The inner scope ends the archive before the buffer is copied, so whatever its destructor
        // does to the file is already done.
        CArchive ar(file, true);
        WritePlaceFile(ar, doc, scene);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

struct SLoaded
{
    CPlainPlaceDocument bundle;
    ref_ptr<Engine::Scene::CScene> scene{new Engine::Scene::CScene};
    // The destructor body runs before any member is destroyed, so the scene graph is released
    // while the document its objects point into still exists. The scene is declared after the
    // bundle and goes first for the same reason.
    ~SLoaded() { Engine::Scene::ReleaseSceneGraph(scene.Get()); }

    void Read(const std::vector<uint8_t>& bytes)
    {
        CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CArchive ar(file, false);
        ReadPlaceFile(ar, bundle.doc, *scene, "t.place");
    }
};

} // namespace

TEST(PlaceAnimatedScene, AnimatedObjectsBindToTheirPlaceObjectsWhenRead)
{
    std::vector<uint8_t> bytes;
    {
        SDoc d;
        SFramedSprite four(4);
        // This object gets no animated partner, and after loading it must still have none. That
        // shows that binding goes by stored ID and does not simply take the objects in order.
        d.Put(d.bundle.factory.CreatePointObject(&d.bundle.doc), "first");
        CPlaceSpriteObject* s = d.Put(d.bundle.factory.CreateSpriteObject(&d.bundle.doc), "walker");
        CPlaceMeshObject* mesh = d.Put(d.bundle.factory.CreateMeshObject(&d.bundle.doc), "morph");
        auto* morph = new CPlaceMeshMorphModifier(mesh);
        d.bundle.factory.AddMeshModifier(mesh, morph);
        // The first target stays without an animated object, while the second gets one, so the
        // file has to keep the gap between them.
        morph->AddTarget();
        morph->AddTarget()->m_weight = 0.25f;

        ref_ptr<CAnimatable> walker = s->CreateAnimatable();
        static_cast<CAniSpriteObject*>(walker.Get())->m_clampFrame = false;
        const int position = walker->IndexOfSubAnimName("Position", true);
        ASSERT_GE(position, 0);
        // The controller class is chosen by the property's value type, here a two-component
        // vector. The controller is created with a null target and then put in the property's
        // place.
        Engine::Reflection::CTypeInfo* controllerClass =
            Engine::Scene::CClassDir::Get().FindDefaultController(walker->GetProperty(position)->GetValueType());
        ASSERT_NE(controllerClass, nullptr);
        walker->ReplaceController(
            position,
            Engine::dynamic_ref_cast<Engine::Scene::CController>(Engine::Scene::CreateInstanceAs<CAnimatable>(
                controllerClass, {CValue(static_cast<Engine::Scene::IAnimatableTarget*>(nullptr))})));
        // Record takes the object's current value, so each position has to be set before its call.
        // This gives the keys (10, 20) at time 0 and (30, 40) at time 2.
        static_cast<CAniSpriteObject*>(walker.Get())->SetPosition(CVector2(10, 20));
        walker->Record(0.0, true);
        static_cast<CAniSpriteObject*>(walker.Get())->SetPosition(CVector2(30, 40));
        walker->Record(2.0, true);

        ref_ptr<CAnimatable> meshAnim = mesh->CreateAnimatable();
        // The mesh's animated object is made first, then the modifier's, then the target's, each
        // under the one before it. Target 0 is left out on purpose.
        morph->RebuildAnimatable();
        morph->m_targets[1]->RebuildAnimatable();
        ASSERT_EQ(meshAnim->GetSubAnimName(meshAnim->GetControllerCount() - 1), "ModifierList");
        CAnimatable* list = meshAnim->GetSubAnim(meshAnim->GetControllerCount() - 1).Get();
        EXPECT_EQ(list->GetSubAnimName(0), "PlaceSDK::CPlaceMeshMorphModifier");
        CAnimatable* morphAnim = list->GetSubAnim(0).Get();
        ASSERT_NE(morphAnim, nullptr);
        // The morph has only targets 0 and 1, so the name for index 2 shows that names follow from
        // the index, without a target behind them.
        EXPECT_EQ(morphAnim->GetSubAnimName(2), "Target 2");
        EXPECT_FALSE(morphAnim->GetSubAnim(0).IsValid()) << "target 0 has no animated object";
        EXPECT_TRUE(morphAnim->GetSubAnim(1).IsValid());

        ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
        ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
        sub->AddMember(walker);
        sub->AddMember(meshAnim);
        scene->AddMember(sub);
        bytes = WriteFile(d.bundle.doc, *scene);
        // Releases the graph while the document is still alive; only the bytes leave this scope,
        // so nothing read later can lean on the first document.
        Engine::Scene::ReleaseSceneGraph(scene.Get());
    }

    SLoaded loaded;
    loaded.Read(bytes);
    CPlaceLayer* layer = loaded.bundle.doc.FindLayer("main");
    ASSERT_NE(layer, nullptr);
    auto* walker = dynamic_cast<CPlaceSpriteObject*>(layer->FindObject("walker"));
    ASSERT_NE(walker, nullptr);
    ref_ptr<CAnimatable> anim = walker->GetAnimatable();
    ASSERT_TRUE(anim.IsValid()) << "bound by the stored ID";
    EXPECT_FALSE(static_cast<CAniSpriteObject*>(anim.Get())->m_clampFrame);
    // The last position set before writing was (30, 40), so (10, 20) can only come from evaluating
    // the controller at time 0 after loading.
    EXPECT_EQ(walker->GetRect()->position, CVector3(10, 20, 0)) << "reset to the start time";
    // Time 1 lies halfway between the keys at 0 and 2, and linear blending gives (20, 30).
    anim->Evaluate(1.0);
    EXPECT_EQ(walker->GetRect()->position, CVector3(20, 30, 0));
    EXPECT_FALSE(layer->FindObject("first")->GetAnimatable().IsValid());

    auto* mesh = dynamic_cast<CPlaceMeshObject*>(layer->FindObject("morph"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->m_modifiers.size(), 1u);
    auto* morph = dynamic_cast<CPlaceMeshMorphModifier*>(mesh->m_modifiers[0]);
    ASSERT_NE(morph, nullptr);
    EXPECT_TRUE(mesh->GetAnimatable().IsValid());
    EXPECT_TRUE(morph->GetAnimatable().IsValid()) << "the modifier list bound the animated modifier";
    // Reached through the target at index 1, so the target without an animated object did not
    // shift the others.
    ref_ptr<CAnimatable> weight = morph->m_targets[1]->GetAnimatable();
    ASSERT_TRUE(weight.IsValid());
    EXPECT_EQ(CastValue<float>(Get(*weight, "Weight")), 25.0f);
    Set(*weight, "Weight", CValue(50.0f));
    EXPECT_EQ(morph->m_targets[1]->m_weight, 0.5f);

    // Writes what was just loaded and reads it once more, which shows that loaded objects can be
    // saved with working IDs and not only freshly made ones.
    SLoaded again;
    again.Read(WriteFile(loaded.bundle.doc, *loaded.scene));
    EXPECT_TRUE(again.bundle.doc.FindLayer("main")->FindObject("walker")->GetAnimatable().IsValid());
}

TEST(PlaceAnimatedScene, TargetChunksAreChecked)
{
    // Builds the record of one animated point object by hand. The second chunk holds nothing but
    // the ID of the target, so each case varies only that.
    auto record = [](uint32_t id) {
        CMemoryFile file;
        {
            CArchive ar(file, true);
            ar.WriteString("CAniPointObject");
            ar.WriteUInt32(5000);
            ar.BeginChunk(Engine::Scene::kAnimatableChunkId, Engine::Scene::kAnimatableChunkVersion);
            ar.WriteInt32(0);
            ar.WriteString("CAniPointObject");
            ar.WriteInt32(0);
            ar.EndChunk();
            ar.BeginChunk(0x4545, 257);
            ar.WriteUInt32(id);
            ar.EndChunk();
        }
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    };
    auto read = [](const std::vector<uint8_t>& bytes) {
        // The object map outlives the archive, so it is cleared before and after each read to keep
        // records independent. When the read throws, the second clear is skipped, and the next
        // call starts by clearing instead.
        Engine::Scene::ClearObjectMap();
        CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CArchive ar(file, false);
        ref_ptr<CAnimatable> object = Engine::Scene::ReadAnimatableRef(ar, 261, nullptr);
        Engine::Scene::ClearObjectMap();
        return object;
    };
    // ID 0 stands for no target: it needs no document and gives a valid but unbound object.
    ref_ptr<CAnimatable> unbound = read(record(0));
    ASSERT_TRUE(unbound.IsValid());
    EXPECT_EQ(static_cast<CAniPlaceBaseObject*>(unbound.Get())->GetPlaceObject(), nullptr);
    EXPECT_THROW(read(record(3)), CPlaceException) << "no document is being loaded";

    SDoc d;
    CPlacePointObject* p = d.Put(d.bundle.factory.CreatePointObject(&d.bundle.doc), "p");
    // Makes ID 3 known to the document, as reading a place file would. The scope below then makes
    // this the document in which IDs are looked up.
    d.bundle.doc.NoteReadId(3, p);
    CLoadingPlaceDocScope loading(&d.bundle.doc);
    ref_ptr<CAnimatable> bound = read(record(3));
    EXPECT_EQ(p->GetAnimatable().Get(), bound.Get());
    // ID 4 was never noted, so the lookup fails even though a document is being loaded, and the
    // message names the ID.
    EXPECT_EQ(ThrownMessage([&] { read(record(4)); }), "Can't find object by ID : '4'");
    // The read above left by an exception, before its own final clear, so the map is emptied here
    // for later tests.
    Engine::Scene::ClearObjectMap();
}

// --- modifiers ------------------------------------------------------------------------------

TEST(PlaceAnimatedModifiers, HotelFlagGrid)
{
    SDoc d;
    CPlaceMeshObject* mesh = d.Put(d.bundle.factory.CreateMeshObject(&d.bundle.doc), "flag");
    auto* flag = new CPlaceMeshHotelFlagModifier(mesh);
    d.bundle.factory.AddMeshModifier(mesh, flag);
    // One segment each way gives 2 x 2 vertices, numbered row by row, and one cell of two
    // triangles.
    flag->m_segments = Engine::Geometry::CPoint(1, 1);
    // Vertices 0 and 1 lie on the top edge, which is fixed by default, so their positions must be
    // equal at both times. With no displacement, x = 1 and y = 0 give the height 1 / 2 + 0 = 0.5.
    for (double t : {0.0, 1.7}) {
        mesh->Apply(t);
        ASSERT_EQ(mesh->m_vertices.size(), 4u);
        EXPECT_EQ(mesh->m_indices, (std::vector<uint16_t>{0, 3, 2, 0, 1, 3}));
        EXPECT_EQ(mesh->m_vertices[0].x, 0.0f);
        EXPECT_EQ(mesh->m_vertices[0].y, 0.0f);
        EXPECT_EQ(mesh->m_vertices[1].x, 1.0f);
        EXPECT_EQ(mesh->m_vertices[1].y, 0.5f);
        EXPECT_EQ(mesh->m_vertices[3].u, 1.0f);
        EXPECT_EQ(mesh->m_pTexture, nullptr);
    }
    // With no fixed edge every vertex moves with the wave: (x - d, (x + d) / 2 + y).
    flag->m_fixTop = false;
    // A large amplitude makes the displacement easy to tell from zero now that the top edge is
    // free.
    flag->m_waveAmp = 1.0f;
    mesh->Apply(0.0);
    // Vertex 0 has x = 0 and y = 0, so the formula leaves (-d, d / 2). The displacement is read
    // from x and then checked against y.
    const float d0 = -mesh->m_vertices[0].x;
    EXPECT_NE(d0, 0.0f);
    EXPECT_NEAR(mesh->m_vertices[0].y, d0 / 2.0f, 1e-6f);

    // Zero columns and negative rows both count as 0 segments, which leaves (0 + 1) * (0 + 1) = 1
    // vertex and no cell to index.
    flag->m_segments = Engine::Geometry::CPoint(0, -3);
    mesh->Apply(0.0);
    EXPECT_EQ(mesh->m_vertices.size(), 1u) << "negative segments count as none";
    EXPECT_TRUE(mesh->m_indices.empty());

    CValue xAngle;
    Engine::Reflection::GetTypeRegistry()
        .FindType("PlaceSDK::CPlaceMeshHotelFlagModifier")
        ->FindProperty("XAngle")
        ->GetValue(xAngle, CValue(flag));
    // This property passes the stored angle through in radians, unlike the Angle of the place
    // objects, which is in degrees.
    EXPECT_EQ(CastValue<float>(xAngle), -1.5707964f);
}

TEST(PlaceAnimatedModifiers, HotelFlagChunkVersions)
{
    SDoc d;
    CPlaceMeshObject* mesh = d.Put(d.bundle.factory.CreateMeshObject(&d.bundle.doc), "flag");
    // Writes the modifier's chunk as each version lays it out: 257 adds three floats and the edge
    // bits, 258 adds the speed. A reader must stop at the fields its version has.
    auto chunk = [](uint32_t version, uint32_t edges, int32_t columns) {
        CMemoryFile file;
        {
            CArchive ar(file, true);
            ar.BeginChunk(0x2312, version);
            ar.WriteUInt32(0);
            ar.WriteInt32(columns);
            ar.WriteInt32(2);
            for (float v : {0.5f, 0.25f, 3.0f, 4.0f, 1.0f, 2.0f})
                ar.WriteFloat(v);
            if (version >= 257) {
                for (float v : {0.5f, 0.1f, 0.2f})
                    ar.WriteFloat(v);
                ar.WriteUInt32(edges);
            }
            if (version >= 258)
                ar.WriteFloat(7.0f);
            ar.EndChunk();
        }
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    };
    // The modifier is never added to the mesh, so the unique_ptr owns it. An exception from
    // Serialize passes to the caller and still frees it.
    auto read = [&](const std::vector<uint8_t>& bytes) {
        auto flag = std::make_unique<CPlaceMeshHotelFlagModifier>(mesh);
        CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CArchive ar(file, false);
        flag->Serialize(ar, 4135);
        return flag;
    };
    auto old = read(chunk(256, 0, 3));
    EXPECT_EQ(old->m_segments.x, 3);
    EXPECT_EQ(old->m_size, CVector2(3, 4));
    EXPECT_EQ(old->m_waveAmp, 0.03f) << "a version 256 chunk keeps the defaults";
    EXPECT_TRUE(old->m_fixTop);
    EXPECT_EQ(old->m_speed, 1.0f);
    // 5 sets bits 0 and 2, which fix the left and top edges and free the other two. A version 257
    // chunk has no speed, so the default of 1 stays.
    auto edges = read(chunk(257, 5, 3));
    EXPECT_TRUE(edges->m_fixLeft && edges->m_fixTop);
    EXPECT_FALSE(edges->m_fixRight || edges->m_fixBottom);
    EXPECT_EQ(edges->m_speed, 1.0f);
    EXPECT_EQ(read(chunk(258, 0, 3))->m_speed, 7.0f);
    // 70000 columns and 2 rows would need 70001 * 3 = 210003 vertices, while a 16-bit index
    // reaches 65536. The check happens on reading, before any grid is built.
    EXPECT_THROW(read(chunk(258, 0, 70000)), CPlaceException) << "more vertices than 16-bit indices reach";
}

TEST(PlaceAnimatedModifiers, MorphBlendsByNormalisedWeight)
{
    SDoc d;
    CPlaceMeshObject* mesh = d.Put(d.bundle.factory.CreateMeshObject(&d.bundle.doc), "morph");
    auto* morph = new CPlaceMeshMorphModifier(mesh);
    d.bundle.factory.AddMeshModifier(mesh, morph);
    // The attributes set the vertex count; the targets supply only positions. That is why the mesh
    // has three vertices before any target exists.
    morph->m_attributes.resize(3);
    morph->m_attributes[2].color = 0x11223344u;
    morph->m_indices = {0, 1, 2};
    mesh->Apply(0.0);
    ASSERT_EQ(mesh->m_vertices.size(), 3u);
    EXPECT_EQ(mesh->m_vertices[2].color, 0x11223344u);
    EXPECT_EQ(mesh->m_vertices[1].x, 0.0f) << "no targets: the origin";

    CPlaceMeshMorphModifier::CMorphTarget* first = morph->AddTarget();
    first->m_positions = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    CPlaceMeshMorphModifier::CMorphTarget* second = morph->AddTarget();
    second->m_positions = {{4, 4, 0}, {8, 4, 0}, {4, 8, 0}};
    // The first target keeps its default weight of 1, so the sum is 4. Vertex 0 gets x = (0 * 1 +
    // 4 * 3) / 4 = 3, and vertex 1 gets (4 * 1 + 8 * 3) / 4 = 7.
    second->m_weight = 3.0f;
    mesh->Apply(0.0);
    EXPECT_EQ(mesh->m_vertices[0].x, 3.0f);
    EXPECT_EQ(mesh->m_vertices[1].x, 7.0f);
    EXPECT_EQ(mesh->m_vertices[2].y, 7.0f);

    // The weights 2 and -2 add up to 0, which cannot be divided by. The result must be the origin,
    // not infinities or NaN.
    first->m_weight = 2.0f;
    second->m_weight = -2.0f;
    mesh->Apply(0.0);
    for (const SPlaceMeshVertex& v : mesh->m_vertices)
        EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) << "weights that cancel give the origin";

    // Written and read back, with indices checked against the vertices.
    CMemoryFile file;
    {
        CArchive ar(file, true);
        // Serialize works in both directions, as the archive decides: the same call writes here
        // and reads further down.
        morph->Serialize(ar, 4135);
    }
    CPlaceMeshMorphModifier copy(mesh);
    {
        CMemoryFile in(file.GetBuffer(), file.GetSize());
        CArchive ar(in, false);
        copy.Serialize(ar, 4135);
    }
    ASSERT_EQ(copy.m_targets.size(), 2u);
    EXPECT_EQ(copy.m_targets[1]->m_positions[2], CVector3(4, 8, 0));
    std::vector<uint8_t> bad(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    // The last term steps over two 16-bit indices to the low byte of the third, turning 2 into 3.
    // With three vertices only 0 to 2 are valid.
    bad[12 + 4 + 4 + 3 * 12 + 4 + 2 * 2] = 3; // the third index names vertex 3 of 3
    CPlaceMeshMorphModifier refused(mesh);
    CMemoryFile in(bad.data(), int32_t(bad.size()));
    CArchive ar(in, false);
    // The index check belongs to reading, so a damaged file is refused before Apply could use the
    // index.
    EXPECT_THROW(refused.Serialize(ar, 4135), CPlaceException);
}
