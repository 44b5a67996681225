/*
 * Checks the driver used without sound: calls succeed, yet nothing plays and no state of playing
 * is kept. The driver hands out samples that have no voices until CreateVoices makes them, and a
 * voice then reports itself stopped whatever it is told.
 */
#include "engine/sound/SoundDriver_NoSound.h"

#include "engine/sound/Buffer_NoSound.h"
#include "engine/sound/DriverParams.h"
#include "engine/sound/Sample_NoSound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_NoSound;

TEST(SilentDriver, InitSucceedsAndMakesEmptySamples)
{
    CSoundDriver_NoSound driver(nullptr);
    EXPECT_TRUE(driver.Init(CDriverParams(), 44100, 0));
    driver.Lock();
    driver.Unlock();
    std::unique_ptr<CSampleImpl> sample(driver.CreateSampleImpl());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetBufferCount(), 0);
    EXPECT_EQ(sample->GetBuffer(0), nullptr);
    driver.Done();
}

TEST(SilentDriver, CreateVoicesMakesOneStreamedVoiceForZeroAndStoresTheGroup)
{
    // A count of 0 asks for a streamed sound and still gives one voice, while 1 and 3 give just
    // that many.
    struct
    {
        int32_t count, group, voices;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {3, 0, 3}};
    for (const auto& c : cases) {
        CSample_NoSound sample;
        EXPECT_TRUE(sample.CreateVoices(c.count, c.group));
        EXPECT_EQ(sample.GetBufferCount(), c.voices) << "count " << c.count;
        EXPECT_EQ(sample.GetGroup(), c.group);
        // The last valid index, then one past it and -1: with three voices, 2 gives a voice while
        // 3 and -1 give null.
        EXPECT_NE(sample.GetBuffer(c.voices - 1), nullptr);
        EXPECT_EQ(sample.GetBuffer(c.voices), nullptr);
        EXPECT_EQ(sample.GetBuffer(-1), nullptr);
        EXPECT_TRUE(sample.Play(CSamplePlayParams()));
        EXPECT_EQ(sample.GetLength(), 0);
        EXPECT_EQ(sample.GetRate(), 0);
    }
}

TEST(SilentDriver, VoiceIsAlwaysStoppedAtZeroWithItsFadeFinished)
{
    CBuffer_NoSound voice;
    CSamplePlayParams looped;
    // Both values differ from the defaults of 1.0 and no loop, so the checks at the end would
    // notice if Play stored its parameters.
    looped.SetVolume(0.25f).SetLoop(true);
    EXPECT_TRUE(voice.Play(looped));
    EXPECT_EQ(voice.IsStopped(), 1);
    EXPECT_EQ(voice.GetPosition(), 0);
    EXPECT_EQ(voice.GetVolumeFactor2(), 0.0f);
    EXPECT_TRUE(voice.IsFadeFinished());
    EXPECT_TRUE(voice.IsCreated());
    EXPECT_TRUE(voice.IsLoaded());
    EXPECT_TRUE(voice.Stop());
    EXPECT_TRUE(voice.SetVolume(0.5f));
    EXPECT_TRUE(voice.SetPan(-1.0f));
    EXPECT_TRUE(voice.SetFrequency(2.0f));
    voice.FadeOut(0.5f, true);
    voice.SetFadeLevel(0.0f);
    voice.FadeIn(1.0f);
    EXPECT_TRUE(voice.IsFadeFinished());
    // The parameters keep their defaults: nothing was played.
    EXPECT_EQ(voice.GetPlayParams().m_Volume, 1.0f);
    EXPECT_FALSE(voice.GetPlayParams().m_Loop);
}
