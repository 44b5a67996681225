// The mixer against the same sums in a plain loop, and a stream segment
// decoded through the decoder list against bare vorbisfile reads.
#include "engine/core/FileManager.h"
#include "engine/platform/AudioDevice.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SoundWriters.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

// Also used as a frame count: each voice's buffer and each mixing step is exactly one second long.
constexpr int kRate = 44100;

std::vector<int16_t> Tone(size_t frames, int seed)
{
    std::vector<int16_t> pcm(frames);
    // The seed changes the pitch, so voices differ: the phase step of 0.01 rad for seed 0 is about
    // 70 Hz, and 0.041 rad for seed 31 about 288 Hz.
    for (size_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(6000.0 * std::sin(double(i) * (0.01 + seed * 0.001)));
    return pcm;
}

int32_t VoiceVolume(int v)
{
    // Hundredths of a decibel from 0 down to -700, repeating every eight voices.
    return -100 * (v % 8);
}

int32_t VoicePan(int v)
{
    // Gives -1000, -500, 0, 500 and 1000 in turn; negative values quieten the right side and
    // positive ones the left, as MixPlainLoop applies them.
    return (v % 5 - 2) * 500;
}

float Gain(int32_t hundredths)
{
    // Turns hundredths of a decibel into an amplitude factor: 0 gives 1, and -600 gives 10^-0.3,
    // about 0.5.
    return float(std::pow(10.0, hundredths / 2000.0));
}

void MixEngine(benchmark::State& state)
{
    const int voices = int(state.range(0));
    Platform::CVirtualAudioDevice device(kRate, 2);
    Platform::SAudioFormat format;
    format.rate = kRate;
    format.channels = 1;
    format.bits = 16;
    // Declared after the device, so the buffers are destroyed before it; the vector also keeps
    // every voice alive while the loop mixes.
    std::vector<std::unique_ptr<Platform::IAudioBuffer>> buffers;
    for (int v = 0; v < voices; ++v) {
        const std::vector<int16_t> pcm = Tone(kRate, v);
        auto buffer = device.CreateBuffer(format, uint32_t(pcm.size() * 2));
        void* data = nullptr;
        uint32_t locked = 0;
        buffer->Lock(0, buffer->GetSize(), &data, &locked);
        // Copies the byte count that Lock reported, which must not exceed the tone's two bytes per
        // frame.
        std::memcpy(data, pcm.data(), locked);
        buffer->SetVolume(VoiceVolume(v));
        buffer->SetPan(VoicePan(v));
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    device.Advance(kRate); // the output's room, once
    for (auto _ : state) {
        device.ClearOutput();
        device.Advance(kRate);
        benchmark::DoNotOptimize(device.GetOutput().data());
    }
    // An item is one source sample of one voice, so 32 voices make 1411200 items per iteration,
    // counted the same way in the plain loop.
    state.SetItemsProcessed(int64_t(state.iterations()) * kRate * voices);
}

void MixPlainLoop(benchmark::State& state)
{
    const int voices = int(state.range(0));
    std::vector<std::vector<int16_t>> sources;
    std::vector<float> left, right;
    for (int v = 0; v < voices; ++v) {
        sources.push_back(Tone(kRate, v));
        const float gain = Gain(VoiceVolume(v));
        const int32_t pan = VoicePan(v);
        // Pan only ever lowers the far side. Voice 4 has volume -400 and pan 1000, so its right
        // gain is about 0.63 and its left about 0.63 * 0.32 = 0.2.
        left.push_back(pan > 0 ? gain * Gain(-pan) : gain);
        right.push_back(pan < 0 ? gain * Gain(pan) : gain);
    }
    std::vector<float> acc(size_t(kRate) * 2);
    std::vector<int16_t> out(size_t(kRate) * 2);
    for (auto _ : state) {
        // The voices add into acc, so without this reset the previous iteration's sums would leak
        // into this one.
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int v = 0; v < voices; ++v) {
            const int16_t* s = sources[size_t(v)].data();
            const float gl = left[size_t(v)], gr = right[size_t(v)];
            // Output is interleaved, left at 2 * i and right at 2 * i + 1, with each mono sample
            // feeding both.
            for (int i = 0; i < kRate; ++i) {
                acc[size_t(2 * i)] += float(s[i]) * gl;
                acc[size_t(2 * i + 1)] += float(s[i]) * gr;
            }
        }
        // Voices peak at up to 6000 each, so their sum can pass the 16-bit range; clamping comes
        // before rounding so the narrowing cannot wrap.
        for (size_t i = 0; i < acc.size(); ++i)
            out[i] = int16_t(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRate * voices);
}

BENCHMARK(MixEngine)->Name("Mix/Engine")->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(MixPlainLoop)->Name("Mix/PlainLoop")->Arg(32)->Unit(benchmark::kMillisecond);

// --- a stream segment ------------------------------------------------------------

constexpr int32_t kSegmentBytes = 4 * 17640; // stereo 16-bit

const std::vector<uint8_t>& Music()
{
    // Encoded once, on the first call, and kept for the program's life, so pointers into it stay
    // valid. The encoder takes frames, hence half of the interleaved sample count.
    static const std::vector<uint8_t> ogg = [] {
        std::vector<int16_t> pcm(size_t(kRate) * 2 * 10);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(5000.0 * std::sin(double(i) * 0.013) + 2000.0 * std::sin(double(i) * 0.0007));
        return Sound::EncodeOggVorbis(kRate, 2, pcm.data(), uint32_t(pcm.size() / 2));
    }();
    return ogg;
}

void RefillEngine(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_sound";
    std::filesystem::create_directories(folder);
    FILE* file = std::fopen((folder / "music.ogg").c_str(), "wb");
    std::fwrite(Music().data(), 1, Music().size(), file);
    std::fclose(file);
    // The folder is set up before the decoder is added, because music.ogg is given without a path.
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    CFileManager::GetInstance().SetBaseFolder(folder.c_str());
    Sound::CSampleDecoderList list;
    list.AddDecoder("music.ogg");
    list.PrepareDecoders();
    std::vector<uint8_t> staging(kSegmentBytes);
    for (auto _ : state) {
        // Set afresh for each read, so a count altered by one call cannot carry over to the next.
        int32_t bytes = kSegmentBytes;
        list.ReadDecoders(staging.data(), bytes, true);
        benchmark::DoNotOptimize(staging.data());
    }
    std::filesystem::remove_all(folder);
}

// A read position over bytes it does not own; at stays between 0 and size.
struct SMemory
{
    const uint8_t* data;
    size_t size, at;
};

void RefillOvRead(benchmark::State& state)
{
    SMemory memory{Music().data(), Music().size(), 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* m = static_cast<SMemory*>(source);
        // A read near the end is cut to what is left, and at the end it returns 0, which
        // vorbisfile takes as end of file. The result counts items, not bytes, as fread does.
        const size_t n = std::min(size * count, m->size - m->at);
        std::memcpy(out, m->data + m->at, n);
        m->at += n;
        return n / size;
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int origin) -> int {
        auto* m = static_cast<SMemory*>(source);
        const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(m->at) : int64_t(m->size);
        // Targets outside the data are pulled to its nearest end, which keeps the subtraction in
        // the read callback from wrapping below zero.
        m->at = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(m->size)));
        return 0;
    };
    callbacks.tell_func = [](void* source) -> long { return long(static_cast<SMemory*>(source)->at); };
    OggVorbis_File vf;
    // No close callback is set, so ov_clear leaves the memory alone. The seek and tell callbacks
    // make the stream seekable, which the rewind below needs.
    ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks);
    std::vector<char> staging(kSegmentBytes);
    for (auto _ : state) {
        int32_t filled = 0;
        // ov_read may return far less than asked, so it is called until the segment is full. The
        // arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
        while (filled < kSegmentBytes) {
            int stream = 0;
            const long got = ov_read(&vf, staging.data() + filled, kSegmentBytes - filled, 0, 2, 1, &stream);
            // Zero is the end of the music and negative values are errors; both rewind to the
            // start and go on filling the same segment. A segment lasts 0.4 s, so ten seconds last
            // about 25 of them.
            if (got <= 0) {
                ov_pcm_seek(&vf, 0);
                continue;
            }
            filled += int32_t(got);
        }
        benchmark::DoNotOptimize(staging.data());
    }
    ov_clear(&vf);
}

BENCHMARK(RefillEngine)->Name("Refill/Engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(RefillOvRead)->Name("Refill/OvRead")->Unit(benchmark::kMicrosecond);

} // namespace
