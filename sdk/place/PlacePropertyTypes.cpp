// The registrations of the enumeration and flag value types, and their text
// forms.
#include "engine/reflection/CastValue.h"
#include "engine/reflection/PartialOrderComparator.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeParser.h"
#include "engine/reflection/VoidCalculator.h"
#include "sdk/place/CustomProperty.h"

#include <cstdint>

using Engine::CString;
using Engine::Reflection::CTypeFormatException;
using Engine::Reflection::CValue;

namespace PlaceSDK {

namespace {

// Converts place enumeration and flag values to and from decimal text and registers both types
// with the reflection system. The parser classes hand their text to ParsePlaceEnumText or
// ParsePlaceFlagsText, which share ParseDecimal and differ in the sign and range they allow.
// Malformed or out-of-range text ends in a CTypeFormatException. The registration runs while
// static objects are initialised, and a flag inside the function makes later calls return at once.
bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Optional white space, an optional '-' (when allowed), decimal digits,
// optional white space; the number accumulates in 64 bits and must lie
// within [low, high].
int64_t ParseDecimal(const CString& text, bool allowSign, int64_t low, int64_t high)
{
    const int length = text.GetLength();
    const char* chars = text.c_str();
    int i = 0;
    while (i < length && IsWhite(chars[i]))
        ++i;
    bool negative = false;
    if (allowSign && i < length && chars[i] == '-') {
        negative = true;
        ++i;
    }
    // Remembered so that text without a digit, such as an empty string, "-" or "+5", can be told
    // from a real zero.
    const int firstDigit = i;
    int64_t value = 0;
    while (i < length && chars[i] >= '0' && chars[i] <= '9') {
        value = value * 10 + (chars[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // For the 32-bit signed range the limit is 4294967296, which still lets through the
        // 2147483648 needed for "-2147483648".
        if (value > high - low + 1)
            throw CTypeFormatException();
        ++i;
    }
    if (i == firstDigit)
        throw CTypeFormatException();
    while (i < length && IsWhite(chars[i]))
        ++i;
    if (i != length)
        throw CTypeFormatException();
    if (negative)
        value = -value;
    // The loop's limit is looser than the range: "2147483648" passes it and is refused here, while
    // "-2147483648" has been negated by now and is accepted.
    if (value < low || value > high)
        throw CTypeFormatException();
    return value;
}

class CPlaceEnumTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override
    {
        out = Engine::FormatString("%d", int(Engine::Reflection::CastValue<CPlaceEnum>(value).value));
        return out;
    }
};

class CPlaceFlagsTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    CString& Format(CString& out, const CValue& value) const override
    {
        // Unsigned, as the parser reads it: a set using bit 31 reads back.
        out = Engine::FormatString("%u", unsigned(uint32_t(Engine::Reflection::CastValue<CPlaceFlags>(value).value)));
        return out;
    }
};

class CPlaceEnumTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override
    {
        out = CValue(CPlaceEnum{ParsePlaceEnumText(text)});
        return out;
    }
};

class CPlaceFlagsTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    CValue& Parse(CValue& out, const CString& text) const override
    {
        out = CValue(CPlaceFlags{ParsePlaceFlagsText(text)});
        return out;
    }
};

} // namespace

int32_t ParsePlaceEnumText(const CString& text)
{
    return int32_t(ParseDecimal(text, true, INT32_MIN, INT32_MAX));
}

// The upper half of the range wraps into negative numbers: "4294967295" gives -1, which the
// formatter prints as 4294967295 again.
int32_t ParsePlaceFlagsText(const CString& text)
{
    // A flag set is 32 bits: every unsigned 32-bit number is a set.
    return int32_t(uint32_t(ParseDecimal(text, false, 0, UINT32_MAX)));
}

void RegisterPlacePropertyTypes()
{
    // Initialised with a constant, so the flag is valid even when another file's static
    // initialiser calls this function before s_registered is set up.
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    using namespace Engine::Reflection;
    ReflectValue<CPlaceEnum>("PlaceSDK::CPlaceEnum")
        .ValueType(new CPartialOrderComparator<CPlaceEnum>, new CVoidCalculator<CPlaceEnum>,
                   new CPlaceEnumTypeFormatter, new CPlaceEnumTypeParser);
    ReflectValue<CPlaceFlags>("PlaceSDK::CPlaceFlags")
        .ValueType(new CPartialOrderComparator<CPlaceFlags>, new CVoidCalculator<CPlaceFlags>,
                   new CPlaceFlagsTypeFormatter, new CPlaceFlagsTypeParser);
}

namespace {
const bool s_registered = (RegisterPlacePropertyTypes(), true);
} // namespace

} // namespace PlaceSDK
