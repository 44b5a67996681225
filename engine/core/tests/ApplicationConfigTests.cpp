/*
 * Checks how an application config treats its file on disk: loading, saving and closing, and what
 * becomes of a file that is missing, damaged or unreadable. The tests work in a scratch folder and
 * compare the files left there, the captured log or the standard error output. A false Load does
 * not end a test, because the config then holds defaults that can still be filled, saved and
 * closed. What was saved is read back through a new CApplicationConfig, since a loaded one ignores
 * a second Load.
 */
#include "engine/core/ApplicationConfig.h"

#include "engine/core/Exception.h"
#include "engine/core/tests/ConfigTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Engine::CApplicationConfig;
using Engine::CString;
using EngineTest::CLogCapture;
using EngineTest::CScratchFolder;
using EngineTest::CTestFactory;
using EngineTest::CTestProfile;

namespace {

// Load must have run first, since it sets up the profile list. Numbering restarts at 0 on each
// call, so a second call on the same config passes in another player0.
void AddProfiles(CApplicationConfig& app, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* profile = new CTestProfile;
        profile->SetName(Engine::FormatString("player%d", i));
        profile->m_level = i;
        app.GetPlayerProfiles()->InsertProfile(profile, -1);
    }
}

// Stands in for the sound system in Apply, which needs no more of it than the two setters. Both
// fields start at -1, so a volume that Apply failed to pass on cannot match an expected value.
struct CFakeSound
{
    float sound = -1;
    float music = -1;
    void SetSoundVolume(float v) { sound = v; }
    void SetMusicVolume(float v) { music = v; }
};

} // namespace

TEST(ApplicationConfig, MissingFileGivesDefaultsAndCloseSaves)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    CTestFactory factory;
    {
        CApplicationConfig app(factory);
        EXPECT_FALSE(app.Load(path.c_str()));
        ASSERT_NE(app.GetConfigFile(), nullptr);
        EXPECT_EQ(app.GetPlayerProfiles()->GetCount(), 0);
        // A missing file is not a damaged one, so nothing is set aside.
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        AddProfiles(app, 2);
        // Only group 0 is changed. After the reload Apply must therefore give 0.25 as the sound
        // volume and the default 0.4 as the music volume.
        app.GetConfigFile()->SetGroup0Volume(0.25f);
        app.GetPlayerProfiles()->SetCurrentProfileIndex(1);
        app.Close();
        EXPECT_EQ(app.GetConfigFile(), nullptr);
    }
    CApplicationConfig app(factory);
    ASSERT_TRUE(app.Load(path.c_str()));
    EXPECT_FALSE(app.Load(path.c_str())); // loaded already: nothing happens
    EXPECT_EQ(app.GetPlayerProfiles()->GetCount(), 2);
    EXPECT_STREQ(app.GetPlayerProfiles()->GetCurrentProfile()->GetName().c_str(), "player1");
    CFakeSound sound;
    app.Apply(sound);
    EXPECT_EQ(sound.sound, 0.25f);
    EXPECT_EQ(sound.music, 0.4f);

    // Without save-on-close the file keeps what it had.
    app.SetSaveOnClose(false);
    // This makes three profiles in memory. The count of 2 after the next load shows that Close did
    // not write the third.
    AddProfiles(app, 1);
    app.Close();
    CApplicationConfig again(factory);
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(again.GetPlayerProfiles()->GetCount(), 2);
}

TEST(ApplicationConfig, UnreadableFileIsKeptAsBadAndDefaultsAreUsed)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    CTestFactory factory;
    {
        // No file exists yet, so Load returns false; it is called for the defaults that
        // AddProfiles and Save work on.
        CApplicationConfig app(factory);
        (void)app.Load(path.c_str());
        AddProfiles(app, 3);
        ASSERT_TRUE(app.Save());
    }
    std::vector<uint8_t> bytes = CScratchFolder::Read(path);
    // Flipping one bit in the middle keeps the file's size, so the load gets as far as the CRC
    // check, whose message is expected below.
    bytes[bytes.size() / 2] ^= 0x10;
    CScratchFolder::Write(path, bytes);

    CLogCapture log;
    CApplicationConfig app(factory);
    EXPECT_FALSE(app.Load(path.c_str()));
    EXPECT_EQ(app.GetPlayerProfiles()->GetCount(), 0); // fresh defaults, not a half-read list
    EXPECT_EQ(app.GetConfigFile()->GetGroup1Volume(), 0.4f);
    EXPECT_EQ(CScratchFolder::Read(path + ".bad"), bytes);
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<std::string> expected = {
        "CConfigFile::LoadFromMemory() : Invalid file CRC",
        "CApplicationConfig::Load(...) : Config file '" + path + "' cannot be loaded, kept as '" + path +
            ".bad'; using defaults",
    };
    // The whole list is compared, so an extra log line or another order fails the test too.
    EXPECT_EQ(log.Lines(), expected);
}

// Each damaged file is set aside under a name no later one takes.
TEST(ApplicationConfig, EveryDamagedFileIsKeptUnderANameOfItsOwn)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    CTestFactory factory;
    const char* kept[] = {".bad", ".bad.1", ".bad.2"};
    for (int i = 0; i < 3; ++i) {
        // The fill byte is 1, 2, then 3, which tells the kept files apart: .bad must hold the
        // ones, .bad.1 the twos and .bad.2 the threes. Each round overwrites the defaults saved by
        // the round before.
        CScratchFolder::Write(path, std::vector<uint8_t>(20, uint8_t(i + 1)));
        CApplicationConfig app(factory);
        EXPECT_FALSE(app.Load(path.c_str()));
        app.Close(); // saves defaults in the file's place
        ASSERT_TRUE(std::filesystem::exists(path));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CScratchFolder::Read(path + kept[i]), std::vector<uint8_t>(20, uint8_t(i + 1))) << kept[i];
}

// A file that cannot be opened or read says nothing of its content: it is
// neither set aside nor saved over, and the reason is logged and shown.
TEST(ApplicationConfig, UnreadableFileIsLeftAloneAndNeverSavedOver)
{
    namespace fs = std::filesystem;
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    CTestFactory factory;
    std::vector<uint8_t> before; // the file's bytes, for a file
    // Each case prepares the path with make and names the reason expected in the message. The
    // lambdas capture by reference, so before is filled only when make runs.
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(path); }, "is a folder"},
        {"mode 000",
         [&] {
             CApplicationConfig app(factory);
             (void)app.Load(path.c_str());
             AddProfiles(app, 2);
             ASSERT_TRUE(app.Save());
             before = CScratchFolder::Read(path);
             fs::permissions(path, fs::perms::none);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        const bool isFolder = std::string(c.name) == "a folder";
        if (!isFolder && geteuid() == 0)
            continue; // root reads any file
        // Clears the folder left by the first case; the second must find the path free to save its
        // file there.
        fs::remove_all(path);
        c.make();

        // Both captures start after make, so what its own Load and Save report is not counted.
        CLogCapture log;
        testing::internal::CaptureStderr();
        CApplicationConfig app(factory);
        EXPECT_FALSE(app.Load(path.c_str())) << c.name;
        ASSERT_NE(app.GetConfigFile(), nullptr) << c.name;
        EXPECT_EQ(app.GetPlayerProfiles()->GetCount(), 0) << c.name;
        // Both ways of writing are tried, an explicit Save and the one in Close. The exact match
        // on standard error below also shows that neither prints anything more there.
        EXPECT_FALSE(app.Save()) << c.name;
        app.Close();
        const std::string line = "Config file '" + path + "' cannot be read (" + c.reason +
            "); using defaults, the file is left as it is and not saved over";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n") << c.name;
        EXPECT_EQ(log.Count("CApplicationConfig::Load(...) : " + line), 1) << c.name;
        EXPECT_FALSE(fs::exists(path + ".bad")) << c.name;
        EXPECT_EQ(fs::is_directory(path), isFolder) << c.name;
        if (!isFolder) {
            // The file has to be readable again before its bytes can be compared with those saved
            // by make.
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(CScratchFolder::Read(path), before) << c.name;
        }
    }
}

// A damaged file that cannot be set aside is not saved over either.
TEST(ApplicationConfig, DamagedFileThatCannotBeSetAsideIsNotSavedOver)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    const std::vector<uint8_t> damaged(20, 7);
    CScratchFolder::Write(path, damaged);
    // Occupies .bad and .bad.1 to .bad.999, a thousand names in all, so that setting the file
    // aside fails with "File exists".
    CScratchFolder::Write(path + ".bad", {});
    for (int n = 1; n < 1000; ++n)
        CScratchFolder::Write(path + ".bad." + std::to_string(n), {});
    CTestFactory factory;
    testing::internal::CaptureStderr();
    CApplicationConfig app(factory);
    EXPECT_FALSE(app.Load(path.c_str()));
    app.Close();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be loaded nor set aside (File exists)"),
              std::string::npos);
    EXPECT_EQ(CScratchFolder::Read(path), damaged);
}

// No path (no data folder): defaults in memory, nothing written anywhere.
TEST(ApplicationConfig, EmptyPathKeepsTheConfigInMemoryOnly)
{
    CScratchFolder folder;
    const auto cwd = std::filesystem::current_path();
    // With the scratch folder as working directory, a file written under a relative name would
    // land in it and be noticed.
    std::filesystem::current_path(folder.File(""));
    CTestFactory factory;
    {
        CApplicationConfig app(factory);
        EXPECT_FALSE(app.Load(CString()));
        ASSERT_NE(app.GetPlayerProfiles(), nullptr);
        AddProfiles(app, 1);
        EXPECT_FALSE(app.Save());
        app.Close();
    }
    // Looked up after the config is gone, so a write from its destructor would count as well, and
    // before the working directory is restored.
    const bool empty = std::filesystem::is_empty(folder.File(""));
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(empty);
}

TEST(ApplicationConfig, TooShortFileIsRefused)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    // Eleven bytes are refused for their size alone, as the log line shows, yet the file is still
    // set aside like other damaged ones.
    CScratchFolder::Write(path, std::vector<uint8_t>(11, 0));
    CLogCapture log;
    CTestFactory factory;
    CApplicationConfig app(factory);
    EXPECT_FALSE(app.Load(path.c_str()));
    EXPECT_EQ(log.Count("CConfigFile::Load() : Wrong file size '" + path + "'"), 1);
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
}

TEST(ApplicationConfig, SaveFailureIsReportedNotThrown)
{
    CScratchFolder folder;
    // The parent folder does not exist, so Load sees a missing file and Save cannot open its
    // target.
    const std::string path = folder.File("missing-folder/Game.cfg");
    CLogCapture log;
    CTestFactory factory;
    CApplicationConfig app(factory);
    (void)app.Load(path.c_str());
    EXPECT_FALSE(app.Save());
    EXPECT_EQ(log.Count("CConfigFile::Save(...) : Cannot open file '" + path + "' for writing"), 1);
}

// A save killed at any moment must leave a config that loads with every
// profile: the old file or the new one, never a truncated one.
TEST(ApplicationConfig, KilledSaveNeverLosesProfiles)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
    CTestFactory factory;
    {
        CApplicationConfig app(factory);
        (void)app.Load(path.c_str());
        AddProfiles(app, 4);
        ASSERT_TRUE(app.Save());
    }
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves in an endless loop until it is killed. It leaves only through _exit,
            // which skips the destructors and test teardown inherited from the parent; code 2
            // means the load failed, 3 a save.
            CApplicationConfig app(factory);
            if (!app.Load(path.c_str()))
                _exit(2);
            for (int32_t i = 0;; ++i) {
                app.GetConfigFile()->SetCounter(i);
                // Changes one profile per save in turn, so i = 5 sets the level of profile 1 to 5
                // and successive files differ.
                static_cast<CTestProfile*>(app.GetPlayerProfiles()->GetProfile(i % 4))->m_level = i;
                if (!app.Save())
                    _exit(3);
            }
        }
        // A wait of 0 to 20 milliseconds spreads the kills over the child's start, its load and
        // its saves.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child ensures that it no longer writes when the file is loaded below.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        CApplicationConfig app(factory);
        ASSERT_TRUE(app.Load(path.c_str())) << "round " << round;
        ASSERT_EQ(app.GetPlayerProfiles()->GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(app.GetPlayerProfiles()->GetProfile(i)->GetName().c_str(),
                         Engine::FormatString("player%d", i).c_str());
        // Keeps this config from saving on its way out, so the next child starts from the file
        // just as the killed one left it.
        app.SetSaveOnClose(false);
    }
}
