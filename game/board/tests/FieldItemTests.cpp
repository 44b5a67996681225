/*
 * Tests the board's items and static items on their own, with no field behind them. An item's type
 * number decides what it is, and the range checks, bonus kinds and random figures all rest on it.
 * A static item holds the locks of a cell and its path marks, and a lock keeps the path from
 * covering the cell.
 */
#include "engine/core/Random.h"
#include "game/board/FieldItem.h"

#include <gtest/gtest.h>

#include <set>

using Game::CFieldItem;
using Game::CFieldStaticItem;

TEST(FieldItem, TypeRangesAreTestedOnBothEnds)
{
    struct
    {
        int type;
        bool figure, relic, bonus, glass;
    } cases[] = {
        {0, true, false, false, false},    {999, true, false, false, false},  {1000, false, true, false, false},
        {1999, false, true, false, false}, {2000, false, false, true, false}, {2015, false, false, true, false},
        {3000, false, false, false, true}, {3999, false, false, false, true}, {4000, false, false, false, false},
        {-1, false, false, false, false},
    };
    for (const auto& c : cases) {
        CFieldItem item(nullptr, c.type);
        EXPECT_EQ(item.IsFigure(), c.figure) << c.type;
        EXPECT_EQ(item.IsRelic(), c.relic) << c.type;
        EXPECT_EQ(item.IsBonus(), c.bonus) << c.type;
        EXPECT_EQ(item.IsGlass(), c.glass) << c.type;
    }
    CFieldItem bonus(nullptr, 0);
    // The kind is stored as an offset from 2000, so 15 becomes type 2015.
    bonus.SetBonus(15);
    EXPECT_EQ(bonus.GetType(), 2015);
    EXPECT_EQ(bonus.GetBonusKind(), 15);
}

TEST(FieldItem, AlphaIsClamped)
{
    CFieldItem item(nullptr, 0);
    EXPECT_FLOAT_EQ(item.GetAlpha(), 1.0f);
    item.SetAlpha(1.5f);
    EXPECT_FLOAT_EQ(item.GetAlpha(), 1.0f);
    item.SetAlpha(-0.2f);
    EXPECT_FLOAT_EQ(item.GetAlpha(), 0.0f);
    CFieldStaticItem overlay;
    overlay.SetAlpha(1.5f);
    EXPECT_FLOAT_EQ(overlay.GetAlpha(), 1.0f);
}

TEST(FieldItem, RandomFigureDiffersFromThePreviousAndCoversTheRest)
{
    // A fixed seed makes the draws the same on every run.
    Engine::CRandom::GetInstance().Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The 2 is the figure to avoid and 4 the excluded upper bound, which leaves 0, 1 and 3.
        const int figure = CFieldItem::RandomFigure(2, 4);
        ASSERT_NE(figure, 2);
        ASSERT_GE(figure, 0);
        ASSERT_LT(figure, 4);
        seen.insert(figure);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 3}));
    seen.clear();
    // With -1 in both places no figure is ruled out, so 0, 1 and 2 all turn up.
    for (int i = 0; i < 200; ++i)
        seen.insert(CFieldItem(nullptr, -1, -1, 3).GetType());
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(CFieldItem(nullptr, 1, 4, 5).GetType(), 4);
}

TEST(FieldStaticItem, LockFrameCountsDownFromTheLastFrame)
{
    CFieldStaticItem lock(3);
    EXPECT_EQ(lock.GetLockCount(), 3);
    EXPECT_EQ(lock.GetLockFrame(), -1);
    // With three locks the frame is 2 minus the locks left: 2, 1 and 0 left give frames 0, 1 and
    // 2.
    const int frames[] = {0, 1, 2};
    for (int expected : frames) {
        EXPECT_TRUE(lock.RemoveLock());
        EXPECT_EQ(lock.GetLockFrame(), expected) << "locks left " << lock.GetLockCount();
    }
    // With no lock left the call reports false, and the count stays at 0 instead of going
    // negative.
    EXPECT_FALSE(lock.RemoveLock());
    EXPECT_EQ(lock.GetLockCount(), 0);

    CFieldStaticItem plain;
    EXPECT_FALSE(plain.RemoveLock());
    EXPECT_EQ(plain.GetLockCount(), 0);
    EXPECT_EQ(plain.GetLockFrame(), -1);
}

TEST(FieldStaticItem, PathCoversOnlyAnUnlockedCell)
{
    CFieldStaticItem cell(1);
    cell.GetWayCell(2).onPath = true;
    EXPECT_FALSE(cell.IsCoveredByPath());
    cell.RemoveLock();
    EXPECT_TRUE(cell.IsCoveredByPath());
    // The entry is (1, 0) and the exit (0, -1); Swap exchanges the two pairs.
    Game::CWayCell way{nullptr, nullptr, true, false, 1, 0, 0, -1};
    way.Swap();
    EXPECT_EQ(way.entryX, 0);
    EXPECT_EQ(way.entryY, -1);
    EXPECT_EQ(way.exitX, 1);
}
