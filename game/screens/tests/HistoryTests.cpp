// The story map: the blinking of the coming level's point, where the
// magnifier shows, and which pictures a page position cross-fades.
#include "game/screens/PartHistory.h"

#include <gtest/gtest.h>

using Game::CPartHistory;

namespace {

TEST(History, ComingPointBlinksPointThreeSecondsOnAndOff)
{
    const struct
    {
        double seconds;
        bool on;
    } cases[] = {{0.0, false}, {0.29, false}, {0.3, true}, {0.59, true}, {0.6, false}, {0.95, true}, {120.31, true}};
    for (const auto& c : cases)
        EXPECT_EQ(CPartHistory::IsBlinkOn(c.seconds), c.on) << c.seconds;
}

TEST(History, MagnifierShowsOnlyOverTheMapOnTheMapPage)
{
    const Engine::Geometry::CRect map(100, 30, 700, 390);
    const struct
    {
        int x, y, page, pages;
        bool shown;
    } cases[] = {
        {400, 200, 2, 2, true},  {100, 30, 2, 2, true}, // left and top edges are inside
        {699, 389, 2, 2, true},  {700, 200, 2, 2, false}, // right and bottom are outside
        {400, 390, 2, 2, false}, {99, 200, 2, 2, false},  {400, 200, 1, 2, false}, // a story page
        {400, 200, 0, 0, true}, // a pack without story pages opens on the map
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPartHistory::ShowsLens(Engine::Geometry::CPoint(c.x, c.y), map, c.page, c.pages), c.shown)
            << c.x << "," << c.y << " page " << c.page << "/" << c.pages;
}

TEST(History, PagePositionSplitsIntoPictureAndCrossFade)
{
    const struct
    {
        double position;
        int pages;
        int page;
        float fraction;
    } cases[] = {{0.0, 2, 0, 0.0f},  {0.25, 2, 0, 0.25f}, {1.75, 2, 1, 0.75f},
                 {-0.2, 2, 0, 0.0f}, {3.5, 2, 2, 0.0f},   {0.0, 0, 0, 0.0f}};
    for (const auto& c : cases) {
        int page = -1;
        float fraction = -1.0f;
        CPartHistory::SplitPagePosition(c.position, c.pages, page, fraction);
        EXPECT_EQ(page, c.page) << c.position;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.position;
    }
}

} // namespace
