#include "engine/core/Path.h"

#include <gtest/gtest.h>

using Engine::CString;

TEST(Path, SplitsNames)
{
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

TEST(Path, ContainedPaths)
{
    for (const char* ok : {"a", "a/b.txt", "..a", "a..", "a/..b/c", "./a"})
        EXPECT_TRUE(Engine::IsContainedPath(ok)) << ok;
    for (const char* bad : {"/a", "\\a", "..", "../a", "a/..", "a\\..\\..\\b", "C:a", "c:\\a"})
        EXPECT_FALSE(Engine::IsContainedPath(bad)) << bad;
}
