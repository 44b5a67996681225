/*
 * Pins down the noise functions by their results: exact gradients, zeros at whole numbers, close
 * neighbouring samples and an integral that agrees with a sum of Noise1D. The gradients are
 * compared exactly, so a different seed or draw order fails here. The integral is then measured
 * against Noise1D, which the test before it checks alone.
 */
#include "engine/reflection/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Engine::Geometry;

TEST(GeometryNoise, GradientsComeFromThePrivateGenerator)
{
    // The first draws of the ×214013 + 2531011 generator seeded with 548485.
    EXPECT_EQ(GetNoiseGradient(0), -0.642578125f);
    EXPECT_EQ(GetNoiseGradient(1), -0.6171875f);
    EXPECT_EQ(GetNoiseGradient(2), 0.615234375f);
}

TEST(GeometryNoise, DoesNotTouchTheLibraryGenerator)
{
    std::srand(77);
    const int first = std::rand();
    // Reseeding replays the sequence, so the next rand() equals first unless the noise calls drew
    // from it or reseeded it.
    std::srand(77);
    NoiseIntegral(0.25f, 3.5f);
    Noise1D(0.5f);
    EXPECT_EQ(std::rand(), first);
}

TEST(GeometryNoise, ZeroOnTheLatticeAndContinuous)
{
    for (int k = -20; k <= 20; ++k)
        EXPECT_EQ(Noise1D(float(k)), 0.0f) << k;
    for (float x : {0.5f, 3.25f, -7.75f}) {
        const float v = Noise1D(x);
        EXPECT_LE(std::fabs(v), 1.0f);
        EXPECT_NEAR(Noise1D(x + 1.0f / 1024), v, 0.01f);
    }
    EXPECT_NEAR(Noise1D(4.0f - 1.0f / 1024), 0.0f, 0.01f);
    EXPECT_EQ(Noise1D(std::nanf("")), 0.0f);
    // At this size a float has no fractional part, so it is a lattice point.
    EXPECT_EQ(Noise1D(1e30f), 0.0f);
}

TEST(GeometryNoise, IntegralMatchesSumOfSamples)
{
    EXPECT_EQ(NoiseIntegral(2.5f, 2.5f), 0.0f);
    // Swapping the limits does not flip the sign.
    EXPECT_EQ(NoiseIntegral(1.25f, 7.5f), NoiseIntegral(7.5f, 1.25f));
    // A plain midpoint sum at the noise's own resolution.
    for (auto range : {std::make_pair(0.25f, 0.75f), std::make_pair(-3.5f, 9.25f), std::make_pair(2.0f, 3.0f)}) {
        // From 0.25 to 0.75 this gives 512 steps, each 1/1024 wide.
        const int steps = int((range.second - range.first) * 1024);
        double sum = 0;
        for (int i = 0; i < steps; ++i)
            sum += Noise1D(range.first + (i + 0.5f) / 1024);
        EXPECT_NEAR(NoiseIntegral(range.first, range.second), sum / 1024, 1e-3) << range.first;
    }
    // Long spans cost nothing and stay finite.
    EXPECT_TRUE(std::isfinite(NoiseIntegral(-1e9f, 1e9f)));
}
