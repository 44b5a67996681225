// The story map: the blinking of the coming level's point, where the
// magnifier shows, which pictures a page position cross-fades, and the
// pager: its buttons page by page, the route animation, the exits.
#include "game/screens/PartHistory.h"

#include "game/dialogs/tests/DialogsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

namespace {

constexpr double kT0 = 20.0;
constexpr double kStep = 1.0 / 30;

// The story map over a pager built by the controls builder, as the place
// document builds it: four game buttons in a row, shown by the screen.
class HistoryPager : public GameTest::CDialogsFixture
{
protected:
    void Open(int level, int pages)
    {
        std::vector<GameTest::SDialogObject> objects = {{"pager", "CHistoryPagerDlg", 0, 500, 800, 100, 0, 1}};
        for (int id = 1000; id <= 1003; ++id)
            objects.push_back(
                {"b" + std::to_string(id), "CPuzzleButton", float(20 + (id - 1000) * 200), 520, 150, 40, id, 4});
        Engine::ref_ptr<Engine::Controls::CBaseControl> built = Build(objects);
        pager = Engine::ref_ptr<Game::CHistoryPagerDlg>(dynamic_cast<Game::CHistoryPagerDlg*>(built.get_raw()));
        ASSERT_TRUE(pager);
        screen = std::make_unique<CPartHistory>();
        screen->Start(pager, level, pages);
        now = kT0;
        screen->Update(now, kStep);
    }
    // Updates until `seconds` after the first update.
    void RunTo(double seconds)
    {
        while (now < kT0 + seconds - 1e-9) {
            now = std::min(now + kStep, kT0 + seconds);
            screen->Update(now, kStep);
        }
    }
    // The pager's command as its handler stores it, read by the next update.
    void Command(int id)
    {
        pager->SetCommand(id);
        now += kStep;
        screen->Update(now, kStep);
    }
    void Click(int id)
    {
        const Engine::Geometry::CPoint centre = pager->GetChildByID(id)->GetScreenRect().GetCenter();
        MoveTo(centre.x, centre.y);
        Press();
        Release();
    }

    std::unique_ptr<CPartHistory> screen;
    Engine::ref_ptr<Game::CHistoryPagerDlg> pager;
    double now = 0.0;
};

using CIds = std::vector<int>;

} // namespace

TEST_F(HistoryPager, ButtonsFitThePageAndTheMapStartsTheRoutesASecondLater)
{
    Open(1, 2);
    EXPECT_EQ(screen->GetVisibleButtons(), (CIds{1001, 1002}));
    EXPECT_TRUE(pager->IsInputLocked());
    RunTo(1.1);
    EXPECT_FALSE(pager->IsInputLocked());
    EXPECT_FLOAT_EQ(screen->GetBlack(), 0.0f);

    const struct
    {
        int command;
        int page;
        CIds buttons;
    } steps[] = {{1001, 1, {1000, 1001}}, {1001, 2, {1000, 1003}}, {1000, 1, {1000, 1001}}, {1001, 2, {1000, 1003}}};
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(screen->GetPage(), s.page) << s.command;
        EXPECT_EQ(pager->GetCommand(), 0);
        Command(0);
        EXPECT_EQ(screen->GetVisibleButtons(), s.buttons) << s.command << " to page " << s.page;
    }
    EXPECT_TRUE(screen->IsOnMap());
    EXPECT_TRUE(screen->HasRouteTimer());
    const double mapReached = now - 2 * kStep - kT0;
    RunTo(mapReached + 0.9);
    EXPECT_LE(screen->GetRouteFrame(), 0);
    RunTo(mapReached + 1.5);
    EXPECT_NEAR(screen->GetRouteFrame(), 10, 1);
    RunTo(mapReached + 3.0);
    EXPECT_NEAR(screen->GetRouteFrame(), 40, 1);

    // Back to a story page and onto the map again: the routes start over.
    Command(1000);
    Command(1001);
    EXPECT_LE(screen->GetRouteFrame(), 0);
    RunTo(now - kT0 + 1.5);
    EXPECT_NEAR(screen->GetRouteFrame(), 10, 1);
    EXPECT_EQ(screen->GetResult(), 0);
}

TEST_F(HistoryPager, ExitsFadeToBlackForASecondWithThePagerLocked)
{
    const struct
    {
        int pages;
        std::vector<int> commands;
        int result;
    } cases[] = {{2, {1002}, 1}, {2, {1001, 1000, 1000}, 1}, {1, {1001, 1003}, 2}, {0, {1003}, 2}};
    for (const auto& c : cases) {
        Open(0, c.pages);
        RunTo(1.1);
        for (int command : c.commands)
            Command(command);
        const double asked = now - kT0;
        EXPECT_TRUE(pager->IsInputLocked());
        RunTo(asked + 0.5);
        EXPECT_NEAR(screen->GetBlack(), 0.5f, 0.05f);
        EXPECT_EQ(screen->GetResult(), 0);
        RunTo(asked + 1.1);
        EXPECT_EQ(screen->GetResult(), c.result) << c.pages << " pages, last command " << c.commands.back();
        pager->Close();
    }
}

TEST_F(HistoryPager, ClicksDuringTheFadeFromBlackDoNothing)
{
    Open(0, 2);
    RunTo(0.5);
    Click(1001);
    EXPECT_EQ(pager->GetCommand(), 0);
    RunTo(0.6);
    EXPECT_EQ(screen->GetPage(), 0);
    RunTo(1.1);
    Click(1001);
    EXPECT_EQ(pager->GetCommand(), 1001);
    RunTo(1.2);
    EXPECT_EQ(screen->GetPage(), 1);
}
