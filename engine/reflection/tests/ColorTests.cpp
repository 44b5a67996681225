#include "engine/reflection/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Engine::CColor;

TEST(ColorType, ConstructorClampsAndPacks)
{
    const CColor c(1.2f, -0.5f, 0.5f, 1.0f);
    EXPECT_EQ(c, CColor(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    // 0.5 × 255.5 = 127.75 truncates to 127.
    EXPECT_EQ(c.GetPacked(), 0xFF7F00FFu);
    EXPECT_EQ(CColor(1, 1, 1, 1).ToPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(CColor().GetPacked(), 0u);
}

TEST(ColorType, FromPackedScalesEachByte)
{
    const CColor c(0x80FF0000u);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_NEAR(c.a, 0.50196f, 1e-5);
    // Red comes from the low byte.
    EXPECT_FLOAT_EQ(CColor(0x000000FFu).r, 1.0f);
    // Every byte survives the round trip.
    for (uint32_t v : {0x00000000u, 0x01020304u, 0x7F80FE01u, 0xFFFFFFFFu})
        EXPECT_EQ(CColor(v).GetPacked(), v) << std::hex << v;
}

TEST(ColorType, OutOfRangeAndNaNChannelsPackSafely)
{
    CColor c;
    c.r = std::numeric_limits<float>::quiet_NaN();
    c.g = 1e30f;
    c.b = -1e30f;
    c.a = std::numeric_limits<float>::infinity();
    EXPECT_EQ(c.GetPacked(), 0xFF00FF00u);
    c.Clamp();
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
}

// The faded white every screen and the board draw with rounds as the packing
// does: 0.5 gives 127 (rounding to nearest would give 128), and an alpha out
// of range or NaN clamps.
TEST(ColorType, WhiteWithAlphaPacksAsTheColourDoes)
{
    const struct
    {
        float alpha;
        uint32_t packed;
    } cases[] = {
        {0.0f, 0x00FFFFFFu},
        {0.5f, 0x7FFFFFFFu},
        {0.3f, 0x4CFFFFFFu},
        {1.0f, 0xFFFFFFFFu},
        {1.5f, 0xFFFFFFFFu},
        {-0.25f, 0x00FFFFFFu},
        {std::numeric_limits<float>::quiet_NaN(), 0x00FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::WhiteWithAlpha(c.alpha), c.packed) << c.alpha;
}
