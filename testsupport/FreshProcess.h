// A check run in a process of its own, started afresh from the test program:
// for what a library reads once in a process (Mesa its overrides, as it
// loads), which an earlier test of the same run would already have fixed.
// CTest runs a display test alone in its process, a direct run of the
// program does not. The check's failures fail the test, with their lines.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace EngineTest {

// In the check's process: gtest prints nothing of a test there, so the
// check's failures go into the message the test fails with, and the
// process ends with whether there were any. They are gathered here, not
// read from the test's result: a test that expects a failure of its own
// (EXPECT_NONFATAL_FAILURE around the call) would take them there, and the
// check would pass for failing. Failures of the check's other threads too.
template <typename Check> [[noreturn]] void RunAndEndWithTheChecksResult(Check& check)
{
    ::testing::TestPartResultArray parts;
    {
        const ::testing::ScopedFakeTestPartResultReporter otherThreads(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &parts);
        const ::testing::ScopedFakeTestPartResultReporter thisThread(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parts);
        check();
    }
    bool failed = false;
    for (int i = 0; i < parts.size(); ++i) {
        const ::testing::TestPartResult& part = parts.GetTestPartResult(i);
        if (!part.failed())
            continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                     part.message());
    }
    std::fflush(nullptr);
    std::exit(failed ? 1 : 0);
}

template <typename Check> void RunInFreshProcess(Check check)
{
    // Started again from the program, not forked: a copy of this process
    // would hold what it had read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunAndEndWithTheChecksResult(check), ::testing::ExitedWithCode(0), "")
        << "the check in a fresh process failed (its lines are in the message above)";
}

} // namespace EngineTest
