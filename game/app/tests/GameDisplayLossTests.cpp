// The display going away under the game: the X server ends (a desktop that
// logs out), or another program destroys the game's window. Either ends the
// game as a close does: the config, with the player made since the start,
// is written, the log says why, and the status (4) says the game did not
// end normally.
#include "game/app/tests/GameRun.h"
#include "testsupport/PrivateXServer.h"

#include <cstdlib>

using GameTest::GameStart;

namespace {

class DisplayLoss : public GameStart
{
protected:
    // Plays on the demo pack with that renderer on the display until a new
    // player, made on the main menu, is in the first level; the process.
    pid_t StartIntoALevel(const std::string& display, const char* renderer)
    {
        WriteFile(m_root / "run" / "Settings.xml",
                  std::string("<settings><graphics driver=\"") + renderer + "\" fullscreen=\"off\"/></settings>");
        fs::remove_all(DataFolder());
        fs::remove(m_root / "stdout.txt"); // the wait below must read this run's
        // Then frames at the display's rate, until the test takes the
        // display away.
        return StartScript("autoplay name=tester until screen=CPartGame playing=1 max 3000\n"
                           "dump\n"
                           "pace on\n"
                           "wait screen=CPartWheel max 10000000\n",
                           {"DISPLAY=" + display});
    }

    // The names of the players in the config the game wrote; "unreadable"
    // when there is none or it cannot be read.
    std::string SavedPlayers() const
    {
        const std::string bytes = Read(DataFolder() / "Tamberwickson.cfg");
        GameTest::CConfigImage config;
        if (bytes.empty() || !config.GetConfig().LoadFromMemory(bytes.data(), int32_t(bytes.size())))
            return "unreadable";
        std::string names;
        const Engine::CStdGamePlayerProfiles* players = config.GetConfig().GetPlayerProfiles();
        for (int i = 0; players && i < players->GetCount(); ++i)
            names += (i ? "," : "") + std::string(players->GetProfile(i)->GetName().c_str());
        return names;
    }

    std::string Log() const { return Read(DataFolder() / "Tamberwickson.log"); }
};

const char* const kRenderers[] = {"OpenGL", "SFTW"};

} // namespace

// The X server ends under a game whose new player is in a level: the player
// is in the config, the log and stderr name the lost display.
TEST_F(DisplayLoss, AnXServerThatEndsKeepsThePlayerMadeSinceTheStart)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    for (const char* renderer : kRenderers) {
        SCOPED_TRACE(renderer);
        EngineTest::CPrivateXServer server;
        ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
        const pid_t pid = StartIntoALevel(server.GetDisplay(), renderer);
        ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "screen=CPartGame")) << Output();
        server.End();
        EXPECT_EQ(WaitExit(pid), 4) << Output();
        EXPECT_EQ(SavedPlayers(), "TESTER") << Output();
        const std::string lost = "the connection to the X display '" + server.GetDisplay() + "' was lost";
        EXPECT_NE(Log().find("CStdApplication::OnDisplayLost() : " + lost +
                             " : what a close writes is written, the game ends with status 4"),
                  std::string::npos)
            << Log();
        EXPECT_NE(Read(m_root / "stderr.txt").find("Tamberwickson: " + lost + ": the config is saved, the game ends"),
                  std::string::npos)
            << Output();
    }
}

// Another program destroys the game's window in a level (`xdotool
// windowclose`): no X error ends the game, it ends as a close does, without
// the page a player who quits gets.
TEST_F(DisplayLoss, AWindowDestroyedByAnotherProgramEndsTheGameAsACloseDoes)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    const EngineTest::CPrivateXServer server;
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    for (const char* renderer : kRenderers) {
        SCOPED_TRACE(renderer);
        const pid_t pid = StartIntoALevel(server.GetDisplay(), renderer);
        ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "screen=CPartGame")) << Output();
        const std::string command = "DISPLAY=" + server.GetDisplay() +
            " timeout 60 xdotool search --sync --all --pid " + std::to_string(pid) +
            " --name '^Tamberwickson$' windowclose >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(WaitExit(pid), 4) << Output();
        EXPECT_EQ(Read(m_root / "stderr.txt").find("X Error"), std::string::npos) << Output();
        EXPECT_EQ(SavedPlayers(), "TESTER") << Output();
        const std::string log = Log();
        EXPECT_NE(log.find("CStdApplication::Destroy() : the window was destroyed : the game ends as on a close, "
                           "with status 4"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("CGameApplication::OnDestroyFrame() : the window was destroyed : 'play.url' is not opened"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[Destroying Standard Application end]"), std::string::npos) << log;
    }
}
