#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Engine::CRandom;

// Reference values worked out by hand-running the algorithm on seed 12345.
TEST(Random, SequenceForFixedSeed)
{
    CRandom random(12345);
    const uint32_t expected[] = {0x5fc8c3ed, 0x3d647e69, 0x8b9ee8f9, 0xcf0c968d, 0xa4d1187e};
    for (uint32_t value : expected)
        EXPECT_EQ(random.Next(), value);
}

TEST(Random, CursorsWalkAndWrap)
{
    CRandom random(1);
    EXPECT_EQ(std::make_pair(random.GetCursorA(), random.GetCursorB()), std::make_pair(0, 1));
    std::vector<std::pair<int, int>> cursors;
    for (int i = 0; i < 18; ++i) {
        random.Next();
        cursors.emplace_back(random.GetCursorA(), random.GetCursorB());
    }
    EXPECT_EQ(cursors[0], std::make_pair(1, 2));
    EXPECT_EQ(cursors[14], std::make_pair(15, 16));
    // b wraps to 0 without moving a; the next pass moves both again.
    EXPECT_EQ(cursors[15], std::make_pair(15, 0));
    EXPECT_EQ(cursors[16], std::make_pair(16, 1));
    EXPECT_EQ(cursors[17], std::make_pair(0, 2));
}

// Seeding refills the words only: the cursors stay where the walk left them,
// so two generators with the same walk give the same numbers after a seed,
// and a fresh one seeded alike does not.
TEST(Random, SeedLeavesTheCursorsWhereTheyAre)
{
    CRandom walked(1), other(2), fresh(7);
    for (int i = 0; i < 5; ++i) {
        walked.Next();
        other.Next();
    }
    walked.Seed(7);
    other.Seed(7);
    EXPECT_EQ(std::make_pair(walked.GetCursorA(), walked.GetCursorB()), std::make_pair(5, 6));
    const uint32_t next = walked.Next();
    EXPECT_EQ(next, other.Next());
    EXPECT_NE(next, fresh.Next());
}

TEST(Random, RangeRules)
{
    CRandom a(7), b(7);
    EXPECT_EQ(a.Range(5, 5), 5); // no draw
    EXPECT_EQ(a.Next(), b.Next());

    EXPECT_EQ(int(a.Range(0, 1)), int(b.Next() & 1u));

    for (int i = 0; i < 1000; ++i) {
        const int value = a.Range(10, -3); // swapped bounds
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 10);
    }
    a.Range(INT32_MIN, INT32_MAX); // whole span: no division by zero
}

TEST(Random, NextFloatStaysInUnitInterval)
{
    CRandom random(99);
    for (int i = 0; i < 10000; ++i) {
        const float value = random.NextFloat();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST(Random, InstancesSeededAtDifferentTimesDiffer)
{
    CRandom first;
    CRandom second;
    EXPECT_NE(first.Next(), second.Next());
}
