// The scene the sprite benchmarks draw on every renderer they compare: 32 x 32
// sprites at seeded positions inside an 800 x 600 target, all with the same
// pixels, so that the figures of different benchmarks stay comparable.
#pragma once

#include <cstdint>
#include <vector>

namespace BenchSupport {

constexpr int kSceneWidth = 800, kSceneHeight = 600, kSceneSprite = 32;

struct SPosition
{
    int x, y;
};

// The first count positions; every call gives the same sequence.
inline const std::vector<SPosition>& Positions(int count)
{
    static std::vector<SPosition> positions;
    if (int(positions.size()) < count) {
        positions.clear();
        uint32_t s = 12345;
        for (int i = 0; i < count; ++i) {
            s = s * 1664525u + 1013904223u;
            const int x = int((s >> 8) % uint32_t(kSceneWidth - kSceneSprite + 1));
            s = s * 1664525u + 1013904223u;
            const int y = int((s >> 8) % uint32_t(kSceneHeight - kSceneSprite + 1));
            positions.push_back({x, y});
        }
    }
    return positions;
}

// Bytes red, green, blue, alpha.
inline std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> pixels(kSceneSprite * kSceneSprite);
    for (int y = 0; y < kSceneSprite; ++y)
        for (int x = 0; x < kSceneSprite; ++x) {
            const uint32_t alpha = uint32_t((x + y) * 255 / (2 * (kSceneSprite - 1)));
            pixels[size_t(y * kSceneSprite + x)] = uint32_t(x * 8) | uint32_t(y * 8) << 8 | 0x80u << 16 | alpha << 24;
        }
    return pixels;
}

} // namespace BenchSupport
