// Starts the real executable in a scratch run folder that holds the test
// data pack (or the demo pack), seeds its config, runs autotest scripts, and
// reads what it leaves behind: exit status, stdout with its state and sound
// lines, stderr, shots, log, data folder. Run as root, the game runs as "nobody" so that
// permissions bind it as they bind a player.
#pragma once

#include "game/app/tests/GamePack.h"
#include "testsupport/DefaultSignals.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace GameTest {

// A start under the sanitizers with a software OpenGL on a busy machine can
// take many seconds, and the menu after the splash draws full-screen
// pictures at every frame; a test that fails waits this long.
constexpr int kTimeoutMs = 480000;

constexpr uid_t kPlayer = 65534; // nobody

// Whether the player can run that program: under root, with the player's
// ids, every folder above it and its libraries must let them through.
inline bool PlayerCanRun(const std::string& program)
{
    if (geteuid() != 0)
        return true;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kPlayer) != 0 || setuid(kPlayer) != 0)
            _exit(1);
        _exit(access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The game the tests start. A build tree the player cannot enter (a clone
// under a folder only root may enter) has the game and the project's
// libraries staged, once per test program, in a folder of the system's
// temporary folder, removed at exit: hard links where the file system
// allows, copies otherwise. Empty when the player cannot run either.
class CGameStage
{
public:
    CGameStage()
    {
        const fs::path game = GAME_EXECUTABLE;
        if (PlayerCanRun(game.string())) {
            m_game = game.string();
            return;
        }
        if (m_stage.Path().empty())
            return;
        const fs::path root = m_stage.Path();
        std::error_code error;
        fs::permissions(root, fs::perms(0755), error);
        // The game finds its libraries beside it, in ../lib.
        fs::create_directories(root / "bin", error);
        fs::create_directories(root / "lib", error);
        if (error || !Stage(game, root / "bin"))
            return;
        for (const auto& entry : fs::directory_iterator(game.parent_path().parent_path() / "lib", error))
            if (entry.path().extension() == ".so" && !Stage(entry.path(), root / "lib"))
                return;
        const fs::path staged = root / "bin" / game.filename();
        if (PlayerCanRun(staged.string()))
            m_game = staged.string();
    }

    const std::string& Game() const { return m_game; }

private:
    static bool Stage(const fs::path& file, const fs::path& folder)
    {
        std::error_code error;
        fs::create_hard_link(file, folder / file.filename(), error);
        if (error)
            fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing, error);
        return !error;
    }

    EngineTest::CTempFolder m_stage{"game-stage"};
    std::string m_game;
};

inline const std::string& GameExecutable()
{
    static const CGameStage s_stage;
    return s_stage.Game();
}

class GameStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ENGINE_REQUIRE(!GameExecutable().empty(),
                       "the unprivileged user 'nobody' (uid 65534) cannot run "
                           << GAME_EXECUTABLE << ", nor a copy of it in " << fs::temp_directory_path().string());
        ASSERT_FALSE(m_scratch.Path().empty());
        m_root = m_scratch.Path();
        fs::create_directories(m_root / "run");
        WriteFile(m_root / "run" / "play.url", "[InternetShortcut]\nURL=https://example.invalid/\n");
        WriteFile(m_root / "run" / "Settings.xml",
                  "<settings><graphics driver=\"opengl\" fullscreen=\"oFF\"/></settings>");
        ASSERT_TRUE(WriteGamePack((m_root / "run" / "Tamberwickson.pak").string(), PackOptions()));
        ShareDisplayCookie();
        GiveToPlayer(m_root);
    }

    // The pack a test starts with; a test may write another before Start.
    virtual SGamePackOptions PackOptions() const { return SGamePackOptions(); }

    static bool HasDisplay() { return EngineTest::HasXDisplay(); }

    // The X server's cookie file is the runner's own: the player gets a copy.
    void ShareDisplayCookie()
    {
        const char* cookie = std::getenv("XAUTHORITY");
        if (geteuid() != 0 || !cookie || !fs::exists(cookie))
            return;
        fs::copy_file(cookie, m_root / "Xauthority", fs::copy_options::overwrite_existing);
        m_cookie = "XAUTHORITY=" + (m_root / "Xauthority").string();
    }

    // Under root, the tree the game writes belongs to the player it runs as.
    static void GiveToPlayer(const fs::path& path)
    {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(lchown(path.c_str(), kPlayer, kPlayer), 0) << path;
        if (!fs::is_directory(path) || fs::is_symlink(path))
            return;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(lchown(entry.path().c_str(), kPlayer, kPlayer), 0) << entry.path();
        }
    }

    // The names in a folder.
    static std::vector<std::string> List(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path DataFolder() const { return m_root / "data" / "Harwelkin" / "Tamberwickson"; }

    std::string Read(const fs::path& path) const
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the game; extraEnv entries are "NAME=value", or "NAME" to take
    // one of the settings below away; its stderr goes to the file of that
    // name in the scratch folder.
    pid_t Start(const std::vector<std::string>& extraEnv = {}, const char* stderrFile = "stderr.txt")
    {
        const pid_t pid = fork();
        if (pid == 0) {
            // The quit signals the tests send reach the game as they reach
            // one started from a terminal, however the test program was
            // started (nohup ignores SIGHUP, a background job SIGINT).
            EngineTest::SetQuitSignalsToDefault();
            const int err = open((m_root / stderrFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = open((m_root / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kPlayer) != 0 || setuid(kPlayer) != 0))
                _exit(122);
            if (chdir((m_root / "run").c_str()) != 0)
                _exit(120);
            setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
            setenv("ENGINE_NO_MESSAGEBOX", "1", 1);
            setenv("ENGINE_NO_SHELL_OPEN", "1", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Mesa's software OpenGL draws on one thread: its threads, one
            // per core, would add CPU time to every frame, not checks.
            setenv("LP_NUM_THREADS", "1", 0);
            if (!m_cookie.empty())
                putenv(const_cast<char*>(m_cookie.c_str()));
            for (const std::string& entry : extraEnv) {
                if (entry.find('=') == std::string::npos)
                    unsetenv(entry.c_str());
                else
                    putenv(const_cast<char*>(entry.c_str()));
            }
            dup2(err, 2);
            dup2(out, 1);
            execl(GameExecutable().c_str(), GameExecutable().c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        return pid;
    }

    // Waits for the process to end by itself; -1 on a time-out (then killed).
    static int WaitExit(pid_t pid, int timeoutMs = kTimeoutMs)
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

    // Waits until the file holds the text.
    bool WaitForText(const fs::path& file, const std::string& text, int timeoutMs = kTimeoutMs) const
    {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            if (Read(file).find(text) != std::string::npos)
                return true;
            usleep(50000);
        }
        return false;
    }

    // Waits until the log shows that the loop runs.
    bool WaitForLog(const std::string& text, int timeoutMs = kTimeoutMs) const
    {
        return WaitForText(DataFolder() / "Tamberwickson.log", text, timeoutMs);
    }

    // One run until the loop ticks, ended by SIGTERM; the exit status (128 +
    // SIGTERM for a game the signal ended in order).
    int RunOnce()
    {
        fs::remove(DataFolder() / "Tamberwickson.log"); // the wait below must see this run's
        const pid_t pid = Start();
        if (!WaitForLog("[Initializing Standard Application end]"))
            return WaitExit(pid, 0);
        kill(pid, SIGTERM);
        return WaitExit(pid);
    }

    // Puts the demo pack in place of the test pack; false when this build
    // has none.
    bool UseDemoPack()
    {
#ifdef GAME_DEMO_PACK
        fs::copy_file(GAME_DEMO_PACK, m_root / "run" / "Tamberwickson.pak", fs::copy_options::overwrite_existing);
        GiveToPlayer(m_root / "run");
        m_demoPack = true;
#endif
        return m_demoPack;
    }

    // Whether the demo pack is in place and the game has a display to run on.
    bool DemoReady() const
    {
        return m_demoPack && HasDisplay();
    }

    // The config the game starts with; its bytes.
    std::string SeedConfig(CConfigImage& config)
    {
        fs::create_directories(DataFolder());
        const std::string bytes = config.Bytes();
        WriteFile(DataFolder() / "Tamberwickson.cfg", bytes);
        GiveToPlayer(m_root / "data");
        return bytes;
    }

    // A config of one current player at that progress; with every hint
    // seen, no hint bubble stops the clock. Its bytes.
    std::string SeedPlayer(int level, int subLevel, bool hintsSeen = false)
    {
        CConfigImage config;
        Game::CPlayerProfile& player = config.AddProfile("TESTER", level, subLevel);
        for (int hint = 0; hintsSeen && hint < Game::CPlayerProfile::kHintSlots; ++hint)
            player.SetHintShown(hint, true);
        config.SetCurrent(0);
        return SeedConfig(config);
    }

    // Starts the game on the autotest script; extraEnv as for Start.
    pid_t StartScript(const std::string& script, std::vector<std::string> extraEnv = {})
    {
        WriteFile(m_root / "run" / "script.txt", script);
        GiveToPlayer(m_root / "run");
        extraEnv.insert(extraEnv.begin(), "ENGINE_AUTOTEST=" + (m_root / "run" / "script.txt").string());
        return Start(extraEnv);
    }

    // Runs the autotest script to its end (killed after m_playTimeoutMs);
    // the exit status.
    int Play(const std::string& script, const std::vector<std::string>& extraEnv = {})
    {
        return WaitExit(StartScript(script, extraEnv), m_playTimeoutMs);
    }

    std::string Out() const
    {
        return Read(m_root / "stdout.txt");
    }
    // Both streams, for failure messages.
    std::string Output() const
    {
        return Out() + Read(m_root / "stderr.txt");
    }

    std::vector<std::string> Lines() const
    {
        std::istringstream out(Out());
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }

    // The NAME=value fields of every "STATE ..." line, in order.
    std::vector<std::map<std::string, std::string>> States() const
    {
        std::vector<std::map<std::string, std::string>> states;
        for (const std::string& line : Lines()) {
            if (line.rfind("STATE ", 0) != 0)
                continue;
            std::map<std::string, std::string> fields;
            std::istringstream words(line.substr(6));
            for (std::string word; words >> word;) {
                const size_t eq = word.find('=');
                fields[word.substr(0, eq)] = eq == std::string::npos ? std::string() : word.substr(eq + 1);
            }
            states.push_back(std::move(fields));
        }
        return states;
    }

    // The n-th state (counted from the end when negative); empty when none.
    std::map<std::string, std::string> State(int n) const
    {
        const auto states = States();
        const int index = n < 0 ? int(states.size()) + n : n;
        if (index < 0 || index >= int(states.size()))
            return {};
        return states[size_t(index)];
    }

    // The state dumped at that frame; empty when none.
    std::map<std::string, std::string> StateAtFrame(int frame) const
    {
        for (auto& state : States())
            if (state["frame"] == std::to_string(frame))
                return state;
        return {};
    }

    // The frames of the "SOUND frame=N NAME" lines (with `stopped`, of the
    // "SOUND frame=N stop NAME" lines) of that sample, in order.
    std::vector<int> SoundFrames(const std::string& name, bool stopped = false) const
    {
        const std::string wanted = (stopped ? "stop " : "") + name;
        std::vector<int> frames;
        for (const std::string& line : Lines()) {
            if (line.rfind("SOUND frame=", 0) != 0)
                continue;
            const size_t space = line.find(' ', 12);
            if (space != std::string::npos && line.compare(space + 1, std::string::npos, wanted) == 0)
                frames.push_back(std::atoi(line.c_str() + 12));
        }
        return frames;
    }

    // The first of them; -1 when none.
    int SoundFrame(const std::string& name, bool stopped = false) const
    {
        const std::vector<int> frames = SoundFrames(name, stopped);
        return frames.empty() ? -1 : frames.front();
    }

    // The mean absolute difference of the colour channels of a shot and a
    // picture, 0 to 255; -1 when the shot cannot be read or has another
    // size.
    double Difference(const fs::path& shot, const CBitmapIO::CImage& expected) const
    {
        const std::string bytes = Read(shot);
        CBitmapIO::CImage image;
        if (!CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false) ||
            image.m_width != expected.m_width || image.m_height != expected.m_height)
            return -1;
        double sum = 0;
        for (size_t i = 0; i < image.m_data.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                sum += std::abs(int(image.m_data[i + c]) - int(expected.m_data[i + c]));
        return sum / double(image.m_width * image.m_height * 3);
    }

    EngineTest::CTempFolder m_scratch{"game-start"};
    fs::path m_root;
    std::string m_cookie; // "XAUTHORITY=..." for the player, or empty
    int m_playTimeoutMs = kTimeoutMs; // longer for runs through the whole demo
    bool m_demoPack = false;
};

} // namespace GameTest
