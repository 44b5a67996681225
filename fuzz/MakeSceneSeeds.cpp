// Writes the seeds of the scene target (run by hand: make_scene_seeds
// fuzz/corpus/scene): scenes the writer makes with every class that can be
// made by name, every scene version the reader accepts, old-form members,
// the damaged and hostile forms the reader must refuse cleanly, a
// property named twice, and controllers reached by many paths or down long
// chains (which an evaluation must not walk again and again).
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneRegistration.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/tests/SceneChains.h"
#include "engine/scene/tests/SceneFileForms.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Engine::Scene;
using Engine::ref_ptr;
using SceneForms::Bytes;

namespace {

void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes StoreScene(CScene& scene)
{
    return SceneForms::Store([&](Engine::CArchive& archive) { scene.Serialize(archive); });
}

// One sub-scene holding an object of every scene class that can be made by
// name, and a controller eased by a bool curve.
Bytes EveryClass()
{
    ref_ptr<CScene> scene(new CScene);
    ref_ptr<CSubScene> sub(new CSubScene);
    scene->AddMember(sub);
    const std::vector<Engine::Reflection::CValue> arguments{
        Engine::Reflection::CValue(static_cast<IAnimatableTarget*>(nullptr))};
    for (auto* type : Engine::Reflection::GetTypeRegistry().GetRegisteredTypes()) {
        if (type->GetFullName().compare(0, 15, "Engine::Scene::") != 0 ||
            type->GetFullName() == "Engine::Scene::CScene")
            continue;
        try {
            ref_ptr<CAnimatable> object = CreateInstanceAs<CAnimatable>(type, arguments);
            if (object.IsValid())
                sub->AddMember(object);
        } catch (const Engine::CException&) {
            // Abstract or without a constructor for a target.
        }
    }
    ref_ptr<CLinearFloatCtrl> eased(new CLinearFloatCtrl);
    eased->SetValue(2.0, Engine::Reflection::CValue(10.0f), 1);
    eased->AddEaseCurve(ref_ptr<CController>(new CStepBoolCtrl));
    sub->AddMember(eased);
    const Bytes bytes = StoreScene(*scene);
    ReleaseSceneGraph(scene.Get());
    return bytes;
}

// A scene whose one member is a linear controller with another linear
// controller where its ease list belongs.
Bytes MisplacedEaseList()
{
    ref_ptr<CLinearFloatCtrl> holder(new CLinearFloatCtrl), misplaced(new CLinearFloatCtrl);
    const Bytes record =
        SceneForms::SpliceRecord(SceneForms::StoreRecord(holder.Get()), "Engine::Scene::CEaseCurveList", 2,
                                 SceneForms::StoreRecord(misplaced.Get()));
    ReleaseSceneGraph(holder.Get());
    ReleaseSceneGraph(misplaced.Get());
    return SceneForms::SRaw().SceneHead(261).U32(1).Raw(record).bytes;
}

// A scene whose one member is a vector controller naming X twice, the
// first X eased by a step controller.
Bytes PropertyNamedTwice()
{
    uint32_t stepId = 0;
    return SceneForms::SRaw().SceneHead(261).U32(1).Raw(SceneForms::VectorNamingXTwice(stepId)).bytes;
}

// One sub-scene: the head of a chain whose paths double with every level,
// as deep as the reader takes; every controller of a chain eased by the
// next, deepest first; many members; vector controllers each both
// components of the one above (the last ones hold vectors where floats
// belong, which the evaluation refuses).
void WriteSharedChains(const std::string& folder)
{
    using SceneChains::ELink;
    const auto write = [&](const char* name, const std::function<void(CScene&)>& fill) {
        CSceneHolder scene;
        fill(*scene);
        Write(folder + "/" + name, StoreScene(*scene));
    };
    const int nested = SceneChains::kLongestNestedChain;
    write("ease_twice_chain.scn", [&](CScene& scene) {
        SceneChains::AddChain(scene, SceneChains::MakeLinearChain(nested, ELink::EaseTwice), false);
    });
    write("ease_and_mult_chain.scn", [&](CScene& scene) {
        SceneChains::AddChain(scene, SceneChains::MakeLinearChain(nested, ELink::EaseAndMult), false);
    });
    write("member_chain.scn",
          [](CScene& scene) { SceneChains::AddChain(scene, SceneChains::MakeLinearChain(24, ELink::EaseOnce), true); });
    write("many_members.scn", [](CScene& scene) { SceneChains::AddManyMembers(scene, 24); });
    write("members_sharing_a_curve.scn", [](CScene& scene) { SceneChains::AddMembersSharingACurve(scene, 70); });
    write("one_curve_many_times.scn", [](CScene& scene) { SceneChains::AddOneCurveManyTimes(scene, 100); });
    write("vector_shared_by_both.scn", [](CScene& scene) {
        ref_ptr<CSubScene> sub(new CSubScene);
        sub->AddMember(SceneChains::MakeSharedByBothComponents(kMaxRecordDepth - 6, nullptr).front());
        scene.AddMember(sub);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    RegisterSceneTypes();
    const std::string folder = argv[1];
    const Bytes every = EveryClass();
    Write(folder + "/every_class.scn", every);
    Bytes v260 = every;
    v260[4] = 0x04; // version 260: the same records
    Write(folder + "/v260.scn", v260);
    Write(folder + "/old_members.scn", SceneForms::NestedOldMembers(3));
    Write(folder + "/old_members_too_deep.scn", SceneForms::NestedOldMembers(kMaxRecordDepth + 2));
    // Stored next IDs far above any counter the fuzz target reaches by itself.
    Write(folder + "/cycle_v259.scn", SceneForms::Version259Cycle(0x40000000));
    Write(folder + "/cycle_old_member.scn", SceneForms::OldMemberCycle(0x40000000));
    Write(folder + "/misplaced_ease_list.scn", MisplacedEaseList());
    Write(folder + "/property_named_twice.scn", PropertyNamedTwice());
    WriteSharedChains(folder);
    return 0;
}
