// Four-component float vector; animated objects also keep their colours in it.
#pragma once

namespace Engine {
namespace Geometry {

class CVector4
{
public:
    CVector4() = default;
    CVector4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}

    CVector4 operator+(const CVector4& o) const { return CVector4(x + o.x, y + o.y, z + o.z, w + o.w); }
    CVector4 operator-(const CVector4& o) const { return CVector4(x - o.x, y - o.y, z - o.z, w - o.w); }

    bool operator==(const CVector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const CVector4& o) const { return !(*this == o); }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

} // namespace Geometry
} // namespace Engine
