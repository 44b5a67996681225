#include "engine/reflection/Vector2.h"

#include "engine/reflection/Vector3.h"

#include <cstdint>

namespace Engine {
namespace Geometry {
namespace {

int32_t RoundCoordinate(float value)
{
    const double rounded = std::floor(double(value) + 0.5);
    if (!(rounded >= double(INT32_MIN)))
        return INT32_MIN; // also NaN: a defined result instead of an undefined cast
    if (rounded > double(INT32_MAX))
        return INT32_MAX;
    return int32_t(rounded);
}

} // namespace

CVector2::CVector2(const CVector3& v) : x(v.x), y(v.y) {}

CPoint RoundToPoint(const CVector2& v)
{
    return CPoint(RoundCoordinate(v.x), RoundCoordinate(v.y));
}

} // namespace Geometry
} // namespace Engine
