// The main loop's pacing on a scripted clock: frames on a fixed grid at the
// display's rate when presenting does not wait, none of our own when it does,
// and never a wait after a late frame.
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

TEST(FramePacer, ALateFrameStartsTheNextAtOnceAndTheGridIsRejoinedWithoutABurst)
{
    CFramePacer pacer;
    uint64_t now = 1000000;
    const uint64_t origin = now;
    now += pacer.FrameDone(now, 60, false); // grid point 1
    now += 500000; // a long frame (a stall): the next starts at once
    EXPECT_EQ(pacer.FrameDone(now, 60, false), 0u);
    // A quick frame after it waits for the first grid point after the stall,
    // not for a run of catch-up frames.
    now += 2000;
    const uint64_t gridPoint = origin + ((now - origin) / kPeriod60 + 1) * kPeriod60;
    EXPECT_EQ(pacer.FrameDone(now, 60, false), gridPoint - now);
    now = gridPoint + 5000;
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60 - 5000);
}

TEST(FramePacer, FramesSlowerThanTheDisplayNeverWait)
{
    // 25 ms frames at 60 Hz: each ends after its due time, so none waits and
    // the game runs at 40 frames a second instead of every second slot.
    CFramePacer pacer;
    uint64_t now = 1000000;
    now += pacer.FrameDone(now, 60, false);
    uint64_t waited = 0;
    for (int frame = 0; frame < 100; ++frame) {
        now += 25000;
        waited += pacer.FrameDone(now, 60, false);
    }
    EXPECT_EQ(waited, 0u);
    EXPECT_TRUE(pacer.IsPacing());
    // Back to quick frames, it rejoins the grid within a frame.
    now += 4000;
    const uint64_t wait = pacer.FrameDone(now, 60, false);
    EXPECT_GT(wait, 0u);
    EXPECT_LE(wait, kPeriod60);
    now += wait + 4000;
    EXPECT_EQ(pacer.FrameDone(now, 60, false), kPeriod60 - 4000);
}

TEST(FramePacer, LoadingWorkFillsTheFrameAndLastsAsLongAsTheFrameAtLeast)
{
    const struct
    {
        uint64_t frameCost; // microseconds from the frame's start to its end
        uint64_t work; // microseconds of loading work after it
    } cases[] = {
        {1000, kPeriod60 - 1000}, // the rest of the period
        {10000, 10000}, // as long as the frame at least
        {25000, kPeriod60}, // slow frames still leave the loading a period
    };
    for (const auto& c : cases) {
        const uint64_t start = 5000000;
        EXPECT_EQ(CFramePacer::GetLoadingWorkEnd(start, start + c.frameCost, 60) - (start + c.frameCost), c.work)
            << c.frameCost;
    }
    EXPECT_EQ(CFramePacer::GetLoadingWorkEnd(0, 1000, 0), kPeriod60);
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
