// sndtool: makes, inspects, decodes and plays sounds through the engine's
// decoders, sound manager and device driver.
//
//   sndtool make-wav OUT RATE CHANNELS BITS FRAMES [--fmt18] [--list-before-fmt|--list-before-data]
//   sndtool make-ogg OUT RATE CHANNELS SECONDS
//   sndtool info FILE                 -> format F rate R length N
//   sndtool decode FILE OUT           (the whole sound as raw PCM)
//   sndtool units volume V GROUP | pan P | pitch R RATE
//   sndtool capture FILE --voices N   (one play on the virtual device)
//   sndtool play FILE                 (on the sound card, to the end)
//
// The made sounds are a 440 Hz tone with a slow sweep, so that no part of
// them is silent. Exit status 2 with the usage for a command line it does not
// take; 1 on any failure, with one line naming the file and the reason on
// stderr.
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/platform/AudioDevice.h"
#include "engine/sound/Buffer2.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundWriters.h"
#include "engine/sound/dsound/Buffer_DSound.h"
#include "engine/sound/dsound/SoundDriver_DSound.h"
#include "tools/common/ToolSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Engine;
using namespace Engine::Sound;
using Engine::Sound::SoundDriver_DSound::CBuffer_DSound;
using Engine::Sound::SoundDriver_DSound::CSoundDriver_DSound;

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: sndtool make-wav OUT RATE CHANNELS BITS FRAMES [--fmt18] "
                      "[--list-before-fmt|--list-before-data]\n"
                      "       sndtool make-ogg OUT RATE CHANNELS SECONDS\n"
                      "       sndtool info FILE\n"
                      "       sndtool decode FILE OUT\n"
                      "       sndtool units volume V GROUP | pan P | pitch R RATE\n"
                      "       sndtool capture FILE --voices N\n"
                      "       sndtool play FILE\n";

int WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string reason;
    if (!Tools::WriteWholeFile(path, bytes, reason))
        return Fail(Tools::CannotWrite(path, reason));
    return 0;
}

// The tone's sample of a channel at a frame.
int16_t ToneSample(int32_t rate, int32_t channel, uint32_t frame)
{
    const double t = double(frame) / rate;
    const double hz = 440.0 + 110.0 * channel + 40.0 * std::sin(t);
    return int16_t(9000.0 * std::sin(2 * M_PI * hz * t) + 1000.0);
}

std::vector<int16_t> Tone(int32_t rate, int32_t channels, uint32_t frames)
{
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (uint32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            pcm[size_t(i) * size_t(channels) + size_t(c)] = ToneSample(rate, c, i);
    return pcm;
}

// The engine opens sounds by name under the file manager's base folder.
CString MountFolderOf(const std::string& path)
{
    const fs::path full = fs::absolute(path);
    CFileManager& files = CFileManager::GetInstance();
    files.SetLooseFilesAllowed(true);
    files.SetBaseFolder(full.parent_path().string().c_str());
    return full.filename().string().c_str();
}

// The sound opened through the engine's decoders; false with one line that
// names the file and says why it does not open.
bool OpenList(const std::string& path, CSampleDecoderList& list, std::string& failure)
{
    std::vector<uint8_t> head;
    if (!Tools::ReadInput(path, head, failure))
        return false;
    const bool wav = head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0;
    const bool ogg = head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0;
    if (!wav && !ogg) {
        failure = Tools::CannotRead(path, "not a sound file sndtool reads (no RIFF or OggS signature)");
        return false;
    }
    // A WAV file holds as many bytes as its RIFF header counts, or it was cut.
    const uint64_t counted = head.size() >= 8 ? 8 + uint64_t(LoadLE32(&head[4])) : 0;
    if (wav && counted > head.size()) {
        failure = Tools::CannotRead(path,
                                    "cut short (its RIFF header counts " + std::to_string(counted) +
                                        " bytes, the file holds " + std::to_string(head.size()) + ")");
        return false;
    }
    try {
        list.AddDecoder(MountFolderOf(path));
        if (list.PrepareDecoders())
            return true;
        if (wav) {
            failure = "'" + path +
                "' is a WAV file the engine does not play (PCM, 1 or 2 channels of 8 or 16 "
                "bits, a data chunk within the file)";
        } else {
            // The decoder's own reason, the one its log line gives.
            const std::string& reason = list.GetDecoder(0)->GetRefusal();
            failure = "'" + path + "' does not open as Ogg Vorbis: " + (reason.empty() ? "it is refused" : reason);
        }
    } catch (const CException& e) {
        failure = Tools::CannotRead(path, Tools::PlainReason(e.what(), "a sound file"));
    }
    return false;
}

std::vector<int16_t> AsSigned16(const std::vector<uint8_t>& data, int32_t format)
{
    std::vector<int16_t> out;
    if (format == 0 || format == 2) {
        for (uint8_t b : data)
            out.push_back(int16_t((int(b) - 128) * 256));
    } else {
        out.resize(data.size() / 2);
        std::memcpy(out.data(), data.data(), out.size() * 2);
    }
    return out;
}

bool WaitFor(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int MakeWav(int argc, char** argv)
{
    int32_t rate = 0, channels = 0, bits = 0;
    uint32_t frames = 0;
    if (argc < 7 || !Tools::ParseInt(argv[3], rate, 1) || !Tools::ParseInt(argv[4], channels, 1, 2) ||
        !Tools::ParseInt(argv[5], bits) || !Tools::ParseInt(argv[6], frames))
        return Usage();
    if (bits != 8 && bits != 16)
        return Usage(argv[5], "is not 8 or 16");
    SWavLayout layout;
    for (int i = 7; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fmt18") == 0)
            layout.extendedFormat = true;
        else if (std::strcmp(argv[i], "--list-before-fmt") == 0)
            layout.list = SWavLayout::List_BeforeFormat;
        else if (std::strcmp(argv[i], "--list-before-data") == 0)
            layout.list = SWavLayout::List_BeforeData;
        else
            return Usage();
    }
    const std::string out = argv[2];
    std::string failure;
    if (!Tools::CheckOutput(out, failure))
        return Fail(failure);
    // A WAV file counts its bytes in 32 bits: the sound and the chunks
    // around it must fit in them.
    const uint64_t bytes = uint64_t(frames) * uint64_t(channels) * uint64_t(bits / 8);
    const uint64_t room = UINT32_MAX - (WriteWav(rate, channels, bits, nullptr, 0, layout).size() - 8);
    if (bytes > room)
        return Fail(Tools::CannotWrite(out,
                                       std::to_string(frames) + " frames of " + std::to_string(channels) +
                                           " channel(s) of " + std::to_string(bits) + " bits are " +
                                           std::to_string(bytes) + " bytes, more than a WAV file holds (" +
                                           std::to_string(room) + ")"));
    std::vector<uint8_t> file;
    try {
        std::vector<uint8_t> pcm(static_cast<size_t>(bytes));
        for (uint32_t i = 0; i < frames; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                const int16_t s = ToneSample(rate, c, i);
                const size_t at = (size_t(i) * size_t(channels) + size_t(c)) * size_t(bits / 8);
                if (bits == 8)
                    pcm[at] = uint8_t((s >> 8) + 128);
                else
                    StoreLE16(&pcm[at], uint16_t(s));
            }
        }
        file = WriteWav(rate, channels, bits, pcm.data(), uint32_t(pcm.size()), layout);
    } catch (const std::bad_alloc&) {
        return Fail(Tools::CannotWrite(
            out, "not enough memory for " + std::to_string(frames) + " frames (" + std::to_string(bytes) + " bytes)"));
    }
    return WriteBytes(out, file);
}

// The most samples (frames times channels) make-ogg makes: a tone of about
// 25 minutes of 44.1 kHz stereo, held whole before it is encoded.
constexpr double kMaxOggSamples = double(1 << 27);

int MakeOgg(int argc, char** argv)
{
    int32_t rate = 0, channels = 0;
    double seconds = 0.0;
    if (argc != 6 || !Tools::ParseInt(argv[3], rate, 1) || !Tools::ParseInt(argv[4], channels, 1, 8) ||
        !Tools::ParseNumber(argv[5], seconds, 0.0))
        return Usage();
    if (seconds * rate * channels > kMaxOggSamples)
        return Usage(argv[5],
                     "seconds are too long: at most " + std::to_string(int64_t(kMaxOggSamples) / rate / channels) +
                         " at this rate and channel count");
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    const std::vector<int16_t> tone = Tone(rate, channels, frames);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(rate, channels, tone.data(), frames);
    if (ogg.empty())
        return Fail(Tools::CannotWrite(argv[2], "the encoder refuses these parameters"));
    return WriteBytes(argv[2], ogg);
}

int Info(const std::string& path)
{
    CSampleDecoderList list;
    std::string failure;
    if (!OpenList(path, list, failure))
        return Fail(failure);
    std::printf("format %d rate %d length %d\n", list.GetDecodersFormat(), list.GetDecodersRate(),
                list.GetDecodersLength());
    return 0;
}

int Decode(const std::string& path, const std::string& out)
{
    CSampleDecoderList list;
    std::vector<uint8_t> data;
    std::string failure;
    if (!OpenList(path, list, failure))
        return Fail(failure);
    if (!list.DecodeAll(data))
        return Fail("'" + path + "' is too long to decode whole");
    return WriteBytes(out, data);
}

int Units(int argc, char** argv)
{
    const std::string what = argc > 2 ? argv[2] : "";
    float a = 0.0f, b = 0.0f;
    int32_t rate = 0;
    if (what == "volume" && argc == 5 && Tools::ParseNumber(argv[3], a) && Tools::ParseNumber(argv[4], b))
        std::printf("%d\n", CBuffer2::VolumeToDevice(a * b));
    else if (what == "pan" && argc == 4 && Tools::ParseNumber(argv[3], a))
        std::printf("%d\n", CBuffer2::PanToDevice(a));
    else if (what == "pitch" && argc == 5 && Tools::ParseNumber(argv[3], a) && Tools::ParseInt(argv[4], rate))
        std::printf("%u\n", CBuffer2::PitchToFrequency(a, rate));
    else
        return Usage();
    return 0;
}

// A sound manager and a started device driver for one command.
struct SSoundSession
{
    // device: one to play on in place of the system device, or null.
    explicit SSoundSession(Platform::IAudioDevice* device)
        : loan(device ? std::make_unique<Platform::CAudioDeviceLoan>(*device) : nullptr), driver(&manager)
    {
        CSoundDriver_DSound::CParams params; // no window: fades always run
        started = driver.Init(params, 44100, 0);
        manager.SetDriver(&driver);
        manager.Init();
    }
    ~SSoundSession()
    {
        sample = nullptr;
        manager.ReleaseSampleManager();
        driver.Done();
        manager.SetDriver(nullptr);
    }
    std::unique_ptr<Platform::CAudioDeviceLoan> loan;
    CSoundManager manager;
    CSoundDriver_DSound driver;
    bool started = false;
    ref_ptr<CSample> sample;
};

int Capture(const std::string& path, int voices)
{
    CSampleDecoderList reference;
    std::vector<uint8_t> decoded;
    std::string failure;
    if (!OpenList(path, reference, failure))
        return Fail(failure);
    if (!reference.DecodeAll(decoded))
        return Fail("'" + path + "' is too long to decode whole");
    const int32_t format = reference.GetDecodersFormat();
    const int channels = format >= 2 ? 2 : 1;
    Platform::CVirtualAudioDevice device(reference.GetDecodersRate(), channels);
    SSoundSession session(&device);
    session.sample = session.manager.CreateSample(MountFolderOf(path), voices, voices == 0 ? 1 : 0);
    CSampleImpl* impl = session.sample ? session.sample->GetImpl() : nullptr;
    auto* first = impl != nullptr ? static_cast<CBuffer_DSound*>(impl->GetBuffer(0)) : nullptr;
    if (first == nullptr || !first->IsCreated())
        return Fail("'" + path + "' has no playable sound");
    const uint32_t lead = 0; // a stream too sounds from the start of the play
    if (voices == 0) {
        const uint32_t segment = first->GetSegmentBytes();
        std::printf("segment %u ring %u\n", segment, first->GetDeviceBuffer()->GetSize());
    } else {
        int created = 0;
        for (int32_t i = 0; i < impl->GetBufferCount(); ++i)
            created += impl->GetBuffer(i)->IsCreated() ? 1 : 0;
        std::printf("buffers 1 duplicates %d\n", created - 1);
    }
    session.sample->PlayOnce();
    const uint32_t step = voices == 0 ? CBuffer_DSound::kSegmentFrames : 4096;
    const size_t limit = lead + decoded.size() + 16 * size_t(step) * size_t(channels);
    while (first->IsStopped() == 0) {
        device.Advance(step);
        // Each step crosses at most one segment start: wait for its refill.
        if (!WaitFor([&] { return session.driver.GetRefillCount() >= device.GetNotificationCount(); }, 30))
            return Fail("the worker did not refill the stream");
        if (device.GetOutput().size() > limit)
            return Fail("the sound does not end");
    }
    const std::vector<int16_t> expected = AsSigned16(decoded, format);
    const std::vector<int16_t>& got = device.GetOutput();
    bool match = got.size() >= lead + expected.size();
    for (size_t i = 0; match && i < got.size(); ++i) {
        const int16_t want = i >= lead && i - lead < expected.size() ? expected[i - lead] : 0;
        match = got[i] == want;
    }
    if (!match)
        return Fail("the capture differs from the decoded sound");
    std::printf("match\n");
    return 0;
}

int Play(const std::string& path)
{
    CSampleDecoderList check;
    std::string failure;
    if (!OpenList(path, check, failure))
        return Fail(failure);
    SSoundSession session(nullptr);
    if (!session.started)
        return Fail("the audio device does not open");
    session.sample = session.manager.CreateSample(MountFolderOf(path), 0, 1);
    CBuffer* voice = session.sample ? session.sample->GetBuffer(0) : nullptr;
    if (voice == nullptr || !voice->IsCreated())
        return Fail("'" + path + "' has no playable sound");
    const int32_t seconds = session.sample->GetImpl()->GetLength() / std::max(session.sample->GetImpl()->GetRate(), 1);
    session.sample->PlayOnce();
    if (!WaitFor([&] { return voice->IsStopped() == 1; }, seconds + 30))
        return Fail("the sound did not end");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("sndtool", kUsage);
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    int voices = 0;
    if (command == "capture" && argc == 5 && !Tools::ParseInt(argv[4], voices, 0, 256))
        return Usage();
    return Tools::RunGuarded([&] {
        if (command == "make-wav")
            return MakeWav(argc, argv);
        if (command == "make-ogg")
            return MakeOgg(argc, argv);
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        if (command == "decode" && argc == 4)
            return Decode(argv[2], argv[3]);
        if (command == "units")
            return Units(argc, argv);
        if (command == "capture" && argc == 5 && std::strcmp(argv[3], "--voices") == 0)
            return Capture(argv[2], voices);
        if (command == "play" && argc == 3)
            return Play(argv[2]);
        return Usage();
    });
}
