// The display going away under the game: the X server ends (a desktop that
// logs out), or another program destroys the game's window. Either ends the
// game as a close does: the config, with the player made since the start,
// is written, the log says why, and the status (4) says the game did not
// end normally.
//
// Built twice (CMakeLists.txt): with this tree's game, and with the Release
// tree's, the game players run, whose suite is DISPLAY_LOSS_SUITE.
#include "game/app/tests/GameRun.h"
#include "testsupport/DefaultSignals.h"
#include "testsupport/PrivateXServer.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef DISPLAY_LOSS_SUITE
#define DISPLAY_LOSS_SUITE DisplayLoss
#endif

using GameTest::GameStart;

namespace {

// A window manager (openbox) on a display while in scope, as a player's
// desktop has one; its files stay in the folder given.
class CWindowManager
{
public:
    CWindowManager(const std::string& display, const fs::path& home)
    {
        fs::create_directories(home);
        m_pid = fork();
        if (m_pid == 0) {
            EngineTest::SetQuitSignalsToDefault(); // the destructor's SIGTERM ends it
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // A manager announces itself on the root window once it has taken it.
        const std::string announced =
            "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
        for (int waited = 0; m_pid > 0 && waited < 60000; waited += 100) {
            if (std::system(announced.c_str()) == 0) {
                m_started = true;
                return;
            }
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(100000);
        }
    }
    ~CWindowManager()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    bool Started() const { return m_started; }

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

// A renderer as the log names it, as Settings.xml names it (null: the
// first of the driver table, as a new installation has it), and whether it
// takes the path a player with a graphics card takes.
struct SRenderer
{
    const char* logName;
    const char* driver;
    bool hardware;
};

const SRenderer kEveryRenderer[] = {
    {"Direct3D 8", nullptr, false},
    {"Direct3D 8", "D3D8", true},
    {"OpenGL", "OpenGL", false},
    {"Software Emulation", "SFTW", false},
};

class DISPLAY_LOSS_SUITE : public GameStart
{
protected:
    // Plays on the demo pack with that renderer on the display until a new
    // player, made on the main menu, is in the first level; the process.
    pid_t StartIntoALevel(const std::string& display, const char* renderer, bool fullscreen = false,
                          std::vector<std::string> env = {})
    {
        WriteFile(m_root / "run" / "Settings.xml",
                  std::string("<settings><graphics driver=\"") + renderer + "\" fullscreen=\"" +
                      (fullscreen ? "on" : "off") + "\"/></settings>");
        return StartFresh("autoplay name=tester until screen=CPartGame playing=1 max 3000\n", display, std::move(env));
    }

    // Starts the game with that renderer on the display; it dumps its state
    // at its first frame. An autotest run is in a window unless Settings.xml
    // says otherwise.
    pid_t StartAtTheFirstFrame(const std::string& display, const SRenderer& renderer, bool fullscreen)
    {
        const std::string driver = renderer.driver ? std::string(" driver=\"") + renderer.driver + "\"" : "";
        WriteFile(m_root / "run" / "Settings.xml",
                  "<settings><graphics" + driver + " fullscreen=\"" + (fullscreen ? "on" : "off") + "\"/></settings>");
        std::vector<std::string> env;
        if (renderer.hardware)
            env.push_back("ENGINE_GL_AS_HARDWARE=1");
        return StartFresh("", display, env);
    }

    // Destroys the game's window from another program, as `xdotool
    // windowclose` does; the game ends by itself.
    static void DestroyItsWindow(const std::string& display, pid_t pid)
    {
        const std::string command = "DISPLAY=" + display + " timeout 60 xdotool search --sync --all --pid " +
            std::to_string(pid) + " --name '^Tamberwickson$' windowclose >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // The game, whose window was destroyed, ended as on a close: what X
    // reported about the window on its way out ended nothing, and the log
    // says why the game ended.
    void ExpectEndedAsOnAClose(pid_t pid)
    {
        EXPECT_EQ(WaitExit(pid), 4) << Output();
        EXPECT_EQ(Read(m_root / "stderr.txt").find("X Error"), std::string::npos) << Output();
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

private:
    // The script, from a fresh data folder; then frames at the display's
    // rate until the test takes the display away.
    pid_t StartFresh(const std::string& script, const std::string& display, std::vector<std::string> env)
    {
        fs::remove_all(DataFolder());
        fs::remove(m_root / "stdout.txt"); // the waits must read this run's
        env.push_back("DISPLAY=" + display);
        return StartScript(script + "dump\npace on\nwait screen=CPartWheel max 10000000\n", env);
    }
};

const char* const kRenderers[] = {"OpenGL", "SFTW"};

} // namespace

// The X server ends under a game whose new player is in a level: the player
// is in the config, the log and stderr name the lost display.
TEST_F(DISPLAY_LOSS_SUITE, AnXServerThatEndsKeepsThePlayerMadeSinceTheStart)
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
                             " : the config is saved, the game ends with status 4"),
                  std::string::npos)
            << Log();
        EXPECT_NE(Read(m_root / "stderr.txt").find("Tamberwickson: " + lost + ": the config is saved, the game ends"),
                  std::string::npos)
            << Output();
    }
}

// Another program destroys the game's window in a level (`xdotool
// windowclose`), at full screen and in a window: the game ends as a close
// does, the player kept, without the page a player who quits gets.
TEST_F(DISPLAY_LOSS_SUITE, AWindowDestroyedByAnotherProgramEndsTheGameAsACloseDoes)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    const EngineTest::CPrivateXServer server("1024x768x24");
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    for (const bool fullscreen : {true, false}) {
        const char* renderer = fullscreen ? "OpenGL" : "SFTW";
        SCOPED_TRACE(std::string(renderer) + (fullscreen ? ", full screen" : ", in a window"));
        const pid_t pid = StartIntoALevel(server.GetDisplay(), renderer, fullscreen);
        ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "screen=CPartGame")) << Output();
        DestroyItsWindow(server.GetDisplay(), pid);
        ExpectEndedAsOnAClose(pid);
        EXPECT_EQ(SavedPlayers(), "TESTER") << Output();
    }
}

// The same as the game starts, with every renderer, at full screen and in a
// window, on a bare X server and under a window manager. At full screen
// SDL steps out of it as the window goes, and X reports errors about
// window 0 or an id the game never had, often before the game has read of
// the window's end: none of them may end the game.
TEST_F(DISPLAY_LOSS_SUITE, AWindowDestroyedAsTheGameStartsEndsItAsACloseDoesOnEveryRendererAndDesktop)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    ENGINE_REQUIRE(std::system("command -v openbox >/dev/null && command -v xprop >/dev/null") == 0,
                   "the window manager openbox and xprop (the packages openbox and x11-utils)");
    const EngineTest::CPrivateXServer server("1024x768x24");
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    for (const bool managed : {false, true}) {
        std::unique_ptr<CWindowManager> manager;
        if (managed) {
            manager = std::make_unique<CWindowManager>(server.GetDisplay(), m_root / "openbox");
            ASSERT_TRUE(manager->Started()) << "openbox did not take the display within a minute";
        }
        for (const SRenderer& renderer : kEveryRenderer) {
            for (const bool fullscreen : {true, false}) {
                SCOPED_TRACE(std::string(renderer.driver ? renderer.driver : "the default renderer (D3D8)") +
                             (renderer.hardware ? " (hardware path)" : "") +
                             (fullscreen ? ", full screen" : ", in a window") +
                             (managed ? ", under openbox" : ", no window manager"));
                const pid_t pid = StartAtTheFirstFrame(server.GetDisplay(), renderer, fullscreen);
                ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "STATE frame=0 ")) << Output();
                DestroyItsWindow(server.GetDisplay(), pid);
                ExpectEndedAsOnAClose(pid);
                EXPECT_EQ(Attempts(), std::vector<std::string>{renderer.logName});
                EXPECT_EQ(Log().find(" Hz Fullscreen") != std::string::npos, fullscreen) << Log();
                EXPECT_EQ(SavedPlayers(), "") << "the config, with no player yet";
            }
        }
    }
}

#ifdef ENGINE_TEST_HOOKS
// An X error the game cannot go on after (a request of the game's own that
// fails: a library's, as Mesa's image put to a window of another size was)
// in a level with a new player: Xlib's own handler still ends the game with
// status 1 and prints the error, but what a close writes is written first,
// the player with it, and the log names the error.
TEST_F(DISPLAY_LOSS_SUITE, AnXErrorTheGameCannotGoOnAfterKeepsThePlayerMadeSinceTheStart)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    const EngineTest::CPrivateXServer server("1024x768x24");
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    for (const char* renderer : kRenderers) {
        SCOPED_TRACE(renderer);
        const fs::path trigger = m_root / "x-error";
        fs::remove(trigger);
        const pid_t pid =
            StartIntoALevel(server.GetDisplay(), renderer, false, {"ENGINE_TEST_X_ERROR=" + trigger.string()});
        ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "screen=CPartGame")) << Output();
        WriteFile(trigger, "");
        EXPECT_EQ(WaitExit(pid), 1) << Output();
        EXPECT_EQ(SavedPlayers(), "TESTER") << Output();
        EXPECT_NE(Log().find("CStdApplication::OnDisplayError() : X error BadValue (integer parameter out of range for "
                             "operation), request 53.0, value 0x63 : the config is saved, the error is handed on"),
                  std::string::npos)
            << Log();
        const std::string stderrText = Read(m_root / "stderr.txt");
        EXPECT_NE(stderrText.find("Tamberwickson: X error BadValue (integer parameter out of range for operation), "
                                  "request 53.0, value 0x63: the config is saved\n"),
                  std::string::npos)
            << Output();
        EXPECT_NE(stderrText.find("X Error of failed request:  BadValue"), std::string::npos) << Output();
    }
}
#endif
