// A quit signal (Ctrl+C in the terminal, the SIGTERM of a logout or of
// `kill`) ends the game wherever it is: at a message box that waits at the
// start as at the main menu, and always by that signal (a shell's 128 + N),
// after what ending writes. A game a signal ends opens no page.
#include "game/app/tests/GameRun.h"
#include "testsupport/PrivateXServer.h"

#include <cstdio>
#include <functional>

using GameTest::GameStart;

namespace {

// Whether the X server shows a window of that title (xwininfo lists them).
bool ShowsWindow(const std::string& display, const std::string& title)
{
    const std::string command = "xwininfo -display " + display + " -root -tree 2>/dev/null";
    FILE* tree = popen(command.c_str(), "r");
    if (!tree)
        return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), tree)) > 0;)
        text.append(buffer, n);
    pclose(tree);
    return text.find("\"" + title + "\"") != std::string::npos;
}

// Waits until the window shows (or, `shown` false, is gone); false after a
// minute, which only a fault takes.
bool WaitForWindow(const std::string& display, const std::string& title, bool shown = true)
{
    for (int waited = 0; waited < 60000; waited += 100) {
        if (ShowsWindow(display, title) == shown)
            return true;
        usleep(100000);
    }
    return false;
}

} // namespace

// A start that fails shows its box on the display and waits for OK; SIGINT
// and SIGTERM end it there as they end the game at any other time: the box
// goes with it, and the game ends by the signal, not with its failure's
// status.
TEST_F(GameStart, AQuitSignalEndsAStartWhoseBoxWaits)
{
    const EngineTest::CPrivateXServer server;
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    const fs::path run = m_root / "run";
    const std::string settings = Read(run / "Settings.xml"), url = Read(run / "play.url");
    const struct
    {
        const char* name;
        std::function<void()> make, undo;
        const char* env; // with the game's other settings
        const char* title;
    } cases[] = {
        {"no renderer that starts",
         [&] { WriteFile(run / "Settings.xml", "<settings><graphics driver=\"OpenGL\"/></settings>"); },
         [&] { WriteFile(run / "Settings.xml", settings); }, "SDL_VIDEODRIVER=dummy", "Error"},
        {"no play.url", [&] { fs::remove(run / "play.url"); }, [&] { WriteFile(run / "play.url", url); }, nullptr,
         "Error"},
        {"no pack", [&] { fs::remove(run / "Tamberwickson.pak"); }, [] {}, nullptr, "Application Error"},
    };
    for (const auto& c : cases) {
        c.make();
        GiveToPlayer(run);
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.name) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
            std::vector<std::string> env = {"DISPLAY=" + server.GetDisplay(), "ENGINE_NO_MESSAGEBOX"};
            if (c.env)
                env.push_back(c.env);
            const pid_t pid = Start(env);
            const bool shown = WaitForWindow(server.GetDisplay(), c.title);
            kill(pid, signal);
            EXPECT_TRUE(shown) << Read(m_root / "stderr.txt");
            EXPECT_EQ(WaitExit(pid, 60000), 128 + signal) << "-1: still running a minute after the signal";
            EXPECT_TRUE(WaitForWindow(server.GetDisplay(), c.title, false)) << "the box outlived the game";
        }
        c.undo();
    }
}

// Ctrl+C or a logout's SIGTERM at the main menu ends the game in order, by
// the signal, and opens no page in the browser: a player's Quit does (the log names the page
// that ENGINE_NO_SHELL_OPEN keeps shut in tests, Autotest's tests read it).
TEST_F(GameStart, AGameASignalEndsOpensNoPage)
{
    ENGINE_REQUIRE_DISPLAY();
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        SCOPED_TRACE(name);
        fs::remove(DataFolder() / "Tamberwickson.log");
        fs::remove(m_root / "stdout.txt"); // the wait below must read this run's
        // The menu reached on the scripted clock, then frames at the display's rate.
        const pid_t pid =
            StartScript("wait screen=CPartMainMenu max 300\n+0 dump\npace on\nwait screen=CPartGame max 30000\n");
        ASSERT_TRUE(WaitForText(m_root / "stdout.txt", "screen=CPartMainMenu")) << Output();
        kill(pid, signal);
        EXPECT_EQ(WaitExit(pid), 128 + signal) << Output();
        const std::string log = Read(DataFolder() / "Tamberwickson.log");
        EXPECT_NE(log.find("[Destroying Standard Application end]"), std::string::npos) << log;
        EXPECT_EQ(log.find("CApplication::ShellOpen()"), std::string::npos) << log;
        EXPECT_NE(log.find("CGameApplication::OnDestroyFrame() : ended by " + name + " : 'play.url' is not opened"),
                  std::string::npos)
            << log;
    }
}
