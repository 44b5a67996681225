/*
 * Checks how a lever pull releases stones, how far they roll, and what they crush or leave whole
 * on the way. The stone tests load a board from text, pull the lever directly on the field and
 * then advance the fixture, because the pull only releases a stone and the steps do the rolling.
 * Checks placed between steps pin down the order of spring, roll, crushing and refill. One further
 * test covers the all-cells-cleared rule and runs no steps.
 */
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using EngineTest::CPlayFixture;
using Game::CGameField;
using Game::CStone;

namespace {

// Steps until the board's time passes the given seconds.
void StepUntil(CPlayFixture& play, double seconds)
{
    // The limit is an absolute board time, not a wait from this call, since play.step includes the
    // steps already taken. With 1.05 the loop stops at step 32, the first whose step / 30 is not
    // below it.
    while (play.step / 30.0 < seconds)
        play.Step();
}

} // namespace

TEST(Stones, ASpringPushesFirstAndTheRollCrushesWhatItMeets)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ? ?\n? ? @ ~a ?\n? ? ? ? ?\n"
                                  "items\n. . . . .\nspring stone1_right stone . .\n. . . . .\n");
    ASSERT_EQ(field.GetStones().size(), 1u);
    CStone& stone = *field.GetStones()[0];
    ASSERT_NE(stone.GetSpring(), nullptr);
    // The stone starts in column 1 of 5, so 3 cells lie to its right; the stone block in column 2
    // does not shorten the roll.
    EXPECT_EQ(stone.RollDistance(), 3);
    Game::CFieldItem* relic = field.GetItem(2, 1);
    field.OnLeverPulled(0.0);
    play.Step();
    EXPECT_EQ(stone.GetDistance(), 3);
    EXPECT_TRUE(stone.IsMoving());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "stone_roll"), 1);
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "spring"), 1);
    // At step 15 the stone already counts as moving but has not left its cell, since the spring
    // acts first.
    StepUntil(play, 0.5);
    EXPECT_EQ(stone.GetOffset(), 0.0f);
    StepUntil(play, 1.05);
    // The stone block is gone, the earth item went at once, the relic piece
    // stays where it was.
    EXPECT_FALSE(field.GetOverlay(2, 1)->HasStoneBlock());
    EXPECT_EQ(field.GetItem(3, 1), nullptr);
    EXPECT_EQ(field.GetItem(2, 1), relic);
    EXPECT_FALSE(relic->IsDestroying());
    StepUntil(play, 1.5);
    EXPECT_TRUE(stone.IsMoving());
    StepUntil(play, 1.6);
    EXPECT_FALSE(stone.IsMoving());
    EXPECT_TRUE(stone.IsFinished());
    EXPECT_EQ(stone.GetOffset(), 3.0f);
    // Falling waited for the stone; now the swept cells refill.
    play.Settle();
    EXPECT_NE(field.GetItem(3, 1), nullptr);
}

TEST(Stones, PullsReleaseTheLastStoneFirstThenOpenLattices)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ? ?\n? ? ? ? ?\n? ? ? ? ?\n? ? ? ? ?\n"
                                  "items\nstone1_bottom . . . .\n. . . . stone1_left\n. . . . .\n. . . . .\n"
                                  "relic_area\n. lattice lattice . .\n. . . . .\nlattice . . . .\n. . . . .\n");
    ASSERT_EQ(field.GetStones().size(), 2u);
    CStone& first = *field.GetStones()[0];
    CStone& second = *field.GetStones()[1];
    field.OnLeverPulled(0.0);
    EXPECT_TRUE(second.IsReleased());
    EXPECT_FALSE(first.IsReleased());
    play.Step();
    field.OnLeverPulled(0.0);
    EXPECT_TRUE(first.IsReleased());
    play.Step();
    // A stone moving down rolls 15 cells whatever lies below.
    EXPECT_EQ(first.GetDistance(), CStone::kDownDistance);
    EXPECT_EQ(second.GetDistance(), 4);
    // Both are rolling: the pull opens the first lattice of every row.
    field.OnLeverPulled(0.0);
    // A stone counts as released only from the pull until a step starts its roll. Both have passed
    // that point, so this pull finds no stone to release and goes to the lattices.
    EXPECT_FALSE(first.IsReleased() || second.IsReleased());
    // Row 0 has lattices in columns 1 and 2 and loses only the one in column 1; row 2 loses its
    // single one in column 0. That makes two openings and two sounds.
    EXPECT_FALSE(field.GetOverlay(1, 0)->HasRelicLattice());
    EXPECT_TRUE(field.GetOverlay(2, 0)->HasRelicLattice());
    EXPECT_FALSE(field.GetOverlay(0, 2)->HasRelicLattice());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "lattice"), 2);
}

TEST(Stones, AStoneThatCannotRollCrushesNothing)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\nitems\n. . . stone1_right\n. . . .\n. . . .\n");
    CStone& stone = *field.GetStones()[0];
    field.OnLeverPulled(0.0);
    play.Steps(40);
    // The stone already stands in the last of 4 columns, so it has nowhere to go. It must still
    // finish, and the item in its own cell must survive.
    EXPECT_EQ(stone.GetDistance(), 0);
    EXPECT_TRUE(stone.IsFinished());
    ASSERT_NE(field.GetItem(3, 0), nullptr);
    EXPECT_FALSE(field.GetItem(3, 0)->IsCrushed());
    EXPECT_FALSE(field.GetItem(3, 0)->IsDestroying());
    // A finished stone is not released again.
    field.OnLeverPulled(0.0);
    EXPECT_FALSE(stone.IsReleased());
}

TEST(Obstacles, AllCellsClearedIgnoresHoles)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b #\nb a c\nc b a\nlocks\n0 1 0\n0 0 0\n0 0 0\n");
    EXPECT_FALSE(field.AreAllCellsCleared());
    // The hole at 2,0 stays, so the lock at 1,0 was all that kept the board uncleared.
    field.GetOverlay(1, 0)->RemoveLock();
    EXPECT_TRUE(field.AreAllCellsCleared());
}

TEST(Stones, EveryItemAStonePassesIsRemovedOrLeftWhole)
{
    // A 1 x 1 stone rests on the last cell it sweeps; a 2 x 2 stone moving
    // right sweeps a column behind its resting place as well.
    struct
    {
        const char* grid;
        int distance;
    } cases[] = {
        {"? ? ? ?\n? ? ? ?\n? ? ? ?\nitems\n. . . .\nstone1_right . . .\n. . . .\n", 3},
        {"? ? ? ? ?\n? ? ? ? ?\n? ? ? ? ?\nitems\nstone0_right . . . .\n. . . . .\n. . . . .\n", 2},
        {"? ? ? ? ?\n? ? ? ? ?\n? ? ? ? ?\nitems\n. . . . .\n. . . stone0_left .\n. . . . .\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        CPlayFixture play;
        CGameField& field = play.Load(c.grid);
        CStone& stone = *field.GetStones()[0];
        field.OnLeverPulled(0.0);
        StepUntil(play, 2.0);
        EXPECT_EQ(stone.GetDistance(), c.distance);
        EXPECT_TRUE(stone.IsFinished());
        play.Settle();
        for (int row = 0; row < field.GetRowCount(); ++row) {
            for (int col = 0; col < field.GetColumnCount(); ++col) {
                const Game::CFieldItem* item = field.GetItem(col, row);
                // This check is fatal because the next line dereferences the item.
                ASSERT_NE(item, nullptr) << col << "," << row;
                EXPECT_FALSE(item->IsCrushed() || item->IsDestroying()) << col << "," << row;
            }
        }
        EXPECT_TRUE(field.IsLevelIdle());
    }
}
