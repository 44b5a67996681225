// The main menu played by scripts under the test X server on the demo
// pack's menu: the intro locks the menu, the dialogs open and close with
// their sounds, options and players act on the saved config, play and quit
// end the menu.
#include "game/app/tests/GameRun.h"

#include <cstdio>
#include <map>

using GameTest::GameStart;

namespace {

class MainMenuRun : public GameStart
{
protected:
    void SetUp() override
    {
        GameStart::SetUp();
#ifndef GAME_DEMO_PACK
        GTEST_SKIP() << "no demo pack in this build";
#endif
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
    }

    int Play(const std::string& script)
    {
        WriteFile(m_root / "run" / "script.txt", script);
        GiveToPlayer(m_root / "run");
        return WaitExit(Start({"ENGINE_AUTOTEST=" + (m_root / "run" / "script.txt").string()}));
    }

    void Seed(GameTest::CConfigImage& config)
    {
        fs::create_directories(DataFolder());
        WriteFile(DataFolder() / "Tamberwickson.cfg", config.Bytes());
        GiveToPlayer(m_root / "data");
    }

    std::string Out() const
    {
        return Read(m_root / "stdout.txt");
    }

    // The fields of the n-th STATE line.
    std::map<std::string, std::string> State(int n) const
    {
        std::istringstream out(Out());
        std::map<std::string, std::string> fields;
        int seen = 0;
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("STATE ", 0) != 0 || seen++ != n)
                continue;
            std::istringstream words(line.substr(6));
            for (std::string word; words >> word;) {
                const size_t eq = word.find('=');
                fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        return fields;
    }

    // The frame of the first SOUND line of the sample; -1 without one.
    int SoundFrame(const std::string& sample) const
    {
        std::istringstream out(Out());
        for (std::string line; std::getline(out, line);) {
            int frame = 0;
            char name[256] = {};
            if (std::sscanf(line.c_str(), "SOUND frame=%d %255s", &frame, name) == 2 &&
                name == "ogg/fx/" + sample + ".ogg")
                return frame;
        }
        return -1;
    }

    int SoundCount(const std::string& sample) const
    {
        std::istringstream out(Out());
        int count = 0;
        for (std::string line; std::getline(out, line);)
            if (line.rfind("SOUND ", 0) == 0 && line.find(" ogg/fx/" + sample + ".ogg") != std::string::npos)
                ++count;
        return count;
    }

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
    EXPECT_EQ(SoundFrame("close_door"), -1);
    EXPECT_NE(SoundFrame("open_door"), -1) << "the intro's door";
}

// Quit closes the door over the menu, fades out and ends the game with
// status 0, without a quit line in the script.
TEST_F(MainMenuRun, QuitClosesTheDoorAndEndsTheGame)
{
    ASSERT_EQ(Play("wait menu=idle max 900\n"
                   "click-id 1005\n"
                   "wait menu=exit max 30\n"
                   "+0 dump\n"),
              0)
        << Out();
    EXPECT_EQ(State(0)["result"], "0");
    EXPECT_GE(SoundFrame("close_door"), 0);
}
