// A control point of a spline as scene documents store it: two tangent
// handles and the position, all absolute 3-D points, and two further floats
// that transforms leave alone (11 floats, 44 bytes).
#pragma once

#include "engine/reflection/Vector3.h"

#include <vector>

namespace Engine {
namespace Geometry {

class CMatrix;

struct CSplinePoint
{
    CVector3 inHandle;
    CVector3 outHandle;
    CVector3 position;
    float extra[2] = {0.0f, 0.0f};
};
static_assert(sizeof(CSplinePoint) == 44, "a spline point is 11 floats");

// Transforms the three points of every spline point by the matrix (with its
// translation).
void TransformSplinePoints(const CMatrix& matrix, std::vector<CSplinePoint>& points);

} // namespace Geometry
} // namespace Engine
