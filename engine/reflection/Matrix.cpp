/*
 * Builds, combines and applies 3×4 affine matrices. The rotation factories fill their rows through
 * FromRows, Multiply accounts for the implicit fourth row, and the scaling and translating methods
 * change the stored rows in place. Each in-place change acts either before or after the existing
 * transform, so the order of calls matters.
 */
#include "engine/reflection/Matrix.h"

#include "engine/reflection/Quaternion.h"
#include "engine/reflection/SplinePoint.h"

#include <cmath>

namespace Engine {
namespace Geometry {
namespace {

CMatrix FromRows(const float (&rows)[3][4])
{
    CMatrix result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[i][j] = rows[i][j];
    return result;
}

} // namespace

CMatrix::CMatrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}} {}

CMatrix CMatrix::RotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return FromRows({{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}});
}

CMatrix CMatrix::RotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return FromRows({{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}});
}

CMatrix CMatrix::RotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A positive quarter turn has c = 0 and s = 1 and takes (1, 0, 0) to (0, 1, 0).
    return FromRows({{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}});
}

CMatrix CMatrix::FromQuaternion(const CQuaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // Expects a unit quaternion and does not normalise it. With w = 0 and z = 1 the diagonal is
    // -1, -1, 1, a half turn about z.
    return FromRows({{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y, 0},
                     {2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x, 0},
                     {2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0}});
}

CMatrix CMatrix::Multiply(const CMatrix& a, const CMatrix& b)
{
    CMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The fourth row of b is (0, 0, 0, 1), so it adds a's translation to column 3 and
            // nothing elsewhere. Translations of 5 and 2 along x combine to 5 + 1·2 = 7.
            float sum = j == 3 ? a.m[i][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

void CMatrix::RotateZ(float angle)
{
    *this = Multiply(*this, RotationZ(angle));
}

void CMatrix::ScaleRows(const CVector3& v)
{
    const float factors[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= factors[i];
}

void CMatrix::ScaleRows2(float a, float b)
{
    for (int j = 0; j < 4; ++j) {
        m[0][j] *= a;
        m[1][j] *= b;
    }
}

void CMatrix::ScaleColumns(float a, float b, float c)
{
    for (int i = 0; i < 3; ++i) {
        m[i][0] *= a;
        m[i][1] *= b;
        m[i][2] *= c;
    }
}

void CMatrix::TranslateBack(float x, float y, float z)
{
    // Only column 3 changes, by the rotated and scaled offset. Afterwards the point (x, y, z)
    // lands where the origin landed before; on the identity, (1, 2, 3) gives the translation (-1,
    // -2, -3).
    for (int i = 0; i < 3; ++i)
        m[i][3] -= m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

CVector3 CMatrix::TransformPoint(const CVector3& p) const
{
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
    return CVector3(r[0], r[1], r[2]);
}

void TransformSplinePoints(const CMatrix& matrix, std::vector<CSplinePoint>& points)
{
    for (CSplinePoint& point : points) {
        // The handles get the translation too, so they are treated as absolute points, not as
        // offsets from position.
        point.inHandle = matrix.TransformPoint(point.inHandle);
        point.outHandle = matrix.TransformPoint(point.outHandle);
        point.position = matrix.TransformPoint(point.position);
    }
}

} // namespace Geometry
} // namespace Engine
