/*
 * Checks the float key tables and their relatives: how they interpolate between keys, what they
 * return outside the key range, and how they are stored. Most tests fill a table through
 * MakeTable() and read it through FloatAt(), which takes the same route as any caller of GetValue.
 * Keys are kept sorted by time, with equal times in order of arrival, and the lookups and the
 * loading code both depend on that. The storage tests build the expected bytes by hand with
 * PutLE(), so they fix the record layout independently of the code that writes it.
 */
#include "engine/scene/StdFloatKeyTableCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/Noise.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/BezierMath.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/NoiseFloatControl.h"
#include "engine/scene/SceneState.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/StepFloatCtrl.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace SceneTest {
namespace {

using Engine::CArchive;
using Engine::CMemoryFile;
using Engine::Reflection::CastValue;
using Engine::Reflection::CValue;

// The value is a float for every kind of table used here, including the bool one, whose keys also
// store floats.
struct SKeySpec
{
    double time;
    float value;
};

// A table with exactly the given keys.
template <class T> ref_ptr<T> MakeTable(CUnlinkAtEnd& unlink, const std::vector<SKeySpec>& keys, int type = 0)
{
    // The table is cleared first so that a key created by the constructor cannot mix with the
    // listed ones. The same out-of-range type is then set for the time before the first key and
    // after the last.
    auto table = unlink(new T);
    table->DeleteKeys(0);
    for (const SKeySpec& key : keys)
        static_cast<typename T::Key*>(table->NewKey(key.time, 0))->value = key.value;
    table->SetOutOfRangeType(type, CController::kBefore);
    table->SetOutOfRangeType(type, CController::kAfter);
    return table;
}

// Reads through GetValue, so the out-of-range rules apply; GetOwnValue can give a different
// answer, as the bool test shows.
float FloatAt(CController& controller, double t)
{
    CValue value;
    controller.GetValue(t, value);
    return CastValue<float>(value);
}

TEST(SceneControllers, KeyTableValuesUnderTheirRules)
{
    CUnlinkAtEnd unlink;
    struct SCase
    {
        const char* what;
        ref_ptr<CController> controller;
        double t;
        float expected;
    };
    auto linear = MakeTable<CLinearFloatCtrl>(unlink, {{0, 0}, {2, 10}});
    auto relative = MakeTable<CLinearFloatCtrl>(unlink, {{0, 0}, {1, 10}}, 5);
    auto pingPong = MakeTable<CLinearFloatCtrl>(unlink, {{0, 0}, {1, 1}}, 3);
    auto slopeOne = MakeTable<CLinearFloatCtrl>(unlink, {{0, 0}, {1, 10}}, 6);
    auto cycle = MakeTable<CLinearFloatCtrl>(unlink, {{0, 0}, {1, 10}}, 1);
    auto step = MakeTable<CStepFloatCtrl>(unlink, {{0, 1}, {1, 2}});
    // Type 0 holds the end values. Type 5 adds the rise of each full cycle: 1.5 is one cycle of 10
    // plus 5, and -0.5 is -10 plus 5. Type 3 runs back and forth, so 1.25 reads as 0.75 and 2.25
    // as 0.25. Type 6 goes on from the end key with slope one, giving 10 + 1 at time 2. Type 1
    // starts over, so 1.25 reads as 0.25. A step table takes the new value exactly at the key.
    const SCase cases[] = {
        {"linear inside", linear, 1.0, 5.0f},
        {"linear before", linear, -1.0, 0.0f},
        {"linear after", linear, 3.0, 10.0f},
        {"relative repeat", relative, 1.5, 15.0f},
        {"relative repeat before", relative, -0.5, -5.0f},
        {"ping-pong once", pingPong, 1.25, 0.75f},
        {"ping-pong twice", pingPong, 2.25, 0.25f},
        {"slope one after", slopeOne, 2.0, 11.0f},
        {"slope one before", slopeOne, -1.0, -1.0f},
        {"cycle", cycle, 1.25, 2.5f},
        {"step between", step, 0.5, 1.0f},
        {"step at a key", step, 1.0, 2.0f},
        {"step just before", step, 0.999, 1.0f},
        {"step before the first", step, -3.0, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(FloatAt(*c.controller, c.t), c.expected) << c.what;

    // A table without keys has to give zero without touching a key.
    auto empty = MakeTable<CLinearFloatCtrl>(unlink, {});
    EXPECT_EQ(FloatAt(*empty, 4.0), 0.0f);
}

TEST(SceneControllers, EqualTimesKeepTheirOrder)
{
    CUnlinkAtEnd unlink;
    auto linear = unlink(new CLinearFloatCtrl);
    linear->DeleteKeys(0);
    for (float value : {5.0f, 7.0f, 9.0f}) {
        ILinFloatKey* key = new ILinFloatKey(1.0, 0);
        key->value = value;
        linear->AddKey(key);
    }
    // Of several keys at the queried time the first one added decides. The zero length between
    // them must not lead to a division.
    EXPECT_EQ(FloatAt(*linear, 1.0), 5.0f);
    EXPECT_EQ(linear->GetTypedKey(2)->value, 9.0f);
}

TEST(SceneControllers, SetOwnValueMakesAKeyAndAnnouncesIt)
{
    CUnlinkAtEnd unlink;
    auto linear = unlink(new CLinearFloatCtrl);
    auto listener = unlink(new CListener);
    listener->AddReference(linear, 0);
    linear->SetValue(2.0, CValue(6.0f), 1);
    // The second key is recorded at an earlier time and has to be sorted in front, so time 1 lies
    // between 2 and 6 and gives 4. Each recording is announced on its own.
    linear->SetValue(0.0, CValue(2.0f), 1);
    ASSERT_EQ(linear->GetKeyCount(), 2);
    EXPECT_EQ(FloatAt(*linear, 1.0), 4.0f);
    EXPECT_EQ(listener->m_messages, (std::vector<int>{16, 16}));
}

// Recording a value at a time that is not finite changes nothing: NaN would
// find no key (and write before the table), infinity would make every value
// interpolated towards it NaN.
template <class T> void ExpectNonFiniteTimesRefused(const char* name)
{
    CUnlinkAtEnd unlink;
    const std::vector<SKeySpec> keys{{0.0, 1.0f}, {2.0, 5.0f}};
    for (const double time : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // All seven out-of-range types are tried, because a bad key time could spoil the values
        // outside the range as well as those inside.
        for (int type = 0; type <= 6; ++type) {
            ref_ptr<T> table = MakeTable<T>(unlink, keys, type);
            std::vector<float> before;
            // One sample lies before the first key, two between the keys and one after the last.
            // They are taken before the recording, so the comparison shows that no value moved.
            for (double t : {-1.0, 0.5, 1.0, 3.0})
                before.push_back(FloatAt(*table, t));
            table->SetValue(time, CValue(9.0f), 1);
            EXPECT_EQ(2, table->GetKeyCount()) << name << " at " << time;
            size_t i = 0;
            for (double t : {-1.0, 0.5, 1.0, 3.0}) {
                const float after = FloatAt(*table, t);
                // Checked apart from the equality below, so that a failure tells a NaN or infinity
                // from an ordinary wrong value.
                EXPECT_TRUE(std::isfinite(after)) << name << " at " << time << ", type " << type << ", t " << t;
                EXPECT_EQ(before[i++], after) << name << " at " << time << ", type " << type << ", t " << t;
            }
        }
    }
}

TEST(SceneControllers, ValuesAtNonFiniteTimesAreRefused)
{
    ExpectNonFiniteTimesRefused<CLinearFloatCtrl>("linear");
    ExpectNonFiniteTimesRefused<CStepFloatCtrl>("step");
    ExpectNonFiniteTimesRefused<CBezierFloatCtrl>("bezier");
}

TEST(SceneControllers, StepBoolThresholdsDifferInsideAndOutside)
{
    CUnlinkAtEnd unlink;
    auto flag = MakeTable<CStepBoolCtrl>(unlink, {{0, 0.3f}});
    CValue own, ranged;
    // The key value 0.3 reads as false through GetOwnValue but as true through GetValue, so the
    // two paths do not share a threshold. Merging them would change one of the results.
    flag->GetOwnValue(0.0, own);
    flag->GetValue(0.0, ranged);
    EXPECT_FALSE(CastValue<bool>(own));
    EXPECT_TRUE(CastValue<bool>(ranged));

    flag->SetValue(1.0, CValue(true), 1);
    EXPECT_EQ(flag->GetTypedKey(1)->value, 1.0f);
    auto empty = MakeTable<CStepBoolCtrl>(unlink, {});
    flag->GetValue(5.0, ranged);
    EXPECT_TRUE(CastValue<bool>(ranged));
    // The variable still holds true from the read before, so the expected false shows that an
    // empty table does write a result.
    empty->GetValue(5.0, ranged);
    EXPECT_FALSE(CastValue<bool>(ranged));
}

TEST(SceneControllers, BezierCurves)
{
    CUnlinkAtEnd unlink;
    auto bezier = MakeTable<CBezierFloatCtrl>(unlink, {{0, 0}, {1, 10}});
    // Both keys have the same default handles, which makes the curve symmetric, so it passes
    // through the middle value at half time.
    EXPECT_NEAR(FloatAt(*bezier, 0.5), 5.0f, 1e-4);

    bezier->GetTypedKey(0)->outType = IBezFloatKey::kHandleStraight;
    bezier->GetTypedKey(1)->inType = IBezFloatKey::kHandleStraight;
    for (double t : {0.1, 0.37, 0.8})
        EXPECT_NEAR(FloatAt(*bezier, t), 10.0 * t, 1e-3) << t;

    // A step on the out side holds the first value up to the next key. The in tangent of that key
    // must then have no effect, even at 0.99.
    bezier->GetTypedKey(0)->outType = IBezFloatKey::kHandleStep;
    bezier->GetTypedKey(1)->inTangent = 5.0f;
    EXPECT_EQ(FloatAt(*bezier, 0.99), 0.0f);

    auto fresh = unlink(new CBezierFloatCtrl);
    ASSERT_EQ(fresh->GetKeyCount(), 1);
    EXPECT_EQ(fresh->GetTypedKey(0)->inLength, 0.3333f);
}

TEST(SceneControllers, SolveBezierParameter)
{
    // With control points at one third and two thirds the time curve is a straight line, so the
    // parameter equals the time that is put in.
    EXPECT_NEAR(Engine::Scene::SolveBezierParameter(1.0f / 3.0f, 2.0f / 3.0f, 0.5), 0.5, 1e-5);
    EXPECT_NEAR(Engine::Scene::SolveBezierParameter(1.0f / 3.0f, 2.0f / 3.0f, 0.2), 0.2, 1e-5);
    // Within a tiny distance of either end the result is exactly 0 or 1, hence the exact
    // comparison.
    EXPECT_EQ(Engine::Scene::SolveBezierParameter(0.3f, 0.7f, 5e-7), 0.0);
    EXPECT_EQ(Engine::Scene::SolveBezierParameter(0.3f, 0.7f, 1.0 - 5e-7), 1.0);
    // A strongly bent time curve still finds its parameter.
    const double s = Engine::Scene::SolveBezierParameter(0.9f, 0.95f, 0.5);
    // Puts the parameter found back into the cubic with end points 0 and 1 and control points 0.9
    // and 0.95. The result has to be the 0.5 that was asked for, whichever way the solver found
    // it.
    const double r = 1.0 - s;
    EXPECT_NEAR(3 * r * r * s * 0.9 + 3 * r * s * s * 0.95 + s * s * s, 0.5, 1e-4);
}

TEST(SceneControllers, ConstantControllerHoldsOneKey)
{
    CUnlinkAtEnd unlink;
    auto constant = unlink(new CConstFloatController);
    ASSERT_EQ(constant->GetKeyCount(), 1);
    EXPECT_EQ(FloatAt(*constant, 3.0), 0.0f);
    constant->SetKeyValue(0, 4.0f);
    for (double t : {-100.0, 0.0, 1000.0})
        EXPECT_EQ(FloatAt(*constant, t), 4.0f);
    // A further key is refused with -1 instead of an index, and the table stays at one key.
    EXPECT_EQ(constant->AddKey(new ILinFloatKey(2.0, 0)), -1);
    EXPECT_EQ(constant->GetKeyCount(), 1);
    // Deleting everything still leaves one key, but its value is back at 0, so the 4 set before is
    // lost.
    constant->DeleteKeys(0);
    EXPECT_EQ(constant->GetKeyCount(), 1);
    EXPECT_EQ(FloatAt(*constant, 3.0), 0.0f);
}

TEST(SceneControllers, NoiseFollowsItsSettings)
{
    CUnlinkAtEnd unlink;
    auto noise = unlink(new CNoiseFloatControl);
    EXPECT_STREQ(noise->GetName().c_str(), "NoiseFloatControl");
    EXPECT_FALSE(noise->IsConstant());
    // The default phase is a whole number, so whole times land on whole noise positions, where the
    // noise is zero.
    for (double t : {0.0, 1.0, 2.0, -7.0})
        EXPECT_EQ(FloatAt(*noise, t), 0.0f) << t;
    // With the default settings the strength is 10 and the noise is read at time plus a phase of
    // 1000.
    EXPECT_FLOAT_EQ(noise->NoiseAt(0.3), 10.0f * Engine::Geometry::Noise1D(1000.3f));

    noise->m_bPositive = true;
    noise->m_offset = 2.0f;
    for (double t = 0.05; t < 20.0; t += 0.37) {
        // In positive mode the output runs from the offset to the offset plus the strength, here 2
        // to 12.
        const float value = noise->NoiseAt(t);
        EXPECT_GE(value, 2.0f);
        EXPECT_LE(value, 12.0f);
    }

    noise->m_bPositive = false;
    noise->m_offset = 0.0f;
    // The fractional phase moves time 1.0 to position 1001.4, away from the zeros at whole
    // numbers. With a zero value the halving checked below would prove nothing.
    noise->m_phase = 1000.4f;
    const float undamped = noise->NoiseAt(1.0);
    ASSERT_NE(undamped, 0.0f);
    noise->m_fadeInTime = 2.0f;
    // Halfway through the fade-in of 2 the output is halved; at 2.5 the fade is over and the full
    // strength applies.
    EXPECT_FLOAT_EQ(noise->NoiseAt(1.0), 0.5f * undamped);
    EXPECT_EQ(noise->NoiseAt(2.5), noise->m_strength * Engine::Geometry::Noise1D(1002.9f));

    // The strength is an animatable property, "Strenght" as the files spell it.
    ASSERT_EQ(noise->GetPairCount(), 1);
    EXPECT_STREQ(noise->GetSubAnimName(0).c_str(), "Strenght");
    CValue strength;
    noise->GetProperty(0)->GetValue(strength, noise->GetTargetValue());
    EXPECT_EQ(CastValue<float>(strength), 10.0f);
    // The property writes to the controller's own target value, so the getter has to see the new
    // strength.
    noise->GetProperty(0)->SetValue(noise->GetTargetValue(), CValue(3.5f));
    EXPECT_EQ(noise->GetStrenght(), 3.5f);
}

// Writing leaves the file position at the end, so it has to go back to the start before the bytes
// can be read.
std::vector<uint8_t> Bytes(CMemoryFile& file)
{
    std::vector<uint8_t> bytes(size_t(file.GetSize()));
    file.Seek(0, CMemoryFile::kFromStart);
    file.Read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

// Copies the value as it lies in memory, so the bytes are little-endian only on a little-endian
// machine. Fields are packed one after another without padding.
template <class T> void PutLE(std::vector<uint8_t>& out, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
}

TEST(SceneControllers, KeyRecordsByteForByte)
{
    CUnlinkAtEnd unlink;
    auto bezier = MakeTable<CBezierFloatCtrl>(unlink, {{0.5, 3.0f}});
    IBezFloatKey& key = *bezier->GetTypedKey(0);
    // The fields get different values, so that two of them swapped in the record would show up in
    // the comparison.
    key.flags = 0x41;
    key.inTangent = 1.5f, key.inLength = 0.25f, key.outTangent = -2.0f, key.outLength = 0.75f;
    key.inType = 1, key.outType = 2;

    CMemoryFile file;
    {
        // The inner block ends the archive before the file is read, so that nothing it may still
        // hold back is missed.
        CArchive archive(file, true);
        bezier->SerializeKeys(archive);
    }
    std::vector<uint8_t> expected;
    // The third word is the size in bytes of what follows it: 4 for the key count and 40 for one
    // record, made up of flags 4, time 8, five floats 20 and two handle types 8. The fourth word
    // is the count.
    for (uint32_t word : {0x1020u, 1u, 44u, 1u})
        PutLE(expected, word);
    PutLE(expected, int32_t(0x41));
    PutLE(expected, 0.5);
    for (float value : {3.0f, 1.5f, 0.25f, -2.0f, 0.75f})
        PutLE(expected, value);
    PutLE(expected, int32_t(1));
    PutLE(expected, int32_t(2));
    EXPECT_EQ(Bytes(file), expected);

    auto linear = MakeTable<CLinearFloatCtrl>(unlink, {{2.0, 7.0f}});
    CMemoryFile linearFile;
    {
        CArchive archive(linearFile, true);
        linear->SerializeKeys(archive);
    }
    std::vector<uint8_t> linearExpected;
    // A linear record takes 16 bytes for flags, time and value, so the size is 4 + 16 = 20. The
    // last 0 in this row is already the key's flags.
    for (uint32_t word : {0x1020u, 1u, 20u, 1u, 0u})
        PutLE(linearExpected, word);
    PutLE(linearExpected, 2.0);
    PutLE(linearExpected, 7.0f);
    // The linear table writes these three words after its keys, while the Bezier output above ends
    // with its last record.
    for (uint32_t word : {0x1111u, 0x101u, 0u})
        PutLE(linearExpected, word);
    EXPECT_EQ(Bytes(linearFile), linearExpected);
}

TEST(SceneControllers, LoadedKeysAreSortedAndAConstantKeepsAKey)
{
    std::vector<uint8_t> chunk;
    // Three records of 16 bytes and the count make 52.
    for (uint32_t word : {0x1020u, 1u, 52u, 3u})
        PutLE(chunk, word);
    // The keys are stored out of order, with two at time 2, to show that loading sorts them
    // without swapping the equal pair.
    for (const SKeySpec& key : {SKeySpec{2.0, 20.0f}, SKeySpec{0.0, 0.0f}, SKeySpec{2.0, 21.0f}}) {
        PutLE(chunk, int32_t(0));
        PutLE(chunk, key.time);
        PutLE(chunk, key.value);
    }
    for (uint32_t word : {0x1111u, 0x101u, 0u})
        PutLE(chunk, word);

    CUnlinkAtEnd unlink;
    auto linear = unlink(new CLinearFloatCtrl);
    CMemoryFile file(chunk.data(), int32_t(chunk.size()));
    CArchive archive(file, false);
    linear->SerializeKeys(archive);
    ASSERT_EQ(linear->GetKeyCount(), 3);
    EXPECT_EQ(linear->GetKeyTime(0), 0.0);
    EXPECT_EQ(linear->GetTypedKey(1)->value, 20.0f); // equal times keep the stored order
    // The segment from 0 runs to the first of the two keys at time 2, so halfway is 10 and the 21
    // plays no part.
    EXPECT_EQ(FloatAt(*linear, 1.0), 10.0f);

    std::vector<uint8_t> empty;
    // A block without keys has size 4, for the count alone.
    for (uint32_t word : {0x1020u, 1u, 4u, 0u, 0x1111u, 0x101u, 0u})
        PutLE(empty, word);
    auto constant = unlink(new CConstFloatController);
    constant->SetKeyValue(0, 9.0f);
    CMemoryFile emptyFile(empty.data(), int32_t(empty.size()));
    CArchive emptyArchive(emptyFile, false);
    constant->SerializeKeys(emptyArchive);
    // Loading drops the key with value 9, and as the file supplies none, a single key with value 0
    // takes its place. This controller therefore has a key to read even after an empty load.
    ASSERT_EQ(constant->GetKeyCount(), 1);
    EXPECT_EQ(FloatAt(*constant, 1.0), 0.0f);

    std::vector<uint8_t> wrong;
    // Only the leading word differs from a valid empty block, and that is enough for loading to
    // throw.
    for (uint32_t word : {0x1021u, 1u, 4u, 0u})
        PutLE(wrong, word);
    CMemoryFile wrongFile(wrong.data(), int32_t(wrong.size()));
    CArchive wrongArchive(wrongFile, false);
    EXPECT_THROW(linear->SerializeKeys(wrongArchive), Engine::CException);
}

TEST(SceneControllers, NewEaseCurveMapsZeroToHundred)
{
    CUnlinkAtEnd unlink;
    auto controller = unlink(new CLinearFloatCtrl);
    auto curve = unlink(new CStepFloatCtrl);
    controller->AddEaseCurve(curve);
    // After the call the curve has two keys, the second at time 100 with value 100. The controller
    // lists the very object passed in as its first sub-animation, not a copy.
    ASSERT_EQ(curve->GetKeyCount(), 2);
    EXPECT_EQ(curve->GetKeyTime(1), 100.0);
    EXPECT_EQ(curve->GetTypedKey(1)->value, 100.0f);
    EXPECT_EQ(controller->GetSubAnim(0).get_raw(), curve.get_raw());
}

} // namespace
} // namespace SceneTest
