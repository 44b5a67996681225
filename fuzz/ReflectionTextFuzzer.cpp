// The reflection text readers on arbitrary text: the float token reader from
// every start position, and the CVector2 parser with a round trip of what it
// accepts through the text form.
#include "engine/core/String.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/GeometryText.h"
#include "engine/reflection/ParseTokens.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Vector2TypeParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace Engine;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void FuzzTokens(const CString& text)
{
    for (int start = 0; start <= text.GetLength(); ++start) {
        int position = start;
        float value = 0;
        const bool accepted = Reflection::ParseFloatToken(text, position, value);
        Check(position >= start && position <= text.GetLength());
        Check(accepted || position == start);
        int skip = start;
        Check(Reflection::SkipWhitespace(text, skip) == skip - start);
    }
}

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
    if (accepted && std::isfinite(v.x) && std::isfinite(v.y)) {
        Geometry::CVector2 again;
        Check(Geometry::TryParseVector2(Geometry::ToText(v), again));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    CString text;
    if (size > 0)
        text.AssignCopy(int(size), reinterpret_cast<const char*>(data));
    FuzzTokens(text);
    FuzzVector2(text);
    return 0;
}
