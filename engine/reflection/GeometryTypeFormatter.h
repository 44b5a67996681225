// The reflection formatter of a geometry value type T (CPoint, CVector2,
// CVector3, CVector4, CAXYZ): the value's ToText form. A value of another
// type is converted first, and fails as the conversion does.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/GeometryText.h"
#include "engine/reflection/TypeFormatter.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

template <class T> class CGeometryTypeFormatter final : public CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override
    {
        out = Geometry::ToText(CastValue<const T&>(value));
        return out;
    }
};

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
