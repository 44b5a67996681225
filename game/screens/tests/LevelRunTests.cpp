// The level screen played by autotest scripts on the demo pack under the
// test X server: the announcements and the clock running out, debug matches
// winning the retry with its statistics, a hint bubble open at the win, and
// leaving through the in-level menu.
#include "game/app/tests/GameRun.h"

#include <cstdlib>
#include <map>

using GameTest::GameStart;

namespace {

// The whole demo pack under the sanitizers on a busy machine: minutes.
constexpr int kRunTimeoutMs = 1200000;

// The route from the menu through the story map into the first level.
const char* const kIntoTheFirstLevel = "wait screen=CPartMainMenu max 400\n"
                                       "play\n"
                                       "until map=1 max 600 do click-id 1001; +2 dump\n"
                                       "+2 click-id 1003\n"
                                       "wait screen=CPartGame max 120\n";

class LevelRun : public GameStart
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

    static int Int(const std::map<std::string, std::string>& state, const char* key)
    {
        const auto it = state.find(key);
        return it == state.end() ? -999999 : std::atoi(it->second.c_str());
    }
    static double Number(const std::map<std::string, std::string>& state, const char* key)
    {
        const auto it = state.find(key);
        return it == state.end() ? -999999.0 : std::atof(it->second.c_str());
    }

    // The demo pack in the run folder with its first sub-level's time limit
    // set to that many seconds, so that the clock runs out in fewer frames.
    bool SetFirstTimeLimit(const std::string& seconds)
    {
        const fs::path pack = m_root / "run" / "Tamberwickson.pak";
        auto entries = GameTest::ReadPackEntries(pack.string());
        Engine::CPakWriter writer;
        bool set = false;
        for (auto& [name, bytes] : entries) {
            if (name == "xml/levels.xml") {
                const size_t sub = bytes.find("<sub-level ");
                const size_t at = sub == std::string::npos ? sub : bytes.find(" time=\"", sub);
                const size_t end = at == std::string::npos ? at : bytes.find('"', at + 7);
                if (end == std::string::npos || bytes.find('>', sub) < end)
                    return false;
                bytes.replace(at + 7, end - at - 7, seconds);
                set = true;
            }
            writer.AddFile(name.c_str(), bytes.data(), bytes.size());
        }
        if (!set || !writer.Save(pack.c_str()))
            return false;
        GiveToPlayer(m_root / "run");
        return true;
    }

    // F3 over the bottom row clears it until the relic pieces are in; the
    // statistics add up, and their button saves the next sub-level and the
    // score. For a run whose last two dumps are the statistics and the next
    // sub-level.
    void ExpectDebugMatchesWonAndSaved()
    {
        EXPECT_GE(SoundFrame("ogg/fx/level_end.ogg"), 0) << Output();
        const auto states = States();
        ASSERT_GE(states.size(), 2u);
        auto stat = states[states.size() - 2];
        const int matches = Int(stat, "stat_matches"), left = Int(stat, "stat_timeleft"),
                  score = Int(stat, "stat_score");
        EXPECT_GT(matches, 0);
        EXPECT_GT(left, 0);
        EXPECT_EQ(Int(stat, "stat_total"), 10 * matches + left + score);
        auto next = states.back();
        EXPECT_EQ(next["sub"], "1");
        EXPECT_EQ(Int(next, "score"), Int(stat, "stat_total")) << "the profile holds the statistics' total";
        // What was saved: the config on disk read back.
        GameTest::CConfigImage saved;
        const std::string bytes = Read(DataFolder() / "Tamberwickson.cfg");
        ASSERT_TRUE(saved.GetConfig().LoadFromMemory(bytes.data(), int32_t(bytes.size())));
        const auto* player =
            dynamic_cast<Game::CPlayerProfile*>(saved.GetConfig().GetPlayerProfiles()->GetCurrentProfile());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetSubLevel(), 1);
        EXPECT_EQ(player->GetScore(), Int(stat, "stat_total"));
    }

    // How much redder than green the clock is, on average (the clock of the
    // demo's top bar, its top-left 70 x 64 pixels).
    double Redness(const fs::path& shot) const
    {
        const std::string bytes = Read(shot);
        GameTest::CBitmapIO::CImage image;
        if (!GameTest::CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false))
            return -1000.0;
        double sum = 0;
        int count = 0;
        for (int y = 0; y < 64 && y < image.m_height; ++y)
            for (int x = 0; x < 70 && x < image.m_width; ++x, ++count) {
                const size_t at = (size_t(y) * size_t(image.m_width) + size_t(x)) * 4;
                sum += int(image.m_data[at]) - int(image.m_data[at + 1]);
            }
        return count ? sum / count : -1000.0;
    }
};

} // namespace

// Nobody plays: "get ready", "go", then the clock runs out; a life goes and
// the same sub-level starts again with 30 s more, which debug matches win.
// Two minutes on the clock (the demo's first sub-level has five) still give
// the last fifth a dozen ticks.
TEST_F(LevelRun, TheClockRunsOutAndTheRetryHasThirtySecondsMore)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    ASSERT_TRUE(SetFirstTimeLimit("120.0"));
    SeedPlayer(0, 0, true);
    ASSERT_EQ(Play(std::string(kIntoTheFirstLevel) +
                   "wait playing=1 max 900\n"
                   "dump\n"
                   "+30 shot full.png\n"
                   "wait timeleft<=10 max 9000\n"
                   "shot low.png\n"
                   "wait dialog=CGameLoseDlg max 9000\n"
                   "dump\n"
                   "wait state=0 dialog=- max 900\n"
                   "wait playing=1 max 900\n"
                   "dump\n"
                   "until state=2 max 6000 do move-item-row -1; +1 key F3; +60 dump\n"
                   "wait dialog=CGameStatDlg max 900\n"
                   "+60 dump\n"
                   "click-id 1010 in CGameStatDlg\n"
                   "wait state=0 sub=1 max 300\n"
                   "dump\n"
                   "quit\n"),
              0)
        << Output();
    const auto states = States();
    size_t at = 0;
    while (at < states.size() && !(states[at].count("dialog") && states[at].at("dialog") == "CGameLoseDlg"))
        ++at;
    ASSERT_TRUE(at >= 1 && at + 2 < states.size()) << Output();
    auto playing = states[at - 1];
    auto lost = states[at];
    auto retry = states[at + 1];
    auto stat = states[states.size() - 2];
    const int ready = SoundFrame("ogg/fx/get_ready.ogg"), go = SoundFrame("ogg/fx/go.ogg");
    const int timeOut = SoundFrame("ogg/fx/time_out.ogg");
    ASSERT_GE(ready, 0) << Output();
    EXPECT_GT(go, ready);
    EXPECT_LE(go, Int(playing, "frame"));
    EXPECT_GT(timeOut, Int(playing, "frame"));
    // The first attempt lasts its time limit.
    const double limit = Number(playing, "limit");
    EXPECT_NEAR(limit, 120.0, 0.01) << "the pack's limit";
    EXPECT_NEAR((timeOut - Int(playing, "frame")) / 30.0, limit, 1.0);
    EXPECT_EQ(lost["state"], "2");
    EXPECT_EQ(lost["lives"], "2");
    EXPECT_EQ(retry["sub"], "0");
    EXPECT_NEAR(Number(retry, "limit"), limit + 30.0, 0.01);
    // The retry, won: the time it took counts the 30 s it was given.
    ASSERT_EQ(stat["dialog"], "CGameStatDlg") << Output();
    EXPECT_NEAR(Int(stat, "stat_timeused"), limit + 30.0 - Int(stat, "stat_timeleft"), 1.0);
    // The last fifth of the time: a tick every 2 s, and the red indicator.
    std::vector<int> ticks;
    for (const std::string& line : Lines())
        if (line.rfind("SOUND frame=", 0) == 0 && line.find(" ogg/fx/time_low.ogg") != std::string::npos)
            ticks.push_back(std::atoi(line.c_str() + 12));
    ASSERT_GE(ticks.size(), 10u) << Output();
    EXPECT_GE(ticks.front() - Int(playing, "frame"), int(0.8 * limit * 30) - 61);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 60, 1) << "tick " << i;
    EXPECT_LE(ticks.back(), timeOut);
    EXPECT_GT(Redness(m_root / "run" / "low.png"), Redness(m_root / "run" / "full.png") + 20.0);
    ExpectDebugMatchesWonAndSaved();
}

// A saved profile past the pack's last level (a pack with fewer levels than
// the one it was played on) names the level and the list, not the first
// file of the level that does not exist.
TEST_F(LevelRun, AProfileBeyondTheLevelListIsAnErrorNamingTheNumbers)
{
    if (!DemoReady())
        GTEST_SKIP() << "no X display or no demo pack";
    SeedPlayer(7, 1, true);
    EXPECT_NE(Play("wait menu=idle max 900\n"
                   "click-id 1001 in CMainMenuDlg\n"
                   "wait dialog=CContinueMenuDlg max 120\n"
                   "+20 click-id 1002 in CContinueMenuDlg\n"
                   "+300 dump\n"
                   "quit\n"),
              0)
        << Output();
    const std::string errors = Read(m_root / "stderr.txt");
    EXPECT_NE(errors.find("level 7 is not in xml/levels.xml (7 levels)"), std::string::npos) << Output();
    EXPECT_EQ(errors.find("Unable to open .place file"), std::string::npos) << Output();
}

// A new player's first sub-level, played with ordinary clicks: the winning
// move brings a bonus and its hint bubble, which the win message then
// covers; the bubble closes with the win, and the statistics follow.
TEST_F(LevelRun, AHintOpenAtTheWinClosesWithTheWinMessage)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    ASSERT_EQ(Play("exit-cap 5000\n"
                   "autoplay name=TESTER until dialog=CGameStatDlg max 4000\n"
                   "dump\n"
                   "quit\n"),
              0)
        << Output();
    const std::vector<int> hints = SoundFrames("ogg/fx/hint.ogg");
    const int hint = hints.empty() ? -1 : hints.back();
    const int won = SoundFrame("ogg/fx/level_end.ogg");
    ASSERT_GE(won, 0) << Output();
    EXPECT_GE(hint, won - 30) << "no hint was open at the win: the case this covers no longer comes up";
    EXPECT_LE(hint, won);
    const auto states = States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().at("board"), "idle");
}

// Escape, then the in-level menu's 1001: back to the menu, nothing saved.
TEST_F(LevelRun, LeavingThroughTheMenuKeepsTheSavedProfile)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    const std::string seeded = SeedPlayer(0, 1, true);
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "wait screen=CPartGame max 120\n"
                   "wait playing=1 max 900\n"
                   "key Esc\n"
                   "+2 dump\n"
                   "+30 click-id 1001 in CGameMenuDlg\n"
                   "wait screen=CPartMainMenu max 300\n"
                   "quit\n"),
              0)
        << Output();
    const auto states = States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().at("menu_open"), "1");
    // OpenGL draws the clouds and the swaying plants (the demo levels have
    // no water).
    const std::string scenery = states.back().at("scenery");
    EXPECT_EQ(scenery.find(",0"), std::string::npos) << scenery;
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.cfg"), seeded);
}

// The in-level menu, opened with Escape, has the keyboard at once: Enter
// continues the level (Continue, the first tab stop); opened again, Down and
// Enter leave for the main menu.
TEST_F(LevelRun, TheMenuOpenedWithEscapeTakesTheKeyboard)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(0, 1, true);
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "wait screen=CPartGame max 120\n"
                   "wait playing=1 max 900\n"
                   "key Esc\n"
                   "+2 dump\n"
                   "+30 key Enter\n"
                   "+2 dump\n"
                   "+30 key Esc\n"
                   "+2 key Down\n"
                   "+1 key Enter\n"
                   "wait screen=CPartMainMenu max 300\n"
                   "quit\n"),
              0)
        << Output();
    const auto states = States();
    ASSERT_EQ(states.size(), 2u) << Output();
    EXPECT_EQ(states[0].at("menu_open"), "1");
    EXPECT_EQ(states[1].at("menu_open"), "0");
}

// The keys after a click on the board. Menu and Continue give the keys back
// to the Menu button; a click on the board is the player acting there, and
// Enter does not open the in-level menu; the same with Space. Escape still
// opens it, and with the menu open (the board a picture under it) a click
// beside it leaves the keys with Continue, where Enter acts.
TEST_F(LevelRun, AClickOnTheBoardTakesTheKeysFromTheMenuButton)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(0, 1, true);
    // The centre of the first level's cell 6,7, below the in-level menu.
    const std::string board = "click 388 504\n";
    const std::string menuContinueBoard = "click-id 1001 in CGameTopMenuDlg\n"
                                          "+30 click-id 1002 in CGameMenuDlg\n"
                                          "+30 dump\n" +
        board + "+2 dump\n";
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "wait screen=CPartGame max 120\n"
                   "wait playing=1 max 900\n"
                   "move-cell 6 7\n"
                   "dump\n" +
                   menuContinueBoard + "+1 key Enter\n+30 dump\n" + menuContinueBoard +
                   "+1 key Space\n+30 dump\n"
                   "key Esc\n"
                   "+30 dump\n" +
                   board + "+2 dump\n+1 key Enter\n+30 dump\nquit\n"),
              0)
        << Output();
    const auto states = States();
    ASSERT_EQ(states.size(), 10u) << Output();
    ASSERT_EQ(states[0].at("pointer"), "388,504") << "the click is no longer on the board";
    for (const size_t at : {1u, 4u}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(states[at].at("menu_open"), "0");
        EXPECT_EQ(states[at].at("focus"), "CGameTopMenuDlg/1001") << "the case this covers no longer comes up";
        EXPECT_EQ(states[at + 1].at("focus"), "desktop");
        EXPECT_EQ(states[at + 2].at("menu_open"), "0") << (at == 4 ? "Space" : "Enter") << " opened the in-level menu";
    }
    EXPECT_EQ(states[7].at("menu_open"), "1") << "Escape";
    EXPECT_EQ(states[8].at("focus"), "CGameMenuDlg/1002");
    EXPECT_EQ(states[9].at("menu_open"), "0") << "Enter on Continue";
}

// The software renderer (SDL's dummy video driver has no OpenGL) draws
// neither the clouds nor the swaying plants.
TEST_F(LevelRun, TheSoftwareRendererLeavesOutTheCloudsAndTheSwayingPlants)
{
    ENGINE_REQUIRE(DemoReady(), "an X display and the demo pack");
    SeedPlayer(0, 1, true);
    fs::remove(m_root / "run" / "Settings.xml");
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "wait screen=CPartGame max 120\n"
                   "+30 dump\n"
                   "quit\n",
                   {"SDL_VIDEODRIVER=dummy"}),
              0)
        << Output();
    const auto states = States();
    ASSERT_FALSE(states.empty()) << Output();
    const std::string scenery = states.back().at("scenery");
    EXPECT_EQ(scenery.substr(scenery.find(',')), ",0,0") << scenery;
}
