// Loading bitmaps through the codecs from engine files, alpha images
// included.
#include "engine/resources/BitmapLoader.h"

#include "engine/core/MemoryFile.h"
#include "testsupport/LogCapture.h"
#include "engine/resources/BitmapFile.h"
#include "engine/resources/tests/ImageFixtures.h"

#include <gtest/gtest.h>

namespace {

using Engine::Graphics::CBitmap;
using Engine::Resources::CBitmapFile;
using Engine::Resources::CBitmapIO;
using Engine::Resources::CBitmapLoader;

// Encodes the image under a short name. The names "grey", "jpeg" and "j2k" store only channel 3,
// the alpha, as a greyscale picture, while "png" keeps all four channels. Any other name falls
// through to DDS kind 4, so a misspelt one gives a DDS file and no error.
std::vector<uint8_t> Encode(const char* format, const CBitmapIO::CImage& image)
{
    std::vector<uint8_t> out;
    const std::string f = format;
    const bool ok = f == "png" ? CBitmapIO::WritePNG(image, out, true, -1)
        : f == "grey"          ? CBitmapIO::WritePNG(image, out, false, 3)
        : f == "jpeg"          ? CBitmapIO::WriteJPEG(image, out, 100, 3)
        : f == "j2k"           ? CBitmapIO::WriteJPEG2000(image, out, 3, 0)
                               : CBitmapIO::WriteDDS(image, out, 4);
    EXPECT_TRUE(ok);
    return out;
}

// Loads bytes through an engine memory file, as sprite files do.
bool LoadInto(CBitmap& bitmap, const std::vector<uint8_t>& bytes, bool alpha)
{
    // The memory file is built on the caller's bytes, which stay alive for the whole call even
    // when they are a temporary from Encode.
    Engine::CMemoryFile memory(bytes.data(), int32_t(bytes.size()));
    CBitmapFile file(memory);
    return alpha ? CBitmapLoader::LoadAlpha(bitmap, file) : CBitmapLoader::Load(bitmap, file);
}

TEST(BitmapLoaderTest, LoadKeepsTheOldBitmapOnFailure)
{
    CBitmap bitmap;
    ASSERT_TRUE(LoadInto(bitmap, Encode("png", EngineTest::MakeTestImage(7, 5)), false));
    EXPECT_EQ(7, bitmap.GetWidth());
    // Nine junk bytes must fail without touching the bitmap: it is still 7 wide with 7 * 5 * 4 =
    // 140 bytes.
    EXPECT_FALSE(LoadInto(bitmap, {1, 2, 3, 4, 5, 6, 7, 8, 9}, false));
    EXPECT_EQ(7, bitmap.GetWidth());
    EXPECT_EQ(7u * 5u * 4u, bitmap.GetData().size());
}

TEST(BitmapLoaderTest, AlphaImagesSupplyOnlyAlpha)
{
    const CBitmapIO::CImage alphaSource = EngineTest::MakeTestImage(8, 6);
    for (const char* format : {"grey", "jpeg", "j2k"}) {
        SCOPED_TRACE(format);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(8, 6));
        // Alpha starts at 0, so any alpha found later came from the file, and the three different
        // colour bytes would show a swap or an overwrite.
        for (int i = 0; i < 8 * 6; ++i)
            bitmap.GetPixels()[i] = 0x00112233;
        ASSERT_TRUE(LoadInto(bitmap, Encode(format, alphaSource), true));
        for (int i = 0; i < 8 * 6; ++i) {
            EXPECT_EQ(0x00112233u, bitmap.GetPixels()[i] & 0x00FFFFFF);
            // Alpha is the top byte of the pixel. At x = 4 the source holds 255 - 4 * 200 / 8 =
            // 155, and the JPEG may be off by up to 3.
            EXPECT_NEAR(alphaSource.m_data[size_t(i) * 4 + 3], bitmap.GetPixels()[i] >> 24, 3);
        }
    }
}

TEST(BitmapLoaderTest, AFailedAlphaLoadKeepsTheColourAndSaysSo)
{
    EngineTest::CLogCapture log;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(8, 6));
    // This pixel has its own alpha of 0x80, so the final check covers alpha as well as colour.
    bitmap.GetPixels()[5] = 0x80AABBCC;
    EXPECT_FALSE(LoadInto(bitmap, Encode("jpeg", EngineTest::MakeTestImage(9, 6)), true)); // other size
    EXPECT_FALSE(LoadInto(bitmap, {0xFF, 0xD8, 0, 0, 0, 0, 0, 0, 0}, true)); // damaged
    EXPECT_EQ(8, bitmap.GetWidth());
    EXPECT_EQ(6, bitmap.GetHeight());
    EXPECT_EQ(0x80AABBCCu, bitmap.GetPixels()[5]);
    // One line for each of the two failures, wrong size and damaged data alike.
    EXPECT_EQ(2, log.Count("CBitmap::LoadAlpha(...) : alpha image not loaded, colour pixels kept"));
}

TEST(BitmapLoaderTest, AlphaLoadDecodesCompressedFiles)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));
    // The 2 x 2 bitmap takes on the size of the 12 x 4 file, so a DDS replaces the whole bitmap
    // and is not held to its size, unlike the PNG in the last test.
    ASSERT_TRUE(LoadInto(bitmap, Encode("dds", EngineTest::MakeTestImage(12, 4)), true));
    EXPECT_EQ(12, bitmap.GetWidth());
    EXPECT_EQ(Engine::Graphics::PixelFormatA8B8G8R8, bitmap.GetFormat());
}

} // namespace

namespace {

TEST(BitmapLoaderTest, AColourPngAsAlphaImageReplacesPixelsOfTheSameSizeOnly)
{
    const CBitmapIO::CImage source = EngineTest::MakeTestImage(5, 4);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 4));
    // This PNG carries colour, so all four channels are replaced and not just alpha.
    ASSERT_TRUE(LoadInto(bitmap, Encode("png", source), true));
    EXPECT_EQ(source.m_data, bitmap.GetData());

    // One column wider than the file, which is enough for the load to be refused and the bitmap
    // kept.
    CBitmap other;
    ASSERT_TRUE(other.Create(6, 4));
    EXPECT_FALSE(LoadInto(other, Encode("png", source), true));
    EXPECT_EQ(6, other.GetWidth());
}

} // namespace
