// The token routines, the CString order, and the formatters and parsers of
// the core registrations.
#include "engine/reflection/ParseTokens.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/StringOrder.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeParser.h"
#include "engine/reflection/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;

namespace {

// Looks the formatter up by native type, which for CColor is a different entry from the one
// FindType returns by name.
template <class T> CString Format(const T& value)
{
    CString out;
    return GetType<T>()->GetFormatter()->Format(out, CValue(value));
}

// Checks the type of the parsed value before casting, so a parser that produces another type is
// reported as such. A refused text leaves through the parser's exception, before either step.
template <class T> T Parse(const char* text)
{
    CValue out;
    GetType<T>()->GetParser()->Parse(out, CString(text));
    EXPECT_EQ(out.GetType(), GetType<T>());
    return CastValue<T>(out);
}

} // namespace

// A refused token leaves the position where it was, even after a lone minus sign; an accepted one
// moves it just past the last digit. Values wrap to 32 bits instead of failing: 4294967297 is 2^32
// + 1 and reads as 1, with all ten digits consumed.
TEST(ParseTokens, IntTokens)
{
    struct SCase
    {
        const char* text;
        int start;
        bool accepted;
        int value;
        int end;
    };
    const SCase cases[] = {
        {"007", 0, true, 7, 3},
        {"-12ab", 0, true, -12, 3},
        {"x-5", 1, true, -5, 3},
        {"-", 0, false, 0, 0},
        {"-a", 0, false, 0, 0},
        {"a1", 0, false, 0, 0},
        {"+7", 0, false, 0, 0},
        {"", 0, false, 0, 0},
        {"12", 2, false, 0, 2},
        {"4294967297", 0, true, 1, 10},
        {"2147483648", 0, true, INT32_MIN, 10},
        {"-2147483648", 0, true, INT32_MIN, 11},
    };
    for (const SCase& c : cases) {
        int position = c.start;
        int value = -99;
        EXPECT_EQ(ParseIntToken(CString(c.text), position, value), c.accepted) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
        // The value is checked for accepted tokens alone; what a refusal leaves in it is not part
        // of the contract tested here.
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// A match advances the position by the length of the literal, here from 2 to 6, and a mismatch
// leaves it alone.
TEST(ParseTokens, Literals)
{
    const CString text("  true");
    int position = 2;
    EXPECT_TRUE(MatchLiteral(text, position, CString("true")));
    EXPECT_EQ(position, 6);
    position = 1;
    EXPECT_FALSE(MatchLiteral(text, position, CString("true")));
    EXPECT_EQ(position, 1);
    position = 0;
    EXPECT_FALSE(MatchLiteral(CString("fals"), position, CString("false")));
    position = 3;
    EXPECT_TRUE(MatchLiteral(text, position, CString()));
    EXPECT_EQ(position, 3);
    // Position 6 is the end of the text. Even the empty literal, which matched at position 3, is
    // refused there.
    position = 6;
    EXPECT_FALSE(MatchLiteral(text, position, CString()));
}

// Each pair is tried in both directions, because a <= that returned true too often would pass a
// one-sided check.
TEST(StringOrder, BytewiseEmptyFirst)
{
    const CString empty;
    const CString a("abc"), b("abd"), prefix("ab"), high("\xff");
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(prefix <= a);
    EXPECT_FALSE(a <= prefix);
    EXPECT_TRUE(empty <= a);
    EXPECT_TRUE(empty <= empty);
    EXPECT_FALSE(a <= empty);
    EXPECT_TRUE(a <= CString("abc"));
    EXPECT_TRUE(CString("abc") <= a);
    // Unsigned bytes: 0xff sorts after every ASCII text.
    EXPECT_TRUE(a <= high);
    EXPECT_FALSE(high <= a);
}

// The int and bool parsers skip blanks around the token but refuse anything else left over, so "4
// 2" and "truefalse" fail. The string parser takes the text as it is, blanks included, and accepts
// the empty text.
TEST(TypeParsers, StrictIntBoolAndString)
{
    EXPECT_EQ(Parse<int>(" 42 "), 42);
    EXPECT_EQ(Parse<int>("-7"), -7);
    EXPECT_EQ(Parse<int>("4294967297"), 1);
    for (const char* refused : {"+7", "4 2", "42x", "", "-", "  ", "0x10"})
        EXPECT_THROW(Parse<int>(refused), CTypeFormatException) << refused;
    EXPECT_TRUE(Parse<bool>("true"));
    EXPECT_FALSE(Parse<bool>(" false\t"));
    for (const char* refused : {"True", "1", "falsey", "", "truefalse"})
        EXPECT_THROW(Parse<bool>(refused), CTypeFormatException) << refused;
    EXPECT_EQ(Parse<CString>("  spaced  "), "  spaced  ");
    EXPECT_TRUE(Parse<CString>("").IsEmpty());
}

TEST(TypeParsers, FloatTokens)
{
    EXPECT_EQ(Parse<float>("1.5"), 1.5f);
    EXPECT_EQ(Parse<float>("-0.25"), -0.25f);
    EXPECT_EQ(Parse<float>("3."), 3.0f);
    EXPECT_EQ(Parse<float>(".5"), 0.5f);
    // A lone minus sign is accepted as negative zero, unlike in the int parser. Since -0.0f ==
    // 0.0f, only signbit can tell that the sign was kept.
    const float negativeZero = Parse<float>("-");
    EXPECT_EQ(negativeZero, 0.0f);
    EXPECT_TRUE(std::signbit(negativeZero));
    for (const char* refused : {".", "1e3", "", "+1", "1.5.", "-.", "1,5"})
        EXPECT_THROW(Parse<float>(refused), CTypeFormatException) << refused;
}

TEST(TypeFormatters, BuiltInTextForms)
{
    EXPECT_EQ(Format(1.5f), "1.500000");
    EXPECT_EQ(Format(2.0), "2.000000");
    EXPECT_EQ(Format(-3), "-3");
    EXPECT_EQ(Format(true), "true");
    EXPECT_EQ(Format(false), "false");
    EXPECT_EQ(Format(CString("text")), "text");
    EXPECT_EQ(Format(CColor(1, 1, 1, 1)), "0xffffffff");
    // The fourth component is written first and the first one last: 0 gives 00, 0.5 gives 7f, 0
    // gives 00 and 1 gives ff. 0.5 * 255 is 127.5, cut down to 127.
    EXPECT_EQ(Format(CColor(1, 0, 0.5f, 0)), "0x007f00ff");
    // The entry reached by name formats every colour as the empty text.
    CString out("stale");
    // The stale text proves that the formatter really clears its output.
    GetTypeRegistry().FindType("Engine::CColor")->GetFormatter()->Format(out, CValue(CColor(1, 1, 1, 1)));
    EXPECT_TRUE(out.IsEmpty());
    // A value of another type fails as its conversion does.
    EXPECT_THROW(GetType<int>()->GetFormatter()->Format(out, CValue(1.5f)), CNoConversionException);
}

// The getters throw when a form is missing, with the full type name in the message; FindFormatter
// is the lookup that returns null instead.
TEST(TypeFormatters, MissingFormsNameTheType)
{
    try {
        GetTypeRegistry().FindType("long int")->GetFormatter();
        FAIL() << "no formatter expected";
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.what(), "Can't find formatter for type 'long int'");
    }
    try {
        GetTypeRegistry().FindType("Engine::CColor")->GetParser();
        FAIL() << "no parser expected";
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.what(), "Can't find parser for type 'Engine::CColor'");
    }
    // double has a formatter but no parser, so its text form goes one way.
    EXPECT_THROW(GetType<double>()->GetParser(), CReflectionException);
    // Looked up by type, CColor refuses even the text that its own formatter writes.
    EXPECT_THROW(Parse<CColor>("0xffffffff"), CTypeFormatException);
}
