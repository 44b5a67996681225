/*
 * Fixes the conventions of the matrix, quaternion and axis-angle code by moving points and
 * checking where they land. Points are column vectors with the translation in the fourth column,
 * positive turns take X to Y, Y to Z and Z to X, and the right operand of a product acts first.
 * Quarter turns keep the expected points easy to work out by hand.
 */
#include "engine/reflection/AXYZ.h"
#include "engine/core/MathConstants.h"
#include "engine/reflection/Matrix.h"
#include "engine/reflection/Quaternion.h"
#include "engine/reflection/SplinePoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Geometry;

namespace {

using Engine::kPiFloat;

// The sine and cosine of a float pi / 2 aren't exact, so components are compared within an
// absolute 1e-5, which suits the small coordinates used here.
void ExpectNear(const CVector3& actual, const CVector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(GeometryMatrix, RotationsTurnTheAxes)
{
    // A default matrix is the identity, so the result comes from RotateZ alone.
    CMatrix m;
    m.RotateZ(kPiFloat / 2);
    ExpectNear(m.TransformPoint(CVector3(1, 0, 0)), CVector3(0, 1, 0));
    ExpectNear(CMatrix::RotationX(kPiFloat / 2).TransformPoint(CVector3(0, 1, 0)), CVector3(0, 0, 1));
    ExpectNear(CMatrix::RotationY(kPiFloat / 2).TransformPoint(CVector3(0, 0, 1)), CVector3(1, 0, 0));
}

TEST(GeometryMatrix, MultiplyAppliesRightOperandFirst)
{
    CMatrix translate;
    translate.m[0][3] = 5;
    // translate · rotate: rotate (1,0,0) to (0,1,0), then move by x + 5.
    const CMatrix m = CMatrix::Multiply(translate, CMatrix::RotationZ(kPiFloat / 2));
    ExpectNear(m.TransformPoint(CVector3(1, 0, 0)), CVector3(5, 1, 0));
    // rotate · translate: move first, then rotate (6,0,0) to (0,6,0).
    const CMatrix n = CMatrix::Multiply(CMatrix::RotationZ(kPiFloat / 2), translate);
    ExpectNear(n.TransformPoint(CVector3(1, 0, 0)), CVector3(0, 6, 0));
}

TEST(GeometryMatrix, ScalesAndTranslateBack)
{
    CMatrix m;
    m.m[0][3] = 1;
    m.ScaleRows(CVector3(2, 3, 4)); // after the transform: translation scaled too
    // x = (1 + 1) * 2 = 4: the translation is added first and then scaled.
    ExpectNear(m.TransformPoint(CVector3(1, 1, 1)), CVector3(4, 3, 4));
    CMatrix c;
    c.m[0][3] = 1;
    c.ScaleColumns(2, 3, 4); // before the transform: translation kept
    // x = 1 * 2 + 1 = 3: only the point is scaled, not the translation.
    ExpectNear(c.TransformPoint(CVector3(1, 1, 1)), CVector3(3, 3, 4));
    CMatrix r;
    r.ScaleRows2(2, 3);
    ExpectNear(r.TransformPoint(CVector3(1, 1, 1)), CVector3(2, 3, 1));
    CMatrix t = CMatrix::RotationZ(kPiFloat / 2);
    // The shift acts before the rotation already in the matrix: (2,0,0) first becomes (1,0,0),
    // then turns to (0,1,0).
    t.TranslateBack(1, 0, 0); // (1,0,0) becomes the origin
    ExpectNear(t.TransformPoint(CVector3(1, 0, 0)), CVector3(0, 0, 0));
    ExpectNear(t.TransformPoint(CVector3(2, 0, 0)), CVector3(0, 1, 0));
}

TEST(GeometryMatrix, QuaternionsAndAxisAngles)
{
    const CQuaternion identity = CQuaternion::FromAxisAngle(CAXYZ());
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    // The identity quaternion has no axis to recover, so the result is all zeros; the default axis
    // (1,0,0) doesn't survive a round trip.
    EXPECT_EQ(CAXYZ::FromQuaternion(CQuaternion(1, 0, 0, 0)), CAXYZ(0, 0, 0, 0));

    const CQuaternion qz = CQuaternion::FromAxisAngle(CAXYZ(kPiFloat / 2, 0, 0, 1));
    ExpectNear(CMatrix::FromQuaternion(qz).TransformPoint(CVector3(1, 0, 0)), CVector3(0, 1, 0));
    const CAXYZ back = CAXYZ::FromQuaternion(qz);
    EXPECT_NEAR(back.angle, kPiFloat / 2, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-5f);

    // X by a, then Y by b: (0,1,0) about X by 90° is (0,0,1), about Y by 90° is (1,0,0).
    const CQuaternion e = CQuaternion::FromEuler(kPiFloat / 2, kPiFloat / 2, 0);
    // The opposite order would give (0,0,1), since the turn about Y leaves (0,1,0) in place.
    ExpectNear(CMatrix::FromQuaternion(e).TransformPoint(CVector3(0, 1, 0)), CVector3(1, 0, 0));
}

TEST(GeometryMatrix, SplinePointsMoveWithTranslation)
{
    CMatrix m;
    m.m[1][3] = 10;
    std::vector<CSplinePoint> points(1);
    points[0].inHandle = CVector3(1, 0, 0);
    points[0].outHandle = CVector3(0, 1, 0);
    points[0].position = CVector3(0, 0, 1);
    points[0].extra[0] = 7;
    // Handles are positions, not offsets from the point, so the translation moves them as well:
    // (1,0,0) becomes (1,10,0). The extra value must pass through unchanged.
    TransformSplinePoints(m, points);
    ExpectNear(points[0].inHandle, CVector3(1, 10, 0));
    ExpectNear(points[0].outHandle, CVector3(0, 11, 0));
    ExpectNear(points[0].position, CVector3(0, 10, 1));
    EXPECT_EQ(points[0].extra[0], 7);
}
