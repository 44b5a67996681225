/*
 * Checks that an image encoded and decoded again keeps its size and pixel bytes, and that damaged
 * or absent data is refused.
 */
#include "engine/resources/ParticleImages.h"

#include <gtest/gtest.h>

namespace {

using Engine::Resources::DecodeParticleImage;
using Engine::Resources::EncodeParticleImage;

TEST(ParticleImages, FramesWrittenByTheEncoderReadBackPixelForPixel)
{
    std::vector<uint8_t> pixels;
    // 24 bytes, 5 to 235 in steps of 10: all differ, so a swapped channel or row shows.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        pixels.push_back(uint8_t(i * 10 + 5));
    const std::vector<uint8_t> file = EncodeParticleImage(pixels.data(), 3, 2);
    LumoParticles::SDecodedImage image;
    ASSERT_TRUE(DecodeParticleImage(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, pixels);

    // Half the file keeps a valid beginning, unlike the three stray bytes.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{1, 2, 3}, cut}) {
        LumoParticles::SDecodedImage none;
        EXPECT_FALSE(DecodeParticleImage(bad.data(), bad.size(), none));
    }
    EXPECT_FALSE(DecodeParticleImage(nullptr, 0, image));
}

} // namespace
