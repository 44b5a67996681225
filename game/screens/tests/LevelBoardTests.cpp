// What the level screen asks of the board: when a sub-level is won, the
// amulet's flight, the hint records after a won sub-level, the flames.
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

using EngineTest::CPlayFixture;
using Game::CGameField;

namespace {

// Three rows with a relic area on the last row: a piece put there is
// picked up by the next step.
const char* const kBottomRelic =
    "? ? ?\n? ? ?\n? ? ?\nlocks\n000\n000\n000\nrelic_area\n. . .\n. . .\n. relic_area .\n";

} // namespace

TEST(LevelBoard, ASubLevelIsWonWhenItsPiecesAreCollected)
{
    CPlayFixture play;
    play.subLevel.SetRelics(1);
    CGameField& field = play.Load(kBottomRelic);
    EXPECT_FALSE(field.IsSubLevelWon()) << "no piece placed yet";
    field.PlaceRelicPieces();
    EXPECT_FALSE(field.IsSubLevelWon());
    // The piece is picked up at once and counts once its flight into the
    // relic picture ends.
    for (int i = 0; i < 300 && field.GetCollectedRelicCount() == 0; ++i)
        play.Step();
    ASSERT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_TRUE(field.IsSubLevelWon());
}

TEST(LevelBoard, ABoardToClearIsNotWonWhileACellIsLocked)
{
    CPlayFixture play;
    play.subLevel.SetRelics(1);
    play.subLevel.SetNeedClear(true);
    CGameField& field =
        play.Load("? ? ?\n? ? ?\n? ? ?\nlocks\n000\n010\n000\nrelic_area\n. . .\n. . .\n. relic_area .\n");
    // A board to clear gets its piece later (through the portal).
    field.PlaceRelic(0, true, false);
    for (int i = 0; i < 300 && field.GetCollectedRelicCount() == 0; ++i)
        play.Step();
    ASSERT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_FALSE(field.IsSubLevelWon()) << "the locked cell still needs clearing";
    field.GetOverlay(1, 1)->SetLockCount(0);
    EXPECT_TRUE(field.IsSubLevelWon());
}

TEST(LevelBoard, TheAmuletFliesNineSecondsAndGrowsToTwice)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n");
    field.SetAmuletPath({100.0f, 200.0f}, {700.0f, 50.0f});
    EXPECT_FALSE(field.HasAmuletFlightStarted());
    EXPECT_FALSE(field.IsAmuletFlightDone()) << "a level cannot end before the amulet has flown";
    field.StartAmuletFlight(10.0, 0.0);
    EXPECT_TRUE(field.HasAmuletFlightStarted());
    struct SCase
    {
        double time;
        bool done;
        float x, scale;
    } const cases[] = {{10.0, false, 100.0f, 1.0f},
                       {12.0, false, 100.0f, 1.0f},
                       {15.5, false, 400.0f, 1.5f},
                       {18.99, false, -1.0f, -1.0f},
                       {19.01, true, 700.0f, 2.0f}};
    for (const SCase& c : cases) {
        field.UpdateAmuletFlight(c.time, 1.0 / 30.0);
        EXPECT_EQ(field.IsAmuletFlightDone(), c.done) << "at " << c.time;
        if (c.x >= 0.0f) {
            EXPECT_NEAR(field.GetAmuletPosition().x, c.x, 0.01f) << "at " << c.time;
            EXPECT_NEAR(field.GetAmuletScale(), c.scale, 0.001f) << "at " << c.time;
        }
    }
    // Starting again starts over.
    field.StartAmuletFlight(30.0, 0.0);
    EXPECT_FALSE(field.IsAmuletFlightDone());
}

TEST(LevelBoard, AWonSubLevelCommitsItsHintsAndForgetsItsRetries)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n", 1, true);
    // Two lost attempts (each brings the records of the start back).
    field.Restart();
    field.Restart();
    ASSERT_EQ(field.GetRestartCount(), 2);
    // Shown, repeating, and untouched records, each with a time.
    field.SetHintShown(3, true);
    field.SetHintTime(3, 5.0);
    Game::CHintState& repeating = const_cast<Game::CHintState&>(field.GetHint(4));
    repeating.repeated = true;
    repeating.time = 6.0;
    field.SetHintTime(5, 7.0);
    field.CommitHintStates();
    EXPECT_EQ(field.GetRestartCount(), 0);
    EXPECT_TRUE(field.GetHint(3).shown);
    EXPECT_EQ(field.GetHint(3).time, 0.0);
    EXPECT_TRUE(field.GetHint(4).shown) << "a repeating hint counts as shown";
    EXPECT_EQ(field.GetHint(4).time, 0.0);
    EXPECT_FALSE(field.GetHint(5).shown);
    EXPECT_EQ(field.GetHint(5).time, 7.0) << "a record with neither flag keeps its time";
}

TEST(LevelBoard, TheClockStandsWhileAHintIsOpenAndTheBoardIsNotIdle)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n", 1, true);
    EXPECT_FALSE(field.IsClockHeld());
    EXPECT_TRUE(field.IsLevelIdle());
    // The first step opens the match hint.
    play.Step();
    ASSERT_TRUE(field.IsHintOpen());
    EXPECT_TRUE(field.IsClockHeld());
    EXPECT_FALSE(field.IsLevelIdle());
    field.CloseAllHints(1.0);
    EXPECT_FALSE(field.IsClockHeld());
}
