#include "engine/graphics/PVRTCDecoder.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::vector<int>;

// Colour A in the low half of the colour word (bit 0: mode flag), B above.
void PutBlock(Bytes& data, size_t index, uint32_t modulation, uint16_t colourA, uint16_t colourB)
{
    const uint32_t colour = uint32_t(colourA) | uint32_t(colourB) << 16;
    for (int i = 0; i < 4; ++i) {
        data[8 * index + i] = uint8_t(modulation >> (8 * i));
        data[8 * index + 4 + i] = uint8_t(colour >> (8 * i));
    }
}

// Opaque colours: A is 5-5-4 (shifted up one bit), B 5-5-5.
uint16_t OpaqueA(int r5, int g5, int b4)
{
    return uint16_t(0x8000 | r5 << 10 | g5 << 5 | b4 << 1);
}
uint16_t OpaqueB(int r5, int g5, int b5)
{
    return uint16_t(0x8000 | r5 << 10 | g5 << 5 | b5);
}

Bytes Decode(int32_t w, int32_t h, bool fourBit, const Bytes& data)
{
    Bytes pixels(size_t(w) * h * 4);
    DecodePVRTC(w, h, fourBit, data.data(), data.size(), pixels.data(), w * 4);
    return pixels;
}

Pixel PixelAt(const Bytes& pixels, int32_t w, int x, int y)
{
    const uint8_t* p = &pixels[size_t(y * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(PVRTCDecode, ModulationMixesColourAIntoB)
{
    Bytes data(GetPVRTCDataSize(8, 8, true));
    ASSERT_EQ(data.size(), 32u);
    // Every pixel: modulation 0, 1, 2, 3 by column; A black, B white.
    for (size_t b = 0; b < 4; ++b)
        PutBlock(data, b, 0xE4E4E4E4, OpaqueA(0, 0, 0), OpaqueB(31, 31, 31));
    Bytes pixels = Decode(8, 8, true, data);
    EXPECT_EQ(PixelAt(pixels, 8, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 1, 0), (Pixel{96, 96, 96, 255})); // 3/8
    EXPECT_EQ(PixelAt(pixels, 8, 2, 0), (Pixel{159, 159, 159, 255})); // 5/8
    EXPECT_EQ(PixelAt(pixels, 8, 3, 5), (Pixel{255, 255, 255, 255}));

    // Punch-through mode (flag in bit 0 of colour A): 1 and 2 are halves,
    // 2 transparent.
    for (size_t b = 0; b < 4; ++b)
        PutBlock(data, b, 0xE4E4E4E4, OpaqueA(0, 0, 0) | 1, OpaqueB(31, 31, 31));
    pixels = Decode(8, 8, true, data);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 0), (Pixel{128, 128, 128, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 2, 0), (Pixel{128, 128, 128, 0}));
}

TEST(PVRTCDecode, BlocksAreTwiddledOverTheSmallerDimension)
{
    // 16 x 8 pixels at 4 bits: 4 x 2 blocks, stored y-bit first and the
    // larger dimension's remaining bit on top.
    const int order[8][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    Bytes data(GetPVRTCDataSize(16, 8, true));
    ASSERT_EQ(data.size(), 64u);
    for (size_t i = 0; i < 8; ++i) {
        const int bx = order[i][0], by = order[i][1];
        const uint16_t c = OpaqueB(bx * 8, by * 16, 31);
        PutBlock(data, i, 0xFFFFFFFF, OpaqueA(0, 0, 0), c);
    }
    const Bytes pixels = Decode(16, 8, true, data);
    // A block's centre pixel takes its own colours alone.
    for (int bx = 0; bx < 4; ++bx)
        for (int by = 0; by < 2; ++by) {
            const int r5 = bx * 8, g5 = by * 16;
            EXPECT_EQ(PixelAt(pixels, 16, bx * 4 + 2, by * 4 + 2),
                      (Pixel{r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, 255, 255}))
                << bx << "," << by;
        }
    // Between two centres, half of each.
    EXPECT_EQ(PixelAt(pixels, 16, 4, 2)[0], ((0 + 66) + 1) / 2);
}

TEST(PVRTCDecode, TwoBitBlocksInBothModulationModes)
{
    Bytes data(GetPVRTCDataSize(16, 8, false));
    ASSERT_EQ(data.size(), 32u);
    // One bit per pixel: alternate columns white and black.
    for (size_t b = 0; b < 4; ++b)
        PutBlock(data, b, 0x55555555, OpaqueA(0, 0, 0), OpaqueB(31, 31, 31));
    Bytes pixels = Decode(16, 8, false, data);
    EXPECT_EQ(PixelAt(pixels, 16, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 16, 1, 3), (Pixel{0, 0, 0, 255}));

    // Checkerboard: stored values all 3, so the interpolated ones are too.
    for (size_t b = 0; b < 4; ++b)
        PutBlock(data, b, 0xFFFFFFFF, OpaqueA(0, 0, 0) | 1, OpaqueB(31, 31, 31));
    pixels = Decode(16, 8, false, data);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(PixelAt(pixels, 16, x, y), (Pixel{255, 255, 255, 255})) << x << "," << y;
}

TEST(PVRTCDecode, SmallImagesUseTheWholeMinimumGrid)
{
    EXPECT_EQ(GetPVRTCDataSize(1, 1, true), 32u);
    EXPECT_EQ(GetPVRTCDataSize(1, 1, false), 32u);
    EXPECT_EQ(GetPVRTCDataSize(17, 4, true), 8u * 2 * 8); // 5 columns -> 8
    EXPECT_EQ(GetPVRTCDataSize(0, 4, true), 0u);
    Bytes data(32);
    for (size_t b = 0; b < 4; ++b)
        PutBlock(data, b, 0, OpaqueA(31, 0, 0), OpaqueB(0, 0, 31));
    EXPECT_EQ(Decode(3, 2, true, data)[0], 255);
    Bytes pixels(4);
    EXPECT_THROW(DecodePVRTC(1, 1, true, data.data(), 31, pixels.data(), 4), CException);
    EXPECT_THROW(DecodePVRTC(-1, 1, true, data.data(), 32, pixels.data(), 4), CException);
}
