/*
 * Plays generated WAV files through the DirectSound driver on a virtual device and compares the
 * samples that come out with those written to disk. Output moves on only when a test calls
 * Advance, and fades move on through TimedUpdate, run by the test or, with the window in front, by
 * the driver's worker. Stream refills happen on the worker too, so tests poll for them with
 * WaitFor before they advance again. Tests that don't use the fixture check unit conversion,
 * failed starts and a device shared by two drivers.
 */
#include "engine/core/DirectXDrivers.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DeviceLayers.h"
#include "engine/sound/Buffer2.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleLocalManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/dsound/Buffer_DSound.h"
#include "engine/sound/dsound/Sample_DSound.h"
#include "engine/sound/dsound/SoundDriver_DSound.h"

#include "SoundTestSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

using namespace Engine;
using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_DSound;

namespace {

// Waits on a condition for a generous while; the worker runs on its own.
bool WaitFor(const std::function<bool()>& condition)
{
    // The steady clock keeps the deadline unaffected by changes of the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        // Giving up with false turns a stuck worker into a failed assertion instead of a hung test
        // run. The condition is asked before the clock, so one that already holds returns without
        // sleeping.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The device driver on a virtual device that only the test advances. The
// window starts in the background, so only the test runs the timed update
// until it brings the window to the front.
class SoundDriver : public SoundTest::CSoundFilesTest
{
protected:
    // The device is 22050 Hz mono, the rate and layout of the fixtures, so one output sample
    // matches one frame of the sound.
    SoundDriver() : m_device(22050, 1), m_loan(m_device), m_driver(&m_manager)
    {
        CSoundDriver_DSound::CParams params;
        // The driver's worker calls this from its own thread, hence the atomics. Counting the asks
        // lets a test see that the worker has come round without guessing at sleep times.
        params.m_IsForeground = [this] {
            ++m_foregroundAsks;
            return m_foreground.load();
        };
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_driver.Init(params, 44100, 0));
        m_manager.SetDriver(&m_driver);
        m_manager.Init();
    }
    ~SoundDriver() override
    {
        // Order matters: the table lets go of its samples first, because their voices are
        // registered with the driver, then the driver shuts down. The manager is detached last,
        // since m_driver is destroyed before m_manager and would otherwise leave it a dangling
        // pointer.
        m_manager.ReleaseSampleManager();
        m_driver.Done();
        m_manager.SetDriver(nullptr);
    }

    CBuffer_DSound& Voice(const ref_ptr<CSample>& sample, int index)
    {
        // The cast is unchecked; it holds because the samples here are created through m_driver,
        // whose voices are CBuffer_DSound.
        return *static_cast<CBuffer_DSound*>(sample->GetBuffer(index));
    }

    // Declaration order is construction order: the loan needs the device, and the driver needs the
    // manager. Destruction runs the other way, so the driver goes before the loan ends.
    Platform::CVirtualAudioDevice m_device;
    Platform::CAudioDeviceLoan m_loan;
    CSoundManager m_manager;
    CSoundDriver_DSound m_driver;
    std::atomic<bool> m_foreground{false};
    std::atomic<int> m_foregroundAsks{0};
};

} // namespace

TEST(SoundUnits, VolumePanAndPitchInDeviceUnits)
{
    // Device volumes are hundredths of a decibel: 0.5 is 20 * log10(0.5) = -6.02 dB, so -602, and
    // 0.0001 is -80 dB, so -8000. Anything lower drops straight to -10000, and anything above 1 is
    // held at 0.
    struct
    {
        float x;
        int32_t volume;
    } volumes[] = {{1.0f, 0}, {0.5f, -602}, {0.0f, -10000}, {0.00009f, -10000}, {0.0001f, -8000}, {2.0f, 0}};
    for (const auto& c : volumes)
        EXPECT_EQ(CBuffer2::VolumeToDevice(c.x), c.volume) << c.x;
    // The values follow 2000 * log10(1 + |pan|) with the sign of the pan and the fraction dropped:
    // 0.5 gives 352.18, so 352, and -0.0009 gives -0.78, so 0. A pan of -30 gives -2982, which
    // shows the input is not limited to -1..1.
    struct
    {
        float pan;
        int32_t device;
    } pans[] = {{-1.0f, -602}, {1.0f, 602}, {0.0005f, 0}, {-0.0009f, 0}, {0.5f, 352}, {-30.0f, -2982}};
    for (const auto& c : pans)
        EXPECT_EQ(CBuffer2::PanToDevice(c.pan), c.device) << c.pan;
    // 22050 * 1.1892071 is about 26222.02. The half case below is 22051 * 0.5 = 11025.5, which
    // must go up to 11026.
    EXPECT_EQ(CBuffer2::PitchToFrequency(1.1892071f, 22050), 26222u);
    EXPECT_EQ(CBuffer2::PitchToFrequency(1.0f, 22050), 22050u);
    EXPECT_EQ(CBuffer2::PitchToFrequency(0.5f, 22051), 11026u) << "half up";
}

TEST_F(SoundDriver, StaticSampleHasOneBufferAndDuplicatesAllRegistered)
{
    WriteToneWav("fx.wav", 22050, 1, 500);
    {
        ref_ptr<CSample> sample = m_manager.CreateSample("fx.wav", 3, 0);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->GetImpl()->GetLength(), 500);
        EXPECT_EQ(sample->GetImpl()->GetRate(), 22050);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Voice(sample, i).IsCreated());
        // 500 mono frames of 16 bits take 1000 bytes.
        EXPECT_EQ(Voice(sample, 0).GetDeviceBuffer()->GetSize(), 1000u);
        EXPECT_EQ(m_driver.GetBufferCount(), 3);
        // This ends only the table's hold. The local reference keeps the sample alive up to the
        // closing brace, which is why the count of 0 is checked after the block.
        m_manager.GetSampleManager()->ReleaseSample(sample);
    }
    EXPECT_EQ(m_driver.GetBufferCount(), 0) << "the sample's end unregisters its voices";
}

TEST_F(SoundDriver, VoiceChoiceTakesAStoppedVoiceElseRestartsTheFurthest)
{
    WriteToneWav("fx.wav", 22050, 1, 1000);
    ref_ptr<CSample> sample = m_manager.CreateSample("fx.wav", 3, 0);
    CSamplePlayParams params;
    sample->Play(params);
    m_device.Advance(300);
    sample->Play(params);
    m_device.Advance(100);
    sample->Play(params);
    m_device.Advance(50);
    // Each voice has played since its own start: 300 + 100 + 50 = 450, 100 + 50 = 150, and 50. All
    // are short of the 1000 frames, so no voice has stopped by itself and the next play finds none
    // free.
    EXPECT_EQ(Voice(sample, 0).GetPosition(), 450);
    EXPECT_EQ(Voice(sample, 1).GetPosition(), 150);
    EXPECT_EQ(Voice(sample, 2).GetPosition(), 50);
    sample->Play(params); // all busy: voice 0 is furthest and starts over
    EXPECT_EQ(Voice(sample, 0).GetPosition(), 0);
    EXPECT_EQ(Voice(sample, 0).IsStopped(), 0);
    EXPECT_EQ(Voice(sample, 1).GetPosition(), 150);

    ref_ptr<CSample> single = m_manager.CreateSample("fx.wav", 1, 0); // the same sample, shared
    EXPECT_EQ(single.get_raw(), sample.get_raw());
}

TEST_F(SoundDriver, FadeOutWithStopEndsAtLevelZeroStopped)
{
    WriteToneWav("loop.wav", 22050, 1, 200);
    ref_ptr<CSample> sample = m_manager.CreateSample("loop.wav", 1, 0);
    sample->PlayLooped();
    CBuffer_DSound& voice = Voice(sample, 0);
    voice.FadeOut(0.5f, true);
    EXPECT_FALSE(voice.IsFadeFinished());
    // A quarter second of a half-second fade leaves the level at 1 - 0.25 / 0.5 = 0.5.
    m_driver.TimedUpdate(0.25f);
    EXPECT_FLOAT_EQ(voice.GetFadeLevel(), 0.5f);
    EXPECT_EQ(voice.IsStopped(), 0);
    // The device has not advanced since the play, so output sample 100 is frame 100 of the sound,
    // and 200 frames are exactly one loop.
    m_device.ClearOutput();
    m_device.Advance(200);
    const int16_t halfLoud = m_device.GetOutput()[100];
    // Only 0.25 s of the fade is left, so 0.3 s overshoots. The level must land on exactly 0, not
    // below, and the voice stops because the fade was asked to stop it.
    m_driver.TimedUpdate(0.3f);
    EXPECT_TRUE(voice.IsFadeFinished());
    EXPECT_EQ(voice.GetFadeLevel(), 0.0f);
    EXPECT_EQ(voice.IsStopped(), 1);
    EXPECT_NEAR(halfLoud, SoundTest::CSoundFilesTest::Tone(200)[100] / 2, 2) << "level 0.5 is -602";

    voice.SetFadeLevel(0.0f);
    sample->PlayLooped(); // a fade in from silence, stopping at 1
    // Set again after the play, so that the fade in starts from 0 whatever the play did to the
    // level.
    voice.SetFadeLevel(0.0f);
    voice.FadeIn(1.0f);
    // Twice the length of the fade: the level is held at 1, and a finished fade in leaves the
    // voice playing.
    m_driver.TimedUpdate(2.0f);
    EXPECT_EQ(voice.GetFadeLevel(), 1.0f);
    EXPECT_TRUE(voice.IsFadeFinished());
    EXPECT_EQ(voice.IsStopped(), 0);
}

TEST_F(SoundDriver, FadesPauseWhileTheWindowIsNotInFront)
{
    WriteToneWav("loop.wav", 22050, 1, 200);
    ref_ptr<CSample> sample = m_manager.CreateSample("loop.wav", 1, 0);
    sample->PlayLooped();
    CBuffer_DSound& voice = Voice(sample, 0);
    voice.FadeOut(0.05f, true);
    // The worker wakes at least every 100 ms and asks each time.
    ASSERT_TRUE(WaitFor([&] { return m_foregroundAsks >= 4; }));
    // Exactly 1, so not even a partial step of the fade was applied in the background.
    EXPECT_EQ(voice.GetFadeLevel(), 1.0f);
    EXPECT_FALSE(voice.IsFadeFinished());
    // The test never calls TimedUpdate here. The worker's next ask sees the window in front, and
    // its own updates carry the fade to the end.
    m_foreground = true;
    ASSERT_TRUE(WaitFor([&] { return voice.IsFadeFinished(); }));
    EXPECT_EQ(voice.IsStopped(), 1);
}

TEST_F(SoundDriver, GroupVolumesReachPlayingVoices)
{
    WriteToneWav("fx.wav", 22050, 1, 400);
    ref_ptr<CSample> sample = m_manager.CreateSample("fx.wav", 1, 0);
    sample->PlayLooped();
    m_manager.SetSoundVolume(0.5f);
    m_device.Advance(100);
    m_manager.SetMusicVolume(0.25f); // another group: no change here
    m_device.Advance(100);
    const std::vector<int16_t> tone = Tone(400);
    // The 200 frames played so far fit in one 400-frame loop, so output and tone share their
    // indexes. Frame 50 was played before the music volume changed and frame 150 after it, and
    // both must be at half level.
    EXPECT_NEAR(m_device.GetOutput()[50], tone[50] / 2, 2);
    EXPECT_NEAR(m_device.GetOutput()[150], tone[150] / 2, 2);
    m_manager.SetSoundVolume(0.0f);
    // Clearing first leaves only the 10 new samples, so the whole output can be compared with
    // zeros.
    m_device.ClearOutput();
    m_device.Advance(10);
    EXPECT_EQ(m_device.GetOutput(), std::vector<int16_t>(10, 0));
}

TEST_F(SoundDriver, StreamStartsAtItsFrameAndAnswersPositionsWithinTheSound)
{
    const std::vector<int16_t> pcm = WriteToneWav("music.wav", 22050, 1, 50000);
    ref_ptr<CSample> music = m_manager.CreateSample("music.wav", 0, 1);
    CBuffer_DSound& voice = Voice(music, 0);
    ASSERT_TRUE(voice.IsCreated());
    // A segment is 17640 mono frames of 2 bytes, 35280 bytes, and the ring holds four of them,
    // 141120 bytes or 70560 frames. The 50000-frame sound is therefore shorter than the ring.
    EXPECT_EQ(voice.GetSegmentBytes(), 35280u);
    EXPECT_EQ(voice.GetDeviceBuffer()->GetSize(), 141120u);
    music->PlayLoopedFrom(30000);
    // Positions come from the wall clock since the last stamp: only their
    // range is certain.
    const int32_t position = voice.GetPosition();
    EXPECT_GE(position, 0);
    EXPECT_LT(position, 50000) << "a looping stream wraps within the sound";
    m_device.ClearOutput();
    m_device.Advance(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(m_device.GetOutput()[i], pcm[30000 + i]) << i;
    // Played while the stream is still looping: it must start over at frame 0, not carry on from
    // about frame 30100.
    music->PlayOnce();
    EXPECT_LE(voice.GetPosition(), 50000) << "a stream played once stops counting at its end";
    m_device.ClearOutput();
    m_device.Advance(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(m_device.GetOutput()[i], pcm[i]) << i;
    voice.Stop();
    EXPECT_EQ(voice.IsStopped(), 1);
}

TEST_F(SoundDriver, LoopingStreamWrapsTheRingAndKeepsRefilling)
{
    // Longer than the ring, so every segment start refills, segment 0 too.
    const std::vector<int16_t> pcm = WriteToneWav("music.wav", 22050, 1, 5 * 17640 + 123);
    ref_ptr<CSample> music = m_manager.CreateSample("music.wav", 0, 1);
    music->PlayLooped();
    // 14 segments are 246960 frames, about 2.8 passes of the 88323-frame sound. The extra 123
    // frames put both wraps inside a segment instead of on its edge.
    for (int i = 0; i < 14; ++i) {
        m_device.Advance(CBuffer_DSound::kSegmentFrames);
        // Each segment advanced raises one notification, and the worker must answer it before the
        // device moves on. Without the wait the device could run into a segment that still holds
        // old sound.
        ASSERT_TRUE(WaitFor([&] { return m_driver.GetRefillCount() >= m_device.GetNotificationCount(); }));
    }
    EXPECT_EQ(m_device.GetNotificationCount(), 14u);
    EXPECT_EQ(Voice(music, 0).IsStopped(), 0);
    // The sound starts with the play and wraps seamlessly.
    const std::vector<int16_t>& out = m_device.GetOutput();
    ASSERT_EQ(out.size(), 14u * CBuffer_DSound::kSegmentFrames);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], pcm[i % pcm.size()]) << i;
}

TEST_F(SoundDriver, StreamPlayedOnceStartsAtOnceAndStopsAfterItsEnd)
{
    // Shorter than the ring, exactly the ring, and longer than it.
    for (uint32_t frames : {17640u + 500u, 4u * 17640u, 6u * 17640u + 7u}) {
        // The length is part of the name because the manager shares samples by name; a fixed name
        // could return the sample of the previous round.
        const std::string name = "once" + std::to_string(frames) + ".wav";
        const std::vector<int16_t> pcm = WriteToneWav(name, 22050, 1, frames);
        ref_ptr<CSample> sound = m_manager.CreateSample(name.c_str(), 0, 1);
        m_device.ClearOutput();
        sound->PlayOnce();
        // Rounds up to whole segments: 18140 frames need 2, 70560 need exactly 4 and 105847 need
        // 7.
        const uint32_t segments = (frames + CBuffer_DSound::kSegmentFrames - 1) / CBuffer_DSound::kSegmentFrames;
        uint32_t advanced = 0;
        // The 6 spare rounds bound the loop, so a voice that never stops fails the checks below
        // instead of looping forever.
        for (uint32_t i = 0; i < segments + 6 && Voice(sound, 0).IsStopped() == 0; ++i) {
            m_device.Advance(CBuffer_DSound::kSegmentFrames);
            advanced += 1;
            ASSERT_TRUE(WaitFor([&] { return m_driver.GetRefillCount() >= m_device.GetNotificationCount(); }))
                << frames;
        }
        EXPECT_EQ(Voice(sound, 0).IsStopped(), 1) << frames;
        EXPECT_EQ(advanced, segments) << frames << ": stops when the first segment without sound starts";
        const std::vector<int16_t>& out = m_device.GetOutput();
        ASSERT_GE(out.size(), pcm.size()) << frames;
        for (size_t i = 0; i < pcm.size(); ++i)
            ASSERT_EQ(out[i], pcm[i]) << frames << " at " << i;
        // The rest of the last segment must be silence, not leftovers of the ring: 2 * 17640 -
        // 18140 = 17140 zeros for the shortest sound, and none for the one that fills the ring.
        for (size_t i = pcm.size(); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << frames << " at " << i;
        sound = nullptr;
    }
}

TEST_F(SoundDriver, DoneTwiceIsHarmlessAndABrokenFileStaysSilent)
{
    // A RIFF header with one empty LIST chunk, so there is neither a format nor any sound data.
    WriteFile("broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 0, 0, 0, 0});
    ref_ptr<CSample> silent = m_manager.CreateSample("broken.wav", 1, 0);
    ASSERT_TRUE(silent);
    EXPECT_FALSE(Voice(silent, 0).IsCreated());
    CSamplePlayParams params;
    // Play reports success although no device buffer exists, so callers need no special case for a
    // bad file; the voice simply stays stopped.
    EXPECT_TRUE(silent->Play(params));
    EXPECT_EQ(Voice(silent, 0).IsStopped(), 1);
    // Both references to the sample have to go before the driver shuts down. The fixture's
    // destructor then repeats the release and calls Done a third time.
    silent = nullptr;
    m_manager.ReleaseSampleManager();
    m_driver.Done();
    m_driver.Done();
    EXPECT_FALSE(m_driver.IsStarted());
}

TEST_F(SoundDriver, ASetsLastReleaseStopsTheVoices)
{
    WriteToneWav("fx.wav", 22050, 1, 300);
    ref_ptr<CSampleLocalManager> set = new CSampleLocalManager(&m_manager);
    ref_ptr<CSample> sample = set->GetSample("fx.wav", 1);
    // Asking for the same name again counts as a second load, so two releases are needed.
    set->GetSample("fx.wav", 1);
    sample->PlayLooped();
    set->ReleaseSample(sample);
    EXPECT_EQ(Voice(sample, 0).IsStopped(), 0) << "the set still holds a load";
    // The local reference still keeps the sample alive here, so it is the set's last release that
    // stops the loop, not the end of the object.
    set->ReleaseSample(sample);
    EXPECT_EQ(Voice(sample, 0).IsStopped(), 1);
}

namespace {

// Takes the place of DirectSoundCreate and is reached through a void pointer, so the compiler
// cannot check that its signature fits. It clears the result and returns an error code, as a
// machine without a sound device would.
uint32_t CreateNoDevice(const void*, Platform::IAudioDeviceObject** created, void*)
{
    *created = nullptr;
    return Platform::kDSERR_NODRIVER;
}

// Puts a layer under "dsound.dll" for the length of a scope.
class CScopedSoundLayer
{
public:
    // Replacing hands back the layer that was there, which is kept for the destructor to restore.
    explicit CScopedSoundLayer(Platform::SDeviceLayer layer)
        : m_previous(Platform::ReplaceDeviceLayer("dsound.dll", std::move(layer)))
    {}
    ~CScopedSoundLayer() { Platform::ReplaceDeviceLayer("dsound.dll", std::move(m_previous)); }

private:
    Platform::SDeviceLayer m_previous;
};

} // namespace

TEST(SoundDriverStart, AFailedLoadLogsWhyAndLeavesNothingLoaded)
{
    // Each case gets one step further than the one before: the library does not load, it loads
    // without the entry, or the entry is found but reports no device.
    const struct
    {
        const char* name;
        const char* sdlDriver; // null: the scripted layer below
        Platform::SDeviceLayerEntry entry;
        const char* line;
    } cases[] = {
        {"no audio driver", "no-such-driver", {}, "LoadLibrary(\"dsound.dll\") : FAILED"},
        {"no entry",
         nullptr,
         {"SomethingElse", reinterpret_cast<void*>(&CreateNoDevice)},
         "GetProcAddress(m_hDSoundLib, \"DirectSoundCreate\") : FAILED"},
        {"no device",
         nullptr,
         {"DirectSoundCreate", reinterpret_cast<void*>(&CreateNoDevice)},
         "DirectSoundCreate(...) : DSERR_NODRIVER"},
    };
    for (const auto& c : cases) {
        EngineTest::CScopedEnvironment environment;
        std::optional<CScopedSoundLayer> layer;
        // The first case keeps the normal layer and makes it fail through SDL's driver choice; the
        // others swap in a layer with a single entry.
        if (c.sdlDriver)
            environment.Set("SDL_AUDIODRIVER", c.sdlDriver);
        else
            layer.emplace(Platform::SDeviceLayer{nullptr, {c.entry}});
        EngineTest::CLogCapture log;
        CSoundManager manager;
        CSoundDriver_DSound driver(&manager);
        EXPECT_FALSE(driver.Init(CSoundDriver_DSound::CParams(), 44100, 0)) << c.name;
        // Done must also work after a failed Init. It comes before the log is compared, so a line
        // logged by Done would fail the case too.
        driver.Done();
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(Platform::GetDeviceLayerLoads("dsound.dll"), 0) << c.name;
        EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr) << c.name;
    }
}

TEST(SoundDriverStart, TwoDriversShareOneDeviceReleasedAfterBothAreDone)
{
    Platform::CVirtualAudioDevice device(22050, 2);
    Platform::CAudioDeviceLoan loan(device);
    EngineTest::CLogCapture log;
    CSoundManager manager;
    CSoundDriver_DSound first(&manager), second(&manager);
    ASSERT_TRUE(first.Init(CSoundDriver_DSound::CParams(), 44100, 0));
    ASSERT_TRUE(second.Init(CSoundDriver_DSound::CParams(), 44100, 0));
    // The second Init takes up the existing device object instead of creating another.
    EXPECT_EQ(loan.GetLiveObjects(), 1);
    EXPECT_EQ(first.GetDevice(), second.GetDevice());
    EXPECT_EQ(first.GetDevice()->GetOutputFormat().rate, 22050) << "the lent device plays";
    EXPECT_EQ(Platform::GetDeviceLayerLoads("dsound.dll"), 1);
    // The first driver to finish must leave the device and the loaded library to the second.
    first.Done();
    EXPECT_EQ(loan.GetLiveObjects(), 1);
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), second.GetDevice());
    second.Done();
    EXPECT_EQ(loan.GetLiveObjects(), 0);
    EXPECT_EQ(Platform::GetDeviceLayerLoads("dsound.dll"), 0);
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr);
    EXPECT_EQ(log.Count("DirectSoundCreate(...) : S_OK"), 1);
    // Each driver releases a primary buffer of its own, while the device object was created only
    // once.
    EXPECT_EQ(log.Count("m_pDSBPrimary->Release() : 0"), 2);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "m_pDS->Release() : 0") << "the object goes with the last user";
}
