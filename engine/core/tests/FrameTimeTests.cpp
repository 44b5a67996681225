/*
 * Checks stopwatch arithmetic against a hand-set clock, and the mapping of one global step number
 * onto a list of loaders. FakeNow returns g_fakeNow, so time moves only when a test changes it.
 */
#include "engine/core/DelayedLoader.h"
#include "engine/core/Stopwatch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

uint64_t g_fakeNow = 0;
uint64_t FakeNow()
{
    return g_fakeNow;
}

class CCountingLoader : public IDelayedLoader
{
public:
    CCountingLoader(int steps, std::vector<int>* log, int id) : m_steps(steps), m_log(log), m_id(id) {}
    void Prepare() override {}
    int GetStepCount() override { return m_steps; }
    // Packs loader and local step into one number: step 2 of loader 3 is logged as 302.
    void LoadStep(int step) override { m_log->push_back(m_id * 100 + step); }
    void Finish() override {}

private:
    int m_steps;
    std::vector<int>* m_log;
    int m_id;
};

} // namespace

TEST(Stopwatch, ReadsZeroWhenStoppedAndShiftsStart)
{
    CStopwatch watch;
    watch.SetTimeSource(&FakeNow);
    g_fakeNow = 5000000;
    EXPECT_EQ(watch.GetElapsedMicroseconds(), 0u);
    watch.Start();
    g_fakeNow += 250000;
    EXPECT_EQ(watch.GetElapsedMicroseconds(), 250000u);
    EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), 0.25);
    // Moving the start 50000 later shortens the reading from 250000 to 200000.
    watch.ShiftStart(50000);
    EXPECT_EQ(watch.GetElapsedMicroseconds(), 200000u);
    watch.Stop();
    watch.ShiftStart(1); // ignored while stopped
    EXPECT_EQ(watch.GetElapsedSeconds(), 0.0);
}

TEST(DelayedLoaders, GlobalStepsMapToLoadersInOrder)
{
    std::vector<int> log;
    CDelayedLoaders loaders;
    loaders.Add(ref_ptr<IDelayedLoader>(new CCountingLoader(2, &log, 1)));
    loaders.Add(ref_ptr<IDelayedLoader>(new CCountingLoader(0, &log, 2)));
    loaders.Add(ref_ptr<IDelayedLoader>(new CCountingLoader(3, &log, 3)));
    ASSERT_EQ(loaders.GetStepCount(), 5);
    // Steps -1 and 5 lie outside 0..4 and must log nothing. Steps 0 and 1 reach loader 1, and
    // steps 2 to 4 become local steps 0 to 2 of loader 3, passing over the loader with no steps.
    for (int step = -1; step <= 5; ++step)
        loaders.LoadStep(step);
    EXPECT_EQ(log, (std::vector<int>{100, 101, 300, 301, 302}));
}
