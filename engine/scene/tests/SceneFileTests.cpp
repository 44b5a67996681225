#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/RGBAController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/Vector3Controller.h"
#include "engine/scene/tests/SceneFileForms.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Scene;
using Bytes = std::vector<uint8_t>;

using SceneForms::SRaw;
using SceneForms::Store;

Bytes StoreScene(CScene& scene)
{
    return Store([&](CArchive& archive) { scene.Serialize(archive); });
}

// Each test starts with an empty object map and a scene that is unlinked
// at the end (the reference links hold both ways).
class SceneFile : public ::testing::Test
{
protected:
    SceneFile() { ClearObjectMap(); }
    ~SceneFile() override
    {
        ClearObjectMap();
        for (auto& made : m_made)
            ReleaseSceneGraph(made.Get());
    }
    template <class T> ref_ptr<T> Keep(ref_ptr<T> object)
    {
        m_made.push_back(ref_ptr<CAnimatable>(object.Get()));
        return object;
    }
    ref_ptr<CScene> Load(const Bytes& bytes)
    {
        ref_ptr<CScene> scene = Keep(ref_ptr<CScene>(new CScene));
        CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CArchive archive(file, false);
        scene->Serialize(archive);
        return scene;
    }
    std::string LoadError(const Bytes& bytes)
    {
        try {
            Load(bytes);
        } catch (const CException& error) {
            return error.GetMessage().c_str();
        }
        return "no error";
    }
    ref_ptr<CSubScene> FirstSubScene(const ref_ptr<CScene>& scene)
    {
        return dynamic_ref_cast<CSubScene>(scene->GetMember(0));
    }

    std::vector<ref_ptr<CAnimatable>> m_made;
};

TEST_F(SceneFile, WrittenSceneReadsBackSharedAndRewritesByteForByte)
{
    ref_ptr<CScene> scene = Keep(ref_ptr<CScene>(new CScene));
    ref_ptr<CSubScene> subScene(new CSubScene);
    subScene->SetSubSceneTime(4.5);
    subScene->SetEnabled(false);
    scene->AddMember(subScene);
    ref_ptr<CVector3Controller> vector(new CVector3Controller);
    ref_ptr<CLinearFloatCtrl> shared(new CLinearFloatCtrl);
    shared->SetValue(2.0, Reflection::CValue(10.0f), 1);
    vector->ReplaceController(0, shared);
    vector->ReplaceController(2, shared);
    vector->SetStored(false);
    subScene->AddMember(vector);
    ref_ptr<CBezierFloatCtrl> bezier(new CBezierFloatCtrl);
    ref_ptr<CLinearFloatCtrl> ease(new CLinearFloatCtrl);
    ease->DeleteKeys(0);
    bezier->AddEaseCurve(ease);
    bezier->SetOutOfRangeType(3, CController::kAfter);
    subScene->AddMember(bezier);
    const Bytes written = StoreScene(*scene);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(Bytes({0x53, 0x43, 0x45, 0x4E, 0x05, 0x01, 0x00, 0x00}), Bytes(written.begin(), written.begin() + 8));

    ref_ptr<CScene> read = Load(written);
    ref_ptr<CSubScene> readSub = FirstSubScene(read);
    ASSERT_TRUE(readSub.IsValid());
    EXPECT_STREQ("SubScene1", readSub->GetNameChars());
    EXPECT_EQ(4.5, readSub->GetSubSceneTime());
    EXPECT_FALSE(readSub->IsEnabled());
    ASSERT_EQ(2, readSub->GetMemberCount());
    auto readVector = dynamic_ref_cast<CVector3Controller>(readSub->GetMember(0));
    ASSERT_TRUE(readVector.IsValid());
    EXPECT_FALSE(readVector->IsStored());
    EXPECT_EQ(readVector->GetController(0).Get(), readVector->GetController(2).Get());
    EXPECT_NE(readVector->GetController(0).Get(), readVector->GetController(1).Get());
    auto readBezier = dynamic_ref_cast<CBezierFloatCtrl>(readSub->GetMember(1));
    ASSERT_TRUE(readBezier.IsValid());
    EXPECT_EQ(3, readBezier->GetOutOfRangeType(CController::kAfter));
    ASSERT_TRUE(readBezier->GetEaseList().IsValid());
    EXPECT_EQ(1, readBezier->GetEaseList()->GetCurveCount());

    EXPECT_EQ(written, StoreScene(*read));
}

TEST_F(SceneFile, RecordsAreSharedByClassAndId)
{
    ref_ptr<CLinearFloatCtrl> linear = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    const Bytes twice = Store([&](CArchive& archive) {
        WriteAnimatableRef(archive, 261, linear.Get());
        WriteAnimatableRef(archive, 261, linear.Get());
    });
    ClearObjectMap();
    CMemoryFile file(twice.data(), int32_t(twice.size()));
    CArchive archive(file, false);
    ref_ptr<CAnimatable> first = Keep(ReadAnimatableRef(archive, 261, nullptr));
    ref_ptr<CAnimatable> second = ReadAnimatableRef(archive, 261, nullptr);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(file.GetSize(), file.Tell()); // the second record was the header alone
}

TEST_F(SceneFile, AnIdTakenByAnotherClassGetsAFreshIdBeforeItIsWritten)
{
    ref_ptr<CScene> scene = Keep(ref_ptr<CScene>(new CScene));
    ref_ptr<CSubScene> subScene(new CSubScene);
    scene->AddMember(subScene);
    ref_ptr<CLinearFloatCtrl> linear(new CLinearFloatCtrl);
    ref_ptr<CStepBoolCtrl> step(new CStepBoolCtrl);
    step->SetObjectId(linear->GetObjectId());
    subScene->AddMember(linear);
    subScene->AddMember(step);
    const Bytes written = StoreScene(*scene);
    EXPECT_NE(linear->GetObjectId(), step->GetObjectId());

    ref_ptr<CSubScene> readSub = FirstSubScene(Load(written));
    ASSERT_EQ(2, readSub->GetMemberCount());
    EXPECT_TRUE(dynamic_ref_cast<CLinearFloatCtrl>(readSub->GetMember(0)).IsValid());
    EXPECT_TRUE(dynamic_ref_cast<CStepBoolCtrl>(readSub->GetMember(1)).IsValid());
    EXPECT_EQ(step->GetObjectId(), readSub->GetMember(1)->GetObjectId());
}

TEST_F(SceneFile, OlderScenesAndNullMembers)
{
    // Version 258: one sub-scene without a count, named by the reader.
    ref_ptr<CScene> old = Load(SRaw().SceneHead(258).U32(0).bytes);
    ASSERT_EQ(1, old->GetMemberCount());
    EXPECT_STREQ("SubScene1", FirstSubScene(old)->GetNameChars());

    // Version 261: a "NULL" record adds nothing; the next record still loads.
    ref_ptr<CSubScene> subScene = Keep(ref_ptr<CSubScene>(new CSubScene));
    subScene->SetName("Kept");
    const Bytes record = Store([&](CArchive& archive) { WriteAnimatableRef(archive, 261, subScene.Get()); });
    ClearObjectMap();
    ref_ptr<CScene> withNull = Load(SRaw().SceneHead(261).U32(2).Str("NULL").Raw(record).bytes);
    ASSERT_EQ(1, withNull->GetMemberCount());
    EXPECT_STREQ("Kept", FirstSubScene(withNull)->GetNameChars());
}

TEST_F(SceneFile, ControllerUnderAnUnknownPropertyIsDroppedAndStoredFlagFromBit31)
{
    ref_ptr<CLinearFloatCtrl> first = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    ref_ptr<CLinearFloatCtrl> second = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    const Bytes one = Store([&](CArchive& a) { WriteAnimatableRef(a, 261, first.Get()); });
    const Bytes two = Store([&](CArchive& a) { WriteAnimatableRef(a, 261, second.Get()); });
    ClearObjectMap();
    SRaw raw;
    raw.Str("Engine::Scene::CVector2Controller").U32(4242);
    raw.Chunk(kAnimatableChunkId, 258).U32(0x80000000u).Str("Engine::Scene::CVector2Controller").U32(2);
    raw.Str("Q").Raw(one).Str("Y").Raw(two).Chunk(0x1080, 1).U32(0).U32(0);
    CMemoryFile file(raw.bytes.data(), int32_t(raw.bytes.size()));
    CArchive archive(file, false);
    auto vector = dynamic_ref_cast<CVector2Controller>(Keep(ReadAnimatableRef(archive, 261, nullptr)));
    ASSERT_TRUE(vector.IsValid());
    EXPECT_FALSE(vector->IsStored());
    EXPECT_EQ(0, vector->GetFlags() & int32_t(0x80000000u));
    EXPECT_EQ(4242u, vector->GetObjectId());
    EXPECT_NE(first->GetObjectId(), vector->GetController(0)->GetObjectId());
    EXPECT_EQ(second->GetObjectId(), vector->GetController(1)->GetObjectId());
}

TEST_F(SceneFile, BadInputGivesClearErrors)
{
    ref_ptr<CScene> scene = Keep(ref_ptr<CScene>(new CScene));
    ref_ptr<CSubScene> outer(new CSubScene);
    ref_ptr<CSubScene> inner(new CSubScene);
    scene->AddMember(outer);
    outer->AddMember(inner);
    outer->AddMember(ref_ptr<CAnimatable>(new CLinearFloatCtrl));
    const Bytes good = StoreScene(*scene);

    Bytes wrongId = good;
    wrongId[0] ^= 1;
    Bytes oldVersion = good;
    oldVersion[4] = 0;
    oldVersion[5] = 1; // 256
    Bytes cut(good.begin(), good.end() - 3);
    // The inner sub-scene's chunk id is the second "SBSC" in the file.
    Bytes wrongSubScene = good;
    const Bytes sbsc{0x53, 0x42, 0x53, 0x43};
    auto at = std::search(wrongSubScene.begin(), wrongSubScene.end(), sbsc.begin(), sbsc.end());
    at = std::search(at + 1, wrongSubScene.end(), sbsc.begin(), sbsc.end());
    ASSERT_NE(wrongSubScene.end(), at);
    *at = 'X';
    // The inner sub-scene renamed to the outer one's ID: itself as member.
    auto replaceId = [&](uint32_t from, uint32_t to) {
        Bytes changed = good;
        for (size_t i = 0; i + 4 <= changed.size(); ++i) {
            uint32_t v = uint32_t(changed[i]) | uint32_t(changed[i + 1]) << 8 | uint32_t(changed[i + 2]) << 16 |
                uint32_t(changed[i + 3]) << 24;
            if (v == from)
                for (int b = 0; b < 4; ++b)
                    changed[i + b] = uint8_t(to >> (8 * b));
        }
        return changed;
    };
    const Bytes ownMember = replaceId(inner->GetObjectId(), outer->GetObjectId());
    Bytes unknownClass = good;
    const std::string name = "CLinearFloatCtrl";
    auto cls = std::search(unknownClass.begin(), unknownClass.end(), name.begin(), name.end());
    ASSERT_NE(unknownClass.end(), cls);
    *cls = 'X';

    const struct
    {
        const Bytes& bytes;
        const char* message;
    } cases[] = {
        {wrongId, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {oldVersion, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {wrongSubScene, "SubScene serialization error"},
        {cut, "Archive serialization error: Cannot read"},
        {unknownClass, "unknown class \"Engine::Scene::XLinearFloatCtrl\""},
        {ownMember, "is part of itself"},
    };
    for (const auto& c : cases) {
        ClearObjectMap();
        EXPECT_NE(std::string::npos, LoadError(c.bytes).find(c.message)) << c.message << ": " << LoadError(c.bytes);
    }
}

TEST_F(SceneFile, AnObjectWhoseRecordFailsBeforeItEntersTheObjectMapIsFreed)
{
    // A version-259 scene: the reader makes its sub-scene itself, and that
    // one enters the object map only with a newer chunk. Its first member
    // is read and linked to it, the second one's class is unknown. The
    // release of a failed read found the sub-scene neither in the map nor
    // linked, and the sub-scene and its member kept each other alive.
    const uint32_t counter = CAnimatable::GetObjectCounter();
    const uint32_t next = counter + 0x10000000; // above every ID of this process
    SRaw raw;
    raw.SceneHead(259, next).U32(1);
    raw.Chunk(kSubSceneChunkId, 260).Str("S").U32(2).U32(0).U32(0).U32(1);
    raw.OldMemberHead(SceneForms::kSubSceneClass).Chunk(kSubSceneChunkId, 261);
    raw.EmptyAnimatable(SceneForms::kSubSceneClass);
    raw.Str("M").U32(0).U32(0).U32(0).U32(1);
    raw.OldMemberHead("Engine::Scene::CNoSuchClass");
    ClearObjectMap();
    EXPECT_NE(std::string::npos, LoadError(raw.bytes).find("unknown class")) << LoadError(raw.bytes);
    ClearObjectMap();
    EXPECT_LT(CAnimatable::GetHighestLiveObjectId(nullptr), next) << "an object of the failed read is alive";
    CAnimatable::SetObjectCounter(counter);
}

TEST_F(SceneFile, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
    const std::string error = LoadError(SRaw().SceneHead(261).U32(0x7FFFFFFF).bytes);
    EXPECT_NE(std::string::npos, error.find("Archive serialization error: Cannot read")) << error;
}

TEST_F(SceneFile, ReflectionCreatesByNameOnlyWhatCanBeMade)
{
    Reflection::CTypeRegistry& registry = Reflection::GetTypeRegistry();
    const std::vector<Reflection::CValue> arguments{Reflection::CValue(static_cast<IAnimatableTarget*>(nullptr))};
    for (const char* name : {"Engine::Scene::CStdController", "Engine::Scene::CAnimatable"}) {
        Reflection::CTypeInfo* type = registry.FindType(name);
        ASSERT_NE(nullptr, type) << name;
        EXPECT_ANY_THROW(CreateInstanceAs<CAnimatable>(type, arguments)) << name;
    }
    EXPECT_EQ(Reflection::GetType<Geometry::CVector4>(),
              CClassDir::FindValueType(registry.FindType("Engine::Scene::CRGBAController")));
    auto linear = dynamic_ref_cast<CLinearFloatCtrl>(
        Keep(CreateInstanceAs<CAnimatable>(registry.FindType("Engine::Scene::CLinearFloatCtrl"), arguments)));
    ASSERT_TRUE(linear.IsValid());
    ASSERT_EQ(1, linear->GetKeyCount());
    EXPECT_EQ(0.0, linear->GetKeyTime(0));
}

TEST_F(SceneFile, NoMembershipReadFromAFileMakesACycle)
{
    // The sub-scene a version-259 scene makes itself and an old-form member
    // are objects the reader creates outside the record path; a record that
    // names them from inside must be refused like any object inside itself.
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"version 259", SceneForms::Version259Cycle()},
        {"old-form member", SceneForms::OldMemberCycle()},
    };
    for (const auto& c : cases) {
        ClearObjectMap();
        const std::string error = LoadError(c.bytes);
        EXPECT_NE(std::string::npos, error.find("is part of itself")) << c.name << ": " << error;
    }
}

TEST_F(SceneFile, OldFormMembersShareTheNestingLimit)
{
    EXPECT_EQ("no error", LoadError(SceneForms::NestedOldMembers(kMaxRecordDepth - 2)));
    ClearObjectMap();
    const std::string error = LoadError(SceneForms::NestedOldMembers(kMaxRecordDepth + 1));
    EXPECT_NE(std::string::npos, error.find("nested too deeply")) << error;
}

TEST_F(SceneFile, AnObjectOfTheWrongClassInACurveListSlotIsFreed)
{
    // A linear controller whose ease-list record is another linear
    // controller: that one is read, does not fit and must not keep itself
    // alive through its own curve lists.
    ref_ptr<CLinearFloatCtrl> holder = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    ref_ptr<CLinearFloatCtrl> misplaced = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    const uint32_t misplacedId = misplaced->GetObjectId();
    const Bytes misplacedRecord = SceneForms::StoreRecord(misplaced.Get());
    for (const char* list : {"Engine::Scene::CEaseCurveList", "Engine::Scene::CMultCurveList"}) {
        const Bytes bytes = SceneForms::SpliceRecord(SceneForms::StoreRecord(holder.Get()), list, 2, misplacedRecord);
        // The same record again, by ID only: it answers the object read in the slot.
        const Bytes again = SRaw().Str("Engine::Scene::CLinearFloatCtrl").U32(misplacedId).bytes;
        Bytes both = bytes;
        both.insert(both.end(), again.begin(), again.end());
        ClearObjectMap();
        CMemoryFile file(both.data(), int32_t(both.size()));
        CArchive archive(file, false);
        ref_ptr<CAnimatable> read = ReadAnimatableRef(archive, 261, nullptr);
        ref_ptr<CAnimatable> dropped = ReadAnimatableRef(archive, 261, nullptr);
        ASSERT_TRUE(read.IsValid()) << list;
        ASSERT_TRUE(dropped.IsValid()) << list;
        ASSERT_NE(read.Get(), dropped.Get()) << list;
        ClearObjectMap();
        ReleaseSceneGraph(read.Get());
        EXPECT_EQ(1, dropped->GetRefCount()) << list << ": something still holds the dropped object";
    }
}

TEST_F(SceneFile, AControllerASecondEntryOfItsPropertyReplacesIsFreedWithItsCurves)
{
    // A vector controller whose record names X twice: the first X, eased
    // by a step controller, is replaced by the second entry. Released with
    // its own links only, it left the step controller and that one's lists,
    // linked both ways, alive.
    uint32_t stepId = 0;
    Bytes record = SceneForms::VectorNamingXTwice(stepId);
    // The step controller again, by ID only: it answers the object read.
    const Bytes again = SRaw().Str("Engine::Scene::CStepBoolCtrl").U32(stepId).bytes;
    record.insert(record.end(), again.begin(), again.end());

    ClearObjectMap();
    CMemoryFile file(record.data(), int32_t(record.size()));
    CArchive archive(file, false);
    ref_ptr<CAnimatable> read = ReadAnimatableRef(archive, 261, nullptr);
    ref_ptr<CAnimatable> curve = ReadAnimatableRef(archive, 261, nullptr);
    ASSERT_TRUE(read.IsValid());
    ASSERT_TRUE(dynamic_ref_cast<CStepBoolCtrl>(curve).IsValid());
    EXPECT_EQ(0, dynamic_ref_cast<CStdController>(read->GetController(0))->GetEaseList()->GetCurveCount())
        << "the second X is in place";
    ClearObjectMap();
    ReleaseSceneGraph(read.Get());
    EXPECT_EQ(0, curve->GetReferenceCount()) << "the curve still holds its lists";
    EXPECT_EQ(1, curve->GetRefCount()) << "something still holds the curve";
}

TEST_F(SceneFile, ReadingNeverLetsANewObjectTakeALiveId)
{
    // Objects made before the read, and the sub-scene an old scene's reader
    // makes for itself, keep their IDs: a later object gets none of them.
    for (int i = 0; i < 50; ++i)
        Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    const uint32_t before = CAnimatable::GetObjectCounter();
    ref_ptr<CScene> scene = Load(SRaw().SceneHead(258, 1001).U32(0).bytes);
    ref_ptr<CLinearFloatCtrl> fresh = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    EXPECT_GE(fresh->GetObjectId(), before);
    EXPECT_NE(FirstSubScene(scene)->GetObjectId(), fresh->GetObjectId());
}

TEST_F(SceneFile, ACurveOfAnotherValueTypeEasesNothing)
{
    ref_ptr<CLinearFloatCtrl> linear = Keep(ref_ptr<CLinearFloatCtrl>(new CLinearFloatCtrl));
    linear->SetValue(2.0, Reflection::CValue(10.0f), 1);
    linear->AddEaseCurve(ref_ptr<CController>(new CStepBoolCtrl));
    ASSERT_EQ(1, linear->GetEaseList()->GetCurveCount());
    Reflection::CValue value;
    EXPECT_NO_THROW(linear->GetValue(1.0, value));
    EXPECT_FLOAT_EQ(5.0f, Reflection::CastValue<float>(value));
}

TEST_F(SceneFile, ReleasingALongChainOfControllersNeverRecursesDownIt)
{
    // Vector controllers, each the X component of the next (a file shares
    // them by ID); the sub-scene holds the top one. An object whose last
    // dependent goes releases itself and so the one below it: released from
    // the top, the chain recursed as deep as it was long, and ran out of
    // this stack (128 KiB, a main thread's has 8 MiB) within a few hundred
    // links; now the release takes the same stack at any length.
    constexpr int kLength = 2000;
    ref_ptr<CScene> scene = Keep(ref_ptr<CScene>(new CScene));
    ref_ptr<CSubScene> sub(new CSubScene);
    scene->AddMember(sub);
    ref_ptr<CVector2Controller> bottom(new CVector2Controller);
    ref_ptr<CVector2Controller> top = bottom;
    const int x = top->IndexOfSubAnimName("X", true);
    for (int i = 1; i < kLength; ++i) {
        ref_ptr<CVector2Controller> next(new CVector2Controller);
        next->ReplaceController(x, ref_ptr<CController>(top.Get()));
        top = next;
    }
    sub->AddMember(top);
    const Engine::weak_ref_ptr<CVector2Controller> watchTop = top, watchBottom = bottom;
    top = nullptr;
    bottom = nullptr;

    SceneTest::OnAStackOf(128 * 1024, [&] { ReleaseSceneGraph(scene.Get()); });
    EXPECT_EQ(0, sub->GetMemberCount());
    sub = nullptr;
    EXPECT_FALSE(watchTop.IsValid());
    EXPECT_FALSE(watchBottom.IsValid());
}

} // namespace
