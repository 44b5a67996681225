#include "testsupport/FreshProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

// The process in which the test's body last began, and whether the check
// ran in this one.
pid_t s_processOfTheBody = 0;
bool s_checkRanHere = false;

TEST(FreshProcess, TheCheckRunsInAProcessStartedAfresh)
{
    // A process started afresh runs the test from its start up to the
    // check, this line with it; a copy of the test's process (forked) holds
    // the test's process here, and whatever it had loaded.
    s_processOfTheBody = getpid();
    s_checkRanHere = false;
    EngineTest::RunInFreshProcess([] {
        s_checkRanHere = true;
        EXPECT_EQ(s_processOfTheBody, getpid()) << "the check's process is a copy of the test's";
    });
    EXPECT_FALSE(s_checkRanHere) << "the check ran in the test's own process";
}

TEST(FreshProcess, AFailingCheckFailsTheTestWithItsLine)
{
    // The failures the call reports here, where the test would report them.
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
        const ::testing::ScopedFakeTestPartResultReporter spy(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        EngineTest::RunInFreshProcess([] { ADD_FAILURE() << "the check's own failure"; });
    }
    ASSERT_EQ(failures.size(), 1);
    const ::testing::TestPartResult& failure = failures.GetTestPartResult(0);
    EXPECT_EQ(failure.type(), ::testing::TestPartResult::kNonFatalFailure);
    // The child's line: its file and line, and its message.
    EXPECT_THAT(failure.message(), ::testing::HasSubstr(std::string(__FILE__) + ":" + std::to_string(line) + ": "));
    EXPECT_THAT(failure.message(), ::testing::HasSubstr("the check's own failure"));
}

} // namespace
