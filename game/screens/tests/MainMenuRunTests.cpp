// The main menu played by scripts under the test X server on the demo
// pack's menu: the intro locks the menu, the dialogs open and close with
// their sounds, options and players act on the saved config, play and quit
// end the menu.
#include "game/app/tests/GameRun.h"

#include <map>

using GameTest::GameStart;

namespace {

class MainMenuRun : public GameStart
{
protected:
    void SetUp() override
    {
        GameStart::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The whole demo: play goes on to the story map.
        ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
        ENGINE_REQUIRE_DISPLAY();
    }

    int SoundCount(const std::string& sample) const { return int(SoundFrames("ogg/fx/" + sample + ".ogg").size()); }

    // What `cfgtool dump` says of the saved config.
    std::string DumpConfig() const
    {
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + GAME_CFGTOOL + " dump " +
            (DataFolder() / "Tamberwickson.cfg").string() + " > " + (m_root / "cfg.txt").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return Read(m_root / "cfg.txt");
    }

    static double Field(const std::string& dump, const std::string& key)
    {
        const size_t at = dump.find("\n" + key + " ");
        return at == std::string::npos ? -1.0 : std::atof(dump.c_str() + at + key.size() + 2);
    }
};

} // namespace

// While the intro runs the cursor is hidden and the menu takes no click;
// then it does.
TEST_F(MainMenuRun, IntroTakesNoInputAndHidesTheCursor)
{
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "+30 dump\n"
                   "+0 click-id 1005\n"
                   "+30 dump\n"
                   "wait menu=idle max 900\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Out();
    auto during = State(0), after = State(1), idle = State(2);
    EXPECT_EQ(during["menu"], "intro");
    EXPECT_EQ(during["cursor"], "0");
    EXPECT_EQ(after["menu"], "intro") << "the quit click was taken";
    EXPECT_EQ(after["result"], "0");
    EXPECT_EQ(idle["cursor"], "1");
    EXPECT_EQ(idle["dialog"], "-");
    EXPECT_EQ(SoundFrame("ogg/fx/close_door.ogg"), -1);
    EXPECT_NE(SoundFrame("ogg/fx/open_door.ogg"), -1) << "the intro's door";
}

// Options: the music slider sets the music volume at once; closing saves
// the config; quit closes the door and ends the game without a quit line.
TEST_F(MainMenuRun, OptionsSetTheMusicVolumeAndQuitEndsTheGame)
{
    ASSERT_EQ(Play("wait menu=idle max 900\n"
                   "click-id 1002\n"
                   "wait dialog=COptionsDlg max 30\n"
                   "+20 drag-id 1020 0.2\n"
                   "+1 dump\n"
                   "click-id 1001\n"
                   "wait menu=idle max 300\n"
                   "click-id 1005\n"
                   "wait menu=exit max 30\n"
                   "+0 dump\n"),
              0)
        << Out();
    EXPECT_EQ(State(0)["music"], "0.20");
    EXPECT_EQ(State(0)["menu"], "dialog");
    const int open = SoundFrame("ogg/fx/window_open.ogg"), close = SoundFrame("ogg/fx/window_close.ogg"),
              door = SoundFrame("ogg/fx/close_door.ogg");
    EXPECT_GE(open, 0);
    EXPECT_GT(close, open);
    EXPECT_GT(door, close);
    const std::string config = DumpConfig();
    EXPECT_NEAR(Field(config, "volume1"), 0.20, 0.01) << config;
    EXPECT_NE(config.find("\nprofiles 0\n"), std::string::npos) << config;
}

// Either button of the options saves the config when the dialog has faded
// out, not only at the exit: a run killed afterwards has it. OK also keeps
// the window choice for the next start (a script's game plays in a window,
// so the box shows ticked, over a new config's full screen).
TEST_F(MainMenuRun, ClosingOptionsWithEitherButtonSavesTheConfig)
{
    for (const char* button : {"1001", "1002"}) {
        fs::remove(DataFolder() / "Tamberwickson.cfg");
        fs::remove(m_root / "stdout.txt"); // the wait below must see this run's
        const pid_t pid = StartScript(std::string("wait menu=idle max 900\n"
                                                  "click-id 1002\n"
                                                  "wait dialog=COptionsDlg max 30\n"
                                                  "+20 drag-id 1021 0.3\n"
                                                  "+1 click-id ") +
                                      button +
                                      "\n"
                                      "wait menu=idle max 300\n"
                                      "+0 dump\n"
                                      "wait screen=CPartGame max 100000\n");
        const bool idle = WaitForText(m_root / "stdout.txt", "STATE ");
        kill(pid, SIGKILL);
        WaitExit(pid);
        ASSERT_TRUE(idle) << button << Out();
        const std::string config = DumpConfig();
        EXPECT_NEAR(Field(config, "volume0"), 0.30, 0.01) << button << config;
        EXPECT_EQ(Field(config, "fullscreen"), std::string(button) == "1002" ? 0.0 : 1.0) << button << config;
    }
}

// A keyboard player: the options, opened with a click on the menu's button,
// have the keys at once (their first tab stop, the music slider), and Enter
// closes them (their default button, OK); the keys go back to the menu's
// button, whence Down and Enter open the rules, and Enter closes them too
// (Close, their first tab stop).
TEST_F(MainMenuRun, OptionsAndRulesCloseWithTheKeyboardAlone)
{
    ASSERT_EQ(Play("wait menu=idle max 900\n"
                   "click-id 1002\n"
                   "wait dialog=COptionsDlg max 30\n"
                   "+20 dump\n"
                   "key Enter\n"
                   "wait menu=idle max 300\n"
                   "+0 dump\n"
                   "key Down\n"
                   "+1 key Enter\n"
                   "wait dialog=CRulesDlg max 30\n"
                   "+20 dump\n"
                   "key Enter\n"
                   "wait menu=idle max 300\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Out();
    auto options = State(0), closed = State(1), rules = State(2), back = State(3);
    EXPECT_EQ(options["focus"], "COptionsDlg/1020");
    EXPECT_EQ(closed["dialog"], "-");
    EXPECT_EQ(closed["focus"], "CMainMenuDlg/1002");
    EXPECT_EQ(rules["focus"], "CRulesDlg/1002");
    EXPECT_EQ(back["focus"], "CMainMenuDlg/1003");
    EXPECT_EQ(SoundCount("window_close"), 2);
}

// Play with no player: the name typed becomes the first player, who plays
// at once; the story map follows and the config holds the player.
TEST_F(MainMenuRun, PlayFromAnEmptyListCreatesThePlayerAndPlays)
{
    ASSERT_EQ(Play("wait menu=idle max 900\n"
                   "click-id 1001\n"
                   "wait dialog=CEditNameDlg max 30\n"
                   "+20 click-id 1002\n"
                   "+20 dump\n"
                   "click-id 1003\n"
                   "+1 dump\n"
                   "type tester\n"
                   "click-id 1002\n"
                   "wait screen=CPartHistory max 600\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Out();
    auto refused = State(0), typed = State(1), playing = State(2);
    EXPECT_EQ(refused["text1004"], "Name%20can't%20be%20empty");
    EXPECT_EQ(refused["profiles"], "0");
    // Without its cancel button the dialog's accept button sits under the
    // middle of the name edit (the clicks went to the controls' centres).
    EXPECT_EQ(refused["pointer"].substr(0, refused["pointer"].find(',')),
              typed["pointer"].substr(0, typed["pointer"].find(',')));
    EXPECT_EQ(playing["current"], "TESTER");
    EXPECT_EQ(playing["level"], "0");
    EXPECT_EQ(playing["sub"], "0");
    EXPECT_EQ(playing["lives"], "3");
    EXPECT_EQ(playing["score"], "0");
    EXPECT_EQ(SoundCount("open_door"), 2) << "the intro's door, then the door of play";
    const std::string config = DumpConfig();
    EXPECT_NE(config.find("name=TESTER level=0 sub=0"), std::string::npos) << config;
}

// A player with progress is asked whether to continue, with the level and
// sub-level counted from 1.
TEST_F(MainMenuRun, PlayWithProgressAsksToContinue)
{
    GameTest::CConfigImage seeded;
    seeded.AddProfile("Ann", 2, 0).SetScore(1234);
    seeded.SetCurrent(0);
    SeedConfig(seeded);
    ASSERT_EQ(Play("wait menu=idle max 900\n"
                   "click-id 1001\n"
                   "wait dialog=CContinueMenuDlg max 30\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Out();
    auto asked = State(0);
    EXPECT_EQ(asked["text1012"], "3-1");
    EXPECT_EQ(asked["text1011"], "1234");
}
