// The splash timelines: which picture shows when, at what opacity, and when
// the screen finishes, measured from its first update.
#include "game/screens/PartSplash.h"

#include <gtest/gtest.h>

#include <string>

using Game::CPartSplash;

TEST(Splash, TwoPicturesFadeInHoldAndOutFromTheFirstUpdate)
{
    CPartSplash splash;
    // Before any update: the first picture, invisible.
    EXPECT_STREQ(splash.GetPictureName(), "splash0");
    EXPECT_EQ(splash.GetAlpha(), 0.0f);

    const double t0 = 10.0; // the first update's game time
    const struct
    {
        double time;
        const char* picture;
        float alpha;
        int result;
    } cases[] = {
        {0.0, "splash0", 0.0f, 0},
        {0.5, "splash0", 0.5f, 0},
        {1.5, "splash0", 1.0f, 0},
        {2.5, "splash0", 0.5f, 0},
        {3.0, "splash1", 0.0f, 0}, // both run at the boundary: the later one
        {4.5, "splash1", 1.0f, 0},
        {6.0, "splash1", 0.0f, 0},
        {6.0 + 1.0 / 30, "splash0", 0.0f, 1}, // none runs: index 0, invisible
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splash.Update(t0 + c.time, 1.0 / 30), c.result) << c.time;
        EXPECT_STREQ(splash.GetPictureName(), c.picture) << c.time;
        EXPECT_NEAR(splash.GetAlpha(), c.alpha, 1e-5) << c.time;
        EXPECT_EQ(splash.GetResult(), c.result) << c.time;
    }
    EXPECT_EQ(splash.GetTimelineCount(), 2);
    EXPECT_FALSE(splash.IsCursorVisible());
}

TEST(Splash, EasingIsASymmetricSmoothStep)
{
    CPartSplash splash;
    splash.Update(0.0, 0.0);
    splash.Update(0.25, 0.0);
    const float quarter = splash.GetAlpha();
    splash.Update(0.75, 0.0);
    EXPECT_GT(quarter, 0.0f);
    EXPECT_LT(quarter, 0.25f); // slow at the start
    EXPECT_NEAR(splash.GetAlpha(), 1.0f - quarter, 1e-5);
}

TEST(Splash, BackgroundPictureComesFirstAndTheScreenTakesNineSeconds)
{
    CPartSplash splash;
    splash.StartTimelines(2.0, 0.0, true);
    const struct
    {
        double time;
        const char* picture;
        int result;
    } cases[] = {
        {3.5, "splashb", 0}, {6.5, "splash0", 0}, {9.5, "splash1", 0}, {11.0, "splash1", 0}, {11.1, "splashb", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(splash.Update(c.time, 0.0), c.result) << c.time;
        EXPECT_STREQ(splash.GetPictureName(), c.picture) << c.time;
    }
    EXPECT_EQ(splash.GetTimelineCount(), 3);

    Game::CPartState state;
    splash.DescribeState(state);
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0], (std::pair<std::string, std::string>("splash", "0")));
    EXPECT_EQ(state[1], (std::pair<std::string, std::string>("alpha", "0.000")));
}
