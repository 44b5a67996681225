// Writes the seeds of the place target (run by hand: make_place_seeds
// fuzz/corpus/place): a document with every object kind, every modifier and
// an animated counterpart for each, documents in older forms written field
// by field, damaged copies, a controller eased by a step controller (as a
// member of the scene, as a member's property controller, and in a morph
// target's record that a later record replaced), and controllers reached by
// many paths or down long chains, which an evaluation must not walk again
// and again.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/SubScene.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "sdk/place/SplineShape.h"
#include "sdk/place/tests/PlaceWithScene.h"
#include "sdk/place/tests/RawPlaceDoc.h"
#include "engine/scene/tests/SceneChains.h"
#include "engine/scene/tests/SceneFileForms.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace PlaceSDK;
using Engine::CArchive;
using Engine::ref_ptr;

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <class T> T* Put(CPlainPlaceDocument& d, CPlaceLayer* layer, T* object, const char* name)
{
    object->m_name = name;
    d.factory.AddToLayer(layer, object);
    return object;
}

std::vector<uint8_t> Everything()
{
    RegisterAnimatedPlaceObjects();
    CPlainPlaceDocument d;
    CPlaceFileFactory& f = d.factory;
    SprSDK::CSprSprite* sprite = d.sprites.AddFile("spr/a.spr")->AddSprite("s");
    CPlaceLayer* layer = f.CreateLayer(&d.doc);
    layer->m_name = "all";
    f.AddLayer(&d.doc, layer);
    Put(d, layer, f.CreateSpriteObject(&d.doc), "sprite")->SetSprite(sprite);
    CPlaceSplineObject* spline = Put(d, layer, f.CreateSplineObject(&d.doc), "spline");
    AppendDefaultPoint(*spline->GetShape()).inMode = CPlaceSplinePoint::kModeAuto;
    AppendDefaultPoint(*spline->GetShape()).position = {1, 1, 0};
    UpdateHandles(*spline->GetShape());
    CPlaceGroupObject* group = Put(d, layer, f.CreateGroupObject(&d.doc), "group");
    CPlacePointObject* point = f.CreatePointObject(&d.doc);
    f.AddToGroup(group, point);
    point->SetShape(new CPlaceSplineShape);
    AppendDefaultPoint(*point->GetShape());
    CPlaceCameraObject* camera = Put(d, layer, f.CreateCameraObject(&d.doc), "camera");
    camera->m_layers.push_back(layer);
    d.doc.GetView().m_pCamera = camera;
    CPlaceLumoObject* effect = Put(d, layer, f.CreateLumoObject(&d.doc), "effect");
    effect->SetEmitter(f.CreateEmitter(d.effects.AddFile("fx.elumo"), "spark"));
    CPlaceMeshObject* mesh = Put(d, layer, f.CreateMeshObject(&d.doc), "mesh");
    auto* hotel = new CPlaceMeshHotelFlagModifier(mesh);
    hotel->m_segments = Engine::Geometry::CPoint(2, 2);
    hotel->SetSprite(sprite);
    f.AddMeshModifier(mesh, hotel);
    auto* morph = new CPlaceMeshMorphModifier(mesh);
    morph->m_attributes.resize(3);
    morph->m_indices = {0, 1, 2};
    morph->AddTarget()->m_positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    morph->AddTarget()->m_positions = {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    f.AddMeshModifier(mesh, morph);
    auto* editable = new CPlaceEditableMeshModifier(mesh);
    editable->m_vertices.resize(3);
    editable->m_indices = {0, 2, 1};
    f.AddMeshModifier(mesh, editable);
    d.doc.GetDescriptions().AddDeclaration("mode", GetPropertyType<CPlaceEnum>());
    d.doc.GetDescriptions().SetDefinition("mode", "a;b");
    d.doc.GetDescriptions().AddDeclaration("target", GetPropertyType<CPlaceLink>());
    point->GetValues().Ensure<CPlaceLink>("target")->Get().AddId(1);
    layer->m_values.Ensure<CPlaceEnum>("mode")->Set(CPlaceEnum{1});

    ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    CPlaceObjectIterator it(&d.doc);
    while (it.Next())
        sub->AddMember(it.Current()->CreateAnimatable());
    for (CPlaceBaseMeshModifier* modifier : mesh->m_modifiers)
        modifier->RebuildAnimatable();
    morph->m_targets[1]->RebuildAnimatable();
    scene->AddMember(sub);
    Engine::CMemoryFile file;
    {
        CArchive ar(file, true);
        WritePlaceFile(ar, d.doc, *scene);
    }
    Engine::Scene::ReleaseSceneGraph(scene.Get());
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// An older document part, the 20 skipped bytes and an empty scene part.
std::vector<uint8_t> Old(PlaceTest::SRawDoc raw)
{
    std::vector<uint8_t> bytes = raw.Bytes();
    bytes.insert(bytes.end(), 20, 0);
    ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    std::vector<uint8_t> scenePart = PlaceTest::Build([&](CArchive& ar) { scene->Serialize(ar); });
    bytes.insert(bytes.end(), scenePart.begin(), scenePart.end());
    return bytes;
}

// A document part, the 20 skipped bytes and the given scene part.
std::vector<uint8_t> WithScene(const std::vector<uint8_t>& document, const std::vector<uint8_t>& scenePart)
{
    std::vector<uint8_t> bytes = document;
    bytes.insert(bytes.end(), 20, 0);
    bytes.insert(bytes.end(), scenePart.begin(), scenePart.end());
    return bytes;
}

// A point and a scene whose one member is a controller eased by a step
// controller: the curve, its own lists and the list that holds it are linked
// both ways, which only the release of the whole graph undoes on unloading.
std::vector<uint8_t> EasedByStep()
{
    PlaceTest::SRawDoc plain;
    plain.objects = PlaceTest::OnePoint(4135);
    Engine::Scene::CSceneHolder scene;
    ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    ref_ptr<Engine::Scene::CLinearFloatCtrl> eased(new Engine::Scene::CLinearFloatCtrl);
    eased->SetValue(2.0, Engine::Reflection::CValue(10.0f), 1);
    eased->AddEaseCurve(ref_ptr<Engine::Scene::CController>(new Engine::Scene::CStepBoolCtrl));
    sub->AddMember(eased);
    scene->AddMember(sub);
    return WithScene(plain.Bytes(), PlaceTest::Build([&](CArchive& ar) { scene->Serialize(ar); }));
}

// d, and a scene whose one sub-scene holds the animated counterpart of
// point, its Angle controller made by makeAngle. Objects are numbered in the
// order they are made: the controllers are made after the counterpart, so
// that their numbers follow its.
std::vector<uint8_t> PointWithAngle(CPlainPlaceDocument& d, CPlaceObject& point,
                                    const std::function<ref_ptr<Engine::Scene::CController>()>& makeAngle)
{
    Engine::Scene::CSceneHolder scene;
    ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    ref_ptr<Engine::Scene::CAnimatable> member = point.CreateAnimatable();
    member->ReplaceController(member->IndexOfSubAnimName("Angle", true), makeAngle());
    sub->AddMember(member);
    scene->AddMember(sub);
    return PlaceTest::StoreDocument(d.doc, *scene);
}

// A document of one point, its Angle controller made by makeAngle.
std::vector<uint8_t> PointWithAngle(const std::function<ref_ptr<Engine::Scene::CController>()>& makeAngle)
{
    CPlainPlaceDocument d;
    CPlaceLayer* layer = PlaceTest::AddPoints(d, 1);
    return PointWithAngle(d, *layer->GetObjects().front(), makeAngle);
}

// One level deeper: the step controller eases the angle controller of a
// placed point, a member of the scene. Releasing the member lets go of its
// property controllers before a walk from the scene could reach the curve.
std::vector<uint8_t> MemberPropertyEasedByStep()
{
    RegisterAnimatedPlaceObjects();
    CPlainPlaceDocument d;
    CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "eased";
    d.factory.AddLayer(&d.doc, layer);
    CPlacePointObject* point = Put(d, layer, d.factory.CreatePointObject(&d.doc), "point");
    return PointWithAngle(d, *point, [] {
        ref_ptr<Engine::Scene::CLinearFloatCtrl> eased(new Engine::Scene::CLinearFloatCtrl);
        eased->SetValue(2.0, Engine::Reflection::CValue(10.0f), 1);
        eased->AddEaseCurve(ref_ptr<Engine::Scene::CController>(new Engine::Scene::CStepBoolCtrl));
        return ref_ptr<Engine::Scene::CController>(eased.Get());
    });
}

// A mesh whose morph modifier's list names its one target twice, the first
// record's weight eased by a step controller: the target holds the second
// record, and only a link leads to the first.
std::vector<uint8_t> MorphTargetNamedTwice()
{
    RegisterAnimatedPlaceObjects();
    CPlainPlaceDocument d;
    CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "morph";
    d.factory.AddLayer(&d.doc, layer);
    CPlaceMeshObject* mesh = Put(d, layer, d.factory.CreateMeshObject(&d.doc), "mesh");
    auto* morph = new CPlaceMeshMorphModifier(mesh);
    d.factory.AddMeshModifier(mesh, morph);
    morph->AddTarget();
    Engine::Scene::CSceneHolder scene;
    ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    sub->AddMember(mesh->CreateAnimatable());
    morph->RebuildAnimatable();
    morph->m_targets[0]->RebuildAnimatable();
    ref_ptr<Engine::Scene::CAnimatable> target = morph->m_targets[0]->GetAnimatable();
    ref_ptr<Engine::Scene::CLinearFloatCtrl> eased(new Engine::Scene::CLinearFloatCtrl);
    eased->SetValue(2.0, Engine::Reflection::CValue(10.0f), 1);
    eased->AddEaseCurve(ref_ptr<Engine::Scene::CController>(new Engine::Scene::CStepBoolCtrl));
    target->ReplaceController(target->IndexOfSubAnimName("Weight", true), eased);
    scene->AddMember(sub);
    Engine::CMemoryFile file;
    {
        CArchive ar(file, true);
        WritePlaceFile(ar, d.doc, *scene);
    }
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    // {count 1, index 0, record} becomes {count 2, index 0, record, index 0,
    // a record of its own}.
    const char* const kTarget = "CAniMeshMorphModifierTarget";
    const auto [start, end] = SceneForms::FindRecord(bytes, kTarget, 1);
    if (start == end || SceneForms::U32At(bytes, start - 8) != 1)
        return bytes;
    bytes[start - 8] = 2;
    const std::vector<uint8_t> second =
        SceneForms::SRaw().U32(0).Str(kTarget).U32(90000).EmptyAnimatable(kTarget).bytes;
    bytes.insert(bytes.begin() + long(end), second.begin(), second.end());
    return bytes;
}

// count points whose angles ease their time by a delay of their own and
// then by one curve they all share (the shared curve asked at count times).
std::vector<uint8_t> PointsSharingACurve(int count)
{
    CPlainPlaceDocument d;
    CPlaceLayer* layer = PlaceTest::AddPoints(d, count);
    Engine::Scene::CSceneHolder scene;
    ref_ptr<Engine::Scene::CSubScene> sub(new Engine::Scene::CSubScene);
    const ref_ptr<Engine::Scene::CController> shared(SceneChains::MakeLinear(0.0f, 5.0f).Get());
    int place = 0;
    for (CPlaceObject* point : layer->GetObjects()) {
        ref_ptr<Engine::Scene::CAnimatable> member = point->CreateAnimatable();
        const ref_ptr<Engine::Scene::CLinearFloatCtrl> angle = SceneChains::MakeLinear(0.0f, 90.0f);
        SceneChains::DelayThenShare(*angle, place++, shared);
        member->ReplaceController(member->IndexOfSubAnimName("Angle", true), angle);
        sub->AddMember(member);
    }
    scene->AddMember(sub);
    return PlaceTest::StoreDocument(d.doc, *scene);
}

// Points sharing a curve after delays of their own, and a point whose
// angle's ease list holds one curve many times over (asked at a new time
// each time it comes).
void WriteSharedCurves(const std::string& folder)
{
    Write(folder + "/points_sharing_a_curve.place", PointsSharingACurve(70));
    Write(folder + "/point_angle_eased_by_one_curve_many_times.place", PointWithAngle([] {
              const ref_ptr<Engine::Scene::CLinearFloatCtrl> angle = SceneChains::MakeLinear(0.0f, 90.0f);
              SceneChains::EaseByOneCurve(*angle, 100);
              return ref_ptr<Engine::Scene::CController>(angle.Get());
          }));
}

// The shapes of the scene seeds of that name behind a document of one
// point, a layer of points animated in one sub-scene, the point's angle
// eased by a chain whose paths double with every level, and the shared
// curves of WriteSharedCurves.
void WriteSharedChains(const std::string& folder)
{
    using SceneChains::ELink;
    RegisterAnimatedPlaceObjects();
    const auto write = [&](const char* name, const std::function<void(Engine::Scene::CScene&)>& fill) {
        Engine::Scene::CSceneHolder scene;
        fill(*scene);
        Write(folder + "/" + name, PlaceTest::StorePlaceWithScene(*scene));
    };
    const int nested = SceneChains::kLongestNestedChain;
    write("ease_twice_chain.place", [&](Engine::Scene::CScene& scene) {
        SceneChains::AddChain(scene, SceneChains::MakeLinearChain(nested, ELink::EaseTwice), false);
    });
    write("ease_and_mult_chain.place", [&](Engine::Scene::CScene& scene) {
        SceneChains::AddChain(scene, SceneChains::MakeLinearChain(nested, ELink::EaseAndMult), false);
    });
    write("member_chain.place", [](Engine::Scene::CScene& scene) {
        SceneChains::AddChain(scene, SceneChains::MakeLinearChain(24, ELink::EaseOnce), true);
    });
    Write(folder + "/points_in_one_sub_scene.place", PlaceTest::StorePointsInOneSubScene(24));
    // The point and its controller are two levels of records more.
    Write(folder + "/point_angle_eased_twice.place", PointWithAngle([&] {
              return ref_ptr<Engine::Scene::CController>(
                  SceneChains::MakeLinearChain(nested - 1, ELink::EaseTwice).front().Get());
          }));
    WriteSharedCurves(folder);
}

// A chain of count controllers, each eased by the next, all members of one
// sub-scene, count points animated in one sub-scene, count points sharing a
// curve after delays of their own, a layer of count points without a scene
// and a point's angle eased by a chain of curves, each adding half a
// second, each ease list holding the next twice: the times double with
// every level (count levels, or as many as the reader takes). Documents
// too large for seeds, written to measure a load.
void WriteLongShapes(const std::string& folder, int count)
{
    RegisterAnimatedPlaceObjects();
    Engine::Scene::CSceneHolder scene;
    SceneChains::AddChain(*scene, SceneChains::MakeLinearChain(count, SceneChains::ELink::EaseOnce), true);
    Write(folder + "/member_chain_" + std::to_string(count) + ".place", PlaceTest::StorePlaceWithScene(*scene));
    Write(folder + "/points_" + std::to_string(count) + "_in_one_sub_scene.place",
          PlaceTest::StorePointsInOneSubScene(count));
    Write(folder + "/points_" + std::to_string(count) + "_sharing_a_curve.place", PointsSharingACurve(count));
    // The point and its controller are two levels of records more.
    Write(folder + "/point_angle_doubling_times_" + std::to_string(count) + ".place", PointWithAngle([count] {
              const auto chain = SceneChains::MakeChain(
                  std::min(count, SceneChains::kLongestNestedChain - 1), SceneChains::ELink::EaseTwice, [] {
                      ref_ptr<Engine::Scene::CLinearFloatCtrl> curve(new Engine::Scene::CLinearFloatCtrl);
                      for (const double key : {0.0, 1e6})
                          curve->SetValue(key, Engine::Reflection::CValue(float(key) + 0.5f), 1);
                      return ref_ptr<Engine::Scene::CStdController>(curve.Get());
                  });
              return ref_ptr<Engine::Scene::CController>(chain.front().Get());
          }));
    CPlainPlaceDocument d;
    PlaceTest::AddPoints(d, count);
    Engine::Scene::CSceneHolder empty;
    Write(folder + "/layer_of_" + std::to_string(count) + "_points.place", PlaceTest::StoreDocument(d.doc, *empty));
}

} // namespace

// make_place_seeds FOLDER writes the seeds; make_place_seeds FOLDER COUNT
// only the long shapes, COUNT long.
int main(int argc, char** argv)
{
    if (argc == 3 && std::atoi(argv[2]) > 0) {
        WriteLongShapes(argv[1], std::atoi(argv[2]));
        return 0;
    }
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const std::vector<uint8_t> everything = Everything();
    Write(folder + "/everything.place", everything);
    Write(folder + "/everything_cut.place", std::vector<uint8_t>(everything.begin(), everything.end() - 7));
    for (uint32_t version : {4112u, 4113u, 4129u}) {
        PlaceTest::SRawDoc raw;
        raw.version = version;
        raw.format = int32_t(version);
        raw.objects = PlaceTest::OnePoint(version);
        Write(folder + "/old_" + std::to_string(version) + ".place", Old(raw));
    }
    PlaceTest::SRawDoc forms;
    forms.viewVersion = 257;
    forms.layerVersion = 257;
    forms.snapVersion = 257;
    Write(folder + "/old_chunks.place", Old(forms));
    for (int32_t format : {4132, 4133}) {
        PlaceTest::SRawDoc raw;
        raw.format = format;
        raw.objects = PlaceTest::OnePoint(4135);
        Write(folder + "/format_" + std::to_string(format) + ".place", Old(raw));
    }
    // Scene parts the reader must refuse, behind a good document part.
    PlaceTest::SRawDoc plain;
    plain.objects = PlaceTest::OnePoint(4135);
    Write(folder + "/cycle_v259.place", WithScene(plain.Bytes(), SceneForms::Version259Cycle(0x40000000)));
    Write(folder + "/cycle_old_member.place", WithScene(plain.Bytes(), SceneForms::OldMemberCycle(0x40000000)));
    Write(folder + "/old_members_too_deep.place",
          WithScene(plain.Bytes(), SceneForms::NestedOldMembers(Engine::Scene::kMaxRecordDepth + 2)));
    Write(folder + "/eased_by_step.place", EasedByStep());
    Write(folder + "/member_property_eased_by_step.place", MemberPropertyEasedByStep());
    Write(folder + "/morph_target_named_twice.place", MorphTargetNamedTwice());
    WriteSharedChains(folder);
    return 0;
}
