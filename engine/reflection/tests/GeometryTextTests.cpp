/*
 * Checks the text forms of the geometry types from the bottom up: the fixed output format, the
 * scanner for a single float, the parser for a whole "x, y" text, and last the reflection classes
 * that do the same with boxed values and report failure by exception. The two tables pair an input
 * with its expected outcome and print the input when a check fails.
 */
#include "engine/reflection/GeometryText.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/GeometryTypeFormatter.h"
#include "engine/reflection/ParseTokens.h"
#include "engine/reflection/RejectingTypeParser.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Vector2TypeParser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Geometry;
using namespace Engine::Reflection;
using Engine::CString;

TEST(GeometryText, FormatsWithSixDecimals)
{
    EXPECT_EQ(ToText(CPoint(1, 2)), CString("1, 2"));
    EXPECT_EQ(ToText(CPoint(-3, 0)), CString("-3, 0"));
    EXPECT_EQ(ToText(CVector2(1.5f, -2)), CString("1.500000, -2.000000"));
    EXPECT_EQ(ToText(CVector3(0, 0.25f, 1)), CString("0.000000, 0.250000, 1.000000"));
    EXPECT_EQ(ToText(CVector4(1, 2, 3, 4)), CString("1.000000, 2.000000, 3.000000, 4.000000"));
    EXPECT_EQ(ToText(CAXYZ()), CString("0.000000, 1.000000, 0.000000, 0.000000"));
}

TEST(GeometryText, FloatTokens)
{
    struct SCase
    {
        const char* text;
        bool accepted;
        float value;
        int end; // position after the call
    };
    // The scanner takes the longest prefix it understands and leaves the rest to the caller: "1e3"
    // gives 1 and stops at the e, and "x" is accepted as 0 without moving. A point without digits
    // and the end of the text are refused, with the position unchanged.
    const SCase cases[] = {
        {"1.5", true, 1.5f, 3}, {"-0.25", true, -0.25f, 5}, {"3.", true, 3.0f, 2},   {".5", true, 0.5f, 2},
        {".", false, 0, 0},     {"-.", false, 0, 0},        {"-.5", true, -0.5f, 3}, {"1e3", true, 1.0f, 1},
        {"-", true, -0.0f, 1},  {"x", true, 0.0f, 0},       {"", false, 0, 0},       {"007", true, 7.0f, 3},
    };
    for (const SCase& c : cases) {
        int position = 0;
        // No case expects 99, so an accepted token that left the value unset would be noticed.
        float value = 99;
        EXPECT_EQ(ParseFloatToken(CString(c.text), position, value), c.accepted) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // -0.0f compares equal to 0.0f, so the table can't see a lost sign; signbit can.
    int position = 0;
    float value;
    ParseFloatToken(CString("-"), position, value);
    EXPECT_TRUE(std::signbit(value));
}

TEST(GeometryText, Vector2Parser)
{
    struct SCase
    {
        const char* text;
        bool accepted;
        CVector2 value;
    };
    // White space, line breaks included, may surround both numbers, but any other leftover refuses
    // the text: in "1,2e3" the second number ends at 2 and the e3 remains.
    const SCase cases[] = {
        {"1.5, -2", true, CVector2(1.5f, -2)},
        {" \t1 ,\r\n2 \n", true, CVector2(1, 2)},
        {".5,5.", true, CVector2(0.5f, 5)},
        {"5.,12.", true, CVector2(5, 12)},
        {".,1", false, {}},
        {"1.5", false, {}},
        {"1,2,3", false, {}},
        {"1e3,2", false, {}},
        {"1,2e3", false, {}},
        {"+1,2", false, {}},
        {"", false, {}},
        {"-, 1", true, CVector2(-0.0f, 1)}, // a token without digits is a zero
        {" , ", false, {}}, // but the end of the text is no token
        {"1,", false, {}},
    };
    for (const SCase& c : cases) {
        // The marker (7, 7) shows that a refused text leaves the output untouched, even for "1,"
        // where the first number is readable.
        CVector2 v(7, 7);
        EXPECT_EQ(TryParseVector2(CString(c.text), v), c.accepted) << c.text;
        EXPECT_EQ(v, c.accepted ? c.value : CVector2(7, 7)) << c.text;
    }
}

TEST(GeometryText, ReflectionFormattersAndParsers)
{
    const Formatters::CGeometryTypeFormatter<CPoint> pointFormatter;
    CString text;
    EXPECT_EQ(pointFormatter.Format(text, CValue(CPoint(4, -5))), CString("4, -5"));
    // A boxed float has no conversion to a point, so Format throws instead of producing text.
    EXPECT_THROW(pointFormatter.Format(text, CValue(1.0f)), CNoConversionException);

    const Formatters::CVector2TypeParser parser;
    CValue out;
    parser.Parse(out, CString(" 2.5 , 3 "));
    EXPECT_EQ(out.GetType(), GetType<CVector2>());
    EXPECT_EQ(CastValue<CVector2>(out), CVector2(2.5f, 3));
    EXPECT_THROW(parser.Parse(out, CString("2.5")), CTypeFormatException);

    const Formatters::CRejectingTypeParser rejecting;
    // Caught by hand because the message, which must be empty, is checked too. The text would suit
    // the vector parser, so the refusal doesn't come from a malformed input.
    try {
        rejecting.Parse(out, CString("1, 2"));
        FAIL() << "always rejects";
    } catch (const CTypeFormatException& e) {
        EXPECT_STREQ(e.what(), "");
    }
}
