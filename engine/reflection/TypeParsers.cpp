#include "engine/reflection/RejectingTypeParser.h"
#include "engine/reflection/Vector2TypeParser.h"

#include "engine/reflection/GeometryText.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

CValue& CVector2TypeParser::Parse(CValue& out, const CString& text) const
{
    Geometry::CVector2 v;
    if (!Geometry::TryParseVector2(text, v))
        throw CTypeFormatException();
    out = CValue(v);
    return out;
}

CValue& CRejectingTypeParser::Parse(CValue&, const CString&) const
{
    throw CTypeFormatException();
}

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
