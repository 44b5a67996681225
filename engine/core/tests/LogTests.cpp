/*
 * Drives the shared log and compares the resulting file line by line. The fixture opens a file per
 * test and closes and deletes it afterwards; tests that change the log's mode set it back
 * themselves. Lines reads the file while the log may still have it open, so these tests also
 * depend on written lines reaching the disk without a Close. Body removes the time prefix, which
 * changes from run to run.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Engine::CLog;

namespace {

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs tests in parallel processes: one file per test.
        m_path = ::testing::TempDir() + "engine_log_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        CLog& log = CLog::GetInstance();
        // The log is a singleton, so the mode is set here explicitly; the path must be set before
        // Open uses it.
        log.SetCloseAfterWrite(false);
        log.SetPath(m_path.c_str());
        ASSERT_TRUE(log.Open(false));
    }
    void TearDown() override
    {
        // Closed before the delete, since some systems refuse to remove an open file.
        CLog::GetInstance().Close();
        std::remove(m_path.c_str());
    }

    std::vector<std::string> Lines()
    {
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Strips and checks the "[hh:mm:ss] " prefix.
    static std::string Body(const std::string& line)
    {
        static const std::regex prefix(R"(^\[\d\d:\d\d:\d\d\] )");
        EXPECT_TRUE(std::regex_search(line, prefix)) << line;
        // The prefix is 11 characters long: two brackets, eight for the time and a space. The
        // length test matters because substr throws when the start lies past the end, and a failed
        // EXPECT above does not stop the function.
        return line.size() >= 11 ? line.substr(11) : line;
    }

    std::string m_path;
};

} // namespace

TEST_F(LogTest, BlocksIndentByFourSpaces)
{
    CLog& log = CLog::GetInstance();
    log.BeginSection("Initializing Standard Application");
    log.BeginSection("Initializing Keyboard");
    log.WriteLine("inside");
    log.EndSection();
    log.EndSection();
    log.EndSection(); // no open block: ignored
    // A begin line is written at the outer level and an end line at the same level, so only what
    // lies between is shifted. With two blocks open, 'inside' gets 2 * 4 = 8 spaces.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Body(lines[0]), "[Initializing Standard Application begin]");
    EXPECT_EQ(Body(lines[1]), "    [Initializing Keyboard begin]");
    EXPECT_EQ(Body(lines[2]), "        inside");
    EXPECT_EQ(Body(lines[3]), "    [Initializing Keyboard end]");
    EXPECT_EQ(Body(lines[4]), "[Initializing Standard Application end]");
}

TEST_F(LogTest, MultiLineMessagesGetAPrefixPerLine)
{
    CLog& log = CLog::GetInstance();
    log.WriteLine("x\ny");
    // The newline at the end closes the line without starting another, so no empty prefixed line
    // follows.
    log.Write("ends here\n");
    // Leaves the line open; AppendLine continues it without a second time prefix and then ends it.
    log.Write("start ");
    log.AppendLine("continued %d", 5);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Body(lines[0]), "x");
    EXPECT_EQ(Body(lines[1]), "y");
    EXPECT_EQ(Body(lines[2]), "ends here");
    EXPECT_EQ(Body(lines[3]), "start continued 5");
}

TEST_F(LogTest, LongMessagesAndPercentSignsAreWrittenWhole)
{
    CLog& log = CLog::GetInstance();
    // Long enough to show a message being cut by a formatting buffer of moderate size.
    const std::string longText(5000, 'L');
    log.WriteLine("%s", longText.c_str());
    // The percent signs arrive as an argument and must not be formatted a second time.
    log.WriteLine("%s", "100% sure %d");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[0]), longText);
    EXPECT_EQ(Body(lines[1]), "100% sure %d");
}

TEST_F(LogTest, CloseAfterWriteAppendsEachLine)
{
    CLog& log = CLog::GetInstance();
    log.SetCloseAfterWrite(true);
    log.WriteLine("one");
    EXPECT_EQ(Lines().size(), 1u); // on disk already
    log.WriteLine("two");
    EXPECT_EQ(Lines().size(), 2u);
    log.SetCloseAfterWrite(false);
}

TEST_F(LogTest, NoPathIgnoresEverything)
{
    CLog& log = CLog::GetInstance();
    log.Close();
    log.SetPath(Engine::CString());
    // Without a path Open fails, and the calls below must do nothing. Even BeginSection leaves the
    // level at 0, so no indentation is carried into a log opened later.
    EXPECT_FALSE(log.Open(false));
    log.BeginSection("ignored");
    log.WriteLine("ignored");
    EXPECT_EQ(log.GetLevel(), 0);
    EXPECT_TRUE(log.IsDisabled());
}

// A stream the caller keeps: the log's lines and the caller's own land in
// order in one file, close-after-write never closes it, and Close leaves it
// open for the caller.
TEST_F(LogTest, StreamSharesTheCallersFilePositionAndStaysOpen)
{
    CLog& log = CLog::GetInstance();
    // Gives up the file opened by SetUp, because the same path is opened again below with "w",
    // which empties it.
    log.Close();
    FILE* stream = std::fopen(m_path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(log.OpenStream(stream));
    log.SetCloseAfterWrite(true);
    log.WriteLine("from the log");
    std::fputs("from the caller\n", stream);
    log.WriteLine("log again");
    log.SetCloseAfterWrite(false);
    log.Close();
    // fputs returns a negative value on failure, so this shows that the stream is still open after
    // the log's Close.
    EXPECT_GE(std::fputs("after close\n", stream), 0);
    ASSERT_EQ(std::fclose(stream), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Body(lines[0]), "from the log");
    // The caller's own lines have no time prefix, so they are compared without Body.
    EXPECT_EQ(lines[1], "from the caller");
    EXPECT_EQ(Body(lines[2]), "log again");
    EXPECT_EQ(lines[3], "after close");
}
