// Locale texts with numbers: only %d and %% are replaced, so a text from the
// data can never read arguments that are not there.
#include "game/app/LocaleText.h"

#include <gtest/gtest.h>

using Game::FormatLocaleText;

TEST(LocaleText, OnlyNumbersAndPercentSignsAreReplaced)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Level %d", "Level 7"}, {"%d of %d", "7 of -2"},
        {"100%%", "100%"},       {"%s %n %x %", "%s %n %x %"}, // stray formats stay text
        {"%d %d %d", "7 -2 %d"}, // more %d than numbers
        {"%%d", "%d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLocaleText(Engine::CString(c.text), {7, -2}), Engine::CString(c.expected)) << c.text;
        EXPECT_EQ(FormatLocaleText(Engine::DecodeUTF8(c.text), {7, -2}), Engine::DecodeUTF8(c.expected)) << c.text;
    }
}
