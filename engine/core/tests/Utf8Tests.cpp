/*
 * Converts between UTF-16 and UTF-8 in both directions, first with known byte sequences, then with
 * malformed input, and last with a round trip over the boundary code points.
 */
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {
// GetChars may give null, from which a std::string must not be built, so null becomes an empty
// string.
std::string Bytes(const CString& s)
{
    return s.GetChars() ? std::string(s.GetChars()) : std::string();
}
} // namespace

TEST(Utf8, EncodeVectors)
{
    EXPECT_EQ(Bytes(EncodeUTF8(CWString(u"A"))), "A");
    EXPECT_EQ(Bytes(EncodeUTF8(CWString(u"\u00e9"))), "\xC3\xA9");
    EXPECT_EQ(Bytes(EncodeUTF8(CWString(u"\u20ac"))), "\xE2\x82\xAC");
    EXPECT_EQ(Bytes(EncodeUTF8(CWString(u"\U0001F600"))), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Bytes(EncodeUTF8(CWString(u"\xD800x"))), "\xEF\xBF\xBDx"); // lone surrogate
    EXPECT_TRUE(EncodeUTF8(CWString()).IsEmpty());
}

TEST(Utf8, DecodeVectors)
{
    EXPECT_EQ(DecodeUTF8(CString("\xC3\xA9")), u"\u00e9");
    EXPECT_EQ(DecodeUTF8(CString("\xE2\x82\xAC")), u"\u20ac");
    EXPECT_EQ(DecodeUTF8(CString("\xF0\x9F\x98\x80")), u"\U0001F600"); // a surrogate pair
    EXPECT_TRUE(DecodeUTF8(CString()).IsEmpty());
}

TEST(Utf8, MalformedInputBecomesReplacementCharacter)
{
    // The number of replacement characters matters too: the three bytes ED A0 80 give one, while
    // C0 AF gives one for each byte.
    struct Case
    {
        const char* input;
        const char16_t* expected;
    } cases[] = {
        {"\x80", u"\uFFFD"}, // stray continuation byte
        {"a\xE9", u"a\uFFFD"}, // lead byte cut short by the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong
        {"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
        {"\xF5\x80", u"\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"}, // bad continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUTF8(CString(c.input)), c.expected) << c.input;
}

TEST(Utf8, RoundTripOfEveryPlane)
{
    std::u16string all;
    // These values lie on both sides of each change in encoded length, such as 7F and 80. Zero is
    // left out because it would end the string.
    for (char32_t cp :
         {U'\u0001', U'\u007f', U'\u0080', U'\u07ff', U'\u0800', U'\uffff', U'\U00010000', U'\U0010FFFF'}) {
        if (cp >= 0x10000) {
            // For U+10FFFF the remainder is 0xFFFFF, which splits into DBFF and DFFF.
            all += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            all += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            all += char16_t(cp);
        }
    }
    const CWString original(all.c_str());
    EXPECT_EQ(DecodeUTF8(EncodeUTF8(original)), original.GetChars());
}
