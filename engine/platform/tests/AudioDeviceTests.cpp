/*
 * Checks sound playback in two ways. On the virtual device nothing runs by itself: a case fills a
 * buffer, starts it, and Advance(n) mixes n frames into an output that is kept, so samples,
 * cursor, status and notifications can be compared. On the system device SDL's own thread asks for
 * the sound, so that case polls the status until the buffer ends and looks for its samples in the
 * file SDL wrote. Sizes, offsets and cursors are in bytes, while Advance counts frames.
 */
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Event.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace Engine::Platform;
using Engine::Platform::Testing::CScopedEnvironment;
using Engine::Platform::Testing::CTempFolder;
using Engine::Platform::Testing::ReadWholeFile;

namespace {

SAudioFormat Format(int rate, int channels, int bits)
{
    SAudioFormat format;
    format.rate = rate;
    format.channels = channels;
    format.bits = bits;
    return format;
}

// A 16-bit buffer holding the samples given.
std::unique_ptr<IAudioBuffer> MakeBuffer(IAudioDevice& device, const SAudioFormat& format,
                                         const std::vector<int16_t>& samples)
{
    // Two bytes a sample, all channels counted: two samples make one stereo frame or two mono
    // ones.
    auto buffer = device.CreateBuffer(format, uint32_t(samples.size() * 2));
    void* data = nullptr;
    uint32_t locked = 0;
    if (buffer && buffer->Lock(0, buffer->GetSize(), &data, &locked)) {
        std::memcpy(data, samples.data(), locked);
        buffer->Unlock();
    }
    return buffer;
}

// With the defaults 100, 200, 300 and so on: no sample is zero or repeats, so silence or a shifted
// sample shows.
std::vector<int16_t> Ramp(int count, int start = 100, int step = 100)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(int16_t(start + i * step));
    return samples;
}

} // namespace

TEST(AudioDevice, PlaysAtUnityExactlyThenStopsWithTheCursorBackAtZero)
{
    CVirtualAudioDevice device(22050, 1);
    const std::vector<int16_t> ramp = Ramp(10);
    auto buffer = MakeBuffer(device, Format(22050, 1, 16), ramp);
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    device.Advance(4);
    uint32_t cursor = 0, status = 0;
    EXPECT_TRUE(buffer->GetCurrentPosition(&cursor));
    EXPECT_EQ(cursor, 8u);
    EXPECT_TRUE(buffer->GetStatus(&status));
    EXPECT_EQ(status, uint32_t(AudioStatus_Playing));
    // Six frames are left of the ten; the other four of this Advance come out as silence, hence
    // the 14 samples expected.
    device.Advance(10);
    std::vector<int16_t> expected = ramp;
    expected.resize(14, 0);
    EXPECT_EQ(device.GetOutput(), expected);
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&cursor);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(cursor, 0u);
}

TEST(AudioDevice, LoopingWrapsAndEightBitIsCentredOn0x80)
{
    CVirtualAudioDevice device(8000, 1);
    auto buffer = device.CreateBuffer(Format(8000, 1, 8), 3);
    ASSERT_TRUE(buffer);
    void* data = nullptr;
    uint32_t locked = 0;
    ASSERT_TRUE(buffer->Lock(0, 3, &data, &locked));
    // Eight-bit samples are unsigned, and one step is 256 in 16 bits: 0x81 gives (0x81 - 0x80) *
    // 256 = 256, and 0x7F gives -256.
    const uint8_t bytes[3] = {0x80, 0x81, 0x7F};
    std::memcpy(data, bytes, 3);
    buffer->Unlock();
    buffer->Play(true);
    device.Advance(7);
    EXPECT_EQ(device.GetOutput(), (std::vector<int16_t>{0, 256, -256, 0, 256, -256, 0}));
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, uint32_t(AudioStatus_Playing | AudioStatus_Looping));
}

TEST(AudioDevice, VolumePanAndMixingOfTwoVoices)
{
    // Volume and pan are in hundredths of a decibel: -602 is a gain of 10^(-6.02 / 20), about 0.5,
    // so 1000 becomes 500. Pan only lowers the side it turns away from.
    struct
    {
        int32_t volume, pan;
        int16_t left, right;
    } cases[] = {
        {0, 0, 1000, 1000},   {-602, 0, 500, 500}, // -6.02 dB halves
        {0, -602, 1000, 500}, // pan left: the right side loses 6 dB
        {0, 602, 500, 1000},  {-10000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CVirtualAudioDevice device(44100, 2);
        auto buffer = MakeBuffer(device, Format(44100, 1, 16), {1000, 1000});
        EXPECT_TRUE(buffer->SetVolume(c.volume));
        EXPECT_TRUE(buffer->SetPan(c.pan));
        buffer->Play(false);
        device.Advance(1);
        EXPECT_NEAR(device.GetOutput()[0], c.left, 1) << c.volume << " " << c.pan;
        EXPECT_NEAR(device.GetOutput()[1], c.right, 1) << c.volume << " " << c.pan;
    }
    CVirtualAudioDevice device(44100, 1);
    // Both voices play the same data: 30000 + 30000 is held at 32767, while 100 + 100 gives 200.
    auto a = MakeBuffer(device, Format(44100, 1, 16), {30000, 100});
    auto b = device.DuplicateBuffer(*a); // shares the data
    ASSERT_TRUE(b);
    a->Play(false);
    b->Play(false);
    device.Advance(2);
    EXPECT_EQ(device.GetOutput(), (std::vector<int16_t>{32767, 200})) << "sums clip, not wrap";
    EXPECT_FALSE(a->SetVolume(1));
    EXPECT_FALSE(a->SetPan(10001));
    EXPECT_FALSE(a->SetFrequency(50));
}

TEST(AudioDevice, FrequencyResamplesLinearly)
{
    CVirtualAudioDevice device(1000, 1);
    auto buffer = MakeBuffer(device, Format(1000, 1, 16), {0, 1000, 2000, 3000});
    // Each output frame moves half a source frame, so the second is the mean of two neighbours: (0
    // + 1000) / 2 = 500. The eighth, at 3.5, has no right neighbour and repeats 3000.
    ASSERT_TRUE(buffer->SetFrequency(500)); // half speed
    buffer->Play(false);
    device.Advance(8);
    EXPECT_EQ(device.GetOutput(), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));
    device.ClearOutput();
    // Frames 0 and 2 are read, then position 4 is the end and the third output frame is silent.
    ASSERT_TRUE(buffer->SetFrequency(2000)); // double speed
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
    device.Advance(3);
    EXPECT_EQ(device.GetOutput(), (std::vector<int16_t>{0, 2000, 0}));
}

TEST(AudioDevice, NotificationsSetTheEventAtEachOffsetReached)
{
    CVirtualAudioDevice device(1000, 1);
    // Forty frames of 2 bytes: the offsets 0, 20, 40 and 60 are frames 0, 10, 20 and 30. Five
    // frames reach byte 10, five more byte 20.
    auto buffer = MakeBuffer(device, Format(1000, 1, 16), std::vector<int16_t>(40, 1));
    CEvent event;
    const uint32_t offsets[4] = {0, 20, 40, 60};
    ASSERT_TRUE(buffer->SetNotificationPositions(offsets, 4, &event));
    buffer->Play(true);
    EXPECT_FALSE(buffer->SetNotificationPositions(offsets, 4, &event)) << "only while stopped";
    device.Advance(5);
    EXPECT_FALSE(event.Wait(0)) << "the start is not a crossing";
    device.Advance(5);
    EXPECT_TRUE(event.Wait(0));
    device.Advance(29); // offsets 40, 60 and the wrap onto 0
    EXPECT_EQ(device.GetNotificationCount(), 2u) << "one mix sets the event once";
    EXPECT_TRUE(event.Wait(0));
    // Stopped first, so that the refusal below is for the offset: 80 is the buffer's size, one
    // past its last byte.
    buffer->Stop();
    const uint32_t outside[1] = {80};
    EXPECT_FALSE(buffer->SetNotificationPositions(outside, 1, &event));
}

TEST(AudioDevice, RefusesFormatsAndSizesItCannotPlay)
{
    CVirtualAudioDevice device(44100, 2);
    EXPECT_FALSE(device.CreateBuffer(Format(44100, 3, 16), 12));
    EXPECT_FALSE(device.CreateBuffer(Format(44100, 2, 24), 12));
    EXPECT_FALSE(device.CreateBuffer(Format(0, 2, 16), 12));
    EXPECT_FALSE(device.CreateBuffer(Format(44100, 2, 16), 0));
    EXPECT_FALSE(device.CreateBuffer(Format(44100, 2, 16), 6)) << "no whole frame";
    // The same format on both devices: only the buffer's owner can be the reason for the refusal.
    CVirtualAudioDevice other(44100, 2);
    auto foreign = other.CreateBuffer(Format(44100, 2, 16), 8);
    EXPECT_FALSE(device.DuplicateBuffer(*foreign));
}

// The real callback path: SDL's disk driver writes what the mixer produced.
TEST(AudioDevice, SystemDeviceMixesIntoTheSdlCallback)
{
    CTempFolder folder;
    CScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str());
    environment.Set("SDL_DISKAUDIODELAY", "1");
    std::string error;
    auto device = OpenSystemAudioDevice(&error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->GetOutputFormat().rate, 44100);
    std::vector<int16_t> tone;
    // Values from 1 to 19981, never 0, so the tone stands out from silence in the file.
    for (int i = 0; i < 600; ++i)
        tone.push_back(int16_t(i * 37 % 20000 + 1));
    auto buffer = MakeBuffer(*device, Format(44100, 2, 16), tone);
    buffer->Play(false);
    // The mixing runs on SDL's thread; a callback that never comes fails the case instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint32_t status = AudioStatus_Playing;
    while (status != 0 && std::chrono::steady_clock::now() < deadline) {
        buffer->GetStatus(&status);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, 0u) << "played to its end";
    buffer.reset();
    // The device is closed before the file is read, so that SDL has finished writing it.
    device.reset();
    const std::string written = ReadWholeFile(folder / "out.raw");
    // Same rate as the output and no volume set, so the bytes must appear unchanged, wherever in
    // the file they start.
    const std::string wanted(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    EXPECT_NE(written.find(wanted), std::string::npos) << written.size() << " bytes captured";
}

TEST(AudioDevice, SystemDeviceReportsWhyItDoesNotOpen)
{
    CScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    EXPECT_FALSE(OpenSystemAudioDevice(&error));
    EXPECT_FALSE(error.empty());
}
