// Starts the real executable in a scratch run folder and checks what it
// leaves behind: exit status, log, data folder. Run as root, the game runs as
// "nobody" so that permissions bind it as they bind a player. The game draws
// with OpenGL in a window of the test X server (Settings.xml asks for a
// window); the tests that need it skip without a display.
#include "game/app/tests/GameRun.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

using GameTest::GameStart;

TEST_F(GameStart, RunsUntilTerminatedAndLogsTheStartUpOutline)
{
    ENGINE_REQUIRE_DISPLAY();
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLog("[Initializing Standard Application end]"));

    // A second start while the first runs ends at once with one line, and
    // writes nothing into the first one's log (which goes on growing).
    const pid_t second = Start({}, "second.txt");
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_EQ(Read(m_root / "second.txt").rfind("Tamberwickson: another instance is already running\n", 0), 0u);
    const std::string running = Read(DataFolder() / "Tamberwickson.log");
    EXPECT_EQ(running.find("[CPU Info begin]"), running.rfind("[CPU Info begin]"));

    // Ended by the signal, once what a quit writes is written (a shell's 143).
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 128 + SIGTERM);

    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    const char* blocks[] = {"[CPU Info begin]",
                            "[Application Info begin]",
                            "CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver 'OpenGL'...",
                            "    After: 800x600x24 85 Hz Windowed",
                            "[Initializing Standard Application begin]",
                            "    [Initializing Keyboard begin]",
                            "    [Initializing Mouse begin]",
                            "    [Initializing Touch Screen begin]",
                            "    [Initializing Accelerometer begin]",
                            "    [Initializing Sound begin]",
                            "    [Initializing Internet begin]",
                            "        WSAStartup(...) : OK",
                            "    [Initializing Controls begin]",
                            "    [Initializing Controls Builder begin]",
                            "[Initializing Standard Application end]",
                            "[Destroying Standard Application begin]",
                            "[Destroying Standard Application end]"};
    size_t at = 0;
    for (const char* block : blocks) {
        const size_t found = log.find(block, at);
        ASSERT_NE(found, std::string::npos) << block << "\n" << log;
        at = found;
    }
    EXPECT_EQ(Attempts(), std::vector<std::string>{"OpenGL"});
    EXPECT_TRUE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
    struct stat info = {};
    ASSERT_EQ(stat(DataFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The other ends of the terminal and the keyboard end the game as SIGTERM
// does: in order, with the settings saved, and then by the signal.
TEST_F(GameStart, HangUpAndInterruptQuitInOrderAndSave)
{
    ENGINE_REQUIRE_DISPLAY();
    for (const int signal : {SIGHUP, SIGINT}) {
        fs::remove_all(DataFolder());
        const pid_t pid = Start();
        ASSERT_TRUE(WaitForLog("[Initializing Standard Application end]")) << signal;
        kill(pid, signal);
        EXPECT_EQ(WaitExit(pid), 128 + signal) << signal;
        EXPECT_TRUE(fs::exists(DataFolder() / "Tamberwickson.cfg")) << signal;
        EXPECT_NE(Read(DataFolder() / "Tamberwickson.log").find("[Destroying Standard Application end]"),
                  std::string::npos)
            << signal;
    }
}

// A quit during the first loading (after the splash, on the demo pack, each
// step made slow so that the loading lasts) is honoured between two steps:
// the steps left do not run, the game ends in order (by the signal, for SIGTERM) and saves
// its settings. The game runs a script that waits at the menu, so that it
// goes on whichever window has the focus; the close button's request
// reaches it while it loads.
TEST_F(GameStart, AQuitDuringTheFirstLoadingEndsItInOrder)
{
#ifndef ENGINE_TEST_HOOKS
    GTEST_SKIP() << "a Release build carries no hook to slow the loading";
#endif
    if (!HasDisplay())
        GTEST_SKIP() << "no X display";
    if (!UseDemoPack())
        GTEST_SKIP() << "this build has no demo pack";
#ifndef GAME_CLOSE_WINDOW
    GTEST_SKIP() << "this build has no helper to close a window";
#else
    WriteFile(m_root / "run" / "Settings.xml", "<settings><graphics driver=\"SFTW\" fullscreen=\"off\"/></settings>");
    for (const char* how : {"SIGTERM", "close"}) {
        SCOPED_TRACE(how);
        fs::remove_all(DataFolder());
        fs::remove(m_root / "stdout.txt");
        const pid_t pid =
            StartScript("wait screen=CPartMainMenu menu=idle max 100000\n", {"ENGINE_TEST_LOADING_STEP_MS=50"});
        ASSERT_TRUE(WaitForLog("CStdApplication::ProcessDelayedLoaders() : ")) << Output();
        if (std::string(how) == "SIGTERM") {
            kill(pid, SIGTERM);
        } else {
            // What a window manager's close button sends, to this game's
            // window only: other tests' games share the X server and the
            // title, so both criteria must hold (--all).
            const std::string command = "timeout 60 xdotool search --sync --all --pid " + std::to_string(pid) +
                " --name '^Tamberwickson$' | head -1 | xargs " + std::string(GAME_CLOSE_WINDOW) + " >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        EXPECT_EQ(WaitExit(pid), std::string(how) == "SIGTERM" ? 128 + SIGTERM : 0) << Output();
        const std::string log = Read(DataFolder() / "Tamberwickson.log");
        const size_t stopped = log.find("CStdApplication::ProcessDelayedLoaders() : a quit stopped the loading after ");
        ASSERT_NE(stopped, std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        int done = -1, total = -1;
        ASSERT_EQ(std::sscanf(log.c_str() + stopped,
                              "CStdApplication::ProcessDelayedLoaders() : a quit stopped the loading after %d of %d",
                              &done, &total),
                  2);
        EXPECT_LT(done, total);
        EXPECT_GE(done, 1);
        EXPECT_NE(log.find("[Destroying Standard Application end]", stopped), std::string::npos);
        EXPECT_EQ(log.find("EXCEPTION FOUND"), std::string::npos);
        EXPECT_TRUE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
    }
#endif
}

// The message box may not show: stderr and the log name the file and why.
TEST_F(GameStart, MissingPlayUrlIsAFailureNamedWithItsPath)
{
    const fs::path url = m_root / "run" / "play.url";
    const struct
    {
        const char* name;
        bool folder;
        const char* reason;
    } cases[] = {{"missing", false, "No such file or directory"}, {"a folder", true, "is a folder"}};
    for (const auto& c : cases) {
        fs::remove_all(url);
        if (c.folder)
            fs::create_directory(url);
        GiveToPlayer(m_root / "run");
        EXPECT_EQ(WaitExit(Start()), 1) << c.name;
        const std::string err = Read(m_root / "stderr.txt");
        EXPECT_NE(err.find("Some files are corrupt. The game may not run. Please reinstall the game."),
                  std::string::npos)
            << c.name;
        EXPECT_NE(err.find("Tamberwickson: cannot open '" + url.string() + "' for reading: " + c.reason),
                  std::string::npos)
            << c.name << ": " << err;
        EXPECT_NE(Read(DataFolder() / "Tamberwickson.log")
                      .find("CGameApplication::LoadConfig() : Cannot open file '" + url.string() + "' for reading (" +
                            c.reason + ")"),
                  std::string::npos)
            << c.name;
        EXPECT_FALSE(fs::exists(DataFolder() / "Tamberwickson.cfg")) << c.name;
    }
}

// Without its pack the game has no content: the start ends at once, naming
// the pack and why, instead of failing later on the first file it misses.
TEST_F(GameStart, AMissingOrDamagedPackIsNamedWithTheReason)
{
    const fs::path pack = m_root / "run" / "Tamberwickson.pak";
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"missing", [&] { fs::remove_all(pack); }, "No such file or directory"},
        {"a folder", [&] { fs::remove_all(pack), fs::create_directory(pack); }, "is a folder"},
        {"not a pack", [&] { fs::remove_all(pack), WriteFile(pack, std::string(64, 'x')); }, "wrong pak file ID"},
    };
    for (const auto& c : cases) {
        c.make();
        GiveToPlayer(m_root / "run");
        EXPECT_NE(WaitExit(Start()), 0) << c.name;
        const std::string expected = std::string("Can't open the game's pack 'Tamberwickson.pak' : ") + c.reason;
        EXPECT_NE(Read(m_root / "stderr.txt").find(expected), std::string::npos) << c.name;
        const std::string log = Read(DataFolder() / "Tamberwickson.log");
        EXPECT_NE(log.find(expected), std::string::npos) << c.name;
        // No box here: the log says once that the message is on stderr and in it.
        const std::string noBox = "no message box was shown to its end";
        const size_t said = log.find(noBox);
        EXPECT_NE(said, std::string::npos) << c.name;
        EXPECT_EQ(log.find(noBox, said + 1), std::string::npos) << c.name;
    }
}

// A config the game may not read is neither set aside nor saved over: the
// game runs on defaults and says so.
TEST_F(GameStart, UnreadableConfigIsLeftAsItIs)
{
    ENGINE_REQUIRE_DISPLAY();
    ASSERT_EQ(RunOnce(), 128 + SIGTERM);
    const fs::path config = DataFolder() / "Tamberwickson.cfg";
    const std::string bytes = Read(config);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(chmod(config.c_str(), 0), 0);

    EXPECT_EQ(RunOnce(), 128 + SIGTERM);
    const std::string line = "Config file '" + config.string() + "' cannot be read (Permission denied)";
    EXPECT_NE(Read(m_root / "stderr.txt").find(line), std::string::npos) << Read(m_root / "stderr.txt");
    EXPECT_NE(Read(DataFolder() / "Tamberwickson.log").find(line), std::string::npos);
    struct stat info = {};
    ASSERT_EQ(stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0u);
    ASSERT_EQ(chmod(config.c_str(), 0600), 0);
    EXPECT_EQ(Read(config), bytes);
    EXPECT_EQ(List(DataFolder()), (std::vector<std::string>{"Tamberwickson.cfg", "Tamberwickson.log"}));
}

// A data folder that cannot be made or written: one line on stderr naming it
// and the reason, no log, no saving, and never a file in the
// current folder instead.
TEST_F(GameStart, UnusableDataFolderIsNamedAndNothingLandsInTheCurrentFolder)
{
    ENGINE_REQUIRE_DISPLAY();
    ASSERT_EQ(RunOnce(), 128 + SIGTERM); // a config and a log to keep
    const std::string folder = DataFolder().string() + "/";
    const std::string config = Read(DataFolder() / "Tamberwickson.cfg");
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    const struct
    {
        const char* name;
        const char* dataHome;
        const char* folderMode; // chmod of the data folder, "" for none
        std::string line;
    } cases[] = {
        {"data home is a file", "file", "",
         "cannot create the data folder '" + (m_root / "file").string() +
             "/Harwelkin/Tamberwickson/': Not a directory"},
        {"data home read-only", "readonly", "",
         "cannot create the data folder '" + (m_root / "readonly").string() +
             "/Harwelkin/Tamberwickson/': Permission denied"},
        {"data folder read-only", "data", "0500",
         "cannot write in the data folder '" + folder + "': Permission denied"},
    };
    WriteFile(m_root / "file", "not a folder");
    fs::create_directory(m_root / "readonly");
    GiveToPlayer(m_root);
    ASSERT_EQ(chmod((m_root / "readonly").c_str(), 0555), 0);
    for (const auto& c : cases) {
        if (*c.folderMode) {
            ASSERT_EQ(chmod(DataFolder().c_str(), mode_t(std::stoi(c.folderMode, nullptr, 8))), 0);
        }
        const pid_t pid = Start({"XDG_DATA_HOME=" + (m_root / c.dataHome).string()});
        const std::string expected =
            "Tamberwickson: " + c.line + "; running without a log and without saving settings\n";
        EXPECT_TRUE(WaitForText(m_root / "stderr.txt", expected)) << c.name << ": " << Read(m_root / "stderr.txt");
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitExit(pid), 128 + SIGTERM) << c.name;
        // Said once, and nothing else from the game (a sanitizer may add its summary).
        const std::string err = Read(m_root / "stderr.txt");
        EXPECT_EQ(err.find("Tamberwickson: "), err.rfind("Tamberwickson: ")) << c.name << ": " << err;
        EXPECT_EQ(List(m_root / "run"), (std::vector<std::string>{"Settings.xml", "Tamberwickson.pak", "play.url"}))
            << c.name;
        ASSERT_EQ(chmod(DataFolder().c_str(), 0700), 0);
        EXPECT_EQ(Read(DataFolder() / "Tamberwickson.cfg"), config) << c.name;
        EXPECT_EQ(Read(DataFolder() / "Tamberwickson.log"), log) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(m_root / "readonly"));
}

// SDL's dummy video driver has no OpenGL: the walk over the table ends on
// the software renderer, which runs there (no X server needed).
TEST_F(GameStart, WhereOpenGLCannotRunTheSoftwareRendererTakesOver)
{
    fs::remove(m_root / "run" / "Settings.xml");
    const pid_t pid = Start({"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(WaitForLog("[Initializing Standard Application end]")) << Read(m_root / "stderr.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 128 + SIGTERM);
    EXPECT_EQ(Attempts(), (std::vector<std::string>{"Direct3D 8", "OpenGL", "Software Emulation"}));
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    EXPECT_NE(log.find("InitGDI() : OK"), std::string::npos) << log;
    EXPECT_NE(log.find("[Destroying Standard Application end]"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
}

TEST_F(GameStart, WithoutAnyRendererTheStartEndsWithTheReport)
{
    // Settings.xml names the one driver to try, and the dummy video driver
    // cannot run it.
    WriteFile(m_root / "run" / "Settings.xml", "<settings><graphics driver=\"OpenGL\"/></settings>");
    EXPECT_EQ(WaitExit(Start({"SDL_VIDEODRIVER=dummy"})), 1);
    EXPECT_EQ(Attempts(), std::vector<std::string>{"OpenGL"});
    const std::string err = Read(m_root / "stderr.txt");
    EXPECT_NE(err.find("Error: No graphics driver could be started."), std::string::npos) << err;
    EXPECT_EQ(err.find("Application Error"), std::string::npos) << err;
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.log").find("EXCEPTION FOUND"), std::string::npos);
}

TEST_F(GameStart, FailedSubsystemIsFatal)
{
#ifndef ENGINE_TEST_HOOKS
    GTEST_SKIP() << "a Release build carries no start-up failure hook";
#endif
    ENGINE_REQUIRE_DISPLAY();
    EXPECT_EQ(WaitExit(Start({"ENGINE_TEST_FAIL_SUBSYSTEMS=0x10"})), 255);
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    EXPECT_NE(log.find("EXCEPTION FOUND: Unable to Init Application"), std::string::npos) << log;
    EXPECT_NE(Read(m_root / "stderr.txt").find("Unable to Init Application"), std::string::npos);
    EXPECT_FALSE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
}

TEST_F(GameStart, ProcessorExceptionEndsWithOneLineInTheLog)
{
    ENGINE_REQUIRE_DISPLAY();
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLog("[Initializing Standard Application end]"));
    const std::string before = Read(DataFolder() / "Tamberwickson.log");
    kill(pid, SIGSEGV);
    EXPECT_EQ(WaitExit(pid), 255);
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    ASSERT_GT(log.size(), before.size());
    EXPECT_NE(log.find("SIGSEGV", before.size()), std::string::npos) << log.substr(before.size());
    EXPECT_NE(Read(m_root / "stderr.txt").find("SIGSEGV"), std::string::npos);
}
