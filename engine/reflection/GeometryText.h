// Text forms of the geometry value types (printf conversions on the floats
// widened to double) and the parser of CVector2 ("x, y"). Also the gtest
// printers of the value types.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"

#include <iosfwd>

namespace Engine {
class CColor;

namespace Geometry {

CString ToText(const CPoint& p); // "%d, %d"
CString ToText(const CVector2& v); // "%f, %f"
CString ToText(const CVector3& v); // "%f, %f, %f"
CString ToText(const CVector4& v); // "%f, %f, %f, %f"
CString ToText(const CAXYZ& r); // angle, x, y, z: "%f, %f, %f, %f"

// Two numbers separated by a comma, with white space allowed around each
// part and nothing else; numbers as ParseFloatToken reads them (".5" and "5."
// but not "." or exponents). False leaves the output untouched.
bool TryParseVector2(const CString& text, CVector2& out);

void PrintTo(const CPoint& p, std::ostream* os);
void PrintTo(const CVector2& v, std::ostream* os);
void PrintTo(const CVector3& v, std::ostream* os);
void PrintTo(const CVector4& v, std::ostream* os);
void PrintTo(const CAXYZ& r, std::ostream* os);

} // namespace Geometry

void PrintTo(const CColor& c, std::ostream* os);

} // namespace Engine
