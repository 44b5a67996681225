/*
 * Places Bezier handles, reads and writes the points chunk and maps points between spaces.
 * UpdateHandles walks the points and leaves automatic handles to SegmentHandles, which works from
 * the two positions of a segment. Reading appends to the shape and then runs UpdateHandles over
 * the old and new points together, so handles can differ from the stored ones. Handles are
 * absolute points, not offsets, so both mappings move them exactly as they move positions.
 */
#include "sdk/place/SplineShape.h"

#include "engine/core/Archive.h"
#include "engine/reflection/Matrix.h"
#include "engine/reflection/Vector3.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceException.h"
#include "sdk/place/PlaceObject.h"

#include <cmath>

using Engine::CArchive;
using Engine::Geometry::CVector3;

namespace PlaceSDK {

namespace {

// (2·a + b) · 0.33333334 per component, in single precision.
CVector3 Third(const CVector3& a, const CVector3& b)
{
    const float third = 0.33333334f;
    return CVector3((2.0f * a.x + b.x) * third, (2.0f * a.y + b.y) * third, (2.0f * a.z + b.z) * third);
}

// Points of two-dimensional shapes are stored without z.
CVector3 ReadSplineVector(CArchive& ar, bool threeD)
{
    CVector3 v;
    if (threeD) {
        ar >> v;
    } else {
        v.x = ar.ReadFloat();
        v.y = ar.ReadFloat();
    }
    return v;
}

} // namespace

CPlaceSplinePoint& AppendDefaultPoint(CPlaceSplineShape& shape)
{
    shape.m_points.emplace_back();
    return shape.m_points.back();
}

CPlaceSplinePoint& AppendPoint(CPlaceSplineShape& shape, const CPlaceSplinePoint& point)
{
    // Copied first because the argument may be an element of this same vector, and growing the
    // vector would leave that reference dangling.
    CPlaceSplinePoint copy = point;
    CPlaceSplinePoint& added = AppendDefaultPoint(shape);
    added = copy;
    return added;
}

void SegmentHandles(CPlaceSplineShape& shape, int k)
{
    const int count = int(shape.m_points.size());
    if (k < 0 || k >= count)
        return;
    int next = k + 1;
    // Past the last point a closed shape wraps to point 0. An open one uses the last point as both
    // ends, which puts its automatic handles on its own position.
    if (next >= count)
        next = shape.m_closed ? 0 : count - 1;
    CPlaceSplinePoint& from = shape.m_points[size_t(k)];
    CPlaceSplinePoint& to = shape.m_points[size_t(next)];
    if (to.inMode == CPlaceSplinePoint::kModeAuto)
        to.inHandle = Third(to.position, from.position);
    if (from.outMode == CPlaceSplinePoint::kModeAuto)
        from.outHandle = Third(from.position, to.position);
}

void UpdateHandles(CPlaceSplineShape& shape)
{
    const int count = int(shape.m_points.size());
    for (int i = 0; i < count; ++i) {
        // The in handle belongs to the segment before this point. For point 0 of an open shape
        // there is none: segment 0 is placed instead, and the in handle of point 0 keeps its
        // value.
        if (shape.m_points[size_t(i)].inMode == CPlaceSplinePoint::kModeAuto)
            SegmentHandles(shape, i > 0 ? i - 1 : (shape.m_closed ? count - 1 : 0));
        if (shape.m_points[size_t(i)].outMode == CPlaceSplinePoint::kModeAuto)
            SegmentHandles(shape, i);
        CPlaceSplinePoint& point = shape.m_points[size_t(i)];
        // One smooth mode is enough. With position 1 and in handle 0 the out handle becomes 2 * 1
        // - 0 = 2. This follows the automatic step because it needs the final in handle.
        if (point.inMode == CPlaceSplinePoint::kModeSmooth || point.outMode == CPlaceSplinePoint::kModeSmooth)
            point.outHandle =
                CVector3(2.0f * point.position.x - point.inHandle.x, 2.0f * point.position.y - point.inHandle.y,
                         2.0f * point.position.z - point.inHandle.z);
    }
}

void Serialize(CArchive& ar, CPlaceSplineShape& shape)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(CPlaceSplineShape::kChunkId, CPlaceSplineShape::kChunkVersion);
        ar.WriteInt32(int32_t(shape.m_points.size()));
        ar.WriteBool(shape.m_closed);
        ar.BeginChunk(0x100, 1);
        ar.EndChunk();
        for (const CPlaceSplinePoint& point : shape.m_points) {
            ar << point.inHandle << point.outHandle << point.position;
            ar.WriteInt32(point.inMode);
            ar.WriteInt32(point.outMode);
        }
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != CPlaceSplineShape::kChunkId)
        throw CPlaceException("Invalid spline shape chunk");
    const bool threeD = header.version >= 258;
    const int32_t count = ar.ReadInt32();
    const bool closed = ar.ReadBool();
    SkipBytes(ar, ar.ReadChunkHeader().size);
    // A point takes nine floats and two integers, 44 bytes, or six floats and two integers, 32
    // bytes, without z.
    CheckCount(ar, count, threeD ? 44 : 32);
    for (int32_t i = 0; i < count; ++i) {
        CPlaceSplinePoint& point = AppendDefaultPoint(shape);
        point.inHandle = ReadSplineVector(ar, threeD);
        point.outHandle = ReadSplineVector(ar, threeD);
        point.position = ReadSplineVector(ar, threeD);
        point.inMode = ar.ReadInt32();
        point.outMode = ar.ReadInt32();
    }
    // An empty chunk leaves the shape's own closed state alone.
    if (count > 0)
        shape.m_closed = closed;
    UpdateHandles(shape);
}

void ConvertToUnitSpace(CPlaceSplineShape& shape, const CPlaceObject& object)
{
    const CPlaceRect& rect = *object.GetRect();
    const CVector3 scaled = rect.GetScaledSize();
    // A zero size would divide by zero: the local transform's rule applies.
    const CVector3 s(std::fabs(scaled.x) < 0.00001f ? 1.0f : scaled.x, std::fabs(scaled.y) < 0.00001f ? 1.0f : scaled.y,
                     scaled.z);
    const float c = std::cos(rect.angle), sn = std::sin(rect.angle);
    auto map = [&](CVector3& v) {
        const CVector3 d = v - rect.position;
        // Rotation by -angle about z.
        const float rx = c * d.x + sn * d.y;
        const float ry = -sn * d.x + c * d.y;
        // With position (10, 20), size 100 by 50, anchor 0.5 and no rotation, the point (60, 45)
        // gives (50 + 50) / 100 = 1 and (25 + 25) / 50 = 1. The z value is shifted but not
        // divided, so a zero z size needs no substitute.
        v = CVector3((rx + rect.anchor.x * s.x) / s.x, (ry + rect.anchor.y * s.y) / s.y, d.z + rect.anchor.z * s.z);
    };
    for (CPlaceSplinePoint& point : shape.m_points) {
        map(point.position);
        map(point.inHandle);
        map(point.outHandle);
    }
}

void TransformShape(CPlaceSplineShape& shape, const Engine::Geometry::CMatrix& matrix)
{
    for (CPlaceSplinePoint& point : shape.m_points) {
        point.position = matrix.TransformPoint(point.position);
        point.inHandle = matrix.TransformPoint(point.inHandle);
        point.outHandle = matrix.TransformPoint(point.outHandle);
    }
}

} // namespace PlaceSDK
