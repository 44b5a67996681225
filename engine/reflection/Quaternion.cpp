/*
 * Converts axis-angle and Euler rotations to quaternions, and quaternions back to axis-angle, with
 * angles in radians.
 */
#include "engine/reflection/Quaternion.h"

#include "engine/reflection/AXYZ.h"

#include <cmath>

namespace Engine {
namespace Geometry {

CQuaternion CQuaternion::FromAxisAngle(const CAXYZ& rotation)
{
    const float half = rotation.angle / 2;
    const float s = std::sin(half);
    return CQuaternion(std::cos(half), rotation.x * s, rotation.y * s, rotation.z * s);
}

CQuaternion CQuaternion::FromEuler(float a, float b, float c)
{
    const float sa = std::sin(a / 2), ka = std::cos(a / 2);
    const float sb = std::sin(b / 2), kb = std::cos(b / 2);
    const float sc = std::sin(c / 2), kc = std::cos(c / 2);
    // With b and c zero this reduces to (ka, sa, 0, 0), the plain rotation about X.
    return CQuaternion(ka * kb * kc + sa * sb * sc, sa * kb * kc - ka * sb * sc, ka * sb * kc + sa * kb * sc,
                       ka * kb * sc - sa * sb * kc);
}

CAXYZ CAXYZ::FromQuaternion(const CQuaternion& q)
{
    const float half = std::acos(q.w);
    const float s = std::sin(half);
    // Near a zero angle the divisions below would blow up. The negated test also catches NaN,
    // which acos gives when rounding pushes w past 1.
    if (!(std::fabs(s) > 0.0001f))
        return CAXYZ(0.0f, 0.0f, 0.0f, 0.0f);
    return CAXYZ(2 * half, q.x / s, q.y / s, q.z / s);
}

} // namespace Geometry
} // namespace Engine
