// Rotation quaternion (w, x, y, z).
#pragma once

namespace Engine {
namespace Geometry {

class CAXYZ;

class CQuaternion
{
public:
    CQuaternion() = default;
    CQuaternion(float pw, float px, float py, float pz) : w(pw), x(px), y(py), z(pz) {}

    // w = cos(angle/2), (x, y, z) = axis · sin(angle/2); the axis is taken
    // as given, not normalised.
    static CQuaternion FromAxisAngle(const CAXYZ& rotation);
    // Rotation about X by a, then about Y by b, then about Z by c.
    static CQuaternion FromEuler(float a, float b, float c);

    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace Geometry
} // namespace Engine
