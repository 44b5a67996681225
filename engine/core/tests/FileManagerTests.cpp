/*
 * Exercises CFileManager and CFile on plain files in a scratch folder instead of a mounted
 * archive. The fixture builds a small tree and makes its data folder the base; tests then open
 * paths by name and compare the contents, or look for a line in the log. A path that cannot be
 * opened reads as "<missing>". The file manager is a single shared instance, so the settings made
 * here act on each open that follows. The last test drives the cache of folder listings through
 * changes of folder times.
 */
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/tests/FilesTestSupport.h"

#include <chrono>
#include <filesystem>

using Engine::CFile;
using Engine::CFileManager;
using Engine::CString;

namespace {

// One file lies beside the data folder, not in it, as the target for paths that try to climb out.
class LooseFilesTest : public FilesTest::CFilesTest
{
protected:
    void SetUp() override
    {
        // Must run first: the lines below build on m_dir from the base fixture.
        CFilesTest::SetUp();
        CFileManager& manager = CFileManager::GetInstance();
        manager.SetLooseFilesAllowed(true);
        manager.SetBaseFolder((m_dir / "data").c_str());
        // On a case-sensitive file system "Spr" and "spr" are two folders, and Foo.spr is in this
        // one alone; the tests below count on both spellings.
        WriteFile("data/Spr/Foo.spr", "foo");
        WriteFile("data/spr/a.spr", "a");
        WriteFile("data/spr/deep/b.spr", "b");
        WriteFile("data/top.spr", "top");
        WriteFile("data/readme.txt", "text");
        WriteFile("secret.txt", "outside");
    }
};

} // namespace

TEST_F(LooseFilesTest, BackslashesAndCaseAreResolvedFolderByFolder)
{
    EXPECT_EQ(ReadAll("Spr/Foo.spr"), "foo");
    EXPECT_EQ(ReadAll("SPR\\foo.SPR"), "foo");
    EXPECT_EQ(ReadAll("spr\\DEEP\\B.spr"), "b");
    EXPECT_EQ(ReadAll("spr/./a.spr"), "a");
    EXPECT_EQ(ReadAll("spr/missing.spr"), "<missing>");
    EXPECT_EQ(ReadAll("spr"), "<missing>"); // a folder is not a file
}

TEST_F(LooseFilesTest, PathsLeavingTheDataFolderAreRefused)
{
    // An absolute path to a file that does exist, so a refusal cannot be mistaken for a file that
    // is merely absent.
    const std::string outside = (m_dir / "secret.txt").string();
    // The second path first enters "spr"; its first ".." returns to the data folder and the second
    // one leaves it, so looking at the start of a path is not enough. The log must quote each path
    // as given, backslashes included.
    for (const std::string& path : {std::string("../secret.txt"), std::string("spr/../../secret.txt"),
                                    std::string("..\\secret.txt"), outside, std::string("C:\\secret.txt")}) {
        EXPECT_EQ(ReadAll(path.c_str()), "<missing>") << path;
        EXPECT_TRUE(LogContains("CFileManager::Open(...) : Refused path outside the data folder '" + path + "'"))
            << path;
    }
    EXPECT_EQ(ReadAll(std::string(300, 'a').c_str()), "<missing>");
    // For a path that is too long the log gives the length, not the text.
    EXPECT_TRUE(LogContains("CFileManager::Open(...) : Path is too long (300 characters)"));
    EXPECT_EQ(ReadAll("..data"), "<missing>"); // a name, not a parent: just absent
    EXPECT_FALSE(LogContains("CFileManager::Open(...) : Refused path outside the data folder '..data'"));
}

TEST_F(LooseFilesTest, OpenSafeThrowsAndOpenLogs)
{
    CFile file;
    try {
        file.OpenSafe("nothing.here");
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.what(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'nothing.here'");
    }
    // OpenSafe logs the failure as well as throwing, and the same CFile can be used again
    // afterwards, as the next lines do.
    EXPECT_TRUE(LogContains("CFile::Open(...) : Unable to open file 'nothing.here'"));
    file.OpenSafe("top.spr");
    EXPECT_EQ(file.GetPath(), "top.spr");
    EXPECT_EQ(file.GetSize(), 3);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetPath().IsEmpty());
}

TEST_F(LooseFilesTest, FindFilesWalksTheBaseFolder)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles("spr/*.spr", names);
    std::vector<std::string> got(names.begin(), names.end());
    // Sorted because the test does not depend on the order in which folders are listed.
    std::sort(got.begin(), got.end());
    // '*' crosses folders: a wildcard is plain text matching.
    EXPECT_EQ(got, (std::vector<std::string>{"spr/a.spr", "spr/deep/b.spr"}));
    names.clear();
    CFileManager::GetInstance().FindFiles("*.spr", names);
    EXPECT_EQ(names.size(), 4u);
    names.clear();
    CFileManager::GetInstance().FindFiles("readme.txt", names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "readme.txt");
}

TEST_F(LooseFilesTest, CurrentFolderIsTheBaseWhenNoneIsSet)
{
    // The current folder belongs to the whole process, so it is saved and put back for later
    // tests. The check in between is an EXPECT because a failing ASSERT would return before the
    // restore.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    CFileManager::GetInstance().SetBaseFolder(CString());
    // The base is now the scratch folder itself, so the path has to name the data folder too, here
    // in the wrong case.
    EXPECT_EQ(ReadAll("DATA/top.spr"), "top");
    std::filesystem::current_path(previous);
}

TEST_F(LooseFilesTest, WrongCaseLookupSeesFolderChangesThroughItsListingCache)
{
    namespace fs = std::filesystem;
    const fs::path folder = m_dir / "data" / "spr";
    // Listings of folders changed long ago are kept between look-ups.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Writing the files has just changed the folder; the old time makes its listing one that may
    // be kept. The wrong-case look-up that follows fills the cache.
    fs::last_write_time(folder, longAgo);
    EXPECT_EQ(ReadAll("spr/A.SPR"), "a");
    // A file added (the folder's time moves on) is found by the next look-up.
    WriteFile("data/spr/Late.spr", "late");
    // Set by hand, since the write left a current time, and a folder changed just now is listed
    // afresh anyway. One second later than before is still long ago but differs from the cached
    // time, so it tests the comparison of times.
    fs::last_write_time(folder, longAgo + std::chrono::seconds(1));
    EXPECT_EQ(ReadAll("spr/LATE.SPR"), "late");
    // A file renamed: the old spelling misses, the new one is found.
    fs::rename(folder / "Late.spr", folder / "later.spr");
    fs::last_write_time(folder, longAgo + std::chrono::seconds(2));
    EXPECT_EQ(ReadAll("spr/LATE.SPR"), "<missing>");
    EXPECT_EQ(ReadAll("spr/LATER.SPR"), "late");
    // A folder changed just now is listed afresh even when its time is the
    // one already seen (a second change within one tick of a coarse clock).
    WriteFile("data/spr/fresh.spr", "fresh");
    EXPECT_EQ(ReadAll("spr/FRESH.SPR"), "fresh");
    const auto now = fs::last_write_time(folder);
    WriteFile("data/spr/fresher.spr", "fresher");
    // Puts back the time seen before the second file was added, so the time alone shows no change.
    // The new file can be found only if a recent time is not relied on.
    fs::last_write_time(folder, now);
    EXPECT_EQ(ReadAll("spr/FRESHER.SPR"), "fresher");
}
