#include "engine/graphics/TextureOpacity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Engine::Graphics;

namespace {

// 32 x 32 pixels of bytes red, green, blue, alpha: opaque but for a
// transparent 16 x 16 square at (8, 8) and one half-transparent texel at
// (30, 1).
std::vector<uint8_t> Frame()
{
    std::vector<uint8_t> pixels(32 * 32 * 4, 0x80);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool hole = x >= 8 && x < 24 && y >= 8 && y < 24;
            pixels[size_t(y * 32 + x) * 4 + 3] = hole ? 0 : 255;
        }
    pixels[size_t(1 * 32 + 30) * 4 + 3] = 128;
    return pixels;
}

TEST(TextureOpacity, RectanglesAreJudgedByTheirCells)
{
    const std::vector<uint8_t> pixels = Frame();
    const auto map = CTextureOpacity::FromPixels(pixels.data(), pixels.size(), 0, PixelFormatA8B8G8R8, 32, 32);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetWidth(), 32);
    EXPECT_EQ(map->GetHeight(), 32);
    struct SCase
    {
        int x0, y0, x1, y1;
        CTextureOpacity::EKind kind;
    } cases[] = {
        {0, 8, 8, 32, CTextureOpacity::Opaque}, // the left edge
        {8, 8, 24, 24, CTextureOpacity::Transparent}, // the hole
        {10, 10, 12, 12, CTextureOpacity::Transparent}, {0, 0, 32, 32, CTextureOpacity::Mixed},
        {7, 8, 24, 24, CTextureOpacity::Mixed}, // one opaque column more
        {24, 0, 32, 8, CTextureOpacity::Mixed}, // the half-transparent texel's cell
        {24, 0, 28, 4, CTextureOpacity::Mixed}, // its cell, though not the texel
        {-1, 8, 8, 32, CTextureOpacity::Mixed}, // outside: wrapped or clamped by the device
        {0, 8, 8, 33, CTextureOpacity::Mixed},          {4, 4, 4, 8, CTextureOpacity::Mixed}, // empty
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        EXPECT_EQ(map->Classify(c.x0, c.y0, c.x1, c.y1), c.kind);
    }
}

// Zero texels are known when asked for: a transparent texel whose colour
// bytes are not 0 is not one.
TEST(TextureOpacity, ZerosAreKnownByTheirCellsWhenAskedFor)
{
    std::vector<uint8_t> pixels = Frame();
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            std::fill_n(&pixels[size_t(y * 32 + x) * 4], 4, uint8_t(0));
    pixels[size_t(20 * 32 + 20) * 4 + 1] = 1; // green 1, alpha 0
    const auto plain = CTextureOpacity::FromPixels(pixels.data(), pixels.size(), 0, PixelFormatA8B8G8R8, 32, 32);
    const auto zeros = CTextureOpacity::FromPixels(pixels.data(), pixels.size(), 0, PixelFormatA8B8G8R8, 32, 32, true);
    ASSERT_TRUE(plain && zeros);
    EXPECT_FALSE(plain->IsZero(8, 8, 16, 16)) << "not asked for";
    EXPECT_TRUE(zeros->IsZero(8, 8, 16, 16));
    EXPECT_TRUE(zeros->IsZero(9, 17, 15, 23));
    EXPECT_FALSE(zeros->IsZero(16, 16, 24, 24)) << "the green texel's cell";
    EXPECT_FALSE(zeros->IsZero(7, 8, 16, 16)) << "an opaque column";
    EXPECT_FALSE(zeros->IsZero(-8, 8, 0, 16)) << "outside";
    EXPECT_EQ(zeros->Classify(16, 16, 24, 24), CTextureOpacity::Transparent);
}

TEST(TextureOpacity, AlphaIsReadAsTheFormatHoldsIt)
{
    // A 16-bit format with 4 alpha bits in the low nibble, rows 6 bytes
    // apart: full alpha is 0xF, whatever the other bits hold.
    std::vector<uint8_t> rows = {0xFF, 0x00, 0x0F, 0xF0, 0xEE, 0xEE, 0x0F, 0x00, 0x0F, 0x00, 0xEE, 0xEE};
    auto map = CTextureOpacity::FromPixels(rows.data(), rows.size(), 6, PixelFormatR4G4B4A4, 2, 2);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Classify(0, 0, 2, 2), CTextureOpacity::Opaque);
    rows[8] = 0x0E;
    map = CTextureOpacity::FromPixels(rows.data(), rows.size(), 6, PixelFormatR4G4B4A4, 2, 2);
    EXPECT_EQ(map->Classify(0, 0, 2, 2), CTextureOpacity::Mixed);

    // Without alpha bits the device reads every texel as opaque.
    const std::vector<uint8_t> rgb(3 * 4 * 4, 0);
    const auto solid = CTextureOpacity::FromPixels(rgb.data(), rgb.size(), 0, PixelFormatR8G8B8, 4, 4);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->Classify(0, 0, 4, 4), CTextureOpacity::Opaque);

    // Compressed pixels, too few pixels, or none: nothing is known.
    EXPECT_FALSE(CTextureOpacity::FromPixels(rgb.data(), rgb.size(), 0, PixelFormatDXT1, 4, 4));
    EXPECT_FALSE(CTextureOpacity::FromPixels(rgb.data(), rgb.size() - 1, 0, PixelFormatR8G8B8, 4, 4));
    EXPECT_FALSE(CTextureOpacity::FromPixels(rows.data(), rows.size(), 3, PixelFormatR4G4B4A4, 2, 2));
    EXPECT_FALSE(CTextureOpacity::FromPixels(nullptr, 0, 0, PixelFormatR8G8B8, 4, 4));
}

} // namespace
