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

    // Sums and differences wrap around in 32 bits: coordinates come from
    // data (also through the reflection calculators), and a signed overflow
    // would be undefined.
    CPoint operator+(const CPoint& o) const { return CPoint(WrapAdd(x, o.x), WrapAdd(y, o.y)); }
    CPoint operator-(const CPoint& o) const { return CPoint(WrapSub(x, o.x), WrapSub(y, o.y)); }
    CPoint& operator+=(const CPoint& o)
    {
        x = WrapAdd(x, o.x);
        y = WrapAdd(y, o.y);
        return *this;
    }
    // Integer division of both coordinates, toward zero; the one quotient
    // that does not fit (INT32_MIN / -1) wraps to INT32_MIN.
    CPoint operator/(int32_t divisor) const { return CPoint(WrapDiv(x, divisor), WrapDiv(y, divisor)); }

    static int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
    static int32_t WrapDiv(int32_t a, int32_t b) { return b == -1 ? WrapSub(0, a) : a / b; }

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
