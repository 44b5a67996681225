#include "engine/graphics/DXTCodec.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::vector<int>;

Pixel At(const uint8_t* rgba, int i)
{
    return {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
}

// Colour half of a block: two 5-6-5 colours, then pixel i takes index i % 4.
Bytes ColourBlock(uint16_t c0, uint16_t c1)
{
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), 0xE4, 0xE4, 0xE4, 0xE4};
}

} // namespace

TEST(DXTDecode, DXT1WithEqualColoursHasTransparentBlackFourthEntry)
{
    uint8_t rgba[64];
    DecodeDXTBlock(0, ColourBlock(0xF800, 0xF800).data(), rgba);
    EXPECT_EQ(At(rgba, 0), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 1), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 2), (Pixel{248, 0, 0, 255})); // (a + b) / 2
    EXPECT_EQ(At(rgba, 3), (Pixel{0, 0, 0, 0}));
}

TEST(DXTDecode, FourColourModeInterpolatesThirds)
{
    uint8_t rgba[64];
    DecodeDXTBlock(0, ColourBlock(0xFFFF, 0x0000).data(), rgba);
    EXPECT_EQ(At(rgba, 0), (Pixel{248, 252, 248, 255}));
    EXPECT_EQ(At(rgba, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 2), (Pixel{165, 168, 165, 255})); // (2a + b + 1) / 3
    EXPECT_EQ(At(rgba, 3), (Pixel{83, 84, 83, 255})); // (a + 2b + 1) / 3

    // DXT3 and DXT5 colours never take the three-colour mode.
    Bytes dxt3(8, 0xFF);
    const Bytes colours = ColourBlock(0x0000, 0xFFFF);
    dxt3.insert(dxt3.end(), colours.begin(), colours.end());
    DecodeDXTBlock(2, dxt3.data(), rgba);
    EXPECT_EQ(At(rgba, 3), (Pixel{165, 168, 165, 255}));
}

TEST(DXTDecode, ExplicitAndInterpolatedAlpha)
{
    uint8_t rgba[64];
    Bytes dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}; // nibbles 0..15
    const Bytes colours = ColourBlock(0xFFFF, 0xFFFF);
    dxt3.insert(dxt3.end(), colours.begin(), colours.end());
    DecodeDXTBlock(2, dxt3.data(), rgba);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba[4 * i + 3], i * 17);

    // Indices 0..7 for pixels 0..7 (3 bits each), the rest 0.
    const Bytes indices = {0x88, 0xC6, 0xFA, 0, 0, 0};
    Bytes dxt5 = {200, 60};
    dxt5.insert(dxt5.end(), indices.begin(), indices.end());
    dxt5.insert(dxt5.end(), colours.begin(), colours.end());
    DecodeDXTBlock(4, dxt5.data(), rgba);
    const int eight[8] = {200, 60, 180, 160, 140, 120, 100, 80}; // (k a0 + (7 - k) a1 + 3) / 7
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rgba[4 * i + 3], eight[i]) << i;
    dxt5[0] = 60;
    dxt5[1] = 200;
    DecodeDXTBlock(4, dxt5.data(), rgba);
    const int six[8] = {60, 200, 88, 116, 144, 172, 0, 255}; // (k a0 + (5 - k) a1 + 2) / 5
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rgba[4 * i + 3], six[i]) << i;
}

TEST(DXTDecode, EdgeBlocksStopAtTheImage)
{
    // 5 x 3 pixels: two blocks wide, one high; rows 24 bytes apart.
    Bytes blocks = ColourBlock(0xF800, 0xF800);
    const Bytes second = ColourBlock(0x001F, 0x001F);
    blocks.insert(blocks.end(), second.begin(), second.end());
    Bytes pixels(24 * 2 + 20, 0xCD);
    DecodeDXT(5, 3, 0, blocks.data(), blocks.size(), pixels.data(), 24);
    EXPECT_EQ(At(pixels.data(), 4), (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(At(pixels.data() + 48, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(pixels.data(), 5), (Pixel{0xCD, 0xCD, 0xCD, 0xCD})); // padding untouched
}

TEST(DXTDecode, ShortDataAndBadKindsThrow)
{
    Bytes blocks(31), pixels(5 * 5 * 4);
    EXPECT_THROW(DecodeDXT(5, 5, 0, blocks.data(), blocks.size(), pixels.data(), 20), CException);
    EXPECT_THROW(DecodeDXT(1, 1, 5, blocks.data(), blocks.size(), pixels.data(), 4), CException);
    EXPECT_THROW(DecodeDXT(-4, 1, 0, blocks.data(), blocks.size(), pixels.data(), 4), CException);
    EXPECT_THROW(CompressDXT(4, 4, 4, pixels.data(), 16, blocks.data(), 15), CException);
    EXPECT_NO_THROW(DecodeDXT(4, 4, 3, blocks.data(), 16, pixels.data(), 16));
}

TEST(DXTCompress, RoundTripStaysWithinTheCodecBound)
{
    // A smooth image: within one block every channel moves along a line, which
    // DXT5 holds to the 5-6-5 step plus rounding of the interpolation.
    const int w = 18, h = 10;
    for (int kind : {0, 2, 4}) {
        Bytes image(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &image[size_t(y * w + x) * 4];
                p[0] = uint8_t(x * 13);
                p[1] = uint8_t(255 - x * 13);
                p[2] = uint8_t(40);
                p[3] = kind == 0 ? 255 : uint8_t(y * 25); // DXT1 alpha is all or nothing
            }
        Bytes blocks(GetDXTDataSize(w, h, kind));
        CompressDXT(w, h, kind, image.data(), w * 4, blocks.data(), blocks.size());
        Bytes decoded(image.size());
        DecodeDXT(w, h, kind, blocks.data(), blocks.size(), decoded.data(), w * 4);
        int worstColour = 0, worstAlpha = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            const int error = std::abs(int(image[i]) - int(decoded[i]));
            if (i % 4 == 3)
                worstAlpha = std::max(worstAlpha, error);
            else
                worstColour = std::max(worstColour, error);
        }
        EXPECT_LE(worstColour, 12) << "DXT" << kind + 1;
        if (kind != 0) {
            // DXT3: half a step of 17; DXT5: half a step of the interpolation.
            EXPECT_LE(worstAlpha, 8) << "DXT" << kind + 1;
        }
    }
}
