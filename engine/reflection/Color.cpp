#include "engine/reflection/Color.h"

namespace Engine {
namespace {

float ClampChannel(float value)
{
    if (!(value > 0.0f)) // below zero or NaN
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The channels are public and may hold anything; the range test comes before
// the conversion, so an out-of-range float never reaches the integer cast.
uint32_t PackChannel(float value)
{
    const float scaled = value * 255.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint32_t(scaled);
}

} // namespace

CColor::CColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
{
    Clamp();
}

void CColor::Clamp()
{
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
    a = ClampChannel(a);
}

void CColor::FromPacked(uint32_t packed)
{
    const float scale = 0.003921568859368563f; // the float nearest to 1/255
    r = float(packed & 0xFF) * scale;
    g = float((packed >> 8) & 0xFF) * scale;
    b = float((packed >> 16) & 0xFF) * scale;
    a = float((packed >> 24) & 0xFF) * scale;
}

uint32_t CColor::GetPacked() const
{
    return PackChannel(r) | PackChannel(g) << 8 | PackChannel(b) << 16 | PackChannel(a) << 24;
}

} // namespace Engine
