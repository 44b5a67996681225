// The readers on hand-built files: layouts, variants, and damaged input.
#include "engine/resources/BitmapIO.h"

#include "engine/resources/tests/ImageFixtures.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::Resources::CBitmapIO;
using EngineTest::LoadBytes;

// Reads one pixel as a number that can be compared with Rgba. It works only for images of 4 bytes
// per pixel, and x and y must lie inside the image, as nothing checks them. The copy avoids
// reading the byte buffer through a pointer of another type.
uint32_t Pixel(const CBitmapIO::CImage& image, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, &image.m_data[(size_t(y) * size_t(image.m_width) + size_t(x)) * 4], 4);
    return v;
}

// Red is the lowest byte, which matches the R, G, B, A byte order in memory on a little-endian
// machine: Rgba(0x12, 0x34, 0x56, 0xFF) is 0xFF563412.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// A 16-bit greyscale PNG of width x 1 with every sample = value.
std::vector<uint8_t> MakeGrey16Png(uint32_t width, uint16_t value)
{
    struct SOut
    {
        static void Write(png_structp png, png_bytep data, png_size_t size)
        {
            // libpng hands back the pointer given to png_set_write_fn, here the output vector,
            // which therefore has to outlive the writing.
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + size);
        }
        // Nothing needs flushing, but the function must be there: without one libpng uses its
        // default, which would treat the vector as a FILE.
        static void Flush(png_structp) {}
    };
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(width * 2);
    for (uint32_t x = 0; x < width; ++x) {
        // PNG stores 16-bit samples with the high byte first.
        row[x * 2] = uint8_t(value >> 8);
        row[x * 2 + 1] = uint8_t(value);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, SOut::Write, SOut::Flush);
    png_set_IHDR(png, info, width, 1, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngReaderTest, SixteenBitGreyKeepsTheHighByte)
{
    CBitmapIO::CImage image;
    ASSERT_TRUE(LoadBytes(MakeGrey16Png(3, 0x1234), image));
    ASSERT_EQ(3, image.m_width);
    // Each sample 0x1234 keeps 0x12 and drops 0x34. The grey value is spread over the three
    // colours, and the missing alpha becomes 255.
    EXPECT_EQ(Rgba(0x12, 0x12, 0x12, 255), Pixel(image, 2, 0));
}

TEST(PngReaderTest, DamagedFilesFailCleanly)
{
    std::vector<uint8_t> png;
    ASSERT_TRUE(CBitmapIO::WritePNG(EngineTest::MakeTestImage(20, 20), png, true, -1));
    // Half the file keeps the header intact, so the load fails on missing pixel data, and the
    // image must still come back empty.
    std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    CBitmapIO::CImage image;
    EXPECT_FALSE(LoadBytes(cut, image));
    EXPECT_TRUE(image.IsEmpty());
    // A header claiming 60000 x 60000 pixels is refused before decoding.
    std::vector<uint8_t> huge = png;
    // 0xEA60 is 60000, high byte first. Decoded, such an image would take 60000 * 60000 * 4 bytes,
    // over 14 billion.
    const uint8_t size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(&huge[16], size, 8);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from byte 12, and is
    // stored at byte 29. Left unmended, it could get the file refused for a bad checksum, and the
    // size check would not be tested.
    const uint32_t crc = uint32_t(crc32(0, &huge[12], 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(LoadBytes(huge, image));
}

// The PNG with its header's size replaced (and the header's CRC mended).
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // Width and height start at byte 16, after the 8-byte signature and the chunk's length and
    // type. The file is passed by value, so the caller's copy stays whole.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, &png[12], 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// A small file cannot claim more pixels than its compressed bytes can
// inflate to (deflate gives at most 1032 bytes per byte): refused before the
// pixels are allocated. Real files compressed as far as deflate goes load.
TEST(PngReaderTest, ClaimedSizeIsBoundByWhatTheDataCanInflateTo)
{
    EngineTest::CLogCapture log;
    std::vector<uint8_t> small;
    ASSERT_TRUE(CBitmapIO::WritePNG(EngineTest::MakeTestImage(4, 4), small, true, -1));
    CBitmapIO::CImage image;
    // 8192 x 8192 pixels need 268435456 bytes, far beyond what the file of a 4 x 4 picture can
    // inflate to.
    EXPECT_FALSE(LoadBytes(WithClaimedSize(small, 8192, 8192), image));
    EXPECT_TRUE(image.IsEmpty());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // The message is checked because other faults would also make the load fail; only this text
    // shows that the size limit was the cause.
    EXPECT_NE(lines.back().find("CBitmapIO::ReadPNG(...) : FAILED : image of 8192x8192 needs more data than"),
              std::string::npos)
        << lines.back();

    // One flat colour compresses about as far as deflate can.
    CBitmapIO::CImage flat;
    // The rows come to 2048 * (1 + 2048 * 4) = 16779264 bytes, which deflate cannot bring below
    // about 16 KB. That puts the file close to the limit from the permitted side, so a stricter
    // limit would show up here.
    flat.m_width = flat.m_height = 2048;
    flat.m_data.assign(size_t(2048) * 2048 * 4, 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(CBitmapIO::WritePNG(flat, png, true, -1));
    ASSERT_TRUE(LoadBytes(png, image)) << png.size() << " bytes";
    EXPECT_EQ(2048, image.m_width);
}

TEST(JpegReaderTest, AFileThatEndsEarlyStillDecodesWithAWarning)
{
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(CBitmapIO::WriteJPEG(EngineTest::MakeTestImage(64, 64), jpeg, 90, -1));
    // Two thirds of the file keeps the headers and the start of the picture, so there is something
    // to decode before the data ends.
    jpeg.resize(jpeg.size() * 2 / 3);
    CBitmapIO::CImage image;
    {
        // The capture lives only for this load, so the count of one warning leaves out whatever
        // the failing load below logs.
        EngineTest::CLogCapture log;
        ASSERT_TRUE(LoadBytes(jpeg, image));
        EXPECT_EQ(log.Count("CBitmapIO::ReadJPEG(...) : WARNING : Premature end of JPEG file"), 1);
    }
    EXPECT_EQ(64, image.m_width);
    // It opens with the same three bytes as a JPEG, but no valid marker follows. Unlike the
    // shortened file, it leaves nothing to decode.
    const uint8_t notJpeg[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(CBitmapIO::LoadFromMemory(notJpeg, sizeof(notJpeg), image, false));
}

// A progressive JPEG of the test image, straight from libjpeg.
std::vector<uint8_t> MakeProgressiveJpeg()
{
    const CBitmapIO::CImage image = EngineTest::MakeTestImage(16, 16);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows. Pointer and size are final only
    // after jpeg_finish_compress, and the caller has to free the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 4;
    // Four bytes per pixel with the last one ignored, so the test image's rows can be passed as
    // they are. Colour space and component count must be set before jpeg_set_defaults, which
    // derives its settings from them, and the progressive script comes after the defaults.
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (size_t y = 0; y < 16; ++y) {
        // A row is 16 * 4 = 64 bytes. The cast is there because libjpeg's row type is not const;
        // compressing only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(&image.m_data[y * 64]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(JpegReaderTest, ProgressiveFilesWithEndlessScansAreRefused)
{
    const std::vector<uint8_t> jpeg = MakeProgressiveJpeg();
    CBitmapIO::CImage image;
    // The untouched file has to load first, or the refusal below would prove nothing about the
    // number of scans.
    ASSERT_TRUE(LoadBytes(jpeg, image));
    // The last scan repeated 300 times: libjpeg only warns about each.
    size_t last = 0;
    // FF DA starts a scan. Inside scan data an FF byte is followed by a stuffed 00 or a restart
    // marker, so compressed pixels are not mistaken for one. The last match wins.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last = i;
    // Leaves off the two-byte end marker, which is put back after the repeated scans; otherwise a
    // reader would stop before them.
    std::vector<uint8_t> endless(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < 300; ++i)
        endless.insert(endless.end(), jpeg.begin() + long(last), jpeg.end() - 2);
    endless.insert(endless.end(), {0xFF, 0xD9});
    EXPECT_FALSE(LoadBytes(endless, image));
}

// Four stored pixels A B / C D of a 2 x 2 image; the top-left pixel the
// reader must produce for each orientation.
TEST(TgaReaderTest, DescriptorBitsFourAndFiveSetTheOrientation)
{
    const std::vector<uint8_t> stored = {
        1, 0, 0, 255, 2, 0, 0, 255, // A B (BGRA: blue values 1, 2)
        3, 0, 0, 255, 4, 0, 0, 255, // C D
    };
    struct SCase
    {
        uint8_t descriptor;
        // The blue values expected at three corners. Three are enough to tell all four
        // orientations apart.
        uint8_t topLeft, topRight, bottomLeft;
    };
    // With 0x00 the first stored row, A B, is the bottom one, so C D ends up on top: 3 and 4
    // above, 1 at the bottom left. With 0x30 each row is also stored from the right, which puts A
    // at the top right.
    const SCase cases[] = {
        {0x20, 1, 2, 3}, // top to bottom, left to right
        {0x00, 3, 4, 1}, // bottom to top
        {0x30, 2, 1, 4}, // top to bottom, right to left
        {0x10, 4, 3, 2}, // bottom to top, right to left
    };
    for (const SCase& c : cases) {
        CBitmapIO::CImage image;
        ASSERT_TRUE(LoadBytes(EngineTest::MakeTga(2, 32, c.descriptor, 2, 2, stored), image));
        // Blue is stored first in the file but third in the loaded pixel, hence index 2. The
        // second pixel starts at byte 4 and the second row at byte 8.
        EXPECT_EQ(c.topLeft, image.m_data[2]) << int(c.descriptor);
        EXPECT_EQ(c.topRight, image.m_data[4 + 2]) << int(c.descriptor);
        EXPECT_EQ(c.bottomLeft, image.m_data[8 + 2]) << int(c.descriptor);
    }
}

TEST(TgaReaderTest, ReadsEveryDepthRawAndRunLength)
{
    struct SCase
    {
        const char* name;
        std::vector<uint8_t> file;
        // Expected pixels at the two ends of the single row.
        uint32_t first, last;
    };
    const std::vector<uint8_t> map = {10, 20, 30, 40, 50, 60}; // two 24-bit BGR entries
    // The 16-bit bytes 00 7C form 0x7C00, red 31, which becomes 31 * 8 = 248 and not 255, as the
    // low bits stay 0. In the colour-mapped case index 1 picks the entry 40 50 60, stored as blue,
    // green, red, and so gives red 60.
    const SCase cases[] = {
        {"24-bit", EngineTest::MakeTga(2, 24, 0x20, 2, 1, {1, 2, 3, 4, 5, 6}), Rgba(3, 2, 1, 255), Rgba(6, 5, 4, 255)},
        {"16-bit 5-5-5", EngineTest::MakeTga(2, 16, 0x20, 2, 1, {0x00, 0x7C, 0x1F, 0x00}), Rgba(248, 0, 0, 255),
         Rgba(0, 0, 248, 255)},
        {"grey", EngineTest::MakeTga(3, 8, 0x20, 2, 1, {9, 200}), Rgba(9, 9, 9, 255), Rgba(200, 200, 200, 255)},
        {"colour-mapped", EngineTest::MakeTga(1, 8, 0x20, 2, 1, {1, 0}, map, 24), Rgba(60, 50, 40, 255),
         Rgba(30, 20, 10, 255)},
        // One run packet of three pixels and one literal packet of one.
        {"run-length", EngineTest::MakeTga(10, 32, 0x20, 4, 1, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}), Rgba(3, 2, 1, 4),
         Rgba(7, 6, 5, 8)},
    };
    for (const SCase& c : cases) {
        CBitmapIO::CImage image;
        ASSERT_TRUE(LoadBytes(c.file, image)) << c.name;
        EXPECT_EQ(c.first, Pixel(image, 0, 0)) << c.name;
        EXPECT_EQ(c.last, Pixel(image, image.m_width - 1, 0)) << c.name;
    }
}

TEST(TgaReaderTest, DamagedFilesFail)
{
    // In the run-length case the one packet 0xFF yields 128 pixels, while the header asks for
    // 60000 * 2 = 120000. In the map case a single 3-byte entry exists, so index 7 points outside
    // it.
    const std::vector<std::vector<uint8_t>> bad = {
        EngineTest::MakeTga(2, 32, 0x20, 2, 2, {1, 2, 3, 4}), // short pixel data
        EngineTest::MakeTga(2, 32, 0x20, 60000, 60000, {1, 2, 3, 4}), // far more pixels than bytes
        EngineTest::MakeTga(10, 32, 0x20, 60000, 2, {0xFF, 1, 2, 3, 4}), // run-length: too few packets
        EngineTest::MakeTga(1, 8, 0x20, 2, 1, {0, 7}, {1, 2, 3}, 24), // index outside the map
        EngineTest::MakeTga(2, 8, 0x20, 2, 1, {1, 2}), // 8-bit true colour
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CBitmapIO::CImage image;
        EXPECT_FALSE(LoadBytes(bad[i], image)) << i;
        EXPECT_TRUE(image.IsEmpty()) << i;
    }
    // Nothing of a failed read is left behind for the next one.
    CBitmapIO::CImage image;
    EXPECT_TRUE(LoadBytes(EngineTest::MakeTga(2, 32, 0x20, 1, 1, {1, 2, 3, 4}), image));
}

TEST(PsdReaderTest, ReadsModesDepthsAndPackBits)
{
    // 2 x 1 pixels; planes one after another.
    const std::vector<uint8_t> rgba = {10, 11, 20, 21, 30, 31, 40, 41};
    // The palette is stored by colour, not by entry: 256 reds, then 256 greens, then 256 blues.
    std::vector<uint8_t> palette(768, 0);
    palette[5] = 100; // red of entry 5
    palette[256 + 5] = 110; // green
    palette[512 + 5] = 120; // blue
    struct SCase
    {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t first, last;
    };
    // Planes are read across: in the PackBits case they are 7 7, 8 9 and 5 5, so the first pixel
    // is 7, 8, 5. For CMYK the first red is 200 * 128 >> 8 = 100, and a black value of 255 gives 0
    // here because the colours themselves are 0. In the bitmap case a set bit is black, and the
    // highest bit is the leftmost pixel.
    const SCase cases[] = {
        {"RGB + alpha", EngineTest::MakePsd(3, 4, 8, 2, 1, rgba, false), Rgba(10, 20, 30, 40), Rgba(11, 21, 31, 41)},
        {"RGB PackBits", EngineTest::MakePsd(3, 3, 8, 2, 1, {7, 7, 8, 9, 5, 5}, true), Rgba(7, 8, 5, 255),
         Rgba(7, 9, 5, 255)},
        {"grey 16-bit", EngineTest::MakePsd(1, 1, 16, 2, 1, {0x12, 0x34, 0xAB, 0xCD}, false),
         Rgba(0x12, 0x12, 0x12, 255), Rgba(0xAB, 0xAB, 0xAB, 255)},
        {"indexed", EngineTest::MakePsd(2, 1, 8, 2, 1, {5, 0}, false, palette), Rgba(100, 110, 120, 255),
         Rgba(0, 0, 0, 255)},
        // value x black >> 8, fifth channel alpha.
        {"CMYK", EngineTest::MakePsd(4, 5, 8, 2, 1, {200, 0, 100, 0, 50, 0, 128, 255, 77, 88}, false),
         Rgba(100, 50, 25, 77), Rgba(0, 0, 0, 88)},
        {"bitmap", EngineTest::MakePsd(0, 1, 1, 2, 1, {0x80}, false), Rgba(0, 0, 0, 255), Rgba(255, 255, 255, 255)},
    };
    for (const SCase& c : cases) {
        CBitmapIO::CImage image;
        ASSERT_TRUE(LoadBytes(c.file, image)) << c.name;
        ASSERT_EQ(2, image.m_width) << c.name;
        EXPECT_EQ(c.first, Pixel(image, 0, 0)) << c.name;
        EXPECT_EQ(c.last, Pixel(image, 1, 0)) << c.name;
    }
}

TEST(PsdReaderTest, PackBitsRowsFollowTheirByteCounts)
{
    // 2 x 2 RGB. 0x80 does nothing; a row ends where its count says, even
    // when its packets would give more (padding, a run past the row).
    const std::vector<std::vector<uint8_t>> rows = {
        {0x80, 0x01, 10, 20}, // red
        {0xFF, 30, 0x80},
        {0x01, 1, 2, 0x80, 0x80}, // green
        {0x00, 3, 0x00, 4, 0x00, 99},
        {0xFE, 7}, // blue
        {0x01, 8, 9},
    };
    CBitmapIO::CImage image;
    ASSERT_TRUE(LoadBytes(EngineTest::MakePackedPsd(3, 3, 8, 2, 2, rows), image));
    // Each colour comes from its own pair of rows. The run 0xFE, 7 would give three bytes for a
    // row of two; the third is dropped and must not spill into the next row, which starts at 8.
    EXPECT_EQ(Rgba(10, 1, 7, 255), Pixel(image, 0, 0));
    EXPECT_EQ(Rgba(20, 2, 7, 255), Pixel(image, 1, 0));
    EXPECT_EQ(Rgba(30, 3, 8, 255), Pixel(image, 0, 1));
    EXPECT_EQ(Rgba(30, 4, 9, 255), Pixel(image, 1, 1));
}

TEST(PsdReaderTest, RefusesOtherModesAndShortData)
{
    // Of the damaged packed rows, the first yields one byte where two are needed, the second
    // announces two literal bytes but holds one, and the third is a run without its value. The row
    // before each of them is sound, so the reader has to check every row.
    const std::vector<std::vector<uint8_t>> bad = {
        EngineTest::MakePsd(9, 3, 8, 2, 1, std::vector<uint8_t>(6), false), // Lab
        EngineTest::MakePsd(3, 3, 32, 2, 1, std::vector<uint8_t>(24), false), // 32-bit samples
        EngineTest::MakePsd(3, 2, 8, 2, 1, std::vector<uint8_t>(4), false), // RGB with two channels
        EngineTest::MakePsd(3, 3, 8, 30000, 30000, std::vector<uint8_t>(6), false),
        EngineTest::MakePsd(2, 1, 8, 2, 1, {0, 0}, false), // indexed without palette
        // Packed rows whose bytes give less than the row, or are missing.
        EngineTest::MakePackedPsd(1, 1, 8, 2, 2, {{0x01, 5, 6}, {0x80, 0x00, 5}}),
        EngineTest::MakePackedPsd(1, 1, 8, 2, 2, {{0x01, 5, 6}, {0x01, 5}}),
        EngineTest::MakePackedPsd(1, 1, 8, 2, 2, {{0x01, 5, 6}, {0xFF}}),
        [] {
            // The byte count still says 3, but only 2 bytes of the row are left in the file.
            auto file = EngineTest::MakePackedPsd(1, 1, 8, 2, 1, {{0x01, 5, 6}});
            file.pop_back();
            return file;
        }(),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CBitmapIO::CImage image;
        EXPECT_FALSE(LoadBytes(bad[i], image)) << i;
    }
}

TEST(DdsReaderTest, DXT1BlockWithEqualColoursHasATransparentFourthColour)
{
    std::vector<uint8_t> dds;
    ASSERT_TRUE(CBitmapIO::WriteDDS(EngineTest::MakeTestImage(4, 4), dds, 0));
    // A 4 x 4 image is a single 8-byte block behind the 128-byte header, so the block can be
    // replaced in place.
    ASSERT_EQ(128u + 8u, dds.size());
    // Both colours are 0xF800. When the first is not greater than the second, DXT1 uses three
    // colours and makes index 3 transparent black. Indices take two bits each from the low end, so
    // 0xC0 gives index 3 to the fourth pixel and 0 to the three before it.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0xC0, 0, 0, 0}; // red, red; pixel 3 index 3
    std::memcpy(&dds[128], block, 8);
    CBitmapIO::CImage image;
    ASSERT_TRUE(LoadBytes(dds, image));
    EXPECT_EQ(Rgba(248, 0, 0, 255), Pixel(image, 0, 0));
    EXPECT_EQ(Rgba(0, 0, 0, 0), Pixel(image, 3, 0));
}

TEST(DdsReaderTest, KeepsBlocksOrDecodesMaskedPixels)
{
    std::vector<uint8_t> dds;
    ASSERT_TRUE(CBitmapIO::WriteDDS(EngineTest::MakeTestImage(6, 5), dds, 4));
    CBitmapIO::CImage kept;
    CBitmapIO::CMemoryFile file(dds.data(), int32_t(dds.size()));
    ASSERT_TRUE(CBitmapIO::Load(kept, file, false, false, false));
    EXPECT_TRUE(kept.m_format.IsDXT());
    EXPECT_EQ(4, kept.m_format.m_dxtKind);
    EXPECT_EQ(8, kept.m_format.m_bitsPerPixel);
    // 6 x 5 pixels need 2 x 2 blocks, since partial blocks are stored whole, at 16 bytes each.
    EXPECT_EQ(2u * 2u * 16u, kept.m_data.size()); // whole edge blocks

    // A4R4G4B4: 4-bit alpha repeated into the low half; R5G6B5 has no alpha.
    const uint32_t argb4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const uint32_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    struct SCase
    {
        std::vector<uint8_t> file;
        uint32_t pixel;
    };
    // The bytes 3F A1 form 0xA13F: alpha A, red 1, green 3, blue F. Colours move to the high half
    // (0x10, 0x30, 0xF0), and only alpha is doubled to 0xAA. The second file has no alpha mask, so
    // its alpha is 255.
    const SCase cases[] = {
        {EngineTest::MakeMaskedDds(1, 1, 16, argb4444, true, {0x3F, 0xA1}), Rgba(0x10, 0x30, 0xF0, 0xAA)},
        {EngineTest::MakeMaskedDds(1, 1, 16, rgb565, false, {0x00, 0xF8}), Rgba(248, 0, 0, 255)},
    };
    for (const SCase& c : cases) {
        CBitmapIO::CImage image;
        ASSERT_TRUE(LoadBytes(c.file, image));
        EXPECT_EQ(c.pixel, Pixel(image, 0, 0));
        // Without decoding, only DXT data is accepted.
        CBitmapIO::CMemoryFile raw(c.file.data(), int32_t(c.file.size()));
        EXPECT_FALSE(CBitmapIO::Load(image, raw, false, false, false));
    }
}

TEST(DdsReaderTest, DamagedHeadersFail)
{
    std::vector<uint8_t> dds;
    ASSERT_TRUE(CBitmapIO::WriteDDS(EngineTest::MakeTestImage(8, 8), dds, 2));
    struct SCase
    {
        size_t offset;
        uint32_t value;
    };
    // Offsets count from the start of the file. 4 and 76 hold the sizes of the header and of the
    // pixel format block, 12 and 16 the height and width, and 84 the four-character code. A height
    // of 30000 is refused because the data is far too short for it.
    const SCase cases[] = {{4, 100}, {76, 31}, {12, 0}, {16, 0}, {12, 30000}, {84, 0x30315844 /* DX10 */}};
    for (const SCase& c : cases) {
        // A fresh copy for each case, so that every refusal comes from one changed field alone.
        std::vector<uint8_t> bad = dds;
        std::memcpy(&bad[c.offset], &c.value, 4);
        CBitmapIO::CImage image;
        EXPECT_FALSE(LoadBytes(bad, image)) << c.offset;
    }
    // One byte short is enough to fail, even with a correct header.
    dds.resize(dds.size() - 1);
    CBitmapIO::CImage image;
    EXPECT_FALSE(LoadBytes(dds, image));
}

TEST(PvrReaderTest, KeepsOrDecodesPVRTCData)
{
    // 8 x 8 pixels at 4 bits each are 32 bytes. The kept image must return exactly these bytes,
    // while decoding turns them into 8 * 8 * 4 = 256.
    const std::vector<uint8_t> data(8 * 8 / 2, 0x55);
    const std::vector<uint8_t> file = EngineTest::MakePvr(25, 8, 8, data);
    CBitmapIO::CImage kept;
    CBitmapIO::CMemoryFile in(file.data(), int32_t(file.size()));
    ASSERT_TRUE(CBitmapIO::Load(kept, in, false, false, false));
    EXPECT_TRUE(kept.m_format.IsPVRTC());
    EXPECT_EQ(1, kept.m_format.m_pvrtc4Bit);
    EXPECT_EQ(4, kept.m_format.m_bitsPerPixel);
    EXPECT_EQ(data, kept.m_data);

    CBitmapIO::CImage decoded;
    ASSERT_TRUE(LoadBytes(file, decoded));
    EXPECT_EQ(Engine::Graphics::PixelFormatA8B8G8R8, decoded.m_format);
    EXPECT_EQ(8u * 8u * 4u, decoded.m_data.size());

    CBitmapIO::CImage image;
    EXPECT_FALSE(LoadBytes(EngineTest::MakePvr(26, 8, 8, data), image)); // not PVRTC
    // One byte less than the 32 needed. The line after it goes the other way: the size is far too
    // large for the data.
    EXPECT_FALSE(LoadBytes(EngineTest::MakePvr(25, 8, 8, std::vector<uint8_t>(31)), image));
    EXPECT_FALSE(LoadBytes(EngineTest::MakePvr(24, 30000, 30000, data), image));
}

TEST(FimgReaderTest, ChecksMagicVersionKindAndData)
{
    std::vector<uint8_t> fimg;
    ASSERT_TRUE(CBitmapIO::WriteFIMG(EngineTest::MakeTestImage(5, 3), fimg));
    struct SCase
    {
        size_t offset;
        uint32_t value;
    };
    // Kind 2 is still detected as FIMG but does not load.
    const SCase cases[] = {{8, 2}, {4, 0x10001}, {12, 0x20000}, {16, 64}, {60, 0x7FFFFFFF}, {64, 40000}};
    for (const SCase& c : cases) {
        std::vector<uint8_t> bad = fimg;
        std::memcpy(&bad[c.offset], &c.value, 4);
        CBitmapIO::CMemoryFile file(bad.data(), int32_t(bad.size()));
        EXPECT_EQ(CBitmapIO::FormatFIMG, CBitmapIO::DetectFormat(file));
        CBitmapIO::CImage image;
        EXPECT_FALSE(LoadBytes(bad, image)) << c.offset;
    }
    // A narrower stored format comes back as stored.
    CBitmapIO::CImage narrow;
    narrow.m_width = 2;
    narrow.m_height = 1;
    // Two pixels of 16 bits make the 4 bytes below. LoadBytes does not widen them, so after
    // loading a FIMG file a caller must look at m_format before assuming 4 bytes per pixel.
    narrow.m_format = Engine::Graphics::PixelFormatB5G6R5;
    narrow.m_data = {1, 2, 3, 4};
    // The vector still holds the damaged cases' 5 x 3 source file, so the writer has to replace
    // the contents; appended data would leave the old image in front.
    ASSERT_TRUE(CBitmapIO::WriteFIMG(narrow, fimg));
    CBitmapIO::CImage back;
    ASSERT_TRUE(LoadBytes(fimg, back));
    EXPECT_EQ(Engine::Graphics::PixelFormatB5G6R5, back.m_format);
    EXPECT_EQ(narrow.m_data, back.m_data);
}

} // namespace
