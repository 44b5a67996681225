// The level screen's arithmetic that the top menu and the clock show.
#include "game/screens/PartGame.h"

#include <gtest/gtest.h>

TEST(LevelScreen, TheTopMenuRoundsTheScoreAndNeverShowsNegativeLives)
{
    EXPECT_EQ(Game::RoundShownScore(12.5), 13);
    EXPECT_EQ(Game::RoundShownScore(12.49), 12);
    EXPECT_EQ(Game::RoundShownScore(0.0), 0);
    struct SCase
    {
        int lives, result, shown;
    } const cases[] = {{3, 0, 3}, {0, 0, 0}, {-1, 0, 0}, {2, 2, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(Game::ShownLives(c.lives, c.result), c.shown) << c.lives << " lives, result " << c.result;
}

TEST(LevelScreen, TheTimeLowTickComesASecondBeforeTheNextWholePeriod)
{
    // Real time 10.4 s, period 2: the next multiple is 12, the tick at 11.
    EXPECT_NEAR(Game::FirstTimeLowTick(10.4, 2.0), 0.6, 1e-9);
    // Past the middle of the period the tick is in the past: the next
    // step plays it at once.
    EXPECT_NEAR(Game::FirstTimeLowTick(11.5, 2.0), -0.5, 1e-9);
    EXPECT_NEAR(Game::FirstTimeLowTick(-1.5, 2.0), 0.5, 1e-9) << "a clock before its start";
}
