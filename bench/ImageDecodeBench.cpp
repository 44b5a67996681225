// PNG and JPEG decoding through the engine's codecs (format detection, the
// codec file interface, size checks, conversion to the engine's 32-bit
// pixels) against the bare library calls decoding the same file into the
// same RGBA layout from memory. Both sides allocate their pixels in the
// loop. Repetitions come from the command line; each case adds their minimum.
#include "engine/resources/BitmapIO.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using Engine::Resources::CBitmapIO;

namespace {

// Encodes one generated picture as PNG and as JPEG, then decodes those bytes repeatedly, once
// through CBitmapIO and once by calling libpng or libjpeg directly. Each encoded file is built on
// first use and kept, and the cases fetch it before their loop, so encoding is not timed. Both
// sides of a pair therefore read identical bytes. Pixel buffers and decoder state are created
// inside the loop, which makes their setup and release part of the result.
double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->ComputeStatistics("min", Minimum)->Unit(benchmark::kMicrosecond);
}

// A 512 x 512 picture with gradients and some texture, so both codecs have
// real work to do.
CBitmapIO::CImage MakePicture()
{
    CBitmapIO::CImage image;
    image.m_width = image.m_height = 512;
    image.m_data.resize(512 * 512 * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < 512 * 512; ++i) {
        // The fixed seed makes the picture the same in each run; the texture is taken from the top
        // bits, which vary best in this kind of generator.
        seed = seed * 1664525u + 1013904223u;
        const size_t x = i % 512, y = i / 512;
        // The sum may pass 255 and wraps in the cast: at x = 511 it is 255 plus up to 15, so 270
        // becomes 14. Those jumps add to the texture.
        image.m_data[i * 4 + 0] = uint8_t(x / 2 + (seed >> 28));
        image.m_data[i * 4 + 1] = uint8_t(y / 2 + ((seed >> 24) & 7));
        image.m_data[i * 4 + 2] = uint8_t((x ^ y) & 0xFF);
        // Alpha falls from 255 at the left edge to 128 at x = 511, so the picture is not opaque
        // and the PNG has a varying fourth channel to carry.
        image.m_data[i * 4 + 3] = uint8_t(255 - x / 4);
    }
    return image;
}

const std::vector<uint8_t>& PngFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> out;
        CBitmapIO::WritePNG(MakePicture(), out, true, -1);
        return out;
    }();
    return file;
}

const std::vector<uint8_t>& JpegFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> out;
        CBitmapIO::WriteJPEG(MakePicture(), out, 90, -1);
        return out;
    }();
    return file;
}

void DecodeThroughEngine(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state) {
        CBitmapIO::CImage image;
        if (!CBitmapIO::LoadFromMemory(file.data(), int32_t(file.size()), image, false))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.m_data.data());
    }
}

void BM_PngEngine(benchmark::State& state)
{
    DecodeThroughEngine(state, PngFile());
}

void BM_JpegEngine(benchmark::State& state)
{
    DecodeThroughEngine(state, JpegFile());
}

// A read cursor over bytes it does not own. The position never exceeds the size, which
// ReadFromMemory relies on when it subtracts the two.
struct SMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<SMemoryReader*>(png_get_io_ptr(png));
    // libpng expects exactly the requested length, so a short read must be an error. png_error
    // does not return, and the copy below runs only when enough bytes remain.
    if (length > reader->size - reader->pos)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

void BM_PngBare(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    for (auto _ : state) {
        SMemoryReader reader{file.data(), file.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handlers given above, libpng reports a fatal error by jumping back to this
        // point, where setjmp then returns nonzero.
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng error");
            break;
        }
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        // These requests bring other PNG formats towards 8-bit RGBA: palettes are expanded, 16-bit
        // samples cut to 8, and the filler supplies opaque alpha only where the image has none.
        // They must precede png_read_update_info, which puts them into effect for the rows.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(width) * height * 4]);
        std::vector<png_bytep> rows(height);
        // The rows point into one block without padding. At a width of 512 each takes 2048 bytes,
        // so row 3 starts at byte 6144.
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.get() + size_t(y) * width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_JpegBare(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Must stand between the two calls around it: reading the header sets a default output
        // format, and starting the decompression fixes the chosen one. This format is an extension
        // of libjpeg-turbo.
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        // The output size is read after the start call, which is what computes it.
        const size_t pitch = size_t(info.output_width) * 4;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[pitch * info.output_height]);
        // The library advances output_scanline as rows are delivered, so the target row is worked
        // out afresh on each pass and the loop needs no counter.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.get() + size_t(info.output_scanline) * pitch;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
}

} // namespace

BENCHMARK(BM_PngBare)->Apply(Repeat);
BENCHMARK(BM_PngEngine)->Apply(Repeat);
BENCHMARK(BM_JpegBare)->Apply(Repeat);
BENCHMARK(BM_JpegEngine)->Apply(Repeat);
