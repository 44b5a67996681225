// Loading a sprite file through the sprite-file manager (file open through
// the file manager, the document, the packs decoded through the engine's
// codecs, textures handed to a renderer that only records them) against
// bare libpng decoding the same sixteen packs from memory into sixteen
// images kept to the end of the iteration, as the sprite file keeps them.
// Both free their images outside the timing and report the minimum of five
// repetitions.
#include "engine/core/FileManager.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "testsupport/TextureRecordingRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

using Engine::Resources::CBitmapIO;
using namespace Engine::Graphics;

namespace {

constexpr int kBitmaps = 16, kSize = 256;

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum)->Unit(benchmark::kMillisecond);
}

CBitmapIO::CImage MakePicture(int seedBase)
{
    CBitmapIO::CImage image;
    image.m_width = image.m_height = kSize;
    image.m_data.resize(size_t(kSize) * kSize * 4);
    uint32_t seed = uint32_t(seedBase) * 7919u + 1u;
    for (size_t i = 0; i < size_t(kSize) * kSize; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const size_t x = i % kSize, y = i / kSize;
        image.m_data[i * 4 + 0] = uint8_t(x + (seed >> 29));
        image.m_data[i * 4 + 1] = uint8_t(y + size_t(seedBase));
        image.m_data[i * 4 + 2] = uint8_t((x ^ y) & 0xFF);
        image.m_data[i * 4 + 3] = uint8_t(255 - x / 2);
    }
    return image;
}

// The sprite file, written once into a folder of the benchmark's own, and
// its packs.
struct SFixture
{
    SFixture()
    {
        folder = std::filesystem::temp_directory_path() / "bench_sprfiles";
        std::filesystem::create_directories(folder);
        CSprFileWriter writer;
        std::vector<CBitmapIO::CImage> frames;
        for (int i = 0; i < kBitmaps; ++i)
            frames.push_back(MakePicture(i));
        writer.AddSprite("big", frames);
        if (!writer.Save((folder / "big.spr").string().c_str()))
            std::abort();
        for (int i = 0; i < kBitmaps; ++i)
            packs.push_back(writer.GetDocument().GetBitmap(i)->m_colorPack);
        Engine::CFileManager::GetInstance().SetLooseFilesAllowed(true);
        Engine::CFileManager::GetInstance().SetBaseFolder(folder.string().c_str());
    }
    ~SFixture() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::vector<std::vector<uint8_t>> packs;
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

struct SMemoryReader
{
    const uint8_t* data;
    size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<SMemoryReader*>(png_get_io_ptr(png));
    if (reader->at + length > reader->size)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

bool DecodeBare(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    SMemoryReader reader{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    pixels.resize(size_t(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_LoadSprFile(benchmark::State& state)
{
    Fixture();
    Testing::CTextureRecordingGraphics graphics;
    InstallSprFileManager(graphics);
    for (auto _ : state) {
        Engine::ref_ptr<CSprFile> file = graphics.GetSprFileManager()->LoadSprFile("big.spr", false);
        benchmark::DoNotOptimize(file.get_raw());
        graphics.GetSprFileManager()->ReleaseObject(file);
        state.PauseTiming();
        file = nullptr;
        graphics.textures.clear();
        state.ResumeTiming();
    }
    graphics.DropResourceManagers();
}
BENCHMARK(BM_LoadSprFile)->Apply(Repeat);

void BM_BareLibpngSamePacks(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    for (auto _ : state) {
        // A loader keeps every image of the file, as the sprite file does.
        std::vector<std::vector<uint8_t>> images(fixture.packs.size());
        for (size_t i = 0; i < images.size(); ++i)
            benchmark::DoNotOptimize(DecodeBare(fixture.packs[i], images[i]));
        state.PauseTiming();
        images.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareLibpngSamePacks)->Apply(Repeat);

} // namespace
