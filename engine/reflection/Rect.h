// Integer rectangle; right and bottom are exclusive.
#pragma once

#include "engine/reflection/Point.h"

#include <algorithm>
#include <cstdint>

namespace Engine {
namespace Geometry {

class CRect
{
public:
    CRect() = default;
    CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // Edges come from data: extents wrap around in 32 bits like CPoint's
    // arithmetic, and the centre is exact for any edges.
    int32_t GetWidth() const { return CPoint::WrapSub(right, left); }
    int32_t GetHeight() const { return CPoint::WrapSub(bottom, top); }
    // Integer division toward zero, so (-3, -3, 0, 0) has its centre at (-1, -1).
    CPoint GetCenter() const
    {
        return CPoint(int32_t((int64_t(left) + right) / 2), int32_t((int64_t(top) + bottom) / 2));
    }
    CPoint GetTopLeft() const { return CPoint(left, top); }
    CPoint GetSize() const { return CPoint(GetWidth(), GetHeight()); }

    void Offset(const CPoint& delta)
    {
        left = CPoint::WrapAdd(left, delta.x);
        right = CPoint::WrapAdd(right, delta.x);
        top = CPoint::WrapAdd(top, delta.y);
        bottom = CPoint::WrapAdd(bottom, delta.y);
    }

    bool Contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool Contains(const CPoint& p) const { return Contains(p.x, p.y); }

    // The overlap of a and b; not tested for emptiness (it may come out with
    // right < left or bottom < top).
    static CRect Intersect(const CRect& a, const CRect& b)
    {
        return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom));
    }

    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

} // namespace Geometry
} // namespace Engine
