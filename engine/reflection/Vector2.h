// Two-component float vector: positions, sizes and offsets in 2-D.
#pragma once

#include "engine/reflection/Point.h"

#include <cmath>

namespace Engine {
class CArchive;

namespace Geometry {

class CVector3;

class CVector2
{
public:
    CVector2() = default;
    CVector2(float px, float py) : x(px), y(py) {}
    // Drops z.
    explicit CVector2(const CVector3& v);

    CVector2 operator+(const CVector2& o) const { return CVector2(x + o.x, y + o.y); }
    CVector2 operator-(const CVector2& o) const { return CVector2(x - o.x, y - o.y); }
    CVector2 operator+(const CPoint& p) const { return CVector2(x + float(p.x), y + float(p.y)); }
    CVector2 operator-(const CPoint& p) const { return CVector2(x - float(p.x), y - float(p.y)); }
    CVector2 operator-() const { return CVector2(-x, -y); }
    CVector2& operator+=(const CVector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CVector2 operator/(float divisor) const { return CVector2(x / divisor, y / divisor); }

    bool operator==(const CVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CVector2& o) const { return !(*this == o); }

    float x = 0.0f;
    float y = 0.0f;
};

// The nearest point, halves rounded up: (floor(x + 0.5), floor(y + 0.5)).
// Coordinates outside the 32-bit range (and NaN) are limited to it.
CPoint RoundToPoint(const CVector2& v);

// Archive encoding: x then y as 32-bit floats.
CArchive& operator<<(CArchive& archive, const CVector2& v);
CArchive& operator>>(CArchive& archive, CVector2& v);

} // namespace Geometry
} // namespace Engine
