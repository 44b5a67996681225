/*
 * Checks time objects that are arranged in a tree and the curves built on them. SetTime on a
 * parent hands the same absolute time down to its descendants, and a curve turns that time, its
 * start and its duration into a progress and then a value. A constructor given a parent registers
 * the new object with it. The child holds a counted reference to its parent, while the parent does
 * not keep its children alive, so the order in which references are dropped matters.
 */
#include "engine/scene/BaseTimeObject.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeCurveList.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeEasyInStrongCurve.h"
#include "engine/scene/OneTimeEvent.h"
#include "engine/scene/OneTimeFallingCurve.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine::KeyFramer;
using Engine::ref_ptr;
using Engine::weak_ref_ptr;

TEST(KeyFramerCurves, CurveUnderAParentStartsAtItsTime)
{
    // An object used as a parent is held by a counted pointer, because its children take
    // references to it; the parentless curves further down can live on the stack.
    ref_ptr<CEndlessTimeSpan> root(new CEndlessTimeSpan(nullptr, 0.0));
    root->SetTime(10.0, 0.1);
    ref_ptr<COneTimeEasyCurve<float>> curve(new COneTimeEasyCurve<float>(root, 0.5, 2.0, 1.0f, 3.0f, 0.0, 0.0));
    // The start is given relative to the parent's time at construction: 10 + 0.5. The curve also
    // takes over the time and step at once, without waiting for the next SetTime.
    EXPECT_EQ(curve->GetStartTime(), 10.5);
    EXPECT_EQ(curve->GetTime(), 10.0);
    EXPECT_EQ(curve->GetStep(), 0.1);
    EXPECT_TRUE(curve->IsBeforeStart());
    EXPECT_EQ(curve->GetValue(), 1.0f);

    root->SetTime(10.5, 0.0);
    EXPECT_EQ(curve->GetProgress(), 0.0);
    EXPECT_EQ(curve->GetValue(), 1.0f);
    root->SetTime(11.5, 0.0);
    // One of the two units of duration has passed, so progress is 0.5 and the value 1 + 0.5 × 2 =
    // 2. The reversed value meets it at this midpoint.
    EXPECT_EQ(curve->GetValue(), 2.0f);
    EXPECT_EQ(curve->GetReversedValue(), 2.0f);
    root->SetTime(12.5, 0.0);
    EXPECT_TRUE(curve->IsRunning()); // still running at exactly its end
    EXPECT_EQ(curve->GetValue(), 3.0f);
    root->SetTime(12.6, 0.0);
    EXPECT_TRUE(curve->IsFinished());
    EXPECT_EQ(curve->GetValue(), 3.0f);
    EXPECT_EQ(curve->GetReversedValue(), 1.0f);
}

TEST(KeyFramerCurves, Easings)
{
    struct SCase
    {
        double b, c, t;
        float expected;
    };
    // The first two numbers are the shares of time spent speeding up and slowing down. With 0.5
    // and 0.5 the top speed is 2, so time 0.25 gives 0.25 × 0.25 × 2 = 0.125. Shares that add up
    // to more than 1 are scaled down: 0.8 and 0.6 become 4/7 and 3/7, and time 0.5 gives 0.25 ÷
    // (4/7) = 0.4375. The cases with a zero share must not divide by it.
    const SCase cases[] = {
        {0.0, 0.0, 0.3, 0.3f},    {0.5, 0.5, 0.25, 0.125f}, {0.5, 0.5, 0.75, 0.875f},
        {0.8, 0.6, 0.5, 0.4375f}, {0.8, 0.6, 1.0, 1.0f},    {0.4, 0.0, 0.9, 0.9f / 0.8f - 0.25f},
        {0.3, 0.0, 1.0, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(EaseInOut(c.b, c.c, c.t), c.expected) << c.b << " " << c.c << " " << c.t;

    COneTimeEasyInStrongCurve<float> strong(nullptr, 0.0, 2.0, 0.0f, 16.0f);
    strong.SetTime(1.0, 0.0);
    // Half of the time gives one sixteenth of the way, as with the fourth power of 0.5.
    EXPECT_EQ(strong.GetValue(), 1.0f);
}

TEST(KeyFramerCurves, FallingCurve)
{
    COneTimeFallingCurve<float> fall(nullptr, 0.0, 0.0f, 8.0f, 4.0);
    // The duration follows from distance and acceleration: the square root of 2 × 8 / 4 is 2.
    // After one unit the fall has covered half of 4, which is 2.
    EXPECT_EQ(fall.GetDuration(), 2.0);
    fall.SetTime(1.0, 0.0);
    EXPECT_EQ(fall.GetValue(), 2.0f);
    fall.SetTime(2.5, 0.0);
    EXPECT_EQ(fall.GetValue(), 8.0f);

    // Without acceleration it never moves: no length, so it is at its end.
    COneTimeFallingCurve<float> still(nullptr, 0.0, 0.0f, 8.0f, 0.0);
    EXPECT_EQ(still.GetDuration(), 0.0);
    still.SetTime(0.5, 0.0);
    EXPECT_EQ(still.GetValue(), 8.0f);
}

TEST(KeyFramerCurves, SpanWithoutLength)
{
    ref_ptr<CEndlessTimeSpan> root(new CEndlessTimeSpan(nullptr, 0.0));
    ref_ptr<COneTimeEasyCurve<float>> curve(new COneTimeEasyCurve<float>(root, 1.0, 0.0, 5.0f, 9.0f, 0.0, 0.0));
    // Progress stays 0 throughout, since there is no length to divide by, so the value has to
    // depend on the time alone: the start value up to and including 1.0, the end value after it.
    const struct
    {
        double time;
        float expected;
    } cases[] = {{0.5, 5.0f}, {1.0, 5.0f}, {1.5, 9.0f}};
    for (const auto& c : cases) {
        root->SetTime(c.time, 0.0);
        EXPECT_EQ(curve->GetProgress(), 0.0);
        EXPECT_EQ(curve->GetValue(), c.expected) << c.time;
    }
}

TEST(KeyFramerCurves, CurveListPlaysItsCurvesInTurn)
{
    ref_ptr<COneTimeCurveList<float>> list(new COneTimeCurveList<float>(nullptr, 0.0));
    // A list without curves yields zero instead of reading a child.
    EXPECT_EQ(list->GetValue(), 0.0f);
    ref_ptr<COneTimeEasyCurve<float>> first(new COneTimeEasyCurve<float>(list, 0.0, 1.0, 0.0f, 1.0f, 0.0, 0.0));
    ref_ptr<COneTimeEasyCurve<float>> second(new COneTimeEasyCurve<float>(list, 2.0, 1.0, 5.0f, 7.0f, 0.0, 0.0));
    // The length reaches to the end of the last curve, 2 + 1, and so includes the gap between the
    // two.
    EXPECT_EQ(list->GetDuration(), 3.0);
    // Before the start the first curve's opening value holds. In the gap at 1.5 the second curve
    // is already the current one and gives its start value 5; after the end its final 7 remains.
    const struct
    {
        double time;
        float expected;
    } cases[] = {{-1.0, 0.0f}, {0.5, 0.5f}, {1.5, 5.0f}, {2.5, 6.0f}, {4.0, 7.0f}};
    for (const auto& c : cases) {
        list->SetTime(c.time, 0.0);
        EXPECT_EQ(list->GetValue(), c.expected) << c.time;
    }
    EXPECT_TRUE(list->AreChildrenFinished());
}

TEST(KeyFramerTimeObjects, EventFiresUntilConfirmedAndSkipsPeriods)
{
    COneTimeEvent event(nullptr, 5.0);
    // The event fires strictly after its start, so the exact time 5.0 is not enough.
    event.SetTime(5.0, 0.0);
    EXPECT_FALSE(event.IsTriggered());
    event.SetTime(5.1, 0.0);
    EXPECT_TRUE(event.IsTriggered());
    event.Confirm();
    EXPECT_FALSE(event.IsTriggered());
    event.SkipPeriods(0.0); // no whole periods: nothing changes
    event.SkipPeriods(-2.0);
    EXPECT_EQ(event.GetStartTime(), 5.0);
    EXPECT_TRUE(event.IsConfirmed());
    // The start moves on by one period to 7, past the current time 5.1, and the confirmation is
    // dropped; otherwise the event could not fire again at 7.5.
    event.SkipPeriods(2.0);
    EXPECT_EQ(event.GetStartTime(), 7.0);
    EXPECT_FALSE(event.IsTriggered());
    event.SetTime(7.5, 0.0);
    EXPECT_TRUE(event.IsTriggered());
}

TEST(KeyFramerTimeObjects, ParentsAndChildren)
{
    weak_ref_ptr<CBaseTimeObject> watchRoot;
    {
        ref_ptr<CEndlessTimeSpan> root(new CEndlessTimeSpan(nullptr, 0.0));
        watchRoot = root;
        ref_ptr<CBaseTimeSpan> span(new CBaseTimeSpan(root, 1.0, 1.0));
        ref_ptr<CEndlessTimeSpan> clock(new CEndlessTimeSpan(root, 0.0)); // no end: not asked
        ref_ptr<CBaseTimeSpan> grandChild(new CBaseTimeSpan(span, 0.0, 5.0));
        // Only direct children count, so the grandchild is listed under the span and not here.
        ASSERT_EQ(root->GetChildCount(), 2);
        EXPECT_EQ(root->GetChild(1).get_raw(), clock.get_raw());

        root->SetTime(3.0, 0.5);
        EXPECT_EQ(grandChild->GetTime(), 3.0); // absolute, not relative
        // The span ended at 2 and the endless clock is left out. The grandchild runs until 5, but
        // it counts for the span's answer, not for the root's.
        EXPECT_TRUE(root->AreChildrenFinished());
        EXPECT_FALSE(span->AreChildrenFinished());

        span->SetStartTime(10.0);
        EXPECT_EQ(grandChild->GetStartTime(), 0.0); // no child is told

        COneTimeEvent stranger(nullptr, 0.0);
        // Removing an object that is not a child leaves the list as it was.
        root->RemoveChild(&stranger);
        EXPECT_EQ(root->GetChildCount(), 2);

        // This drops the last reference to the clock. A dying child takes itself off its parent's
        // list, so no dangling entry remains.
        clock.Reset();
        EXPECT_EQ(root->GetChildCount(), 1);
        // Detaching clears the parent reference in each child. Without that, the span would still
        // keep the root alive after the reset below.
        root->RemoveAllChildren();
        EXPECT_EQ(span->GetParent().get_raw(), nullptr);
        root.Reset();
        EXPECT_FALSE(watchRoot.IsValid()); // its children no longer hold it
    }
    {
        // A child keeps its parent alive.
        ref_ptr<CBaseTimeSpan> child;
        {
            ref_ptr<CEndlessTimeSpan> root(new CEndlessTimeSpan(nullptr, 0.0));
            watchRoot = root;
            child = ref_ptr<CBaseTimeSpan>(new CBaseTimeSpan(root, 0.0, 1.0));
        }
        // The local pointer to the root is gone by now, so the child's reference alone holds it.
        EXPECT_TRUE(watchRoot.IsValid());
        child.Reset();
        EXPECT_FALSE(watchRoot.IsValid());
    }
}

} // namespace
