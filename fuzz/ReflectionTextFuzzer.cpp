// The reflection text readers on arbitrary text: the token readers from
// every start position, the registered int, bool, float and CString parsers
// with a round trip of what they accept through their formatters, the
// CVector2 parser likewise, and the CString order on the two halves.
#include "engine/core/String.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/GeometryText.h"
#include "engine/reflection/ParseTokens.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/StringOrder.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeParser.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector2TypeParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Engine;

namespace {

// Aborts instead of throwing, so a failed check inside a try block cannot be swallowed by the
// handler below it.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void FuzzTokens(const CString& text)
{
    // The end of the text is a start position too, so the readers are also asked where nothing is
    // left to read; an empty text still gets one pass.
    for (int start = 0; start <= text.GetLength(); ++start) {
        int position = start;
        float value = 0;
        const bool accepted = Reflection::ParseFloatToken(text, position, value);
        Check(position >= start && position <= text.GetLength());
        Check(accepted || position == start);
        position = start;
        int number = 0;
        const bool integer = Reflection::ParseIntToken(text, position, number);
        Check(position >= start && position <= text.GetLength());
        // An accepted integer must use up at least one character and a refused one none. The float
        // check above asks only that a refusal leaves the position alone.
        Check(integer ? position > start : position == start);
        position = start;
        if (Reflection::MatchLiteral(text, position, CString("true")))
            Check(position == start + 4 && std::memcmp(text.c_str() + start, "true", 4) == 0);
        else
            Check(position == start);
        int skip = start;
        Check(Reflection::SkipWhitespace(text, skip) == skip - start);
    }
}

// Runs the same text through TryParseVector2 and the registered kind of parser, which must agree
// both on acceptance and on the value.
void FuzzVector2(const CString& text)
{
    Geometry::CVector2 v;
    const bool accepted = Geometry::TryParseVector2(text, v);
    Reflection::CValue out;
    try {
        Reflection::Formatters::CVector2TypeParser().Parse(out, text);
        Check(accepted && Reflection::CastValue<Geometry::CVector2>(out) == v);
    } catch (const Reflection::CTypeFormatException&) {
        Check(!accepted);
    }
    // Infinities and NaN are left out of the round trip. For the rest only acceptance of the
    // printed text is required, not an equal vector.
    if (accepted && std::isfinite(v.x) && std::isfinite(v.y)) {
        Geometry::CVector2 again;
        Check(Geometry::TryParseVector2(Geometry::ToText(v), again));
    }
}

// Parses with the type's registered parser; true when accepted.
template <class T> bool TryParse(const CString& text, T& value)
{
    // On refusal the caller's value stays as it was. Only CTypeFormatException counts as a
    // refusal; another exception passes through and ends the run.
    Reflection::CValue out;
    try {
        Reflection::GetType<T>()->GetParser()->Parse(out, text);
    } catch (const Reflection::CTypeFormatException&) {
        return false;
    }
    value = Reflection::CastValue<T>(out);
    return true;
}

template <class T> CString Format(const T& value)
{
    CString out;
    return Reflection::GetType<T>()->GetFormatter()->Format(out, Reflection::CValue(value));
}

void FuzzParsers(const CString& text)
{
    int number = 0;
    if (TryParse(text, number)) {
        int again = 0;
        Check(TryParse(Format(number), again) && again == number);
    }
    bool flag = false;
    if (TryParse(text, flag)) {
        // Starts as the opposite of the parsed flag, so the comparison cannot succeed on the
        // starting value.
        bool again = !flag;
        Check(TryParse(Format(flag), again) && again == flag);
    }
    float real = 0;
    if (TryParse(text, real) && std::isfinite(real)) {
        float again = 0;
        // The printed float must be accepted again, but need not come back equal, unlike the int
        // and bool above.
        Check(TryParse(Format(real), again));
    }
    CString copy;
    // The string parser must take any text unchanged. Length and memcmp are used so that bytes
    // after an embedded zero count as well.
    Check(TryParse(text, copy) && copy.GetLength() == text.GetLength() &&
          std::memcmp(copy.c_str(), text.c_str(), size_t(text.GetLength())) == 0);
}

void FuzzOrder(const CString& text)
{
    // Rounds down, so the second part gets the odd character: "abc" splits into "a" and "bc", and
    // a single character leaves a empty.
    const int half = text.GetLength() / 2;
    CString a, b;
    if (half > 0)
        a.AssignCopy(half, text.c_str());
    if (text.GetLength() > half)
        b.AssignCopy(text.GetLength() - half, text.c_str() + half);
    // The order must be total: any two strings compare one way or the other, each is <= itself,
    // and two that are <= each other must be the same bytes.
    Check((a <= b) || (b <= a));
    Check(a <= a && b <= b);
    if ((a <= b) && (b <= a))
        Check(a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), size_t(a.GetLength())) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // FuzzTokens starts at each position of the text, so the work can grow faster than the length;
    // the limit keeps one input short.
    if (size > 4096)
        return 0;
    CString text;
    // An empty input may come with a null pointer, so the text is then left empty without touching
    // data.
    if (size > 0)
        text.AssignCopy(int(size), reinterpret_cast<const char*>(data));
    FuzzTokens(text);
    FuzzParsers(text);
    FuzzVector2(text);
    FuzzOrder(text);
    return 0;
}
