/*
 * Tests the manager's sample table and group volumes without a sound device, on top of the silent
 * driver. Where a test must look inside, CCountingDriver makes CCountingSample objects, whose
 * voices record the volumes they are given, and Voice reaches them through the sample. The
 * driver's two switches are copied into a sample when it is made, so a test has to set them before
 * CreateSample.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/sound/Buffer_NoSound.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleImpl.h"
#include "engine/sound/SoundDriver_NoSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Engine;
using namespace Engine::Sound;
using Engine::Sound::SoundDriver_NoSound::CBuffer_NoSound;
using Engine::Sound::SoundDriver_NoSound::CSoundDriver_NoSound;

namespace {

// A silent voice that remembers its play and counts volume changes.
class CCountingVoice : public CBuffer_NoSound
{
public:
    // Keeps the parameters without calling SetVolume, so a play adds nothing to m_volumes; the
    // volume kept here is what a later group change passes back.
    bool Play(CSamplePlayParams params) override
    {
        m_params = params;
        return true;
    }
    bool SetVolume(float volume) override
    {
        // Records the value as passed, before any group factor is applied.
        m_volumes.push_back(volume);
        return true;
    }
    std::vector<float> m_volumes;
};

class CCountingSample : public CSampleImpl
{
public:
    explicit CCountingSample(bool voicesFail, bool reportDestruction)
        : m_voicesFail(voicesFail), m_reportDestruction(reportDestruction)
    {}
    ~CCountingSample() override
    {
        // Goes to stderr because that is the stream a gtest death test matches its pattern
        // against.
        if (m_reportDestruction)
            std::fputs("driver side of the sample destroyed\n", stderr);
    }
    void Load(const CString&) override {}
    void CreateDeviceBuffers() override {}
    bool CreateVoices(int32_t count, int32_t group) override
    {
        m_group = group;
        // A count of 0 still makes one voice, so Play can use the first one without a check. The
        // voices are made even when a failure is to be reported.
        m_voices.resize(count > 0 ? count : 1);
        return !m_voicesFail;
    }
    bool Play(const CSamplePlayParams& params) override { return m_voices[0].Play(params); }
    int32_t GetLength() override { return 0; }
    int32_t GetRate() override { return 0; }
    // An index out of range throws. The pointer stays good until CreateVoices resizes the vector
    // again.
    CBuffer* GetBuffer(int32_t index) override { return &m_voices.at(index); }
    int32_t GetBufferCount() override { return static_cast<int32_t>(m_voices.size()); }

    std::vector<CCountingVoice> m_voices;

private:
    bool m_voicesFail;
    bool m_reportDestruction;
};

class CCountingDriver : public CSoundDriver_NoSound
{
public:
    using CSoundDriver_NoSound::CSoundDriver_NoSound;
    // The driver keeps no pointer to the new object; ownership goes to the caller.
    CSampleImpl* CreateSampleImpl() override { return new CCountingSample(m_voicesFail, m_reportDestruction); }
    bool m_voicesFail = false;
    bool m_reportDestruction = false;
};

CCountingVoice& Voice(const ref_ptr<CSample>& sample, int index)
{
    // The cast is unchecked and fits only samples made through a CCountingDriver.
    return static_cast<CCountingSample*>(sample->GetImpl())->m_voices.at(index);
}

} // namespace

TEST(SoundManager, WithoutDriverOrSampleTableNoSampleIsMade)
{
    // No driver is set yet, so the manager has nothing to make a sample with and returns a null
    // reference. The second half has a driver but no table, which shows that each of the two is
    // needed.
    CSoundManager manager;
    manager.Init();
    EXPECT_FALSE(manager.CreateSample("ogg/fx/wheel.ogg", 1, 0));

    CSoundDriver_NoSound driver(&manager);
    manager.SetDriver(&driver);
    manager.ReleaseSampleManager();
    EXPECT_FALSE(manager.CreateSample("ogg/fx/wheel.ogg", 1, 0));
}

TEST(SoundManager, OneSampleIsSharedPerNameWhateverItsSlashes)
{
    CSoundManager manager;
    CSoundDriver_NoSound driver(&manager);
    manager.SetDriver(&driver);
    ASSERT_TRUE(manager.Init());

    // The names differ only in their slashes. The count of 0 still gives one voice, as checked
    // below.
    ref_ptr<CSample> first = manager.CreateSample("ogg\\music\\menu.ogg", 0, 1);
    ref_ptr<CSample> second = manager.CreateSample("ogg/music/menu.ogg", 0, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get_raw(), second.get_raw());
    EXPECT_EQ(first->GetImpl()->GetBufferCount(), 1);
    EXPECT_EQ(first->GetImpl()->GetGroup(), 1);

    // Playing through the silent driver changes nothing.
    first->PlayLooped();
    EXPECT_EQ(first->GetBuffer(0)->IsStopped(), 1);

    CSampleManager& table = *manager.GetSampleManager();
    EXPECT_EQ(table.GetSampleCount(), 1);
    // The table counts loads, not references: two CreateSample calls need two releases. The local
    // references keep the object alive throughout, so the third release passes a valid sample that
    // the table no longer knows.
    table.ReleaseSample(first);
    EXPECT_EQ(table.GetSampleCount(), 1) << "one load still holds it";
    table.ReleaseSample(first);
    EXPECT_EQ(table.GetSampleCount(), 0);
    table.ReleaseSample(first); // unknown now: nothing happens
}

TEST(SoundManager, FailingVoicesThrowAndLeaveNoEntry)
{
    CSoundManager manager;
    CCountingDriver driver(&manager);
    driver.m_voicesFail = true;
    manager.SetDriver(&driver);
    manager.Init();
    // Taken before the call, because the exception leaves CreateSample early and a log block left
    // open would show as a changed level.
    const int level = CLog::GetInstance().GetLevel();
    // A try block rather than EXPECT_THROW, so that the message can be checked as well.
    try {
        manager.CreateSample("ogg/fx/broken.ogg", 1, 0);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(), "CSoundManager::CreateSample(...) : FAILED");
    }
    EXPECT_EQ(manager.GetSampleManager()->GetSampleCount(), 0);
    EXPECT_EQ(CLog::GetInstance().GetLevel(), level) << "the log block stays open";
}

TEST(SoundManager, GroupVolumeReappliesEachVoicesOwnVolumeOnlyInThatGroup)
{
    CSoundManager manager;
    CCountingDriver driver(&manager);
    manager.SetDriver(&driver);
    manager.Init();
    ref_ptr<CSample> effect = manager.CreateSample("ogg/fx/match.ogg", 2, 0);
    ref_ptr<CSample> music = manager.CreateSample("ogg/music/level.ogg", 0, 1);
    CSamplePlayParams quiet;
    quiet.SetVolume(0.3f);
    music->Play(quiet);

    manager.SetMusicVolume(0.5f);
    EXPECT_EQ(manager.GetGroupVolume(1), 0.5f);
    // The voice is given its own 0.3 again, not 0.3 * 0.5 = 0.15: the manager does not fold the
    // group's factor into the value.
    EXPECT_EQ(Voice(music, 0).m_volumes, std::vector<float>{0.3f});
    EXPECT_TRUE(Voice(effect, 0).m_volumes.empty());

    manager.SetMusicVolume(0.5f); // unchanged: no voice is touched
    EXPECT_EQ(Voice(music, 0).m_volumes.size(), 1u);

    manager.SetSoundVolume(0.0f);
    // These voices were never played, so they get the default volume of 1, and both voices of the
    // sample are reached.
    EXPECT_EQ(Voice(effect, 0).m_volumes, std::vector<float>{1.0f});
    EXPECT_EQ(Voice(effect, 1).m_volumes, std::vector<float>{1.0f});
    EXPECT_EQ(Voice(music, 0).m_volumes.size(), 1u);

    manager.SetGroupVolume(2, 0.1f); // no such group
    EXPECT_EQ(manager.GetGroupVolume(2), 0.0f);
}

TEST(SoundManagerDeathTest, SingletonReleasesItsSamplesAtExit)
{
    // The statement runs in a child process. std::exit destroys static objects but not locals, and
    // the reference returned by CreateSample is dropped at once, so the message can come only from
    // the release of the singleton's table at exit.
    EXPECT_EXIT(
        {
            CSoundManager& manager = CSoundManager::GetInstance();
            static CCountingDriver driver(&manager);
            driver.m_reportDestruction = true;
            manager.SetDriver(&driver);
            manager.Init();
            manager.CreateSample("ogg/fx/wheel.ogg", 1, 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "driver side of the sample destroyed");
}
