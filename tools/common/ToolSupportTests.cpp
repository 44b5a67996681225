// The tools' one rule for numbers: what each parser takes and refuses, the
// bounds of every whole type, and the line that names a refused argument.
#include "tools/common/ToolSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>

namespace {

// Every parser here reports through the one static text behind Tools::ToolText(), so the tests
// share that state. SetTool replaces the whole of it, which gives each test a known name and usage
// and drops a refusal left by the test before. A test then parses, the refusal is stored as a
// note, and Note() gets it back by having the usage printed and cutting the usage text off the
// end.
class ToolNumbers : public ::testing::Test
{
protected:
    void SetUp() override { Tools::SetTool("tool", "usage: tool N\n"); }
    void TearDown() override { Tools::SetTool("tool", ""); }

    // The note a refusal left, read through the usage's first line.
    static std::string Note()
    {
        ::testing::internal::CaptureStderr();
        // Printing the usage also clears the stored note, so a second call without a new refusal
        // gives an empty string.
        Tools::Usage();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string usage = "usage: tool N\n";
        // The length is compared first because the subtraction is unsigned: a text shorter than
        // the usage would wrap to a huge position and make compare throw.
        if (err.size() < usage.size() || err.compare(err.size() - usage.size(), usage.size(), usage) != 0)
            return "no usage: " + err;
        const std::string line = err.substr(0, err.size() - usage.size());
        // What is left is empty when nothing was refused, or one line such as "tool: 'abc' is not
        // a number" with its line break, which is cut here.
        return line.empty() ? std::string() : line.substr(0, line.size() - 1);
    }
};

// Every whole type from its lowest value to its highest, in decimal and in
// hex, and nothing beyond either.
template <class T>
void ExpectBounds(const char* lowest, const char* highest, const char* hexHighest, const char* below, const char* above)
{
    // The checks below sit on the same lines for every type, so a failure shows which type it was
    // only by this range.
    SCOPED_TRACE(std::string(lowest) + " .. " + highest);
    // 1 is neither limit of any type tested, so the checks for equality show that the parser
    // stored something.
    T value = 1;
    EXPECT_TRUE(Tools::ParseInt(lowest, value));
    EXPECT_EQ(value, std::numeric_limits<T>::min());
    EXPECT_TRUE(Tools::ParseInt(highest, value));
    EXPECT_EQ(value, std::numeric_limits<T>::max());
    // The value already holds the maximum from the decimal text. Without the reset, a hex parse
    // that returned true and stored nothing would pass.
    value = 1;
    EXPECT_TRUE(Tools::ParseInt(hexHighest, value));
    EXPECT_EQ(value, std::numeric_limits<T>::max());
    for (const char* beyond : {below, above}) {
        value = 7;
        EXPECT_FALSE(Tools::ParseInt(beyond, value)) << beyond;
        // ParseInt assigns its result as the last step, so a refused text must leave the 7 in
        // place.
        EXPECT_EQ(value, 7) << beyond;
    }
}

TEST_F(ToolNumbers, WholeNumbersReachTheLimitsOfEveryType)
{
    // "-128" has magnitude 128: less one it is 127, which fits, and the result is -127 - 1. "-129"
    // leaves 128, which does not fit, and is refused.
    ExpectBounds<int8_t>("-128", "127", "0x7f", "-129", "128");
    ExpectBounds<uint8_t>("0", "255", "0xFF", "-1", "256");
    ExpectBounds<int16_t>("-32768", "32767", "0x7FFF", "-32769", "32768");
    ExpectBounds<uint16_t>("0", "65535", "0xFFFF", "-1", "65536");
    ExpectBounds<int32_t>("-2147483648", "2147483647", "0x7FFFFFFF", "-2147483649", "2147483648");
    ExpectBounds<uint32_t>("0", "4294967295", "0xFFFFFFFF", "-1", "4294967296");
    ExpectBounds<int64_t>("-9223372036854775808", "9223372036854775807", "0x7FFFFFFFFFFFFFFF", "-9223372036854775809",
                          "9223372036854775808");
    // An unsigned type refuses any negative number but zero. The last text is 2^64, too large for
    // strtoull itself, so this refusal comes from errno rather than from comparing with the type's
    // maximum.
    ExpectBounds<uint64_t>("0", "18446744073709551615", "0xFFFFFFFFFFFFFFFF", "-1", "18446744073709551616");
    // Above 2^62, and the most negative hex.
    int64_t big = 0;
    // This is 2^62 + 1, which a double cannot hold exactly, so a parse that went through floating
    // point would lose the final 1.
    EXPECT_TRUE(Tools::ParseInt("4611686018427387905", big));
    EXPECT_EQ(big, 4611686018427387905LL);
    EXPECT_TRUE(Tools::ParseInt("-0x8000000000000000", big));
    EXPECT_EQ(big, std::numeric_limits<int64_t>::min());
}

TEST_F(ToolNumbers, BoundsOfAnyTypeMeetTheTypesOwn)
{
    // A 32-bit word read as a wider type; a bound beyond the type.
    long long word = 0;
    // The bounds are inclusive: 0xFFFFFFFF is exactly UINT32_MAX, and the refused text below is
    // one more.
    EXPECT_TRUE(Tools::ParseInt("0xFFFFFFFF", word, INT32_MIN, UINT32_MAX));
    EXPECT_EQ(word, 0xFFFFFFFFLL);
    EXPECT_FALSE(Tools::ParseInt("0x100000000", word, INT32_MIN, UINT32_MAX));
    uint8_t byte = 0;
    // The upper bound of 300 does not widen the type: 255 is taken, while 256 already fails
    // against the type's own maximum.
    EXPECT_TRUE(Tools::ParseInt("255", byte, 1, 300));
    EXPECT_EQ(byte, 255);
    EXPECT_FALSE(Tools::ParseInt("256", byte, 1, 300));
    EXPECT_FALSE(Tools::ParseInt("0", byte, 1, 300));
    uint64_t wide = 0;
    // With an ordinary comparison -10 would convert to a huge unsigned number and 5 would seem to
    // lie below it; IsLess looks at the sign first. The -5 below is inside the bounds but cannot
    // be held by the type.
    EXPECT_TRUE(Tools::ParseInt("5", wide, -10, 10));
    EXPECT_FALSE(Tools::ParseInt("-5", wide, -10, 10));
}

TEST_F(ToolNumbers, WholeNumbersTakeOneFormWithoutSpaces)
{
    const struct
    {
        const char* text;
        bool taken;
        int value;
    } cases[] = {
        {"12", true, 12},   {"+12", true, 12},    {"-12", true, -12},   {"010", true, 10},   {"0x10", true, 16},
        {"0X1f", true, 31}, {"-0x10", true, -16}, {"-0", true, 0},      {" 1", false, 0},    {"1 ", false, 0},
        {"\t1", false, 0},  {"1\n", false, 0},    {"0x0x10", false, 0}, {"0x", false, 0},    {"12px", false, 0},
        {"", false, 0},     {"+", false, 0},      {"--1", false, 0},    {"+-1", false, 0},   {"1.5", false, 0},
        {"1e3", false, 0},  {"0x1p3", false, 0},  {"0b1", false, 0},    {"1,000", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so finding it afterwards proves that a refused text changed nothing.
        int value = -99;
        EXPECT_EQ(Tools::ParseInt(c.text, value), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(value, c.taken ? c.value : -99) << "'" << c.text << "'";
    }
}

TEST_F(ToolNumbers, OtherNumbersAreDecimalWithoutSpaces)
{
    const struct
    {
        const char* text;
        bool taken;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},     {"-2", true, -2.0},  {"+.5", true, 0.5},  {"1.", true, 1.0}, {"1e3", true, 1000.0},
        {"-1E-2", true, -0.01}, {"010", true, 10.0}, {"0", true, 0.0},    {" 1", false, 0},  {"1 ", false, 0},
        {"1.5\t", false, 0},    {"0x1p3", false, 0}, {"0x10", false, 0},  {"inf", false, 0}, {"-infinity", false, 0},
        {"nan", false, 0},      {"1e", false, 0},    {"e3", false, 0},    {".", false, 0},   {"-", false, 0},
        {"1.5x", false, 0},     {"", false, 0},      {"1e999", false, 0}, {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        // "1e999" has a valid form and gets past the check of its characters; strtod turns it into
        // infinity, which is then refused as out of range.
        double value = -99.0;
        EXPECT_EQ(Tools::ParseNumber(c.text, value), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(value, c.taken ? c.value : -99.0) << "'" << c.text << "'";
    }
    float single = 0.0f;
    // 1e39 is finite as a double but above the largest float, about 3.4e38. The range is checked
    // before narrowing, so it is refused instead of becoming infinity.
    EXPECT_FALSE(Tools::ParseNumber("1e39", single));
    EXPECT_TRUE(Tools::ParseNumber("1e38", single));
    // The bounds are double literals for a float value. This compiles because the parameter type
    // is taken from the value alone.
    EXPECT_FALSE(Tools::ParseNumber("-0.5", single, 0.0, 1.0));
    EXPECT_TRUE(Tools::ParseNumber("0.5", single, 0.0, 1.0));
    EXPECT_EQ(single, 0.5f);
}

TEST_F(ToolNumbers, SizesAreTwoDecimalNumbersAroundAnX)
{
    // The text is cut at its first 'x', so "0x10" is 0 by 10 and not sixteen, while "0x0x4" leaves
    // "0x4" as its second half, which is not all digits.
    const struct
    {
        const char* text;
        bool taken;
        int32_t a, b;
    } cases[] = {
        {"8x8", true, 8, 8},     {"3x2", true, 3, 2},   {"0x0", true, 0, 0},    {"4096x4096", true, 4096, 4096},
        {"010x2", true, 10, 2},  {"0x10", true, 0, 10}, {"0x0x4", false, 0, 0}, {"-0x4", false, 0, 0},
        {"4x-0", false, 0, 0},   {"4x", false, 0, 0},   {"x4", false, 0, 0},    {"x", false, 0, 0},
        {"+4x4", false, 0, 0},   {"4x+4", false, 0, 0}, {"4X4", false, 0, 0},   {"4x4x4", false, 0, 0},
        {" 4x4", false, 0, 0},   {"4 x4", false, 0, 0}, {"4x4 ", false, 0, 0},  {"4097x1", false, 0, 0},
        {"1x0x10", false, 0, 0}, {"axb", false, 0, 0},  {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The smallest size allowed by default is 0, so -1 can only mean that nothing was stored.
        int32_t a = -1, b = -1;
        EXPECT_EQ(Tools::ParseSize(c.text, a, b), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(a, c.taken ? c.a : -1) << "'" << c.text << "'";
        EXPECT_EQ(b, c.taken ? c.b : -1) << "'" << c.text << "'";
    }
}

// The usage names the argument first, with the reason (the whole of a
// list, size or colour rather than its part), once.
TEST_F(ToolNumbers, TheUsageNamesTheRefusedArgument)
{
    int whole = 0;
    float real = 0.0f;
    int32_t a = 0, b = 0, pair[2] = {};
    uint32_t colour = 0;
    // For "0,0junk" ParseInt first notes the part '0junk', and ParseList then replaces that note
    // with one for the whole list; the expected text depends on the last note winning.
    const struct
    {
        std::function<bool()> parse;
        // An empty note marks a row that must be accepted, so it also gives the result expected
        // from parse.
        const char* note;
    } cases[] = {
        {[&] { return Tools::ParseInt("abc", whole); }, "tool: 'abc' is not a number"},
        {[&] { return Tools::ParseInt("1.5", whole); }, "tool: '1.5' is not a whole number"},
        {[&] { return Tools::ParseInt("5000", whole, 1, 4096); }, "tool: '5000' is out of range (1 to 4096)"},
        {[&] { return Tools::ParseInt("-1", whole, 0); }, "tool: '-1' is out of range (at least 0)"},
        {[&] { return Tools::ParseInt("300", whole, INT32_MIN, 255); }, "tool: '300' is out of range (at most 255)"},
        {[&] { return Tools::ParseInt("99999999999", whole); },
         "tool: '99999999999' is out of range (-2147483648 to 2147483647)"},
        {[&] { return Tools::ParseNumber("0x1p3", real); }, "tool: '0x1p3' is not a number"},
        {[&] { return Tools::ParseNumber("-1", real, 0.0f); }, "tool: '-1' is out of range (at least 0)"},
        {[&] { return Tools::ParsePositive("-5", real); }, "tool: '-5' is not more than 0"},
        {[&] { return Tools::ParsePositive("0", real); }, "tool: '0' is not more than 0"},
        {[&] { return Tools::ParsePositive("2e9", real, 1e9f); }, "tool: '2e9' is out of range (at most 1e+09)"},
        {[&] { return Tools::ParsePositive("1e-30", real); }, ""},
        {[&] { return Tools::ParseSize("0x0x4", a, b); },
         "tool: '0x0x4' is not a size WxH (whole numbers from 0 to 4096)"},
        {[&] { return Tools::ParseSize("8x0", a, b, 1); },
         "tool: '8x0' is not a size WxH (whole numbers from 1 to 4096)"},
        {[&] { return Tools::ParseSize("1x1", a, b, 1); }, ""},
        {[&] { return Tools::ParseList("0,0junk", pair); }, "tool: '0,0junk' is not 2 whole numbers separated by ','"},
        {[&] { return Tools::ParseColour("0x00ff00", colour); },
         "tool: '0x00ff00' is not a colour of 8 hex digits (RRGGBBAA)"},
        {[&] { return Tools::Refuse("a\nb", "is not a move"); }, "tool: 'a?b' is not a move"},
        {[&] { return Tools::ParseInt("12", whole); }, ""},
    };
    for (const auto& c : cases) {
        // The parse has to run before Note(), which reads what it left behind. Reading also
        // empties the note, so the next row starts without one.
        EXPECT_EQ(c.parse(), *c.note == '\0') << c.note;
        EXPECT_EQ(Note(), c.note);
        EXPECT_EQ(Note(), ""); // said once
    }
}

TEST_F(ToolNumbers, MemoryRunningOutIsSaidInPlainWords)
{
    ::testing::internal::CaptureStderr();
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // RunGuarded returns the body's result as an int.
    EXPECT_EQ(Tools::RunGuarded([]() -> int { throw std::bad_alloc(); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tool: not enough memory\n");
}

} // namespace
