#include "engine/platform/Ascii.h"

#include <gtest/gtest.h>

using namespace Engine::Platform;

// Only A to Z fold: the neighbours of the letter ranges, bytes of UTF-8
// sequences (negative chars) and wide letters past ASCII stay as they are.
TEST(Ascii, OnlyTheAsciiLettersFold)
{
    const struct
    {
        char in, lower, upper;
    } bytes[] = {
        {'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'}, {'z', 'z', 'Z'},          {'@', '@', '@'},
        {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {'\xC4', '\xC4', '\xC4'}, {'\xE4', '\xE4', '\xE4'},
    };
    for (const auto& c : bytes) {
        EXPECT_EQ(ToLowerAscii(c.in), c.lower) << int(c.in);
        EXPECT_EQ(ToUpperAscii(c.in), c.upper) << int(c.in);
    }
    EXPECT_EQ(ToLowerAscii(u'Q'), u'q');
    EXPECT_EQ(ToUpperAscii(u'q'), u'Q');
    EXPECT_EQ(ToLowerAscii(u'\u00C4'), u'\u00C4');
    EXPECT_EQ(ToLowerAscii(u'\uFF21'), u'\uFF21'); // a full-width A
    EXPECT_EQ(ToUpperAscii(u'\u0161'), u'\u0161');
}
