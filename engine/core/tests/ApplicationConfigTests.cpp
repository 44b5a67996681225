#include "engine/core/ApplicationConfig.h"

#include "engine/core/Exception.h"
#include "engine/core/tests/ConfigTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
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

void AddProfiles(CApplicationConfig& app, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* profile = new CTestProfile;
        profile->SetName(Engine::FormatString("player%d", i));
        profile->m_level = i;
        app.GetPlayerProfiles()->InsertProfile(profile, -1);
    }
}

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
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        AddProfiles(app, 2);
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
        CApplicationConfig app(factory);
        (void)app.Load(path.c_str());
        AddProfiles(app, 3);
        ASSERT_TRUE(app.Save());
    }
    std::vector<uint8_t> bytes = CScratchFolder::Read(path);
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
    EXPECT_EQ(log.Lines(), expected);
}

TEST(ApplicationConfig, TooShortFileIsRefused)
{
    CScratchFolder folder;
    const std::string path = folder.File("Game.cfg");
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
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CApplicationConfig app(factory);
            if (!app.Load(path.c_str()))
                _exit(2);
            for (int32_t i = 0;; ++i) {
                app.GetConfigFile()->SetCounter(i);
                static_cast<CTestProfile*>(app.GetPlayerProfiles()->GetProfile(i % 4))->m_level = i;
                if (!app.Save())
                    _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        CApplicationConfig app(factory);
        ASSERT_TRUE(app.Load(path.c_str())) << "round " << round;
        ASSERT_EQ(app.GetPlayerProfiles()->GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(app.GetPlayerProfiles()->GetProfile(i)->GetName().c_str(),
                         Engine::FormatString("player%d", i).c_str());
        app.SetSaveOnClose(false);
    }
}
