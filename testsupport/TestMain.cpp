// The main of every test program. A run in which every test was skipped ends
// with status 77, which CTest counts as skipped (a run with some tests
// skipped and the rest passed counts as passed, the skipped ones named in its
// output). In a CI run (CI=true) a skipped test fails the run with one line
// naming it: CI must not pass with checks left out.
#include "testsupport/Prerequisites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (status != 0 || unit.skipped_test_count() == 0)
        return status;
    if (EngineTest::RunsInCI()) {
        std::string names;
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& test = *suite.GetTestInfo(j);
                if (test.result() && test.result()->Skipped())
                    names += std::string(" ") + suite.name() + "." + test.name();
            }
        }
        std::printf("FAIL: %d test(s) skipped in a CI run:%s\n", unit.skipped_test_count(), names.c_str());
        return 1;
    }
    return unit.skipped_test_count() == unit.test_to_run_count() ? 77 : 0;
}
