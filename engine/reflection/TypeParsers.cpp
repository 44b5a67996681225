/*
 * Turns text into boxed values, one Parse per registered kind of type. Bool, int and float share
 * ParseStrict, which differs only in the token reader passed in, while strings, vectors and the
 * rejecting parser go their own way. Refused text ends in CTypeFormatException, and the output is
 * assigned only after the text has been accepted.
 */
#include "engine/reflection/BoolTypeParser.h"
#include "engine/reflection/FloatTypeParser.h"
#include "engine/reflection/IntTypeParser.h"
#include "engine/reflection/RejectingTypeParser.h"
#include "engine/reflection/StringTypeParser.h"
#include "engine/reflection/Vector2TypeParser.h"

#include "engine/reflection/GeometryText.h"
#include "engine/reflection/ParseTokens.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Value.h"

namespace Engine {
namespace Reflection {
namespace Formatters {
namespace {

// The strict frame: whitespace, one token, whitespace, the end of the text.
template <class T, class ReadToken> CValue& ParseStrict(CValue& out, const CString& text, ReadToken readToken)
{
    int position = 0;
    SkipWhitespace(text, position);
    T value{};
    if (!readToken(text, position, value) || !IsAtEndAfterWhitespace(text, position))
        throw CTypeFormatException();
    // Reached only once the whole text has matched, so a refused text leaves the caller's value as
    // it was.
    out = CValue(value);
    return out;
}

bool ReadBoolToken(const CString& text, int& position, bool& value)
{
    static const CString s_false("false");
    static const CString s_true("true");
    // "false" decides alone: "falsey" is refused without trying "true".
    value = !MatchLiteral(text, position, s_false);
    // For "true" the first match fails, value becomes true and the second match confirms it; for
    // "yes" both fail, and the true left in value is discarded by ParseStrict.
    return !value || MatchLiteral(text, position, s_true);
}

} // namespace

CValue& CIntTypeParser::Parse(CValue& out, const CString& text) const
{
    return ParseStrict<int>(out, text, ParseIntToken);
}

CValue& CBoolTypeParser::Parse(CValue& out, const CString& text) const
{
    return ParseStrict<bool>(out, text, ReadBoolToken);
}

CValue& CFloatTypeParser::Parse(CValue& out, const CString& text) const
{
    return ParseStrict<float>(out, text, ParseFloatToken);
}

CValue& CStringTypeParser::Parse(CValue& out, const CString& text) const
{
    // No frame here: surrounding whitespace and empty text are part of the string.
    out = CValue(text);
    return out;
}

CValue& CVector2TypeParser::Parse(CValue& out, const CString& text) const
{
    Geometry::CVector2 v;
    // TryParseVector2 judges the entire text, so ParseStrict is not involved.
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
