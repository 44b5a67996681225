/*
 * Checks the path helpers: splitting a path into name and extension, wildcard matching, and
 * telling whether a relative path stays inside its folder. Most checks are tables of inputs and
 * expected results walked by one loop, which prints the failing row. The matcher is also compared
 * with a slower reference matcher in this file, over generated short strings. A change to the
 * matcher therefore has to keep the reference's results, odd cases included.
 */
#include "engine/core/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::CString;

TEST(Path, SplitsNames)
{
    // The extension starts at the last dot of the last component: "archive.tar.gz" loses ".gz"
    // alone, and the dot in "a.b/c" belongs to the directory, so nothing is cut. Both slashes
    // separate, and a path ending in one has an empty file name.
    const struct
    {
        const char* path;
        const char* withoutExtension;
        const char* fileName;
        const char* bareName;
    } cases[] = {
        {"spr/menu.spr", "spr/menu", "menu.spr", "menu"},
        {"spr\\menu.spr", "spr\\menu", "menu.spr", "menu"},
        {"a.b/c", "a.b/c", "c", "c"},
        {"archive.tar.gz", "archive.tar", "archive.tar.gz", "archive.tar"},
        {".spr", "", ".spr", ""},
        {"noext", "noext", "noext", "noext"},
        {"dir/", "dir/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::GetPathWithoutExtension(c.path), CString(c.withoutExtension)) << c.path;
        EXPECT_EQ(Engine::GetFileName(c.path), CString(c.fileName)) << c.path;
        EXPECT_EQ(Engine::GetFileNameWithoutExtension(c.path), CString(c.bareName)) << c.path;
    }
}

TEST(Path, WildcardMatching)
{
    // '*' also takes separators and the empty run, while '?' needs exactly one character. Letters
    // compare by case, and the two slashes are different characters here, unlike in the splitting
    // functions.
    const struct
    {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"anything/at/all", "*", true},
        {"", "*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {".spr", "*.spr", true},
        {"a.spr", "*.spr", true},
        {"a.SPR", "*.spr", false},
        {"spr\\a.spr", "spr/*", false},
        {"spr/x/a.spr", "spr/*.spr", true},
        {"abc", "abc", true},
        {"abcd", "abc", false},
        {"ab", "abc", false},
        {"a.b.c", "*.c", true},
        {"xay", "*?y", true},
        {"", "", true},
        {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::MatchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

namespace {

// The matcher as it was first written (backtracking at every '*'): the
// reference for the results.
bool ReferenceMatch(const char* text, const char* pattern)
{
    for (;;) {
        if (*pattern == '\0')
            return *text == '\0';
        if (*pattern == '*') {
            // The character after a star is taken literally unless it is '?', so a second star is
            // no wildcard: "**" matches "a*" but not "a".
            const char next = pattern[1];
            if (next == '\0')
                return true;
            // Starting at the current character lets the star match nothing. Each place where the
            // next pattern character fits is tried in turn, and the rest is matched by recursion.
            for (const char* t = text; *t != '\0'; ++t)
                if ((*t == next || next == '?') && ReferenceMatch(t + 1, pattern + 2))
                    return true;
            return false;
        }
        // The end of the text is tested first, or '?' would accept the terminator and step past
        // it.
        if (*text == '\0' || (*text != *pattern && *pattern != '?'))
            return false;
        ++text;
        ++pattern;
    }
}

// Every string of length 0..max over the alphabet.
std::vector<std::string> AllStrings(const std::string& alphabet, size_t max)
{
    std::vector<std::string> all{""};
    // [begin, end) holds the strings of the previous length. With "ab" and max 2, the first pass
    // extends "" to a and b, the second extends those to aa, ab, ba and bb, seven strings in all.
    for (size_t begin = 0, length = 1; length <= max; ++length) {
        // Taken before the inner loops, because they append to the same vector.
        const size_t end = all.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                all.push_back(all[i] + c);
        begin = end;
    }
    return all;
}

} // namespace

TEST(Path, WildcardMatchingAgreesWithBacktrackingAndStaysLinear)
{
    // Every pattern of up to 5 atoms against every text of up to 5
    // characters, stars in the text too ("**" is a run and then a '*').
    const std::vector<std::string> patterns = AllStrings("ab*?", 5), texts = AllStrings("ab*", 5);
    for (const std::string& pattern : patterns)
        for (const std::string& text : texts)
            ASSERT_EQ(Engine::MatchWildcard(text.c_str(), pattern.c_str()),
                      ReferenceMatch(text.c_str(), pattern.c_str()))
                << text << " ~ " << pattern;
    // Many stars over a long name that almost matches: the backtracking
    // matcher takes longer than anyone waits.
    const std::string name(60, 'a');
    std::string pattern;
    for (int i = 0; i < 25; ++i)
        pattern += "*a";
    // The name holds no 'b', so this can only fail; with a closing star instead, 25 of the 60
    // letters satisfy the pattern and the star takes the rest.
    EXPECT_FALSE(Engine::MatchWildcard(name.c_str(), (pattern + "b").c_str()));
    EXPECT_TRUE(Engine::MatchWildcard(name.c_str(), (pattern + "*").c_str()));
}

TEST(Path, ContainedPaths)
{
    for (const char* ok : {"a", "a/b.txt", "..a", "a..", "a/..b/c", "./a"})
        EXPECT_TRUE(Engine::IsContainedPath(ok)) << ok;
    // A ".." component is refused wherever it stands, even in "a/..", which would not leave the
    // folder. Dots that are part of a longer name, as in "..a", are fine. A leading slash of
    // either kind or a drive letter is refused too.
    for (const char* bad : {"/a", "\\a", "..", "../a", "a/..", "a\\..\\..\\b", "C:a", "c:\\a"})
        EXPECT_FALSE(Engine::IsContainedPath(bad)) << bad;
}
