/*
 * Checks the path a time takes through a controller: its ease curves change the time first, the
 * out-of-range rule then maps the result into the key range, and the probe turns that into a
 * value. The later tests cover the controller's two curve lists: how their curves are numbered as
 * sub-animations, how a removal reaches a listener, and how a replaced list is linked. Each test
 * builds its own controllers, so their order does not matter.
 */
#include "engine/scene/StdController.h"

#include "engine/reflection/CastValue.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/MultCurveList.h"
#include "engine/scene/SceneTypes.h"
#include "engine/scene/tests/SceneProbes.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace SceneTest {
namespace {

using Engine::Reflection::CastValue;
using Engine::Reflection::CValue;

// The probe's value at t over the range 2..6 under one out-of-range type;
// NaN where it gives none.
float ValueAt(CProbeController& controller, int type, double t)
{
    controller.m_range = SKeyRange{2.0, 6.0};
    // Both sides get the same type, so a case needs only its time to reach the rule before or
    // after the range.
    controller.SetOutOfRangeType(type, CController::kBefore);
    controller.SetOutOfRangeType(type, CController::kAfter);
    CValue value;
    controller.GetValue(t, value);
    // NaN equals no number, so a missing value cannot pass for an expected one.
    return value.IsEmpty() ? std::numeric_limits<float>::quiet_NaN() : CastValue<float>(value);
}

TEST(SceneCoreController, OutOfRangeRules)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    struct SCase
    {
        int type;
        double t;
        float expected;
    };
    // The range is 4 long. Cycling adds or takes off whole lengths: 11 - 8 = 3 and 1 + 4 = 5.
    // Ping-pong turns round at each end: 7 is 1 past the end and gives 6 - 1 = 5, while 0 is 2
    // before the start and gives 2 + 2 = 4.
    const SCase cases[] = {
        {1, 7.0, 3.0f},        {1, 1.0, 5.0f},  {1, 6.0, 6.0f}, {2, 11.0, 3.0f}, // cycle; the end is inside
        {3, 7.0, 5.0f},        {3, 11.0, 3.0f}, {3, 0.0, 4.0f}, {3, -3.0, 5.0f}, // ping-pong
        {0, 1.0, 2.0f},        {0, 9.0, 6.0f},  {0, 4.5, 4.5f}, // hold
        {1, 1e12 + 3.0, 3.0f}, // far beyond 32-bit repeats
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ValueAt(*controller, c.type, c.t), c.expected) << "type " << c.type << " at " << c.t;
    // At 1.0, which lies before the range, these types must leave the value empty.
    for (int type : {4, 5, 6, 9})
        EXPECT_TRUE(std::isnan(ValueAt(*controller, type, 1.0))) << "type " << type;
}

TEST(SceneCoreController, EmptyOrMissingRangeUsesTheTimeAsItIs)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    controller->SetOutOfRangeType(5, CController::kAfter);
    // Type 5 yields nothing before a real range in the test above; here an unset and a zero-length
    // range must both let 8 through unchanged.
    for (const SKeyRange& range : {SKeyRange{}, SKeyRange{3.0, 3.0}}) {
        controller->m_range = range;
        CValue value;
        controller->GetValue(8.0, value);
        ASSERT_FALSE(value.IsEmpty());
        EXPECT_EQ(CastValue<float>(value), 8.0f);
    }
}

TEST(SceneCoreController, EaseCurvesChainBeforeTheRules)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    auto plusOne = unlink(new CProbeController), plusTwo = unlink(new CProbeController);
    plusOne->m_offset = 1.0f;
    plusTwo->m_offset = 2.0f;
    controller->AddEaseCurve(plusOne); // has keys already: kept as they are
    controller->AddEaseCurve(plusTwo);
    // A controller must not ease itself: this add is ignored, which the count of 2 confirms.
    controller->AddEaseCurve(controller);
    EXPECT_EQ(controller->GetEaseList()->GetCurveCount(), 2);
    EXPECT_EQ(plusOne->m_stored.size(), 0u);

    CValue value;
    // No range is set yet, so only the offsets act: 1 + 1 + 2 = 4.
    controller->GetValue(1.0, value);
    EXPECT_EQ(CastValue<float>(value), 4.0f);

    // The eased time is what the rules see: 5 + 3 = 8 is held at the end 6.
    controller->m_range = SKeyRange{2.0, 6.0};
    // No type was set, so this also pins holding as the default: cycling and ping-pong would both
    // turn 8 into 4.
    controller->GetValue(5.0, value);
    EXPECT_EQ(CastValue<float>(value), 6.0f);
}

TEST(SceneCoreController, SubAnimsArePairsThenEaseThenMultiplierCurves)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    auto ease = unlink(new CProbeController), mult = unlink(new CProbeController);
    controller->AddEaseCurve(ease);
    controller->GetMultList()->AppendCurve(mult);

    ASSERT_EQ(controller->GetControllerCount(), 2);
    EXPECT_EQ(controller->GetSubAnim(0).get_raw(), ease.get_raw());
    EXPECT_EQ(controller->GetSubAnim(1).get_raw(), mult.get_raw());
    EXPECT_STREQ(controller->GetSubAnimName(1).c_str(), "CProbeController");
    EXPECT_TRUE(controller->GetSubAnimType(0).valid);
    EXPECT_FALSE(controller->GetSubAnim(2).IsValid());

    // The multiplier list stands first among the references, the ease list second.
    EXPECT_EQ(controller->GetReference(0).get_raw(), controller->GetMultList().get_raw());
    EXPECT_EQ(controller->GetReference(1).get_raw(), controller->GetEaseList().get_raw());

    auto listener = unlink(new CListener);
    // The listener refers to the ease list, so the message it records comes from that list losing
    // its curve.
    listener->AddReference(controller->GetEaseList(), 0);
    controller->RemoveController(0);
    EXPECT_EQ(controller->GetControllerCount(), 1);
    EXPECT_EQ(listener->m_messages, std::vector<int>{kMessageDropped});
    EXPECT_EQ(controller->GetMultiplier(3.0), 1.0f);
}

TEST(SceneCoreController, ReplacedListTakesOverTheLink)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    // This reference keeps the first list alive after the swap, so its dependents can still be
    // counted.
    ref_ptr<CEaseCurveList> old = controller->GetEaseList();
    auto loaded = unlink(new CEaseCurveList);
    controller->SetEaseList(loaded);
    EXPECT_EQ(old->GetDependentCount(), 0);
    EXPECT_EQ(loaded->GetDependent(0).get_raw(), controller.get_raw());
    // A count of 3 would mean the new list was added beside the old one instead of taking its
    // place.
    EXPECT_EQ(controller->GetReferenceCount(), 2);
}

TEST(SceneCoreController, ValueTypeNeedsItsAttribute)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CProbeController);
    EXPECT_EQ(EngineTest::ThrownMessage([&] { controller->GetValueType(); }),
              "Controller \"SceneTest::CProbeController\" Value Type Attribute not Defined");
    EXPECT_STREQ(controller->GetName().c_str(), "Controller");
    EXPECT_STREQ(controller->GetEaseList()->GetName().c_str(), "EaseCurveList");
}

} // namespace
} // namespace SceneTest
