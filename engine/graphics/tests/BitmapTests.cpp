/*
 * Checks that a bitmap swaps red and blue only in uncompressed pixels, and that a refused size
 * leaves the old pixels in place. The swap flag follows the data, so a second swap restores both.
 */
#include "engine/graphics/Bitmap.h"

#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Engine::Graphics::CBitmap;

TEST(BitmapTest, CreateAndSwapRedBlue)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(3, 2));
    EXPECT_EQ(3, bitmap.GetWidth());
    EXPECT_EQ(3u * 2u * 4u, bitmap.GetData().size());
    bitmap.GetPixels()[0] = 0x44332211;
    bitmap.SwapRedBlue();
    EXPECT_EQ(0x44112233u, bitmap.GetPixels()[0]);
    EXPECT_TRUE(bitmap.IsRedBlueSwapped());
    bitmap.SwapRedBlue();
    EXPECT_EQ(0x44332211u, bitmap.GetPixels()[0]);
    EXPECT_FALSE(bitmap.IsRedBlueSwapped());
}

TEST(BitmapTest, ImpossibleSizesAreLoggedAndRefused)
{
    EngineTest::CLogCapture log;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));
    // 100000 x 100000 x 4 needs more than 32 bits, and the log must show the full product. The
    // negative width is refused without adding a second such message.
    EXPECT_FALSE(bitmap.Create(100000, 100000));
    EXPECT_FALSE(bitmap.Create(-1, 5));
    EXPECT_EQ(1, log.Count("Engine::Graphics::CBitmap::Create() : Can't allocate 40000000000 bytes!"));
    EXPECT_EQ(2, bitmap.GetWidth()); // the old pixels stay
}

TEST(BitmapTest, CompressedDataIsNotSwapped)
{
    CBitmap bitmap;
    const std::vector<uint8_t> blocks = {1, 2, 3, 4, 5, 6, 7, 8};
    // One 4 x 4 DXT1 block takes 8 bytes; swapping bytes in it would corrupt its packed colours
    // and indices.
    bitmap.Adopt(4, 4, Engine::Graphics::PixelFormatDXT1, std::vector<uint8_t>(blocks));
    bitmap.SwapRedBlue();
    EXPECT_EQ(blocks, bitmap.GetData());
    EXPECT_FALSE(bitmap.IsRedBlueSwapped());
    EXPECT_EQ(blocks, bitmap.Detach());
    EXPECT_EQ(0, bitmap.GetWidth());
    EXPECT_TRUE(bitmap.IsEmpty());
}

} // namespace
