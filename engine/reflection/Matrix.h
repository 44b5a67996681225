// 3×4 affine matrix: three rows of rotation/scale with the translation in
// column 3; the fourth row is implicitly (0, 0, 0, 1). A point transforms as
// p'[i] = m[i][0]·x + m[i][1]·y + m[i][2]·z + m[i][3]. Angles in radians.
#pragma once

#include "engine/reflection/Vector3.h"

namespace Engine {
namespace Geometry {

class CQuaternion;

class CMatrix
{
public:
    // The identity.
    CMatrix();

    static CMatrix Identity() { return CMatrix(); }
    static CMatrix RotationX(float angle);
    static CMatrix RotationY(float angle);
    static CMatrix RotationZ(float angle);
    static CMatrix FromQuaternion(const CQuaternion& q);
    // a·b as affine transforms (b is applied first).
    static CMatrix Multiply(const CMatrix& a, const CMatrix& b);

    // this = this · RotationZ(angle).
    void RotateZ(float angle);
    // Rows 0, 1, 2 (translation included) times v.x, v.y, v.z: a scale
    // applied after the transform.
    void ScaleRows(const CVector3& v);
    // Rows 0 and 1 times a and b; row 2 unchanged.
    void ScaleRows2(float a, float b);
    // Columns 0, 1, 2 times a, b, c (translation unchanged): a scale applied
    // before the transform.
    void ScaleColumns(float a, float b, float c);
    // this = this · translation by -(x, y, z).
    void TranslateBack(float x, float y, float z);

    CVector3 TransformPoint(const CVector3& p) const;

    float m[3][4];
};

} // namespace Geometry
} // namespace Engine
