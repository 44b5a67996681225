// Starts the real executable in a scratch run folder and checks what it
// leaves behind: exit status, log, data folder. The game draws with OpenGL
// in a window of the test X server (Settings.xml asks for a window); the
// tests that need it skip without a display.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class GameStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = fs::path(::testing::TempDir()) /
            (std::string("game_start_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "run");
        WriteFile(m_root / "run" / "play.url", "[InternetShortcut]\nURL=https://example.invalid/\n");
        WriteFile(m_root / "run" / "Settings.xml",
                  "<settings><graphics driver=\"opengl\" fullscreen=\"oFF\"/></settings>");
    }

    static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

    static void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path DataFolder() const { return m_root / "data" / "Harwelkin" / "Tamberwickson"; }

    std::string Read(const fs::path& path) const
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the game; extraEnv entries are "NAME=value".
    pid_t Start(const std::vector<std::string>& extraEnv = {})
    {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir((m_root / "run").c_str()) != 0)
                _exit(120);
            setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
            setenv("ENGINE_NO_MESSAGEBOX", "1", 1);
            setenv("ENGINE_NO_SHELL_OPEN", "1", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            for (const std::string& entry : extraEnv)
                putenv(const_cast<char*>(entry.c_str()));
            const int err = open((m_root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            execl(GAME_EXECUTABLE, GAME_EXECUTABLE, static_cast<char*>(nullptr));
            _exit(121);
        }
        return pid;
    }

    // Waits for the process to end by itself; -1 on a time-out (then killed).
    static int WaitExit(pid_t pid, int timeoutMs = 20000)
    {
        int status = 0;
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            usleep(20000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    std::vector<std::string> Attempts() const
    {
        std::vector<std::string> attempts;
        const std::string prefix = "CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver '";
        std::istringstream log(Read(DataFolder() / "Tamberwickson.log"));
        for (std::string line; std::getline(log, line);) {
            const size_t at = line.find(prefix);
            if (at != std::string::npos)
                attempts.push_back(line.substr(at + prefix.size(), line.size() - at - prefix.size() - 4));
        }
        return attempts;
    }

    // Waits until the log shows that the loop runs.
    bool WaitForLog(const std::string& text, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            if (Read(DataFolder() / "Tamberwickson.log").find(text) != std::string::npos)
                return true;
            usleep(50000);
        }
        return false;
    }

    fs::path m_root;
};

} // namespace

TEST_F(GameStart, RunsUntilTerminatedAndLogsTheStartUpOutline)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no X display";
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLog("[Initializing Standard Application end]"));

    // A second start while the first runs ends at once, silently.
    const std::string logBefore = Read(DataFolder() / "Tamberwickson.log");
    const pid_t second = Start();
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.log"), logBefore);

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);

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

TEST_F(GameStart, MissingPlayUrlIsAFailure)
{
    fs::remove(m_root / "run" / "play.url");
    EXPECT_EQ(WaitExit(Start()), 1);
    EXPECT_NE(
        Read(m_root / "stderr.txt").find("Some files are corrupt. The game may not run. Please reinstall the game."),
        std::string::npos);
    EXPECT_FALSE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
}

TEST_F(GameStart, WithoutAnyRendererTheStartEndsWithTheReport)
{
    struct SCase
    {
        const char* settings; // empty: no Settings.xml
        std::vector<std::string> attempts;
    } cases[] = {{"", {"Direct3D 8", "OpenGL", "Software Emulation"}},
                 {"<settings><graphics driver=\"OpenGL\"/></settings>", {"OpenGL"}}};
    for (const SCase& c : cases) {
        fs::remove(m_root / "run" / "Settings.xml");
        if (*c.settings)
            WriteFile(m_root / "run" / "Settings.xml", c.settings);
        fs::remove(DataFolder() / "Tamberwickson.log");
        // The dummy video driver has no OpenGL.
        EXPECT_EQ(WaitExit(Start({"SDL_VIDEODRIVER=dummy"})), 1) << c.settings;
        EXPECT_EQ(Attempts(), c.attempts) << c.settings;
        const std::string err = Read(m_root / "stderr.txt");
        EXPECT_NE(err.find("Error: No graphics driver could be started."), std::string::npos) << err;
        EXPECT_EQ(err.find("Application Error"), std::string::npos) << err;
        EXPECT_EQ(Read(DataFolder() / "Tamberwickson.log").find("EXCEPTION FOUND"), std::string::npos);
    }
}

TEST_F(GameStart, FailedSubsystemIsFatal)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no X display";
    EXPECT_EQ(WaitExit(Start({"ENGINE_TEST_FAIL_SUBSYSTEMS=0x10"})), 255);
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    EXPECT_NE(log.find("EXCEPTION FOUND: Unable to Init Application"), std::string::npos) << log;
    EXPECT_NE(Read(m_root / "stderr.txt").find("Unable to Init Application"), std::string::npos);
    EXPECT_FALSE(fs::exists(DataFolder() / "Tamberwickson.cfg"));
}

TEST_F(GameStart, ProcessorExceptionEndsWithOneLineInTheLog)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no X display";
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
