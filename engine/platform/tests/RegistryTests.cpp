/*
 * Checks the key=value store by round trips through real files and by calls in memory alone. The
 * file tests work in a temporary folder: values go in through SetValue and Save and are read back
 * by a second registry, or damaged text is written by hand and given to Load. A missing file
 * counts as an empty store, while an oversized file or a directory makes Load fail.
 */
#include "engine/platform/Registry.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

TEST(Registry, ValuesSurviveASaveAndLoadOneLineEach)
{
    CTempFolder temp;
    const std::pair<std::string, std::string> values[] = {
        {"StartupPath", "/home/player/Games/Tamberwickson"},
        {"Equals", "a=b=c"},
        {"Lines", "first\nsecond\r\nthird\n"},
        {"Backslashes", "C:\\new\\raw\\\\n"},
        {"Unicode", "Spieler \xC3\xBC\xE2\x82\xAC"},
        {"Empty", ""},
    };
    CRegistry registry(temp / "registry.ini");
    for (const auto& [key, value] : values)
        ASSERT_TRUE(registry.SetValue(key, value)) << key;
    ASSERT_TRUE(registry.Save());
    EXPECT_FALSE(FileExists(temp / "registry.ini.tmp"));
    std::string text = ReadWholeFile(temp / "registry.ini");
    // One line for each of the six values: the three newlines inside "Lines" must be escaped, or
    // the count would be 9.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);

    // A second object, so that the values can only come from the file.
    CRegistry loaded(temp / "registry.ini");
    ASSERT_TRUE(loaded.Load());
    for (const auto& [key, value] : values) {
        std::string got;
        ASSERT_TRUE(loaded.GetValue(key, got)) << key;
        EXPECT_EQ(got, value) << key;
    }
}

TEST(Registry, KeysIgnoreCaseAndBadKeysOrValuesAreRefused)
{
    CRegistry registry("unused");
    ASSERT_TRUE(registry.SetValue("StartupPath", "one"));
    ASSERT_TRUE(registry.SetValue("STARTUPPATH", "two"));
    std::string value;
    ASSERT_TRUE(registry.GetValue("startuppath", value));
    EXPECT_EQ(value, "two");

    // The explicit length 3 keeps the NUL in the key; built from the bare literal, the string
    // would end at "a", a good key.
    const std::string badKeys[] = {"", "a=b", "a\nb", "a\rb", std::string("a\0b", 3), "#comment", ";comment"};
    for (const std::string& key : badKeys)
        EXPECT_FALSE(registry.SetValue(key, "x")) << key;
    EXPECT_FALSE(registry.SetValue("Key", std::string("a\0b", 3)));
    EXPECT_FALSE(registry.GetValue("Key", value));

    EXPECT_TRUE(registry.RemoveValue("StartupPATH"));
    EXPECT_FALSE(registry.GetValue("StartupPath", value));
}

TEST(Registry, LoadSkipsDamageAndRefusesHugeFiles)
{
    CTempFolder temp;
    CRegistry registry(temp / "registry.ini");
    EXPECT_TRUE(registry.Load()); // no file yet: an empty store

    std::string text = "# comment\r\n\nno equals sign\n=no key\nA=1\r\nB=nul";
    // Appended as a single char, since a literal holding the NUL would be cut off there.
    text += '\0';
    text += "inside\nD=C:\\Games\\quest\nC=last without newline";
    WriteWholeFile(temp / "registry.ini", text);
    ASSERT_TRUE(registry.Load());
    std::string value;
    EXPECT_TRUE(registry.GetValue("A", value));
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(registry.GetValue("B", value)); // a NUL inside
    EXPECT_TRUE(registry.GetValue("C", value));
    EXPECT_EQ(value, "last without newline");
    EXPECT_TRUE(registry.GetValue("D", value));
    EXPECT_EQ(value, "C:\\Games\\quest"); // unknown escapes keep their backslash

    // 2 << 20 is 2,097,152 bytes of value, on a line that is otherwise well formed.
    WriteWholeFile(temp / "registry.ini", "A=" + std::string(2 << 20, 'x') + "\n");
    EXPECT_FALSE(registry.Load());
    // The "1" loaded for A earlier is gone too: a failed load does not leave the old values
    // behind.
    EXPECT_FALSE(registry.GetValue("A", value));

    ASSERT_TRUE(CreateDirectories(temp / "dir.ini"));
    EXPECT_FALSE(CRegistry(temp / "dir.ini").Load());
}

TEST(Registry, DefaultPathLivesInTheConfigFolder)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", temp.Path().c_str());
    EXPECT_EQ(CRegistry::GetDefaultPath("Velmori Games", "Game"), temp / "Velmori Games/Game/registry.ini");
    // Nothing else here creates the folder, so asking for the path must have done it.
    EXPECT_TRUE(IsDirectory(temp / "Velmori Games/Game"));
    EXPECT_EQ(CRegistry::GetDefaultPath("", "Game"), "");
}
