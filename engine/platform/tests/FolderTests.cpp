/*
 * Checks the folder, process and file helpers against the real file system, each test in a
 * temporary folder of its own. The user folder tests point the XDG variables or HOME into that
 * folder, then compare the path returned and the permission bits of the levels created. The file
 * tests cover atomic replacement, listing, renaming and removal. The umask and the current folder
 * belong to the whole process, so a test that changes one puts it back.
 */
#include "engine/platform/FileSystem.h"
#include "engine/platform/Paths.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

namespace {

// Gives 0 when the path cannot be read, so a missing folder fails a comparison with 0700. Links
// are followed.
unsigned ModeOf(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Runs a body under a given umask and restores the old one.
template <class F> void WithUmask(mode_t mask, F body)
{
    mode_t old = umask(mask);
    body();
    umask(old);
}

} // namespace

TEST(UserFolders, DataFolderIsCreatedPrivateAtEveryMissingLevel)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", (temp / "xdg data").c_str());
    WithUmask(0, [&] { // a permissive umask must not widen the folders
        std::string folder = GetUserDataFolder("Velmori Games", "Generic Application");
        EXPECT_EQ(folder, temp / "xdg data/Velmori Games/Generic Application/");
    });
    for (const char* level : {"xdg data", "xdg data/Velmori Games", "xdg data/Velmori Games/Generic Application"})
        EXPECT_EQ(ModeOf(temp / level), 0700u) << level;
}

TEST(UserFolders, ExistingFoldersKeepTheirMode)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.Path().c_str());
    ASSERT_EQ(mkdir((temp / "Company").c_str(), 0755), 0);
    // The umask cuts the mode given to mkdir (077 would turn 0755 into 0700), so chmod sets it
    // exactly.
    chmod((temp / "Company").c_str(), 0755);
    EXPECT_EQ(GetUserDataFolder("Company", "Game"), temp / "Company/Game/");
    EXPECT_EQ(ModeOf(temp / "Company"), 0755u);
    EXPECT_EQ(ModeOf(temp / "Company/Game"), 0700u);
}

TEST(UserFolders, ConfigFolderFallsBackToHomeWhenTheVariableIsNotAbsolute)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("HOME", temp.Path().c_str());
    // Unset, empty and relative values all lead to .config under HOME.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        env.Set("XDG_CONFIG_HOME", value);
        EXPECT_EQ(GetUserConfigFolder("C", "A"), temp / ".config/C/A/") << (value ? value : "(unset)");
    }
}

TEST(UserFolders, NamesNeverAddOrEscapeLevels)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.Path().c_str());
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_EQ(GetUserDataFolder(bad, "Game"), "") << bad;
        EXPECT_EQ(GetUserDataFolder("Company", bad), "") << bad;
    }
    // A slash within a name becomes an underscore, so each name stays one level: "../up" gives
    // ".._up" and "a/b" gives "a_b".
    EXPECT_EQ(GetUserDataFolder("../up", "a/b"), temp / ".._up/a_b/");
}

TEST(UserFolders, AFileInTheWayGivesTheCurrentFolder)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.Path().c_str());
    WriteWholeFile(temp / "Company", "not a folder");
    EXPECT_EQ(GetUserDataFolder("Company", "Game"), "");
}

TEST(ProcessNames, ExecutableNameAndCurrentFolder)
{
    // This is the name of the test program itself, so renaming its build target breaks the check.
    EXPECT_EQ(GetExecutableName(), "engine_platform_tests");

    CTempFolder temp;
    std::string old = GetCurrentFolder();
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(SetCurrentFolder(temp.Path()));
    // The system reports the current folder with links resolved, so the temporary path has to be
    // resolved before comparing.
    EXPECT_EQ(GetCurrentFolder(), std::filesystem::canonical(temp.Path()).string());
    EXPECT_FALSE(SetCurrentFolder(temp / "missing"));
    EXPECT_FALSE(SetCurrentFolder(""));
    ASSERT_TRUE(SetCurrentFolder(old));
}

TEST(FileSystem, AtomicWriteReplacesContentKeepsModeAndLeavesNoTemporary)
{
    CTempFolder temp;
    std::string path = temp / "profile.cfg";
    WriteWholeFile(path, "old content that is longer than the new one");
    chmod(path.c_str(), 0640);

    // The length is given because the text holds a null byte: 3 + 1 + 4 = 8. Without it the string
    // would end after "new".
    std::string data("new\0data", 8);
    ASSERT_TRUE(WriteFileAtomically(path, data.data(), data.size()));
    EXPECT_EQ(ReadWholeFile(path), data);
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_FALSE(FileExists(path + ".tmp"));

    // Null data is accepted with size 0 and leaves an empty file, not a missing one.
    ASSERT_TRUE(WriteFileAtomically(path, nullptr, 0));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(FileSystem, FailedAtomicWriteLeavesTheTargetAlone)
{
    CTempFolder temp;
    EXPECT_FALSE(WriteFileAtomically(temp / "missing/file", "x", 1));
    EXPECT_FALSE(WriteFileAtomically(temp.Path() + "/", "x", 1));

    // The target is a folder: rename fails, and no temporary stays behind.
    ASSERT_TRUE(CreateDirectories(temp / "folder"));
    EXPECT_FALSE(WriteFileAtomically(temp / "folder", "x", 1));
    EXPECT_TRUE(IsDirectory(temp / "folder"));
    EXPECT_FALSE(FileExists(temp / "folder.tmp"));
}

TEST(FileSystem, AtomicWriteNeverFollowsALinkAtTheTemporaryName)
{
    CTempFolder temp;
    WriteWholeFile(temp / "victim", "precious");
    // The link sits at the temporary name the write would use. Writing through it would overwrite
    // the victim, yet its presence must not make the write fail either.
    ASSERT_EQ(symlink((temp / "victim").c_str(), (temp / "target.tmp").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(temp / "target", "new", 3));
    EXPECT_EQ(ReadWholeFile(temp / "victim"), "precious");
    EXPECT_EQ(ReadWholeFile(temp / "target"), "new");
}

TEST(FileSystem, CreateListRenameRemove)
{
    CTempFolder temp;
    ASSERT_TRUE(CreateDirectories(temp / "a//b/c/"));
    EXPECT_TRUE(CreateDirectories(temp / "a/b")); // already there
    WriteWholeFile(temp / "a/zeta.txt", "z");
    WriteWholeFile(temp / "a/Alpha.txt", "a");
    // The link's target is relative to the folder holding the link, so it leads to a/b and is
    // listed as a directory below.
    ASSERT_EQ(symlink("b", (temp / "a/link").c_str()), 0);
    EXPECT_FALSE(CreateDirectories(temp / "a/zeta.txt/sub"));

    std::vector<SDirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(temp / "a", entries));
    ASSERT_EQ(entries.size(), 4u);
    // The list comes sorted by name, without the "." and ".." entries.
    const std::pair<const char*, bool> expected[] = {
        {"Alpha.txt", false}, {"b", true}, {"link", true}, {"zeta.txt", false}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second) << entries[i].name;
    }
    EXPECT_FALSE(ListDirectory(temp / "none", entries));
    // A failed listing also empties the vector, which still held the four entries from before.
    EXPECT_TRUE(entries.empty());

    // The new name is already taken: renaming replaces that file, so its content becomes "z".
    EXPECT_TRUE(RenameFile(temp / "a/zeta.txt", temp / "a/Alpha.txt"));
    EXPECT_EQ(ReadWholeFile(temp / "a/Alpha.txt"), "z");
    EXPECT_TRUE(RemoveFile(temp / "a/Alpha.txt"));
    EXPECT_FALSE(RemoveFile(temp / "a/Alpha.txt"));
    EXPECT_FALSE(FileExists(temp / "a/Alpha.txt"));
    // FileExists says no to a folder, even one that is there; IsDirectory is the question to ask
    // for those.
    EXPECT_FALSE(FileExists(temp / "a/b"));
    EXPECT_TRUE(IsDirectory(temp / "a/b"));
}
