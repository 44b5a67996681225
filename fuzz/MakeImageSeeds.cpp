// Writes the seed inputs of the image fuzz targets into fuzz/corpus/: small
// images from the engine's own writers, and hand-built files for the formats
// it reads but does not write. Run by hand after a format change:
//   make_image_seeds <repo>/fuzz/corpus
#include "engine/resources/BitmapIO.h"
#include "engine/resources/tests/ImageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Engine::Resources::CBitmapIO;
using EngineTest::MakeTestImage;

// Puts one seed at root/image_<target>/<name>, so target "png" lands in image_png, and replaces a
// file of that name from an earlier run. Empty bytes are reported on stderr and skipped: no empty
// seed is written, the seeds after it still go out, and the exit code stays 0.
void Save(const std::filesystem::path& root, const std::string& target, const std::string& name,
          const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "make_image_seeds: %s/%s is empty\n", target.c_str(), name.c_str());
        return;
    }
    const std::filesystem::path dir = root / ("image_" + target);
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs write on a fresh buffer and returns what it left there. The writers' own results are not
// looked at, so one that produces nothing shows up only as the message from Save.
template <typename Write> std::vector<uint8_t> Encode(Write write)
{
    std::vector<uint8_t> out;
    write(out);
    return out;
}

void WriterSeeds(const std::filesystem::path& root)
{
    // None of 9, 7, 17 and 3 is a multiple of 4, so the 4x4 blocks of the DXT seeds below are only
    // partly covered at the edges.
    const CBitmapIO::CImage image = MakeTestImage(9, 7);
    const CBitmapIO::CImage wide = MakeTestImage(17, 3);
    Save(root, "png", "rgba.png", Encode([&](auto& o) { CBitmapIO::WritePNG(image, o, true, -1); }));
    Save(root, "png", "rgb.png", Encode([&](auto& o) { CBitmapIO::WritePNG(wide, o, false, -1); }));
    Save(root, "png", "grey.png", Encode([&](auto& o) { CBitmapIO::WritePNG(image, o, false, 3); }));
    Save(root, "jpeg", "rgb.jpg", Encode([&](auto& o) { CBitmapIO::WriteJPEG(image, o, 80, -1); }));
    Save(root, "jpeg", "grey.jpg", Encode([&](auto& o) { CBitmapIO::WriteJPEG(wide, o, 50, 1); }));
    Save(root, "j2k", "rgb.jp2", Encode([&](auto& o) { CBitmapIO::WriteJPEG2000(image, o, -1, 4.0f); }));
    Save(root, "j2k", "grey.jp2", Encode([&](auto& o) { CBitmapIO::WriteJPEG2000(wide, o, 0, 0.0f); }));
    Save(root, "tga", "written.tga", Encode([&](auto& o) { CBitmapIO::WriteTGA(image, o); }));
    Save(root, "dds", "dxt1.dds", Encode([&](auto& o) { CBitmapIO::WriteDDS(image, o, 0); }));
    Save(root, "dds", "dxt3.dds", Encode([&](auto& o) { CBitmapIO::WriteDDS(wide, o, 2); }));
    Save(root, "dds", "dxt5.dds", Encode([&](auto& o) { CBitmapIO::WriteDDS(image, o, 4); }));
    Save(root, "fimg", "rgba.fimg", Encode([&](auto& o) { CBitmapIO::WriteFIMG(image, o); }));
    CBitmapIO::CImage narrow;
    narrow.m_width = 3;
    narrow.m_height = 2;
    narrow.m_format = Engine::Graphics::PixelFormatB5G6R5;
    // 3 x 2 pixels of 2 bytes each make 12 bytes, without padding between rows; a change of size
    // or format must change this list too.
    narrow.m_data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Save(root, "fimg", "b5g6r5.fimg", Encode([&](auto& o) { CBitmapIO::WriteFIMG(narrow, o); }));
}

void HandBuiltSeeds(const std::filesystem::path& root)
{
    using namespace EngineTest;
    // Six bytes are two 24-bit palette entries, which is why mapped.tga uses only the indices 0
    // and 1.
    const std::vector<uint8_t> map = {10, 20, 30, 40, 50, 60};
    // A packet's low seven bits hold its pixel count less one, and the top bit marks a run: 0x82
    // repeats one pixel 3 times, 0x03 brings 4 literal pixels, 0x80 is a run of 1. That is 8
    // pixels for the 4x2 image, and the literal packet crosses from the first row into the second.
    const std::vector<uint8_t> packets = {0x82, 1, 2, 3, 4, 0x03, 5, 6, 7,    8, 1, 2, 3, 4,
                                          9,    9, 9, 9, 5, 5,    5, 5, 0x80, 2, 2, 2, 2};
    Save(root, "tga", "rle.tga", MakeTga(10, 32, 0x00, 4, 2, packets));
    Save(root, "tga", "mapped.tga", MakeTga(1, 8, 0x30, 2, 2, {1, 0, 0, 1}, map, 24));
    Save(root, "tga", "rgb16.tga", MakeTga(2, 16, 0x20, 2, 1, {0x00, 0x7C, 0x1F, 0x00}));
    // One run of 6 pixels fills both rows of the 3x2 image.
    Save(root, "tga", "grey-rle.tga", MakeTga(11, 8, 0x20, 3, 2, {0x85, 77}));
    // Planes of three samples follow one another, so the first pixel is 10, 20, 30 and so on. The
    // five channels of cmyk.psd use all 15 bytes; four channels need only the first 12.
    const std::vector<uint8_t> planes = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52};
    Save(root, "psd", "rgba.psd", MakePsd(3, 4, 8, 3, 1, planes, false));
    Save(root, "psd", "rgb-packbits.psd", MakePsd(3, 3, 8, 3, 1, {7, 7, 7, 1, 2, 3, 9, 9, 8}, true));
    Save(root, "psd", "cmyk.psd", MakePsd(4, 5, 8, 3, 1, planes, true));
    Save(root, "psd", "grey16.psd", MakePsd(1, 1, 16, 2, 1, {0x12, 0x34, 0xAB, 0xCD}, false));
    // No-op bytes and rows padded past their packets, as other encoders write.
    Save(root, "psd", "rows-noop.psd",
         MakePackedPsd(3, 3, 8, 3, 1, {{0x80, 0x02, 1, 2, 3}, {0xFE, 7, 0x80}, {0x00, 9, 0xFF, 8, 0x00, 0}}));
    // The palette keeps 256 reds, then 256 greens, then 256 blues. Byte 1 is therefore the red of
    // entry 1, and the pixels {1, 0} come out dark red and black.
    std::vector<uint8_t> palette(768, 0);
    palette[1] = 200;
    Save(root, "psd", "indexed.psd", MakePsd(2, 1, 8, 2, 1, {1, 0}, false, palette));
    // 8x8 pixels at 4 bits take 32 bytes, as do the 16x8 pixels at 2 bits below.
    std::vector<uint8_t> pvrtc(32);
    for (size_t i = 0; i < pvrtc.size(); ++i)
        pvrtc[i] = uint8_t(i * 37 + 11);
    Save(root, "pvr", "pvrtc4.pvr", MakePvr(25, 8, 8, pvrtc));
    std::vector<uint8_t> pvrtc2(32);
    for (size_t i = 0; i < pvrtc2.size(); ++i)
        pvrtc2[i] = uint8_t(i * 53 + 5);
    Save(root, "pvr", "pvrtc2.pvr", MakePvr(24, 16, 8, pvrtc2));
    // Masks go in the order red, green, blue, alpha. The first pixel's bytes 0x3F, 0xA1 read as
    // 0xA13F: alpha 10, red 1, green 3, blue 15.
    const uint32_t argb4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    Save(root, "dds", "a4r4g4b4.dds", MakeMaskedDds(2, 1, 16, argb4444, true, {0x3F, 0xA1, 0x10, 0x7E}));
    const uint32_t bgr888[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    Save(root, "dds", "rgb24.dds", MakeMaskedDds(1, 2, 24, bgr888, false, {1, 2, 3, 4, 5, 6}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds <corpus folder>\n");
        return 2;
    }
    WriterSeeds(argv[1]);
    HandBuiltSeeds(argv[1]);
    return 0;
}
