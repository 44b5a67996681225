/*
 * Checks the pixel format arithmetic against hand-worked values: channel positions from bit masks,
 * the converted format numbers, byte sizes of images and the validity test. The tests share no
 * state.
 */
#include "engine/graphics/PixelFormat.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;

TEST(PixelFormat, FromMasksTakesLowestBitAndSpan)
{
    struct SCase
    {
        uint32_t r, g, b, a;
        int32_t bpp;
        CPixelFormat expected;
    };
    const SCase cases[] = {
        {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 32, PixelFormatA8B8G8R8},
        {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32, PixelFormatA8R8G8B8},
        {0xF800, 0x07E0, 0x001F, 0, 16, PixelFormatR5G6B5},
        {0xF800, 0x07C0, 0x003E, 0x0001, 16, PixelFormatR5G5B5A1},
        {0xF000, 0x0F00, 0x00F0, 0x000F, 16, PixelFormatR4G4B4A4},
        {0xFF0000, 0x00FF00, 0x0000FF, 0, 24, PixelFormatR8G8B8},
    };
    // A mask's lowest set bit gives the shift and its span the width: 0x07E0 covers bits 5 to 10,
    // so green is 6 bits at shift 5.
    for (const SCase& c : cases)
        EXPECT_EQ(CPixelFormat::FromMasks(c.r, c.g, c.b, c.a, c.bpp), c.expected) << std::hex << c.r;
    EXPECT_EQ(PixelFormatA1B5G5R5.GetAlphaMask(), 0x8000u);
    EXPECT_EQ(PixelFormatR8A8B8G8.GetRedMask(), 0xFF000000u);
}

TEST(PixelFormat, ConvertedFormatNumbers)
{
    EXPECT_EQ(GetConvertedPixelFormat(0), PixelFormatA8B8G8R8);
    EXPECT_EQ(GetConvertedPixelFormat(1), PixelFormatB8G8R8);
    EXPECT_EQ(GetConvertedPixelFormat(2), PixelFormatA4B4G4R4);
    EXPECT_EQ(GetConvertedPixelFormat(3), PixelFormatA1B5G5R5);
    EXPECT_EQ(GetConvertedPixelFormat(4), PixelFormatB5G6R5);
    // Numbers on either side of 0 to 4 give the default format, which IsValid rejects.
    EXPECT_EQ(GetConvertedPixelFormat(5), CPixelFormat());
    EXPECT_EQ(GetConvertedPixelFormat(-1), CPixelFormat());
}

TEST(PixelFormat, ImageDataSizeCountsWholeBlocks)
{
    // A 2 x 2 DXT1 image is one whole block, not width x height / 2 bytes.
    EXPECT_EQ(GetImageDataSize(PixelFormatDXT1, 2, 2), 8u);
    // Five texels need two 4-texel blocks across and one down: 2 x 16 bytes.
    EXPECT_EQ(GetImageDataSize(PixelFormatDXT5, 5, 4), 32u);
    EXPECT_EQ(GetImageDataSize(PixelFormatDXT3, 0, 7), 0u);
    // PVRTC needs at least 2 x 2 blocks of 8 bytes.
    EXPECT_EQ(GetImageDataSize(PixelFormatPVRTC4, 1, 1), 32u);
    EXPECT_EQ(GetImageDataSize(PixelFormatPVRTC4, 64, 32), 64u * 32 / 2);
    EXPECT_EQ(GetImageDataSize(PixelFormatPVRTC2, 64, 32), 64u * 32 / 4);
    EXPECT_EQ(GetImageDataSize(PixelFormatR8G8B8, 3, 2), 18u);
    // 2^32 texels of 4 bytes need 2^34 bytes, so the product must be formed in 64 bits.
    EXPECT_EQ(GetImageDataSize(PixelFormatA8B8G8R8, 65536, 65536), uint64_t(1) << 34);
    // A negative side counts as empty instead of wrapping to a huge size.
    EXPECT_EQ(GetImageDataSize(PixelFormatA8B8G8R8, -1, 2), 0u);
}

TEST(PixelFormat, ValidityGuardsDescriptorsFromFiles)
{
    EXPECT_TRUE(PixelFormatA8B8G8R8.IsValid());
    EXPECT_TRUE(PixelFormatDXT5.IsValid());
    EXPECT_TRUE(PixelFormatPVRTC2.IsValid());
    EXPECT_FALSE(CPixelFormat().IsValid()); // 0 bits per pixel
    EXPECT_FALSE(CPixelFormat::DXT(5).IsValid());
    EXPECT_FALSE(MakePlainPixelFormat(8, 20, 0, 0, 0, 0, 0, 0, 16).IsValid()); // past the pixel
    EXPECT_FALSE(MakePlainPixelFormat(8, 0, 0, 0, 0, 0, 0, 0, 40).IsValid());
    EXPECT_FALSE(MakePlainPixelFormat(-1, 0, 0, 0, 0, 0, 0, 0, 8).IsValid());
    // Channels may end exactly at the pixel's last bit: 4 + 4 = 8.
    EXPECT_TRUE(MakePlainPixelFormat(4, 4, 4, 0, 0, 0, 0, 0, 8).IsValid());
    CPixelFormat badKind = PixelFormatA8B8G8R8;
    // Only the kind is spoiled, so a failure can come from nothing else.
    badKind.m_kind = 3;
    EXPECT_FALSE(badKind.IsValid());
}
