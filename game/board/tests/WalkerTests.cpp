/*
 * Plays small boards through the fixture and checks how walkers follow a path: tracing it,
 * stopping at locks, pulling levers, picking up tools and numbering. Each test loads a board text,
 * runs steps where it needs movement, and then reads the walker, the overlays, the stones or the
 * names of the sounds played. The tests of the first path share one route down column 0 and change
 * only the blocks they are about.
 */
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using EngineTest::CPlayFixture;
using Game::CGameField;

namespace {

int CountOf(const std::vector<std::string>& sounds, const std::string& name)
{
    return int(std::count(sounds.begin(), sounds.end(), name));
}

// A path down column 0 from (0, 0) to (0, 3); extra rows of the items and
// locks blocks come from the test.
std::string PathGrid(const std::string& cells, const std::string& locks, const std::string& items,
                     const std::string& way0 = "way_start_top . . .")
{
    // The cells, locks and items arguments must end each row with a line break themselves; way0
    // must not, because its break is added here.
    return cells + "locks\n" + locks + "way\n" + way0 +
        "\nway_top_bottom . . .\nway_top_bottom . . .\nway_top_bottom . . .\n"
        "way_key_points\nway_start . . .\n. . . .\n. . . .\nway_finish . . .\n"
        "items\n" +
        items;
}

const char* const kCells = "? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n";
const char* const kNoLocks = "0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n";
const char* const kNoItems = ". . . .\n. . . .\n. . . .\n. . . .\n";

} // namespace

TEST(Walkers, APathIsTracedFromItsStartToItsFinish)
{
    CPlayFixture play;
    CGameField& field = play.Load(PathGrid(kCells, kNoLocks, kNoItems));
    ASSERT_EQ(field.GetWalkers().size(), 1u);
    const Game::CWalker& girl = *field.GetWalkers()[0];
    EXPECT_EQ(girl.GetName(), "girl");
    ASSERT_EQ(girl.GetPoints().size(), 4u);
    EXPECT_EQ(girl.GetPoints()[3].cell, (Game::CPoint{0, 3}));
    // One cell every half second (and a step to see each walk end).
    play.Steps(60);
    EXPECT_EQ(girl.GetCurrent(), 3);
    // Four points make three moves, and the sound counts moves, not points.
    EXPECT_EQ(CountOf(play.sounds, "girl_go"), 3);
}

TEST(Walkers, ALockOnThePathStopsTheWalkerALockedFigureDoesNot)
{
    CPlayFixture play;
    CGameField& field =
        play.Load(PathGrid("? ? ? ?\nA ? ? ?\n? ? ? ?\n? ? ? ?\n", "0 0 0 0\n0 0 0 0\n1 0 0 0\n0 0 0 0\n", kNoItems));
    const Game::CWalker& girl = *field.GetWalkers()[0];
    play.Steps(60);
    // Index 1 is the cell (0, 1) that holds A, so the walker did enter it and now waits in front
    // of the lock at (0, 2).
    EXPECT_EQ(girl.GetCurrent(), 1);
    // The lock goes while the walker is waiting; it has to walk on by itself, with no reload.
    field.GetOverlay(0, 2)->RemoveLock();
    play.Steps(40);
    EXPECT_EQ(girl.GetCurrent(), 3);
}

TEST(Walkers, ALeverIsPulledOnceAndStartsTheLastStone)
{
    CPlayFixture play;
    CGameField& field = play.Load(PathGrid("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n", kNoLocks,
                                           ". . . .\n. . . stone1_left\n. . . .\n. . stone1_bottom .\n",
                                           "way_start_top lever_right . ."));
    const Game::CWalker& girl = *field.GetWalkers()[0];
    ASSERT_TRUE(girl.GetPoints()[0].leverRight);
    play.Steps(100);
    // The lever belongs to the start point, and the long run shows that it is not pulled again.
    EXPECT_EQ(CountOf(play.sounds, "girl_lever"), 1);
    // Column order: the stone of (2, 3) came second and rolls first.
    ASSERT_EQ(field.GetStones().size(), 2u);
    EXPECT_FALSE(field.GetStones()[0]->HasStarted());
    EXPECT_TRUE(field.GetStones()[1]->HasStarted());
}

TEST(Walkers, ToolsArePickedUpOnArrivalNotAtTheStart)
{
    CPlayFixture play;
    CGameField& field = play.Load(PathGrid(kCells, kNoLocks, "key . . .\nshovel . . .\n. . . .\n. . . .\n"));
    play.Steps(20);
    EXPECT_EQ(field.GetPickedTools(), std::vector<int>{Game::kToolShovel});
    // The walker begins on (0, 0) and never arrives there, so the key stays in its overlay.
    EXPECT_EQ(field.GetOverlay(0, 0)->GetHiddenTool(), Game::kToolKey);
    // Picking the shovel up also empties the overlay it lay in.
    EXPECT_EQ(field.GetOverlay(0, 1)->GetHiddenTool(), Game::kToolNone);
}

TEST(Walkers, OnlyASecondPathHasItsWalkerAtIndexZero)
{
    CPlayFixture play;
    // PathGrid would add the first path's blocks, so this text is put together by hand.
    CGameField& field = play.Load(std::string(kCells) +
                                  "way2\nway_start_left way_left_right . .\n. . . .\n. . . .\n. . . .\n"
                                  "way2_key_points\nway_start way_finish . .\n. . . .\n. . . .\n. . . .\n");
    ASSERT_EQ(field.GetWalkers().size(), 1u);
    EXPECT_EQ(field.GetWalkers()[0]->GetName(), "boy");
    // The index is the place among the walkers that exist, not the number of the path, while the
    // name still follows the path. The cell's way data is read with the same 0.
    EXPECT_EQ(field.GetWalkers()[0]->GetIndex(), 0);
    EXPECT_TRUE(field.GetOverlay(0, 0)->GetWayCell(0).onPath);
}
