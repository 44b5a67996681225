// What a test needs of the machine it runs on (an X display, the
// unprivileged user, the audio dummy driver). Where it is missing the test is
// skipped, but a CI run (CI=true) fails it with one line naming what is
// missing: a CI run must never pass with checks left out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace EngineTest {

inline bool RunsInCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

inline bool HasXDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace EngineTest

// Ends the test (or its SetUp) unless the condition holds: skipped, or failed
// under CI. `missing` names what is missing.
#define ENGINE_REQUIRE(condition, missing)                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (::EngineTest::RunsInCI())                                                                              \
                GTEST_FAIL() << "missing: " << missing;                                                                \
            else                                                                                                       \
                GTEST_SKIP() << "missing: " << missing;                                                                \
        }                                                                                                              \
    } while (0)

#define ENGINE_REQUIRE_DISPLAY() ENGINE_REQUIRE(::EngineTest::HasXDisplay(), "an X display (DISPLAY is not set)")
