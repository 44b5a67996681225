// Three-component float vector: points and directions in 3-D.
#pragma once

namespace Engine {
class CArchive;

namespace Geometry {

class CVector3
{
public:
    CVector3() = default;
    CVector3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    CVector3 operator+(const CVector3& o) const { return CVector3(x + o.x, y + o.y, z + o.z); }
    CVector3 operator-(const CVector3& o) const { return CVector3(x - o.x, y - o.y, z - o.z); }

    bool operator==(const CVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CVector3& o) const { return !(*this == o); }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Archive encoding: x, y, z as 32-bit floats.
CArchive& operator<<(CArchive& archive, const CVector3& v);
CArchive& operator>>(CArchive& archive, CVector3& v);

} // namespace Geometry
} // namespace Engine
