// Pixel conversion against SDL_ConvertPixels and memcpy on the same 1024 x
// 1024 images, plus the engine-only paths (dithering, block decoding,
// resampling). Repetitions come from the command line; each case adds their
// minimum.
#include "engine/graphics/BitmapResampler.h"
#include "engine/graphics/DXTCodec.h"
#include "engine/graphics/PixelConversion.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Engine::Graphics;

namespace {

// Times whole-image conversions over one shared noisy gradient, so that the cases differ only in
// formats and code path. Each case cuts its source bytes from SourceImage, allocates its
// destination before the timed loop and reports throughput through Finish. EngineConvert and
// SDLConvert hold the loops for the paired cases, whose wrappers choose just the formats; block
// decoding and resampling have loops of their own. The macro at the end registers the cases and
// attaches Minimum.
constexpr int32_t kSize = 1024;

// Built on the first call and kept for the rest of the run. Callers get a reference to the same
// 4,194,304 bytes, so a case that needs another layout copies a prefix instead of changing it.
const std::vector<uint8_t>& SourceImage()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        // The xorshift state must start non-zero, since zero would map to itself and the noise
        // would vanish. A fixed seed gives the same image in each run.
        uint32_t x = 2463534242u;
        for (size_t i = 0; i < pixels.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The four bytes of a pixel share a base of column / 4, and each gets its own noise of
            // 0 to 7. Byte 2000 is in column 500, so it lies between 125 and 132; in column 1023
            // the sum can reach 262, which the cast wraps to 6.
            pixels[i] = uint8_t((i / 4 % kSize) / 4 + (x >> 29)); // gradient with noise
        }
        return pixels;
    }();
    return image;
}

// Needs at least one value, because the result of min_element is dereferenced directly.
double Minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Must run after the timing loop, when the iteration count is final.
void Finish(benchmark::State& state, size_t bytesIn)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesIn));
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& src = SourceImage();
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, src.size());
}

// The source is the leading part of the shared image read as the given format, so the format may
// need at most four bytes per pixel.
void EngineConvert(benchmark::State& state, const CPixelFormat& from, const CPixelFormat& to, int dither)
{
    const std::vector<uint8_t>& image = SourceImage();
    const size_t srcSize = GetPixelBufferSize(from, kSize, kSize, 0);
    std::vector<uint8_t> src(image.begin(), image.begin() + ptrdiff_t(srcSize));
    std::vector<uint8_t> dst(GetPixelBufferSize(to, kSize, kSize, 0));
    for (auto _ : state) {
        ConvertPixels(kSize, kSize, from, src.data(), src.size(), 0, to, dst.data(), dst.size(), 0, dither, 0);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counted as four bytes per pixel whatever the two formats are, so equal rates mean equal
    // pixels per second. A 16-bit source really reads 2 MiB but is reported as 4 MiB.
    Finish(state, size_t(kSize) * kSize * 4);
}

// The byte counts must agree with the SDL formats, as they size both buffers and give the row
// pitch: 3 bytes per pixel make tightly packed rows of 3072 bytes.
void SDLConvert(benchmark::State& state, uint32_t from, int fromBytes, uint32_t to, int toBytes)
{
    const std::vector<uint8_t>& image = SourceImage();
    std::vector<uint8_t> src(image.begin(), image.begin() + ptrdiff_t(size_t(kSize) * kSize * size_t(fromBytes)));
    std::vector<uint8_t> dst(size_t(kSize) * kSize * size_t(toBytes));
    for (auto _ : state) {
        // SDL returns 0 on success. A refused format pair marks the case as failed with SDL's
        // message instead of reporting a time for no work.
        if (SDL_ConvertPixels(kSize, kSize, from, src.data(), kSize * fromBytes, to, dst.data(), kSize * toBytes) != 0)
            state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, size_t(kSize) * kSize * 4);
}

// A8B8G8R8 is SDL's ABGR8888 (bytes R, G, B, A), A8R8G8B8 its ARGB8888,
// R5G6B5 its RGB565, R4G4B4A4 its RGBA4444 and B8G8R8 its RGB24.
void BM_Engine_SwapRedBlue(benchmark::State& s)
{
    EngineConvert(s, PixelFormatA8B8G8R8, PixelFormatA8R8G8B8, 0);
}
void BM_SDL_SwapRedBlue(benchmark::State& s)
{
    SDLConvert(s, SDL_PIXELFORMAT_ABGR8888, 4, SDL_PIXELFORMAT_ARGB8888, 4);
}
void BM_Engine_ToR5G6B5(benchmark::State& s)
{
    EngineConvert(s, PixelFormatA8B8G8R8, PixelFormatR5G6B5, 0);
}
void BM_SDL_ToR5G6B5(benchmark::State& s)
{
    SDLConvert(s, SDL_PIXELFORMAT_ABGR8888, 4, SDL_PIXELFORMAT_RGB565, 2);
}
void BM_Engine_ToR4G4B4A4(benchmark::State& s)
{
    EngineConvert(s, PixelFormatA8B8G8R8, PixelFormatR4G4B4A4, 0);
}
void BM_SDL_ToR4G4B4A4(benchmark::State& s)
{
    SDLConvert(s, SDL_PIXELFORMAT_ABGR8888, 4, SDL_PIXELFORMAT_RGBA4444, 2);
}
void BM_Engine_FromB8G8R8(benchmark::State& s)
{
    EngineConvert(s, PixelFormatB8G8R8, PixelFormatA8B8G8R8, 0);
}
void BM_SDL_FromB8G8R8(benchmark::State& s)
{
    SDLConvert(s, SDL_PIXELFORMAT_RGB24, 3, SDL_PIXELFORMAT_ABGR8888, 4);
}
void BM_Engine_FromR5G6B5(benchmark::State& s)
{
    EngineConvert(s, PixelFormatR5G6B5, PixelFormatA8B8G8R8, 0);
}
void BM_SDL_FromR5G6B5(benchmark::State& s)
{
    SDLConvert(s, SDL_PIXELFORMAT_RGB565, 2, SDL_PIXELFORMAT_ABGR8888, 4);
}

// Engine only.
void BM_Engine_ToR5G6B5_Dither4x4(benchmark::State& s)
{
    // Same formats as BM_Engine_ToR5G6B5, so the gap between the two is the cost of dithering.
    EngineConvert(s, PixelFormatA8B8G8R8, PixelFormatR5G6B5, DitherOrdered4x4);
}
void BM_Engine_ToR4G4B4A4_Dither128(benchmark::State& s)
{
    EngineConvert(s, PixelFormatA8B8G8R8, PixelFormatR4G4B4A4, DitherNoise128);
}

void BM_Engine_DecodeDXT5(benchmark::State& state)
{
    const std::vector<uint8_t>& image = SourceImage();
    // DXT5 stores 16 bytes for each 4 x 4 block, one byte per pixel, so the shared image is long
    // enough to fill the blocks. Any bit pattern decodes as a valid block, which is why image
    // bytes can stand in for encoded data.
    std::vector<uint8_t> blocks(GetDXTDataSize(kSize, kSize, 4));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = image[i];
    std::vector<uint8_t> dst(image.size());
    for (auto _ : state) {
        ConvertPixels(kSize, kSize, PixelFormatDXT5, blocks.data(), blocks.size(), 0, PixelFormatA8B8G8R8, dst.data(),
                      dst.size(), 0, 0, 0);
        benchmark::DoNotOptimize(dst.data());
    }
    // Counts the decoded bytes, not the compressed input, which keeps the rate comparable with the
    // conversions above.
    Finish(state, dst.size());
}

void BM_Engine_ResampleHalf(benchmark::State& state)
{
    CBitmapResampler source, target;
    source.Allocate(kSize, kSize);
    std::memcpy(source.GetPixels(), SourceImage().data(), source.GetPixelBytes());
    for (auto _ : state) {
        // The target is 519 x 509, so neither axis is an exact halving. The same target object is
        // reused for each pass.
        CBitmapResampler::Resample(source, kSize / 2 + 7, kSize / 2 - 3, target);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    Finish(state, source.GetPixelBytes());
}

// The library computes statistics only over repeated runs, so the minimum appears once the command
// line asks for at least two repetitions.
#define PIXELS_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Minimum)

PIXELS_BENCH(BM_Memcpy);
PIXELS_BENCH(BM_Engine_SwapRedBlue);
PIXELS_BENCH(BM_SDL_SwapRedBlue);
PIXELS_BENCH(BM_Engine_ToR5G6B5);
PIXELS_BENCH(BM_SDL_ToR5G6B5);
PIXELS_BENCH(BM_Engine_ToR4G4B4A4);
PIXELS_BENCH(BM_SDL_ToR4G4B4A4);
PIXELS_BENCH(BM_Engine_FromB8G8R8);
PIXELS_BENCH(BM_SDL_FromB8G8R8);
PIXELS_BENCH(BM_Engine_FromR5G6B5);
PIXELS_BENCH(BM_SDL_FromR5G6B5);
PIXELS_BENCH(BM_Engine_ToR5G6B5_Dither4x4);
PIXELS_BENCH(BM_Engine_ToR4G4B4A4_Dither128);
PIXELS_BENCH(BM_Engine_DecodeDXT5);
PIXELS_BENCH(BM_Engine_ResampleHalf);

} // namespace
