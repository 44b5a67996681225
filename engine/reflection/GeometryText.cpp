/*
 * Turns the geometry values into text and reads a CVector2 back. The ToText overloads also serve
 * the gtest printers, which wrap the same text in the type's name, so a change of format shows in
 * both.
 */
#include "engine/reflection/GeometryText.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/ParseTokens.h"

#include <ostream>

namespace Engine {
namespace Geometry {

CString ToText(const CPoint& p)
{
    // The casts make the arguments match %d whatever integer type the fields have.
    return FormatString("%d, %d", int(p.x), int(p.y));
}

CString ToText(const CVector2& v)
{
    return FormatString("%f, %f", double(v.x), double(v.y));
}

CString ToText(const CVector3& v)
{
    return FormatString("%f, %f, %f", double(v.x), double(v.y), double(v.z));
}

CString ToText(const CVector4& v)
{
    return FormatString("%f, %f, %f, %f", double(v.x), double(v.y), double(v.z), double(v.w));
}

CString ToText(const CAXYZ& r)
{
    // The angle comes first, ahead of the axis.
    return FormatString("%f, %f, %f, %f", double(r.angle), double(r.x), double(r.y), double(r.z));
}

bool TryParseVector2(const CString& text, CVector2& out)
{
    using Reflection::ParseFloatToken;
    using Reflection::SkipWhitespace;
    int position = 0;
    // Parsed into a local, so a failure in the second number cannot leave a half-written output.
    CVector2 v;
    SkipWhitespace(text, position);
    if (!ParseFloatToken(text, position, v.x))
        return false;
    SkipWhitespace(text, position);
    if (position >= text.GetLength() || text.GetAt(position) != ',')
        return false;
    ++position;
    SkipWhitespace(text, position);
    if (!ParseFloatToken(text, position, v.y))
        return false;
    SkipWhitespace(text, position);
    // Anything left over refuses the whole text: "1,2,3" stops at position 3 of 5 and fails, while
    // " 1.5 , .5 " gives (1.5, 0.5).
    if (position != text.GetLength())
        return false;
    out = v;
    return true;
}

void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "CPoint(" << ToText(p).c_str() << ")";
}

void PrintTo(const CVector2& v, std::ostream* os)
{
    *os << "CVector2(" << ToText(v).c_str() << ")";
}

void PrintTo(const CVector3& v, std::ostream* os)
{
    *os << "CVector3(" << ToText(v).c_str() << ")";
}

void PrintTo(const CVector4& v, std::ostream* os)
{
    *os << "CVector4(" << ToText(v).c_str() << ")";
}

void PrintTo(const CAXYZ& r, std::ostream* os)
{
    *os << "CAXYZ(" << ToText(r).c_str() << ")";
}

} // namespace Geometry

// Stands in Engine rather than Geometry because gtest finds printers by argument-dependent look-up
// in the namespace of CColor.
void PrintTo(const CColor& c, std::ostream* os)
{
    *os << "CColor(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

} // namespace Engine
