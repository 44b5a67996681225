/*
 * Checks how a scene maps time, links its members and drives their controllers, and that it lets
 * go of everything at the end. Most tests share a fixture that chains scene, sub-scene, animatable
 * and controller. Because the probe controller returns the time it is asked for plus an offset,
 * the value found in m_a tells at which time an evaluation ran, or that none did. Scene state
 * outside the objects is reset around each test.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneState.h"
#include "engine/scene/SceneTypes.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

namespace SceneTest {
namespace {

TEST(SceneCoreScene, MapSceneTime)
{
    struct SCase
    {
        double start, end;
        int mode;
        bool unbounded;
        double t, expected;
    };
    // With range 0 to 50, t = 120 leaves remainder 20 after two repeats: mode 0 gives 20 and mode
    // 1 counts back from the end, 50 - 20 = 30. Mode 2 turns round on odd repeats, so 60 gives 50
    // - 10 = 40 while 110 gives 10. An empty range has no remainder to take and gives start + t,
    // 10 + 5 = 15. The unlisted mode 7 behaves like mode 0.
    const SCase cases[] = {
        {0, 50, 0, false, 120, 20},
        {0, 50, 0, false, -10, -10}, // the remainder keeps the sign of t
        {0, 50, 1, false, 120, 30},
        {0, 50, 2, false, 60, 40},
        {0, 50, 2, false, 110, 10},
        {0, 50, 1, true, 5, 2147483387.0},
        {10, 10, 0, false, 5, 15},
        {0, 50, 7, false, 120, 20},
        {0, 50, 2, false, 50.0 * (3e9 + 1) + 10, 40}, // more repeats than a 32-bit count holds
    };
    for (const SCase& c : cases) {
        STimeSettings settings;
        settings.start = c.start, settings.end = c.end, settings.mode = c.mode, settings.unbounded = c.unbounded;
        EXPECT_DOUBLE_EQ(CScene::MapSceneTime(settings, c.t), c.expected)
            << c.start << ".." << c.end << " mode " << c.mode << " t " << c.t;
    }
}

class SceneCoreSceneGraph : public ::testing::Test
{
protected:
    SceneCoreSceneGraph()
    {
        ResetSceneState();
        scene = ref_ptr<CScene>(new CScene);
        subScene = unlink(new CSubScene);
        object = unlink(new CProbeAnimatable);
        controller = unlink(new CProbeController);
        // Slot 0 is property A, which is why the tests below watch m_a.
        object->ReplaceController(0, controller);
        scene->AddMember(subScene);
        subScene->AddMember(object);
    }
    ~SceneCoreSceneGraph() override
    {
        // The scene is not handed to unlink, so it has to be emptied and unlinked here.
        scene->RemoveAllMembers();
        scene->DropAllReferences();
        ResetSceneState();
    }

    // Declared first and so destroyed last: the controllers are released after the fixture's other
    // pointers have gone.
    CUnlinkAtEnd unlink;
    ref_ptr<CScene> scene;
    ref_ptr<CSubScene> subScene;
    ref_ptr<CProbeAnimatable> object;
    ref_ptr<CProbeController> controller;
};

TEST_F(SceneCoreSceneGraph, AddMemberLinksOnceAndAnnounces)
{
    EXPECT_STREQ(scene->GetName().c_str(), "Default Scene");
    EXPECT_STREQ(scene->GetSubAnimName(0).c_str(), "SubScene1");
    EXPECT_EQ(subScene->GetScene(), scene.get_raw());
    EXPECT_EQ(object->GetDependent(0).get_raw(), subScene.get_raw());

    auto listener = unlink(new CListener);
    auto second = unlink(new CProbeAnimatable);
    // The listener must depend on the object before it joins, or it would miss the announcement.
    listener->AddReference(second, 0);
    EXPECT_TRUE(subScene->AddMember(second));
    EXPECT_EQ(listener->m_messages, std::vector<int>{kMessageMemberAdded});
    EXPECT_FALSE(subScene->AddMember(second));
    // A refused duplicate announces nothing.
    EXPECT_EQ(listener->m_messages.size(), 1u);
    EXPECT_EQ(subScene->GetMemberCount(), 2);
    EXPECT_FALSE(subScene->AddMember(subScene)); // itself
    EXPECT_FALSE(subScene->AddMember(nullptr));
}

TEST_F(SceneCoreSceneGraph, MemberTakenOutCanJoinAgain)
{
    // A sub-scene's members sit in its controller slots, so emptying slot 0 takes the object out.
    subScene->RemoveController(0);
    EXPECT_EQ(subScene->IndexOfMember(object), -1);
    EXPECT_TRUE(subScene->AddMember(object));
    EXPECT_FALSE(subScene->AddMember(object));
    EXPECT_EQ(subScene->IndexOfMember(object), 0);
    subScene->RemoveAllMembers();
    EXPECT_TRUE(subScene->AddMember(object));
    scene->RemoveController(0);
    EXPECT_TRUE(scene->AddMember(subScene));
    EXPECT_EQ(scene->GetMemberCount(), 1);
}

TEST_F(SceneCoreSceneGraph, ResetToStartTimeWritesEveryMemberAtZero)
{
    controller->m_keys = 1; // constant: skipped by an ordinary evaluation
    controller->m_offset = 7.0f; // value at 0 is 7
    subScene->SetEnabled(false); // evaluated all the same
    scene->GetTimeSettings().time = 33.0;
    scene->GetTimeSettings().start = 2.0;
    scene->ResetToStartTime();
    // The members are evaluated at 0, not at the mapped time 2, which would have given 2 + 7 = 9.
    EXPECT_EQ(object->m_a, 7.0f);
    EXPECT_EQ(scene->GetTimeSettings().time, 0.0);
    // Time 0 is still mapped for current: start 2 + 0 = 2.
    EXPECT_EQ(scene->GetTimeSettings().current, 2.0);
    EXPECT_FALSE(CAnimatable::IsForcedEvaluation());

    // Re-entry is guarded: under the flag nothing runs.
    object->m_a = 0.0f;
    {
        // The scope raises the same flag that a reset raises for itself, so the call returns
        // without writing.
        CForcedEvaluationScope forced;
        scene->ResetToStartTime();
    }
    EXPECT_EQ(object->m_a, 0.0f);
}

TEST_F(SceneCoreSceneGraph, RewindEvaluatesEnabledSubScenesAtTheMappedTime)
{
    scene->GetTimeSettings().start = 3.0;
    scene->Rewind();
    EXPECT_EQ(object->m_a, 3.0f);
    subScene->SetEnabled(false);
    scene->GetTimeSettings().start = 4.0;
    scene->Rewind();
    // Still 3 from the first rewind; an evaluation would have written 4.
    EXPECT_EQ(object->m_a, 3.0f);
}

TEST_F(SceneCoreSceneGraph, ChangedControllerReevaluatesAtTheSceneTime)
{
    scene->GetTimeSettings().current = 12.0;
    // The message climbs from the controller through the object and sub-scene to reach the scene's
    // time.
    controller->NotifyDependents(kMessageValueChanged, true);
    EXPECT_EQ(object->m_a, 12.0f);
    EXPECT_TRUE(object->IsDirty());
    EXPECT_FALSE(CAnimatable::IsForcedEvaluation());
}

TEST_F(SceneCoreSceneGraph, SubSceneWithoutItsSceneFirstIsLeftAlone)
{
    // Something else depends on the sub-scene first: it is not its scene.
    auto other = unlink(new CListener);
    scene->RemoveAllMembers();
    subScene = unlink(new CSubScene);
    subScene->AddMember(object);
    other->AddReference(subScene, 0);
    scene->AddMember(subScene);
    // The scene takes first place even though the listener was there before it.
    ASSERT_EQ(subScene->GetDependent(0).get_raw(), scene.get_raw());
    subScene->RemoveDependent(scene);
    scene->AddMember(subScene);
    // After its link is removed, adding the scene again does not put it back in front. GetScene
    // looks at the first dependent, so it now finds none.
    ASSERT_NE(subScene->GetDependent(0).get_raw(), scene.get_raw());
    ASSERT_EQ(subScene->GetScene(), nullptr);

    // A marker no evaluation here would produce: the controller would write its time, which is not
    // negative.
    object->m_a = -1.0f;
    subScene->OnNotify(controller, kMessageValueChanged);
    scene->ResetToStartTime();
    EXPECT_EQ(object->m_a, -1.0f);
}

TEST_F(SceneCoreSceneGraph, RemovingMembersReleasesTheirControllers)
{
    auto listener = unlink(new CListener);
    listener->AddReference(subScene, 0);
    subScene->RemoveController(0);
    EXPECT_EQ(subScene->GetMemberCount(), 0);
    // Once from the sub-scene, once passed on from the member as it lets go.
    EXPECT_EQ(listener->m_messages, (std::vector<int>{kMessageDropped, kMessageDropped}));
    // Leaving the sub-scene also stripped the object of its own controller.
    EXPECT_EQ(object->GetControllerCount(), 0);

    scene->RemoveController(0);
    EXPECT_EQ(scene->GetMemberCount(), 0);
    EXPECT_EQ(subScene->GetReferenceCount(), 0);
}

// Built without the fixture, because unlink would hold references and keep the objects alive.
TEST(SceneCoreScene, ReleasedSceneFreesItsWholeGraph)
{
    ResetSceneState();
    Engine::weak_ref_ptr<CReferenceTarget> watchSub, watchObject, watchController;
    {
        ref_ptr<CScene> scene(new CScene);
        ref_ptr<CSubScene> subScene(new CSubScene);
        ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
        ref_ptr<CProbeController> controller(new CProbeController);
        object->ReplaceController(1, controller);
        subScene->AddMember(object);
        scene->AddMember(subScene);
        // Weak references don't prolong life, so they can tell after the block whether anything
        // still holds the objects.
        watchSub = subScene, watchObject = object, watchController = controller;
        // The place file's release: remove every sub-scene, then unlink.
        scene->RemoveAllMembers();
        scene->DropAllReferences();
    }
    EXPECT_FALSE(watchSub.IsValid());
    EXPECT_FALSE(watchObject.IsValid());
    EXPECT_FALSE(watchController.IsValid());
}

} // namespace
} // namespace SceneTest
