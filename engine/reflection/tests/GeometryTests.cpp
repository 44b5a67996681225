/*
 * Pins down integer and float geometry where a rewrite could easily change results: wrapping at
 * the 32-bit limits, truncation toward zero, exclusive against inclusive edges, and the rounding
 * of halves, huge values and NaN. The tests build their values locally and share no state, so they
 * can run in any order.
 */
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Engine::Geometry;

TEST(Geometry, PointArithmeticAndOrder)
{
    EXPECT_EQ(CPoint(1, 2) + CPoint(3, 4), CPoint(4, 6));
    EXPECT_EQ(CPoint(1, 2) - CPoint(3, 4), CPoint(-2, -2));
    CPoint p(1, 1);
    p += CPoint(2, 3);
    EXPECT_EQ(p, CPoint(3, 4));
    // Division truncates toward zero: -7 / 2 gives -3, where a shift or a floor would give -4.
    EXPECT_EQ(CPoint(-7, 7) / 2, CPoint(-3, 3));
    EXPECT_TRUE(CPoint(1, 2) != CPoint(1, 3));
    // x decides first and y only breaks ties, so a large y doesn't push (1, 9) past (2, 0).
    EXPECT_TRUE(CPoint(1, 9) < CPoint(2, 0));
    EXPECT_TRUE(CPoint(1, 2) < CPoint(1, 3));
    EXPECT_FALSE(CPoint(1, 3) < CPoint(1, 3));
}

TEST(Geometry, PointAndRectArithmeticWrapsAround)
{
    // Points come from data: at the 32-bit limits the results wrap (UBSan
    // stops the suite on a signed overflow).
    EXPECT_EQ(CPoint(INT32_MAX, 0) + CPoint(1, 0), CPoint(INT32_MIN, 0));
    EXPECT_EQ(CPoint(0, INT32_MIN) - CPoint(0, 1), CPoint(0, INT32_MAX));
    CPoint p(INT32_MAX, INT32_MAX);
    p += CPoint(2, 2);
    EXPECT_EQ(p, CPoint(INT32_MIN + 1, INT32_MIN + 1));
    // The negation of INT32_MIN doesn't fit in 32 bits and wraps to itself; the plain C++ division
    // would be undefined here.
    EXPECT_EQ(CPoint(INT32_MIN, 6) / -1, CPoint(INT32_MIN, -6));
    const CRect wide(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(wide.GetWidth(), -1);
    EXPECT_EQ(wide.GetCenter(), CPoint(0, 0));
    // The sum of the edges, 2^32 - 3, needs more than 32 bits: halving a wrapped sum would give
    // -1.
    EXPECT_EQ(CRect(INT32_MAX - 1, 0, INT32_MAX, 0).GetCenter(), CPoint(INT32_MAX - 1, 0));
    CRect moved(0, 0, INT32_MAX, 1);
    moved.Offset(CPoint(1, 0));
    EXPECT_EQ(moved.right, INT32_MIN);
}

TEST(Geometry, RectEdgesAndCentre)
{
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(CPoint(9, 9)));
    // The right and bottom edges lie outside, so 10 is refused although 9 and 0 are accepted.
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    // The sum -3 halves to -1, not -2, as the centre truncates toward zero as well.
    EXPECT_EQ(CRect(-3, -3, 0, 0).GetCenter(), CPoint(-1, -1));
    EXPECT_EQ(CRect(2, 3, 12, 8).GetSize(), CPoint(10, 5));
    CRect moved(0, 0, 4, 4);
    moved.Offset(CPoint(1, -1));
    EXPECT_EQ(moved, CRect(1, -1, 5, 3));
    // No emptiness test: disjoint rectangles give an inverted result.
    EXPECT_EQ(CRect::Intersect(CRect(0, 0, 2, 2), CRect(5, 5, 9, 9)), CRect(5, 5, 2, 2));
}

TEST(Geometry, FloatRectIsInclusive)
{
    const CFloatRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(CVector2(10, 10)));
    EXPECT_TRUE(r.Contains(CVector2(0, 0)));
    EXPECT_FALSE(r.Contains(CVector2(10.001f, 5)));
    // Comparisons with NaN are false, so Contains has to ask whether the point is inside; asking
    // whether it is outside would let NaN in.
    EXPECT_FALSE(r.Contains(CVector2(std::nanf(""), 5)));

    CFloatRect c;
    c.SetFromPositionSize(CVector2(10, 20), 4, 6, true);
    // With the flag set the position is the centre: left = 10 - 4 / 2 = 8 and top = 20 - 6 / 2 =
    // 17. Without it the position is the left top corner.
    EXPECT_EQ(c.left, 8);
    EXPECT_EQ(c.top, 17);
    EXPECT_EQ(c.right, 12);
    EXPECT_EQ(c.bottom, 23);
    c.SetFromPositionSize(CVector2(10, 20), 4, 6, false);
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.bottom, 26);
    EXPECT_EQ(c.GetWidth(), 4);
}

TEST(Geometry, VectorsAndRounding)
{
    EXPECT_EQ(CVector2(1, 2) + CVector2(0.5f, 0.5f), CVector2(1.5f, 2.5f));
    EXPECT_EQ(CVector2(1, 2) - CPoint(3, 1), CVector2(-2, 1));
    EXPECT_EQ(CVector2(1, 2) + CPoint(3, -1), CVector2(4, 1));
    EXPECT_EQ(-CVector2(1.5f, -2), CVector2(-1.5f, 2));
    EXPECT_EQ(CVector2(3, 4) / 2, CVector2(1.5f, 2));
    EXPECT_EQ(CVector2(CVector3(1, 2, 3)), CVector2(1, 2));
    // Halves go up, not away from zero: 1.5 gives 2 but -1.5 gives -1, where std::round would give
    // -2.
    EXPECT_EQ(RoundToPoint(CVector2(1.5f, -1.5f)), CPoint(2, -1));
    EXPECT_EQ(RoundToPoint(CVector2(2.49f, -0.2f)), CPoint(2, 0));
    // Out of range and NaN give defined limits.
    EXPECT_EQ(RoundToPoint(CVector2(1e20f, -1e20f)), CPoint(INT32_MAX, INT32_MIN));
    EXPECT_EQ(RoundToPoint(CVector2(std::nanf(""), 0)).x, INT32_MIN);
}

TEST(Geometry, AxisAngleDefaultsToXAxis)
{
    const CAXYZ r;
    EXPECT_EQ(r, CAXYZ(0, 1, 0, 0));
}
