/*
 * Exercises the editing operations on key tables: hit testing, selecting, deleting, moving in
 * time, and offsetting or snapping values. Hit testing yields pairs of key index and handle, which
 * can be passed on to SelectKeys, and the operations limited to the selection then act on those
 * keys or handles. Flag words choose which keys an operation touches, so many tests run one table
 * through several flag values. Table() builds linear tables whose values are ten times their
 * times, and Times() reads the key times back for comparison.
 */
#include "engine/reflection/CastValue.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/BezierMath.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

#include <vector>

namespace SceneTest {
namespace {

using Engine::Reflection::CValue;

// A linear table with keys (t, t × 10) at the given times; the keys listed
// in selected are selected.
ref_ptr<CLinearFloatCtrl> Table(CUnlinkAtEnd& unlink, std::vector<double> times, std::vector<int> selected = {})
{
    auto table = unlink(new CLinearFloatCtrl);
    // Flag 0 deletes every key, so the table holds just the listed ones even if a new controller
    // starts with a key of its own.
    table->DeleteKeys(0);
    for (double t : times)
        static_cast<ILinFloatKey*>(table->NewKey(t, 0))->value = float(t * 10.0);
    // Selection waits until all keys are in, because the indices refer to positions in the
    // finished table.
    for (int i : selected)
        table->SelectKey(i, true);
    return table;
}

std::vector<double> Times(const CAnimatable& table)
{
    std::vector<double> times;
    for (int i = 0; i < table.GetKeyCount(); ++i)
        times.push_back(table.GetKeyTime(i));
    return times;
}

TEST(SceneControllers, HitTestAndSelection)
{
    CUnlinkAtEnd unlink;
    auto table = Table(unlink, {0, 1, 2, 3}, {1});
    // The stale entry shows that the list is cleared even when flag 0 makes the call find nothing
    // and return 2.
    std::vector<SKeyHit> hits{{9, 9}};
    EXPECT_EQ(table->HitTestKeys(hits, 0, 10, 0, 100, 0), 2);
    EXPECT_TRUE(hits.empty());

    struct SCase
    {
        int flags;
        double from, to;
        std::vector<SKeyHit> expected;
    };
    // The key times are 0 to 3 and key 1 is selected. With 0x20 the keys inside the range are hit,
    // its end at 3.0 included; adding 1 keeps the selected ones, adding 2 the unselected ones, and
    // adding 0x40 cuts the three hits of the first case down to key 1.
    const SCase cases[] = {
        {0x20, 0.5, 3.0, {{1, 0}, {2, 0}, {3, 0}}},
        {0x21, 0.0, 3.0, {{1, 0}}},
        {0x22, 0.0, 3.0, {{0, 0}, {2, 0}, {3, 0}}},
        {0x60, 0.5, 3.0, {{1, 0}}},
    };
    for (const SCase& c : cases) {
        // The value bounds run from high to low here and from low to high in the Bezier test
        // below; both orders have to work.
        EXPECT_EQ(table->HitTestKeys(hits, c.from, c.to, 40.0f, 0.0f, c.flags), 1);
        EXPECT_EQ(hits, c.expected) << "flags " << c.flags;
    }

    // Mode 0 replaces the selection: key 1 drops out and the count is 2, not 3. A key named
    // through handle 1 counts as selected too.
    table->SelectKeys(0, {{2, 0}, {3, 1}});
    EXPECT_EQ(table->GetSelectedKeyCount(), 2);
    EXPECT_EQ(table->GetNextSelectedKey(1), 2);
    table->SelectKeys(1, {{1, 0}});
    // Searching from -1 starts at the first key, so the answer 2 shows that mode 1 did not select
    // key 1.
    EXPECT_EQ(table->GetNextSelectedKey(-1), 2);
    table->SelectKeys(2, {});
    EXPECT_EQ(table->GetSelectedKeyCount(), 0);
}

TEST(SceneControllers, DeletingKeys)
{
    CUnlinkAtEnd unlink;
    auto table = Table(unlink, {0, 1, 1, 2}, {0, 3});
    // Flag 2 deletes nothing, while flag 1 removes the selected first and last keys and leaves the
    // two that share time 1. DeleteKeysAt then has to remove both of those, not just the first
    // match.
    table->DeleteKeys(2);
    EXPECT_EQ(table->GetKeyCount(), 4);
    table->DeleteKeys(1);
    EXPECT_EQ(Times(*table), (std::vector<double>{1, 1}));
    table->DeleteKeysAt(1.0);
    EXPECT_EQ(table->GetKeyCount(), 0);
    EXPECT_FALSE(table->HasKeyAt(1.0, 0));
}

TEST(SceneControllers, TransformingKeyTimes)
{
    CUnlinkAtEnd unlink;
    const KeyTimeTransform plusTen = [](double t) { return t + 10.0; };
    struct SCase
    {
        int flags;
        std::vector<int> selected;
        std::vector<double> expected;
    };
    // Times are sorted again after the move. Selecting key 1 with flag 1 turns 1 into 11, which
    // then goes last: 0, 2, 3, 11. Adding 4 carries keys 2 and 3 along to 12 and 13. With 8 as
    // well and key 2 selected, 2 becomes 12, keys 0 and 1 become 10 and 11, and the key at 3 ends
    // up first.
    const SCase cases[] = {
        {2, {}, {10, 11, 12, 13}},
        {1, {1}, {0, 2, 3, 11}},
        {1 | 4, {1}, {0, 11, 12, 13}}, // later unselected keys follow the move
        {1 | 4 | 8, {2}, {3, 10, 11, 12}}, // from the back: the last key stays, earlier ones follow
        {4, {1}, {0, 1, 2, 3}}, // neither 1 nor 2: nothing
    };
    for (const SCase& c : cases) {
        // Each case needs a new table, since the transform changes the times in place.
        auto table = Table(unlink, {0, 1, 2, 3}, c.selected);
        table->TransformKeyTimes(plusTen, c.flags);
        EXPECT_EQ(Times(*table), c.expected) << "flags " << c.flags;
    }
}

TEST(SceneControllers, OffsettingAndSnappingValues)
{
    CUnlinkAtEnd unlink;
    auto table = Table(unlink, {0, 1}, {1});
    // With true the offset is limited to the selection, so key 1 goes from 10 to 12.5 and key 0
    // stays at 0.
    table->OffsetKeyValues(CValue(2.5f), true);
    EXPECT_EQ(table->GetTypedKey(0)->value, 0.0f);
    EXPECT_EQ(table->GetTypedKey(1)->value, 12.5f);

    auto flags = unlink(new CStepBoolCtrl);
    // The key count before each insertion serves as the time, which gives 0, 1 and 2 and keeps the
    // index equal to the loop position. Snapping sends 0.3 to 0, and both 0.5 and 0.7 to 1.
    for (float value : {0.3f, 0.5f, 0.7f})
        static_cast<IBoolFloatKey*>(flags->NewKey(flags->GetKeyCount(), 0))->value = value;
    flags->SnapKeyValues(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flags->GetTypedKey(i)->value, i == 0 ? 0.0f : 1.0f);

    flags->OffsetKeyValues(CValue(true), false);
    EXPECT_EQ(flags->GetTypedKey(1)->value, 2.0f); // a bool adds without a limit
    flags->OffsetKeyValues(CValue(-0.25f), false);
    EXPECT_EQ(flags->GetTypedKey(0)->value, 0.75f);
    EXPECT_EQ(flags->GetTypedKey(1)->value, 1.0f); // a float is clamped
}

TEST(SceneControllers, BezierHandles)
{
    CUnlinkAtEnd unlink;
    auto bezier = unlink(new CBezierFloatCtrl);
    static_cast<IBezFloatKey*>(bezier->NewKey(2.0, 0))->value = 10.0f;
    static_cast<IBezFloatKey*>(bezier->NewKey(5.0, 0))->value = 4.0f;

    // The values come first, then the times, each as in before out. Key 1 sits at time 2 with
    // value 10, because a new Bezier table already has a key ahead of the two added here.
    bezier->SetBezierHandles(1, 13.0, 6.5, 1.5, 3.0);
    const SBezierHandles handles = bezier->GetBezierHandles(1);
    EXPECT_NEAR(handles.inValue, 13.0, 1e-4);
    EXPECT_NEAR(handles.outValue, 6.5, 1e-4);
    EXPECT_NEAR(handles.inTime, 1.5, 1e-6);
    EXPECT_NEAR(handles.outTime, 3.0, 1e-6);
    // The first key has no in side.
    bezier->SetBezierHandles(0, 99.0, 0.0, -1.0, 1.0);
    // The requested 99 is ignored and the in side gets a flat tangent and exactly one third as
    // length. A new key has 0.3333f there, so the exact comparison shows that the call wrote the
    // field.
    EXPECT_EQ(bezier->GetTypedKey(0)->inLength, 1.0f / 3.0f);
    EXPECT_EQ(bezier->GetTypedKey(0)->inTangent, 0.0f);
    EXPECT_EQ(Engine::Scene::TangentFromHandle(1.0f, 0.0f, 2.0, 5.0), 0.0f);

    std::vector<SKeyHit> hits;
    // The box closes around the in handle at time 1.5 and value 13 and leaves out the key itself
    // at (2, 10). The second number of the hit, 1, stands for the in handle.
    bezier->HitTestKeys(hits, 1.4, 1.6, 12.9f, 13.1f, 0x20);
    EXPECT_EQ(hits, (std::vector<SKeyHit>{{1, 1}}));
    bezier->SelectKeys(0, hits);
    bezier->OffsetKeyValues(CValue(1.0f), true);
    EXPECT_NEAR(bezier->GetBezierHandles(1).inValue, 14.0, 1e-3); // the selected handle moved
    EXPECT_NEAR(bezier->GetBezierHandles(1).outValue, 6.5, 1e-3); // the other did not
    EXPECT_EQ(bezier->GetTypedKey(1)->value, 10.0f); // nor did the unselected key

    // A shift of every key keeps every handle where it was relative to its key.
    const SBezierHandles before = bezier->GetBezierHandles(1);
    // Moving all keys by 3 leaves the gaps between neighbours unchanged, so handle times shift by
    // 3 and handle values stay, up to rounding.
    bezier->TransformKeyTimes([](double t) { return t + 3.0; }, 2);
    const SBezierHandles after = bezier->GetBezierHandles(1);
    EXPECT_NEAR(after.inTime, before.inTime + 3.0, 1e-5);
    EXPECT_NEAR(after.outTime, before.outTime + 3.0, 1e-5);
    EXPECT_NEAR(after.inValue, before.inValue, 1e-3);
    EXPECT_NEAR(after.outValue, before.outValue, 1e-3);
}

} // namespace
} // namespace SceneTest
