// A check run in a process of its own, started afresh from the test program:
// for what a library reads once in a process (Mesa its overrides, as it
// loads), which an earlier test of the same run would already have fixed.
// CTest runs a display test alone in its process, a direct run of the
// program does not. The check's failures fail the test, with their lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace EngineTest {

// In the check's process: gtest prints nothing of a test there, so its
// failures go into the message the test fails with; ends the process.
[[noreturn]] inline void EndWithTheChecksResult()
{
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                         part.message());
    }
    std::fflush(nullptr);
    std::exit(result.Failed() ? 1 : 0);
}

template <typename Check> void RunInFreshProcess(Check check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            check();
            EndWithTheChecksResult();
        },
        ::testing::ExitedWithCode(0), "")
        << "the check in a fresh process failed (its lines are in the message above)";
}

} // namespace EngineTest
