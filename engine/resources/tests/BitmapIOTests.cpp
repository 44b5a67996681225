/*
 * Checks the image writers, the format detector and the in-memory file by pushing generated
 * pictures through them and comparing the results. Most tests follow one path: a fixture image
 * goes to a writer, the resulting bytes go back through detection and decoding, and the pixels are
 * compared within a tolerance that suits the format. The others feed in header bytes, junk or bad
 * arguments and check the refusals, including what a failed call leaves in its output. The tests
 * share no state, so they can run in any order.
 */
#include "engine/resources/BitmapIO.h"

#include "testsupport/LogCapture.h"
#include "engine/resources/tests/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using Engine::Resources::CBitmapIO;
using EngineTest::LoadBytes;
using EngineTest::MakeTestImage;
using EngineTest::MaxChannelError;

// One row of the round-trip table. The write callback hides the different writer signatures, so
// the loop can treat every format alike.
struct SRoundTrip
{
    const char* name;
    std::function<bool(const CBitmapIO::CImage&, std::vector<uint8_t>&)> write;
    CBitmapIO::EFormat detected;
    // Largest accepted difference of any channel byte; 0 demands an exact copy. The DXT1 row's 255
    // is not used, because the loop compares that format against its own bound of 24.
    int maxError;
    // Chooses both the picture that is written and the one compared against: the source with its
    // alpha gradient, or the opaque copy.
    bool keepsAlpha;
};

// Every writer, read back through the detector: lossless formats exactly,
// lossy ones within a bound.
TEST(BitmapIOTest, EveryWriterRoundTripsThroughDetection)
{
    const SRoundTrip cases[] = {
        {"PNG", [](auto& i, auto& o) { return CBitmapIO::WritePNG(i, o, true, -1); }, CBitmapIO::FormatPNG, 0, true},
        {"TGA", [](auto& i, auto& o) { return CBitmapIO::WriteTGA(i, o); }, CBitmapIO::FormatTGA, 0, true},
        {"FIMG", [](auto& i, auto& o) { return CBitmapIO::WriteFIMG(i, o); }, CBitmapIO::FormatFIMG, 0, true},
        {"JPEG", [](auto& i, auto& o) { return CBitmapIO::WriteJPEG(i, o, 95, -1); }, CBitmapIO::FormatJPEG, 12, false},
        {"JPEG2000", [](auto& i, auto& o) { return CBitmapIO::WriteJPEG2000(i, o, -1, 4.0f); },
         CBitmapIO::FormatJPEG2000, 12, false},
        {"DXT1", [](auto& i, auto& o) { return CBitmapIO::WriteDDS(i, o, 0); }, CBitmapIO::FormatDDS, 255, false},
        {"DXT5", [](auto& i, auto& o) { return CBitmapIO::WriteDDS(i, o, 4); }, CBitmapIO::FormatDDS, 24, true},
    };
    // Neither side is a multiple of 4 (37 = 9 * 4 + 1, 23 = 5 * 4 + 3), so the DXT cases also go
    // through partly filled edge blocks.
    const CBitmapIO::CImage source = MakeTestImage(37, 23);
    CBitmapIO::CImage opaque = source;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < opaque.m_data.size(); i += 4)
        opaque.m_data[i] = 255;
    for (const SRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(c.write(c.keepsAlpha ? source : opaque, bytes));
        CBitmapIO::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(c.detected, CBitmapIO::DetectFormat(file));
        // Detection has to put the position back, since a reader given the same file afterwards
        // starts at its first byte.
        EXPECT_EQ(0, file.Tell());
        CBitmapIO::CImage loaded;
        ASSERT_TRUE(LoadBytes(bytes, loaded));
        EXPECT_EQ(Engine::Graphics::PixelFormatA8B8G8R8, loaded.m_format);
        if (std::string(c.name) == "DXT1") // colour only: DXT1 has 1-bit alpha
            EXPECT_LE(MaxChannelError(opaque, loaded), 24);
        else
            EXPECT_LE(MaxChannelError(c.keepsAlpha ? source : opaque, loaded), c.maxError);
    }
}

// Channel 3 is the alpha gradient, which differs from the three colour gradients, so a writer that
// took another channel would miss the tolerance of 3. The grey value must come back in the colour
// bytes with alpha 255.
TEST(BitmapIOTest, GreyscaleWritersTakeTheChosenChannel)
{
    const CBitmapIO::CImage source = MakeTestImage(16, 8);
    std::vector<uint8_t> png, jpeg;
    ASSERT_TRUE(CBitmapIO::WritePNG(source, png, false, 3));
    ASSERT_TRUE(CBitmapIO::WriteJPEG(source, jpeg, 100, 3));
    for (const auto* bytes : {&png, &jpeg}) {
        CBitmapIO::CImage loaded;
        ASSERT_TRUE(LoadBytes(*bytes, loaded));
        for (size_t i = 0; i < 16 * 8; ++i) {
            EXPECT_NEAR(source.m_data[i * 4 + 3], loaded.m_data[i * 4], 3) << i;
            EXPECT_EQ(loaded.m_data[i * 4], loaded.m_data[i * 4 + 2]);
            EXPECT_EQ(255, loaded.m_data[i * 4 + 3]);
        }
    }
}

TEST(BitmapIOTest, DetectsByTheFirstBytes)
{
    struct SCase
    {
        std::vector<uint8_t> bytes;
        CBitmapIO::EFormat format;
    };
    // The PVR tag sits at byte 44, behind eleven 32-bit words, so this case needs a whole file. An
    // 8 x 8 image at 4 bits per pixel takes 32 bytes of data.
    std::vector<uint8_t> pvr = EngineTest::MakePvr(25, 8, 8, std::vector<uint8_t>(32));
    // TGA has no signature at its start, so its header fields must make sense instead: the same
    // file stops being a TGA with 12 bits per pixel or with width 0.
    const SCase cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, CBitmapIO::FormatPNG},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}, CBitmapIO::FormatJPEG},
        {{'8', 'B', 'P', 'S', 0, 1, 0, 0}, CBitmapIO::FormatPSD},
        {{'D', 'D', 'S', ' ', 124, 0, 0, 0}, CBitmapIO::FormatDDS},
        {{'F', 'I', 'M', 'G', 0, 0, 1, 0}, CBitmapIO::FormatFIMG},
        {{0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10}, CBitmapIO::FormatJPEG2000},
        // A JPEG 2000 codestream without the JP2 box is not recognised.
        {{0xFF, 0x4F, 0xFF, 0x51, 0, 0x2F, 0, 0, 0, 0}, CBitmapIO::FormatUnknown},
        {EngineTest::MakeTga(2, 32, 0, 1, 1, {1, 2, 3, 4}), CBitmapIO::FormatTGA},
        {EngineTest::MakeTga(2, 12, 0, 1, 1, {1, 2, 3, 4}), CBitmapIO::FormatUnknown},
        {EngineTest::MakeTga(2, 32, 0, 0, 1, {1, 2, 3, 4}), CBitmapIO::FormatUnknown},
        {pvr, CBitmapIO::FormatPVR},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, CBitmapIO::FormatUnknown}, // shorter than 8 bytes
    };
    for (const SCase& c : cases) {
        CBitmapIO::CMemoryFile file(c.bytes.data(), int32_t(c.bytes.size()));
        file.Seek(0, CBitmapIO::CFile::kFromStart);
        // The first byte labels a failure, so a case with no bytes at all cannot be added here.
        EXPECT_EQ(c.format, CBitmapIO::DetectFormat(file)) << int(c.bytes[0]);
        EXPECT_EQ(0, file.Tell());
    }
}

// The image starts out filled, which proves that a failed load clears it. CBitmapLoader::Load
// behaves the other way and keeps the old bitmap.
TEST(BitmapIOTest, UnrecognisedFilesFailAndLeaveTheImageEmpty)
{
    CBitmapIO::CImage image = MakeTestImage(4, 4);
    const uint8_t junk[16] = {1, 2, 3};
    EXPECT_FALSE(CBitmapIO::LoadFromMemory(junk, sizeof(junk), image, false));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(0, image.m_width);
}

TEST(BitmapIOTest, MemoryFileGrowsByDoublingAndTrims)
{
    CBitmapIO::CMemoryFile file;
    std::vector<uint8_t> chunk(100, 7);
    EXPECT_EQ(100, file.Write(chunk.data(), 100));
    EXPECT_EQ(100, file.Write(chunk.data(), 100));
    // Going back and writing one byte overwrites byte 50 and must not cut the file there: the size
    // stays 200, and the buffer handed over has exactly that length, without spare capacity.
    EXPECT_EQ(50, file.Seek(50, CBitmapIO::CFile::kFromStart));
    EXPECT_EQ(1, file.Write("x", 1));
    EXPECT_EQ(200, file.GetSize());
    std::vector<uint8_t> out = file.TakeBuffer();
    ASSERT_EQ(200u, out.size());
    EXPECT_EQ('x', out[50]);

    const uint8_t data[4] = {1, 2, 3, 4};
    CBitmapIO::CMemoryFile view(data, 4);
    uint8_t buffer[8] = {};
    EXPECT_EQ(0, view.Write(buffer, 1)); // a view is read-only
    // A read past the end gives what is left, 4 of the 8 bytes asked for, and then 0.
    EXPECT_EQ(4, view.Read(buffer, 8));
    EXPECT_EQ(0, view.Read(buffer, 8));
    EXPECT_EQ(-1, view.Seek(-1, CBitmapIO::CFile::kFromStart));
}

TEST(BitmapIOTest, PVRTCWriterFailsWithALogLineWithoutItsCompressor)
{
    EngineTest::CLogCapture log;
    // The buffer starts with one byte so that the check for an empty result shows the writer
    // cleared it.
    std::vector<uint8_t> out = {1};
    EXPECT_FALSE(CBitmapIO::WritePVRTC(MakeTestImage(8, 8), out));
    EXPECT_TRUE(out.empty());
    const auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find("CBitmapIO::WritePVRTC(...) : FAILED : the PVRTC compressor"));
}

TEST(BitmapIOTest, WritersRefuseBadArguments)
{
    std::vector<uint8_t> out;
    CBitmapIO::CImage empty;
    EXPECT_FALSE(CBitmapIO::WritePNG(empty, out, true, -1));
    // Kind 5 is refused, while the other tests write kinds 0, 2 and 4.
    EXPECT_FALSE(CBitmapIO::WriteDDS(MakeTestImage(4, 4), out, 5));
    CBitmapIO::CImage shortData = MakeTestImage(4, 4);
    // A 4 x 4 image needs 4 * 4 * 4 = 64 bytes. With only 10, a writer that trusted the width and
    // height would read past the end of the data.
    shortData.m_data.resize(10);
    EXPECT_FALSE(CBitmapIO::WriteTGA(shortData, out));
    EXPECT_FALSE(CBitmapIO::WriteFIMG(shortData, out));
}

TEST(BitmapIOTest, CompressedImagesAreDecodedForTheOtherWriters)
{
    std::vector<uint8_t> dds, png;
    CBitmapIO::CImage opaque = MakeTestImage(32, 32);
    for (size_t i = 3; i < opaque.m_data.size(); i += 4)
        opaque.m_data[i] = 255;
    ASSERT_TRUE(CBitmapIO::WriteDDS(opaque, dds, 2));
    CBitmapIO::CImage compressed;
    CBitmapIO::CMemoryFile file(dds.data(), int32_t(dds.size()));
    // With these three options off the blocks stay compressed, which the test needs: the PNG
    // writer below then has to decode them itself.
    ASSERT_TRUE(CBitmapIO::Load(compressed, file, false, false, false));
    ASSERT_TRUE(compressed.m_format.IsDXT());
    CBitmapIO::CImage copy = CBitmapIO::CopyImage(compressed);
    EXPECT_EQ(compressed.m_data, copy.m_data);
    ASSERT_TRUE(CBitmapIO::WritePNG(copy, png, true, -1));
    CBitmapIO::CImage decoded;
    ASSERT_TRUE(LoadBytes(png, decoded));
    EXPECT_LE(MaxChannelError(opaque, decoded), 24);
}

} // namespace
