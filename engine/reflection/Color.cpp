#include "engine/reflection/Color.h"

namespace Engine {
namespace {

float ClampChannel(float value)
{
    if (!(value > 0.0f)) // below zero or NaN
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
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
    // The channels are public and may hold anything: the packer takes any float.
    return PackColorChannel(r) | PackColorChannel(g) << 8 | PackColorChannel(b) << 16 | PackColorChannel(a) << 24;
}

} // namespace Engine
