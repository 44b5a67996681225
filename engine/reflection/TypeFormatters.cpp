/*
 * Writes reflected values as text, with one Format per supported type. Each Format reads the value
 * through CastValue before it touches out, so a failed conversion throws and leaves the old text
 * in place. On success out is overwritten, not appended to, and returned so calls can be chained.
 */
#include "engine/reflection/BoolTypeFormatter.h"
#include "engine/reflection/ColorTypeFormatter.h"
#include "engine/reflection/DoubleTypeFormatter.h"
#include "engine/reflection/EmptyColorTypeFormatter.h"
#include "engine/reflection/FloatTypeFormatter.h"
#include "engine/reflection/IntTypeFormatter.h"
#include "engine/reflection/StringTypeFormatter.h"

#include "engine/core/Exception.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Color.h"

namespace Engine {
namespace Reflection {
namespace Formatters {

CString& CIntTypeFormatter::Format(CString& out, const CValue& value) const
{
    out = FormatString("%d", CastValue<int>(value));
    return out;
}

CString& CBoolTypeFormatter::Format(CString& out, const CValue& value) const
{
    out = CastValue<bool>(value) ? "true" : "false";
    return out;
}

CString& CFloatTypeFormatter::Format(CString& out, const CValue& value) const
{
    // "%f" keeps six decimals: 0.5f gives "0.500000", while 0.0000001f gives "0.000000".
    out = FormatString("%f", double(CastValue<float>(value)));
    return out;
}

CString& CDoubleTypeFormatter::Format(CString& out, const CValue& value) const
{
    out = FormatString("%lf", CastValue<double>(value));
    return out;
}

CString& CStringTypeFormatter::Format(CString& out, const CValue& value) const
{
    out = CastValue<CString>(value);
    return out;
}

CString& CColorTypeFormatter::Format(CString& out, const CValue& value) const
{
    // Padded with zeros to eight lowercase hex digits, so a packed value of 255 gives
    // "0x000000ff".
    out = FormatString("0x%08x", unsigned(CastValue<const CColor&>(value).GetPacked()));
    return out;
}

CString& CEmptyColorTypeFormatter::Format(CString& out, const CValue& value) const
{
    CastValue<const CColor&>(value); // a value of another type still fails
    out.Empty();
    return out;
}

} // namespace Formatters
} // namespace Reflection
} // namespace Engine
