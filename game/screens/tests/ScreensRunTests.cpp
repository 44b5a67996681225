// The story map and the wheel played by autotest scripts on the demo pack
// under the test X server: the pager's buttons page by page, the pointer
// moved onto the coming level's point, the music let go on play, the wheel's
// sound cues on time, its locked first second, its number, and the ending's
// white-out and final picture.
#include "game/app/tests/GameRun.h"

#include <cstdlib>
#include <map>

using GameTest::CBitmapIO;
using GameTest::GameStart;

namespace {

constexpr double kFrame = 1.0 / 30;
// The way in: the menu's play button, and for a player with progress the
// continue dialog's continue button.
const char* const kToStoryMap = "wait menu=idle max 900\n"
                                "click-id 1001 in CMainMenuDlg\n"
                                "wait screen=CPartHistory max 200\n";
const char* const kToWheel = "wait menu=idle max 900\n"
                             "click-id 1001 in CMainMenuDlg\n"
                             "wait dialog=CContinueMenuDlg max 120\n"
                             "+20 click-id 1002 in CContinueMenuDlg\n"
                             "wait screen=CPartWheel max 200\n";
// The whole demo pack under the sanitizers on a busy machine: minutes.
constexpr int kRunTimeoutMs = 400000;

class ScreensRun : public GameStart
{
protected:
    void SetUp() override
    {
        GameStart::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_playTimeoutMs = kRunTimeoutMs;
        UseDemoPack();
    }

    // For a run whose last two dumps are the play button's release on the
    // map and the level screen: the menu's music goes in the frame the
    // release reaches the screen; the level screen follows the fade a
    // second later.
    void ExpectPlayLeftTheMenu()
    {
        auto played = State(-2);
        EXPECT_EQ(SoundFrame("ogg/music/menu.ogg", true), std::atoi(played["frame"].c_str()));
        auto level = State(-1);
        EXPECT_EQ(level["screen"], "CPartGame");
        EXPECT_NEAR(std::atof(level["time"].c_str()) - std::atof(played["time"].c_str()), 1.0, 3 * kFrame);
    }
};

TEST_F(ScreensRun, StoryMapPagesToTheMapAndPlays)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(0, 0);
    ASSERT_EQ(Play(std::string(kToStoryMap) +
                   "+0 dump\n"
                   "+31 dump\n"
                   "click-id 1001\n"
                   "+2 dump\n"
                   "until map=1 max 300 do click-id 1001; +2 dump\n"
                   "+2 dump\n"
                   "click-id 1003\n"
                   "+1 dump\n"
                   "wait screen=CPartGame max 60\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    EXPECT_EQ(first["screen"], "CPartHistory");
    EXPECT_EQ(first["page"], "0");
    const int pages = std::atoi(first["pages"].c_str());
    ASSERT_GE(pages, 1);
    auto faded = State(1);
    EXPECT_EQ(faded["buttons"], "1001,1002");
    auto second = State(2);
    EXPECT_EQ(second["page"], "1");
    EXPECT_EQ(second["buttons"], pages > 1 ? "1000,1001" : "1000,1003");
    auto map = State(-3);
    EXPECT_EQ(map["map"], "1");
    EXPECT_EQ(map["page"], std::to_string(pages));
    EXPECT_EQ(map["buttons"], "1000,1003");
    EXPECT_EQ(map["pointer"], map["point"]);
    EXPECT_EQ(map["cursor"], "0"); // the magnifier stands for the cursor

    ExpectPlayLeftTheMenu();
}

TEST_F(ScreensRun, WheelCuesItsSoundsAndTurnsOnToTheStoryMap)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(2, 0);
    ASSERT_EQ(Play(std::string(kToWheel) +
                   "+0 dump\n"
                   "+10 click-id 1002\n"
                   "+30 dump\n"
                   "+221 dump\n"
                   "click-id 1002\n"
                   "wait screen=CPartHistory max 60\n"
                   "+0 dump\n"
                   "until map=1 max 600 do click-id 1001; +2 dump\n"
                   "+2 click-id 1003\n"
                   "+1 dump\n"
                   "wait screen=CPartGame max 60\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    ASSERT_EQ(first["screen"], "CPartWheel");
    EXPECT_EQ(first["wheel_level"], "2");
    EXPECT_EQ(first["number"], "2");
    EXPECT_EQ(first["input"], "0");
    const int start = std::atoi(first["frame"].c_str());
    // The click in the first second changed nothing.
    auto locked = State(1);
    EXPECT_EQ(locked["screen"], "CPartWheel");
    EXPECT_EQ(locked["result"], "0");
    auto stopped = State(2);
    EXPECT_NEAR(std::atof(stopped["time"].c_str()) - std::atof(first["time"].c_str()), 8.7, 1e-6);
    EXPECT_EQ(stopped["number"], "3");
    EXPECT_EQ(stopped["input"], "1");

    const int amulet = SoundFrame("ogg/fx/amulet_use.ogg");
    const int wheel = SoundFrame("ogg/fx/wheel.ogg");
    const int staff = SoundFrame("ogg/fx/staff.ogg");
    EXPECT_NEAR((amulet - start) * kFrame, 3.8, 2 * kFrame);
    EXPECT_NEAR((wheel - start) * kFrame, 6.0, 2 * kFrame);
    EXPECT_EQ(staff, wheel);
    const std::string out = Out();
    EXPECT_LT(out.find("SOUND frame=" + std::to_string(wheel) + " ogg/fx/wheel.ogg"),
              out.find("SOUND frame=" + std::to_string(staff) + " ogg/fx/staff.ogg"));
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    const size_t a = log.find("m_pAmuletWinEvent->Confirm();");
    const size_t w = log.find("m_pWheelRotateEvent->Confirm();");
    const size_t r = log.find("m_pRegentEvent->Confirm();");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, w);
    EXPECT_LT(w, r);
    EXPECT_NE(r, std::string::npos);
    // An ordinary visit keeps the progress.
    auto history = State(3);
    EXPECT_EQ(history["screen"], "CPartHistory");
    EXPECT_EQ(history["level"], "2");

    // The menu's music plays on; play on the map lets it go.
    EXPECT_GE(SoundFrame("ogg/music/menu.ogg"), 0);
    EXPECT_EQ(State(-2)["map"], "1");
    ExpectPlayLeftTheMenu();
}

TEST_F(ScreensRun, EndingResetsTheProgressTurnsWhiteAndShowsTheFinalPicture)
{
#ifndef GAME_DEMO_PNG
    GTEST_SKIP() << "no demo pictures in this build";
#else
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    // The generator's pictures to compare with (the build keeps them beside
    // the pack).
    const fs::path demo = GAME_DEMO_PNG;
    SeedPlayer(7, 0);
    ASSERT_EQ(Play(std::string(kToWheel) +
                   "+0 dump\n"
                   "+330 shot white.png\n"
                   "+105 shot final.png\n"
                   "+0 dump\n"
                   "click-id 1002\n"
                   "wait screen=CPartHistory max 60\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    ASSERT_EQ(first["screen"], "CPartWheel");
    EXPECT_EQ(first["wheel_level"], "7");
    EXPECT_EQ(first["level"], "0");
    EXPECT_EQ(first["sub"], "0");
    EXPECT_EQ(first["buttons"], "1002");
    EXPECT_EQ(first["final"], "0");

    const std::string bytes = Read(demo / "wheel" / "final-0.png");
    CBitmapIO::CImage final;
    ASSERT_TRUE(CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), final, false));
    CBitmapIO::CImage white = GameTest::SolidPicture(800, 600, 0xFFFFFFFFu);
    const double whiteOut = Difference(m_root / "run" / "white.png", white) / 255;
    EXPECT_GE(whiteOut, 0.0);
    EXPECT_LT(whiteOut, 0.25);
    const double shown = Difference(m_root / "run" / "final.png", final) / 255;
    EXPECT_GE(shown, 0.0);
    EXPECT_LT(shown, 0.15);
    EXPECT_EQ(State(1)["final"], "1");
    EXPECT_EQ(State(-1)["screen"], "CPartHistory");

    // Saved at once: the config on disk has the player back at the start.
    GameTest::CConfigImage reset;
    reset.AddProfile("TESTER", 0, 0);
    reset.SetCurrent(0);
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.cfg"), reset.Bytes());
#endif
}

} // namespace

TEST_F(ScreensRun, AWheelLevelBeyondTheRelicsIsAnErrorNamingTheNumbers)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(8, 0);
    EXPECT_NE(Play(std::string(kToWheel) + "+30 dump\nquit\n"), 0) << Output();
    EXPECT_NE(Read(m_root / "stderr.txt")
                  .find("The wheel cannot show level 8: 'place/wheel.place' has 7 relics and 7 outlines"),
              std::string::npos)
        << Output();
}
