/*
 * Checks how an animatable works with its controllers: evaluation, recording, messages, release,
 * names and the defaults taken from the class directory. The fixture resets the shared scene state
 * and makes one object whose property A is driven by a probe controller, while B has none. Tests
 * set the probes' public fields, drive the object, then compare what was written, stored or sent.
 * Where messages matter, a listener is hung above the object to collect them.
 */
#include "engine/scene/Animatable.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Reflector.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/DefaultController.h"
#include "engine/scene/SceneState.h"
#include "engine/scene/SceneTypes.h"
#include "engine/scene/ValueTypeAttribute.h"
#include "engine/scene/tests/SceneProbes.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

namespace SceneTest {
namespace {

using Engine::Reflection::CValue;
using Engine::Reflection::GetType;

class SceneCoreAnimatable : public ::testing::Test
{
protected:
    SceneCoreAnimatable()
    {
        ResetSceneState();
        object = unlink(new CProbeAnimatable);
        controller = unlink(new CProbeController);
        object->ReplaceController(0, controller); // drives A
    }
    ~SceneCoreAnimatable() override { ResetSceneState(); }

    // Declared before the two pointers, so it is destroyed after them.
    CUnlinkAtEnd unlink;
    ref_ptr<CProbeAnimatable> object;
    ref_ptr<CProbeController> controller;
};

TEST_F(SceneCoreAnimatable, PairsFollowTheRegisteredProperties)
{
    // B counts as a pair although nothing drives it.
    ASSERT_EQ(object->GetControllerCount(), 2);
    EXPECT_STREQ(object->GetSubAnimName(0).c_str(), "A");
    EXPECT_STREQ(object->GetSubAnimName(1).c_str(), "B");
    EXPECT_EQ(object->GetSubAnimType(1).type, GetType<float>());
    EXPECT_EQ(object->IndexOfSubAnimName("B", true), 1);
    EXPECT_EQ(object->IndexOfSubAnimName("C"), -1);
    EXPECT_STREQ(object->GetClassName().c_str(), "CProbeAnimatable");
    EXPECT_EQ(object->GetSubAnim(0).get_raw(), controller.get_raw());
    // The link runs both ways: the object refers to the controller, and the controller lists the
    // object as a dependent.
    EXPECT_EQ(controller->GetDependent(0).get_raw(), object.get_raw());
}

TEST_F(SceneCoreAnimatable, ObjectIdsComeFromTheCounter)
{
    // The fixture's object has already used an id, so the test compares with the counter as it
    // stands and not with fixed numbers.
    const uint32_t next = CAnimatable::GetObjectCounter();
    auto a = unlink(new CProbeAnimatable);
    auto b = unlink(new CProbeAnimatable);
    EXPECT_EQ(a->GetObjectId(), next);
    EXPECT_EQ(b->GetObjectId(), next + 1);
}

TEST_F(SceneCoreAnimatable, OneKeyControllerIsWrittenOnlyWhenForced)
{
    // The probe gives the time as its value. With one key the plain pass leaves A at 0, and the
    // same call under the forced scope writes 3; with two keys no force is needed.
    controller->m_keys = 1;
    object->Evaluate(3.0);
    EXPECT_EQ(object->m_a, 0.0f);
    {
        CForcedEvaluationScope forced;
        object->Evaluate(3.0);
    }
    EXPECT_EQ(object->m_a, 3.0f);
    EXPECT_FALSE(CAnimatable::IsForcedEvaluation());

    controller->m_keys = 2;
    object->Evaluate(4.0);
    EXPECT_EQ(object->m_a, 4.0f);
    EXPECT_EQ(object->m_b, 0.0f); // no controller, never written
}

TEST_F(SceneCoreAnimatable, ControllerWithoutValueLeavesThePropertyAlone)
{
    // Time 9 lies past the end of the range at 6, where type 5 leaves the controller without a
    // value. The write count is compared too, because writing 42 back would pass the first check.
    controller->m_range = SKeyRange{2.0, 6.0};
    controller->SetOutOfRangeType(5, CController::kAfter);
    object->m_a = 42.0f;
    const int writes = object->m_writes;
    object->Evaluate(9.0);
    EXPECT_EQ(object->m_a, 42.0f);
    EXPECT_EQ(object->m_writes, writes);
}

TEST_F(SceneCoreAnimatable, AbsoluteRecordStoresOnlyChangedValuesOrAFirstKey)
{
    auto listener = unlink(new CListener);
    listener->AddReference(object, 0);
    struct SCase
    {
        float current;
        int keys;
        bool stored;
    };
    // The curve gives 2 at time 2. A current value of 2 with keys is unchanged and not stored, 5
    // differs and is stored, and 2 without keys is stored as the first key.
    for (const SCase& c : {SCase{2.0f, 2, false}, SCase{5.0f, 2, true}, SCase{2.0f, 0, true}}) {
        controller->m_stored.clear();
        controller->m_keys = c.keys;
        object->m_a = c.current;
        listener->m_messages.clear();
        EXPECT_TRUE(object->Record(2.0, true));
        const auto expected = c.stored ? std::vector<std::pair<double, float>>{{2.0, c.current}}
                                       : std::vector<std::pair<double, float>>{};
        EXPECT_EQ(controller->m_stored, expected) << "current " << c.current << " keys " << c.keys;
        // One message goes out in each case, even when no key was stored.
        EXPECT_EQ(listener->m_messages, std::vector<int>{kMessageValueChanged});
    }
    EXPECT_FALSE(CAnimatable::IsForcedEvaluation());
}

TEST_F(SceneCoreAnimatable, RelativeRecordShiftsTheCurveThroughTheCurrentValue)
{
    // The curve gives 2 at time 2, so the current 5.5 needs an offset of 3.5, and the curve moves
    // without a new key.
    object->m_a = 5.5f;
    object->Record(2.0, false);
    EXPECT_TRUE(controller->m_stored.empty());
    EXPECT_FLOAT_EQ(controller->m_offset, 3.5f);
    CValue value;
    controller->GetValue(2.0, value);
    EXPECT_FLOAT_EQ(Engine::Reflection::CastValue<float>(value), 5.5f);
}

TEST_F(SceneCoreAnimatable, HoldBitAbsorbsValueChanges)
{
    object->SetFlags(CAnimatable::kFlagHold);
    // The hold bit catches value changes only; a dropped message passes on and does not mark the
    // object dirty.
    EXPECT_EQ(object->OnNotify(controller, kMessageDropped), kNotifyContinue);
    EXPECT_FALSE(object->IsDirty());
    EXPECT_EQ(object->OnNotify(controller, kMessageValueChanged), kNotifyStop);
    EXPECT_TRUE(object->IsDirty());

    object->SetFlags(0);
    EXPECT_EQ(object->OnNotify(controller, kMessageValueChanged), kNotifyContinue);
    EXPECT_TRUE(object->IsDirty());

    // A held object keeps the change from reaching anything above it.
    auto listener = unlink(new CListener);
    listener->AddReference(object, 0);
    object->SetFlags(CAnimatable::kFlagHold);
    EXPECT_EQ(controller->NotifyDependents(kMessageValueChanged, true), kNotifyStop);
    EXPECT_TRUE(listener->m_messages.empty());
}

TEST_F(SceneCoreAnimatable, LosingTheLastDependentReleasesTheControllers)
{
    auto holder = unlink(new CReferenceTarget);
    holder->AddReference(object, 0);
    // The holder is the object's only dependent, so this takes the last one away. The pairs go as
    // well, which brings the controller count to 0.
    holder->RemoveReference(object);
    EXPECT_EQ(object->GetControllerCount(), 0);
    EXPECT_EQ(object->GetReferenceCount(), 0);
    EXPECT_EQ(controller->GetDependentCount(), 0);
}

TEST_F(SceneCoreAnimatable, RemoveControllerUnlinksAndEmptiesThePair)
{
    // Unlike the loss of the last dependent, this keeps the emptied pair, so the count stays 2 and
    // B keeps its index.
    object->RemoveController(0);
    EXPECT_FALSE(object->GetController(0).IsValid());
    EXPECT_EQ(object->GetControllerCount(), 2);
    EXPECT_EQ(object->GetReferenceCount(), 0);
    EXPECT_EQ(controller->GetReferenceCount(), 0); // its own lists are let go as well
}

TEST_F(SceneCoreAnimatable, NameComesFromAnotherTargetOnly)
{
    EXPECT_STREQ(object->GetName().c_str(), ""); // its own target: no endless recursion

    auto other = unlink(new CProbeAnimatable);
    other->SetTargetValue(CValue(static_cast<CAnimatable*>(controller.get_raw())));
    EXPECT_STREQ(other->GetName().c_str(), "Controller");

    // Two objects naming each other.
    auto first = unlink(new CProbeAnimatable), second = unlink(new CProbeAnimatable);
    // The chain runs from first to second and back to first, and must end in an empty name.
    first->SetTargetValue(CValue(second.get_raw()));
    second->SetTargetValue(CValue(first.get_raw()));
    EXPECT_STREQ(first->GetName().c_str(), "");
}

TEST_F(SceneCoreAnimatable, DefaultControllersComeFromTheClassDirectory)
{
    // One entry for float serves both properties, since A and B have that type.
    CClassDir::Get().SetDefaultController(GetType<float>(), GetType<CProbeController>());
    auto fresh = unlink(new CProbeAnimatable);
    fresh->CreateDefaultControllers();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fresh->GetController(i).IsValid());
        EXPECT_NE(dynamic_cast<CProbeController*>(fresh->GetController(i).get_raw()), nullptr);
    }
    EXPECT_EQ(fresh->GetReferenceCount(), 2);

    // A null type takes the default away again, so the next object finds none for its float
    // properties.
    CClassDir::Get().SetDefaultController(GetType<float>(), nullptr);
    auto bare = unlink(new CProbeAnimatable);
    EXPECT_EQ(EngineTest::ThrownMessage([&] { bare->CreateDefaultControllers(); }),
              "Can't find default controller for type 'float'");
    EXPECT_EQ(bare->GetReferenceCount(), 0); // nothing half-made
}

// Empty classes that exist to be distinct types, so each can be registered with its own attributes
// while CProbeController's registration stays as it is.
class CUntypedDefault : public CProbeController
{};
class CFirstDoubleDefault : public CProbeController
{};
class CSecondDoubleDefault : public CProbeController
{};

// Registers a controller class for one test and registers it again plainly
// afterwards, so that the class directory of later tests does not see it.
template <class T> struct SRegisteredForTest
{
    explicit SRegisteredForTest(const char* name, Engine::Reflection::CTypeInfo* valueType) : m_name(name)
    {
        auto reflector = Engine::Reflection::Reflect<T>(name);
        reflector.template Base<CProbeController>().Attribute(new IDefaultController);
        // Left out when the type is null, which makes the default controller without a value type
        // that the first case below needs.
        if (valueType)
            reflector.Attribute(new IValueTypeAttribute(valueType));
    }
    ~SRegisteredForTest() { Engine::Reflection::Reflect<T>(m_name); }
    const char* m_name;
};

TEST_F(SceneCoreAnimatable, ClassDirectoryRefusesBadDefaultControllers)
{
    {
        SRegisteredForTest<CUntypedDefault> untyped("SceneTest::CUntypedDefault", nullptr);
        // The directory takes in the registered classes when it is built, so the old one must go
        // before Get can meet the new class and throw.
        CClassDir::Destroy();
        EXPECT_EQ(EngineTest::ThrownMessage([] { CClassDir::Get(); }),
                  "Controller \"SceneTest::CUntypedDefault\" Value Type Attribute not Defined");
    }
    {
        // Either class alone would be accepted for double; the message comes from the second claim
        // on the same type.
        SRegisteredForTest<CFirstDoubleDefault> first("SceneTest::CFirstDoubleDefault", GetType<double>());
        SRegisteredForTest<CSecondDoubleDefault> second("SceneTest::CSecondDoubleDefault", GetType<double>());
        CClassDir::Destroy();
        EXPECT_EQ(EngineTest::ThrownMessage([] { CClassDir::Get(); }),
                  "Duplicate default controller for type 'double'");
    }
    // Both blocks have ended, so their destructors have registered the classes plainly again and a
    // new directory builds without throwing.
    CClassDir::Destroy();
    EXPECT_NO_THROW(CClassDir::Get());
}

} // namespace
} // namespace SceneTest
