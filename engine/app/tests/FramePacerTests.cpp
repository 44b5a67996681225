// The main loop's pacing on a scripted clock: frames on a fixed grid at the
// display's rate when presenting does not wait, none of our own when it does.
#include "engine/app/FramePacer.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

using Engine::CFramePacer;

namespace {
constexpr uint64_t kPeriod60 = 16666; // microseconds at 60 Hz
}

TEST(FramePacer, FramesThatPresentWithoutWaitingFollowTheRefreshGrid)
{
    CFramePacer pacer;
    uint64_t now = 1000000;
    // The first frame starts the grid: the next one is a period away.
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60);
    now += kPeriod60;
    // Each frame takes 5 ms; it starts when the previous wait ends.
    for (int frame = 1; frame <= 10; ++frame) {
        now += 5000;
        const uint64_t wait = pacer.FrameDone(now, 60, false);
        EXPECT_EQ(wait, kPeriod60 - 5000) << frame;
        now += wait;
    }
    // A wake-up 3 ms late shortens the next wait: the grid holds.
    now += 3000 + 5000;
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60 - 8000);
    EXPECT_TRUE(pacer.IsPacing());
}

TEST(FramePacer, ALoopMoreThanAFrameBehindStartsANewGridInsteadOfABurst)
{
    CFramePacer pacer;
    uint64_t now = 1000000;
    now += pacer.FrameDone(now, 60, false);
    now += 500000; // a long frame (loading, a stall): no run of catch-up frames
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60);
    now += kPeriod60 + 10000; // less than a frame late: the grid holds
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60 - 10000);
    now += kPeriod60 - 10000 + 2 * kPeriod60; // two frames late: a new grid
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60);
}

TEST(FramePacer, TheRateIsTheDisplaysOrSixtyWhenUnknown)
{
    const struct
    {
        int hz;
        uint64_t period;
    } cases[] = {{60, 16666}, {75, 13333}, {144, 6944}, {0, 16666}, {-5, 16666}};
    for (const auto& c : cases) {
        CFramePacer pacer;
        EXPECT_EQ(pacer.FrameDone(1000000, c.hz, false), c.period) << c.hz;
    }
}

TEST(FramePacer, ADisplayThatWaitsIsTrustedUntilFramesComeFarTooFast)
{
    EngineTest::CLogCapture log;
    CFramePacer pacer;
    uint64_t now = 1000000;
    // Presenting that waits: frames a period apart never wait here.
    for (int frame = 0; frame < 100; ++frame) {
        now += kPeriod60;
        EXPECT_EQ(pacer.FrameDone(now, 60, true), 0u);
    }
    EXPECT_FALSE(pacer.IsPacing());
    // A swap that claims to wait but returns at once: after a run of fast
    // frames the loop paces them itself, and says so once.
    int fastFrames = 0;
    for (; fastFrames < 100 && !pacer.IsPacing(); ++fastFrames) {
        now += 1000;
        pacer.FrameDone(now, 60, true);
    }
    EXPECT_EQ(fastFrames, CFramePacer::kFastFramesToDistrust);
    now += 1000;
    EXPECT_GT(pacer.FrameDone(now, 60, true), 10000u);
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("presenting does not wait for the display") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}
