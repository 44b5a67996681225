// The engine colour: four float channels kept within [0, 1], with a packed
// 32-bit form that has red in the low byte and alpha in the high byte
// (0xAABBGGRR as a number; in memory the bytes red, green, blue, alpha).
#pragma once

#include <cstdint>

namespace Engine {

// One channel as the colour packs it: times 255.5, truncated toward zero and
// limited to 0..255 (0.5 gives 127). The range test comes before the
// conversion, so a NaN (0) or a huge or infinite channel never reaches the
// integer cast. Inline, so that the renderers pack their clear colour by it
// without linking the reflection library.
inline uint32_t PackColorChannel(float value)
{
    const float scaled = value * 255.5f;
    if (!(scaled > 0.0f)) // below zero or NaN
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint32_t(scaled);
}

class CColor
{
public:
    CColor() = default;
    // Stores the channels, then clamps them.
    CColor(float red, float green, float blue, float alpha);
    explicit CColor(uint32_t packed) { FromPacked(packed); }

    // Every channel below 0 becomes 0, above 1 becomes 1; NaN becomes 0 so
    // that a colour is always a number.
    void Clamp();
    // Each byte times the float nearest to 1/255, red from the low byte.
    void FromPacked(uint32_t packed);
    // Each channel by PackColorChannel, red in the low byte.
    uint32_t GetPacked() const;
    uint32_t ToPacked() const { return GetPacked(); }

    bool operator==(const CColor& other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }
    bool operator!=(const CColor& other) const { return !(*this == other); }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// White with the given alpha, packed as GetPacked packs it (an alpha
// outside 0..1 clamped): the tint of sprites and texts that fade.
inline uint32_t WhiteWithAlpha(float alpha)
{
    return CColor(1.0f, 1.0f, 1.0f, alpha).GetPacked();
}

} // namespace Engine
