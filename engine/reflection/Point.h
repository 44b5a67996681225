// Integer point, the unit of screen and control coordinates.
#pragma once

#include <cstdint>

namespace Engine {
class CArchive;

namespace Geometry {

class CPoint
{
public:
    CPoint() = default;
    CPoint(int32_t px, int32_t py) : x(px), y(py) {}

    CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
    CPoint& operator+=(const CPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Integer division of both coordinates, toward zero.
    CPoint operator/(int32_t divisor) const { return CPoint(x / divisor, y / divisor); }

    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return x != o.x || y != o.y; }
    // Lexicographic: x first, then y (map ordering).
    bool operator<(const CPoint& o) const { return x < o.x || (x == o.x && y < o.y); }

    int32_t x = 0;
    int32_t y = 0;
};

// Archive encoding: x then y, 32 bits each.
CArchive& operator<<(CArchive& archive, const CPoint& p);
CArchive& operator>>(CArchive& archive, CPoint& p);

} // namespace Geometry
} // namespace Engine
