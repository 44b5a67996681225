// Axis-angle rotation: an angle in radians about the axis (x, y, z).
#pragma once

namespace Engine {
namespace Geometry {

class CQuaternion;

class CAXYZ
{
public:
    CAXYZ() = default;
    CAXYZ(float pAngle, float px, float py, float pz) : angle(pAngle), x(px), y(py), z(pz) {}

    // angle = 2·acos(w); the axis is (x, y, z) / sin(acos(w)), or all four
    // fields are 0 when that sine is too small to divide by.
    static CAXYZ FromQuaternion(const CQuaternion& q);

    bool operator==(const CAXYZ& o) const { return angle == o.angle && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CAXYZ& o) const { return !(*this == o); }

    float angle = 0.0f;
    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace Geometry
} // namespace Engine
