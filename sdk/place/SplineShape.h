// Spline shapes: the Bezier points of a spline object and the mask shape of
// any other place object, with the automatic handle placement and the points
// chunk (0xCACA).
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CArchive;
namespace Geometry {
class CMatrix;
}
} // namespace Engine

namespace PlaceSDK {

class CPlaceObject;

// Handles are control points in the same space as the position.
struct CPlaceSplinePoint
{
    // Handle modes.
    static constexpr int32_t kModeAuto = 1; // a third of the way to the neighbour
    static constexpr int32_t kModeSmooth = 2; // out handle mirrors the in handle

    Engine::Geometry::CVector3 position;
    Engine::Geometry::CVector3 inHandle;
    Engine::Geometry::CVector3 outHandle;
    int32_t inMode = kModeSmooth;
    int32_t outMode = kModeSmooth;
};
static_assert(sizeof(CPlaceSplinePoint) == 44, "a spline point is eleven four-byte values");

class CPlaceSplineShape
{
public:
    static constexpr uint32_t kChunkId = 0xCACA;
    static constexpr uint32_t kChunkVersion = 258;

    Engine::CString m_name;
    std::vector<CPlaceSplinePoint> m_points;
    bool m_closed = true;
};

// A point at the origin with both modes smooth; returns it.
CPlaceSplinePoint& AppendDefaultPoint(CPlaceSplineShape& shape);
CPlaceSplinePoint& AppendPoint(CPlaceSplineShape& shape, const CPlaceSplinePoint& point);
// The handles of the segment that starts at point k.
void SegmentHandles(CPlaceSplineShape& shape, int k);
// Places the automatic handles and mirrors the smooth ones.
void UpdateHandles(CPlaceSplineShape& shape);
// The points chunk; reading appends to the points there are.
void Serialize(Engine::CArchive& archive, CPlaceSplineShape& shape);
// Old files kept the points in the parent's place coordinates: maps them
// into the object's unit space (where its local transform applies).
void ConvertToUnitSpace(CPlaceSplineShape& shape, const CPlaceObject& object);
// Maps positions and handles as points.
void TransformShape(CPlaceSplineShape& shape, const Engine::Geometry::CMatrix& matrix);

} // namespace PlaceSDK
