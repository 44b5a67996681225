#include "engine/app/StdApplication.h"
#include "engine/core/DelayedLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Stopwatch.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TextureRecordingRenderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Engine;

namespace {

uint64_t g_now = 0;
uint64_t FakeNow()
{
    return g_now;
}

struct SStep
{
    double time;
    double step;
    bool last;
};

// Runs frame ticks on the fake clock without starting any subsystem.
class CTickApp : public CStdApplication
{
public:
    CTickApp()
    {
        GetTimer().SetTimeSource(&FakeNow);
        g_now = 1000000;
        GetTimer().Start();
        m_running = true;
        OnActivate(true);
        Pause(false); // the first activation ends the initial pause
        m_lastTime = GetTimer().GetElapsedMicroseconds();
    }
    ~CTickApp() override
    {
        GetTimer().Stop();
        GetTimer().SetTimeSource(nullptr);
    }

    void Update(double time, double step) override { m_steps.push_back({time, step, IsLastStep()}); }
    void Create() override {}
    void Destroy() override {}

    std::vector<SStep> m_steps;
};

class FrameTiming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logPath = m_scratch / "frame.log";
        CLog::GetInstance().SetPath(m_logPath.c_str());
        CLog::GetInstance().Open(false);
    }
    void TearDown() override { CLog::GetInstance().Close(); }

    std::string LogText()
    {
        std::ifstream in(m_logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    EngineTest::CTempFolder m_scratch{"app-frame-timing"};
    std::string m_logPath;
};

} // namespace

TEST_F(FrameTiming, WholeStepsThenOnePartialStep)
{
    CTickApp app;
    const double t0 = 0.0;
    g_now += 50000;
    app.ProcessFrame();
    ASSERT_EQ(app.m_steps.size(), 2u);
    EXPECT_DOUBLE_EQ(app.m_steps[0].time, t0);
    EXPECT_DOUBLE_EQ(app.m_steps[0].step, 0.033333);
    EXPECT_FALSE(app.m_steps[0].last);
    EXPECT_DOUBLE_EQ(app.m_steps[1].time, 0.033333);
    EXPECT_DOUBLE_EQ(app.m_steps[1].step, 0.016667);
    EXPECT_TRUE(app.m_steps[1].last);
}

TEST_F(FrameTiming, NoElapsedTimeStillUpdatesOnceWithZeroStep)
{
    CTickApp app;
    app.ProcessFrame();
    ASSERT_EQ(app.m_steps.size(), 1u);
    EXPECT_EQ(app.m_steps[0].step, 0.0);
    EXPECT_TRUE(app.m_steps[0].last);
}

TEST_F(FrameTiming, StallRunsOneStepAndLogsTheCount)
{
    CTickApp app;
    g_now += 3500000;
    app.ProcessFrame();
    ASSERT_EQ(app.m_steps.size(), 1u);
    EXPECT_DOUBLE_EQ(app.m_steps[0].step, 0.033333);
    EXPECT_NE(LogText().find("nTickCount is too big: 105\n"), std::string::npos);
    app.m_steps.clear();
    g_now += 10000; // the dropped time is not carried into the next tick
    app.ProcessFrame();
    ASSERT_EQ(app.m_steps.size(), 1u);
    EXPECT_DOUBLE_EQ(app.m_steps[0].step, 0.01);
}

TEST_F(FrameTiming, ClockBehindLastTickSkipsTheTick)
{
    CTickApp app;
    g_now += 100000;
    app.ProcessFrame();
    app.m_steps.clear();
    CStopwatch::GetInstance().ShiftStart(200000); // e.g. after a loading screen
    app.ProcessFrame();
    EXPECT_TRUE(app.m_steps.empty());
    EXPECT_NE(LogText().find("CurrentTimer < LastTimer : FAILED : -100000 < 100000\n"), std::string::npos);
    g_now += 33333;
    app.ProcessFrame(); // resynchronised: the next tick steps from the new time
    ASSERT_EQ(app.m_steps.size(), 1u);
    EXPECT_DOUBLE_EQ(app.m_steps[0].time, -0.1);
}

TEST_F(FrameTiming, NestedPausesAndThePauseShift)
{
    CTickApp app;
    g_now += 100000;
    app.Pause(true);
    EXPECT_TRUE(app.IsJustPaused());
    app.Pause(true);
    app.Pause(false);
    EXPECT_GT(app.GetPauseCount(), 0); // two pauses, one resume: still paused
    g_now += 5000000;
    app.Pause(false);
    EXPECT_TRUE(app.IsJustResumed());
    // The five paused seconds are not game time.
    EXPECT_EQ(CStopwatch::GetInstance().GetElapsedMicroseconds(), 100000u);
}

TEST_F(FrameTiming, InactiveApplicationDoesNotTick)
{
    CTickApp app;
    app.OnActivate(false);
    app.Pause(true);
    g_now += 50000;
    app.ProcessFrame(); // the tick right after a windowed deactivation still runs
    EXPECT_EQ(app.m_steps.size(), 2u);
    app.ProcessMessages(); // clears just-paused
    app.m_steps.clear();
    g_now += 50000;
    app.ProcessFrame();
    EXPECT_TRUE(app.m_steps.empty());
}

namespace {

// Each step takes 100 ms of the fake clock.
class CSlowLoader : public IDelayedLoader
{
public:
    void Prepare() override { m_log.push_back(-1); }
    int GetStepCount() override { return 3; }
    void LoadStep(int step) override
    {
        m_log.push_back(step);
        g_now += 100000;
    }
    void Finish() override { m_log.push_back(-2); }

    std::vector<int> m_log;
};

class CLoadingApp : public CTickApp
{
public:
    void CollectDelayedLoaders(CDelayedLoaders& loaders) override { loaders.Add(m_loader); }
    ref_ptr<CSlowLoader> m_loader{new CSlowLoader};
};

} // namespace

TEST_F(FrameTiming, DelayedLoadingRunsEveryStepAndIsNotGameTime)
{
    CLoadingApp app;
    g_now += 50000;
    const uint64_t before = CStopwatch::GetInstance().GetElapsedMicroseconds();
    app.ProcessDelayedLoaders(0.0, false, false);
    EXPECT_EQ(app.m_loader->m_log, (std::vector<int>{-1, 0, 1, 2, -2}));
    EXPECT_EQ(CStopwatch::GetInstance().GetElapsedMicroseconds(), before);
}

namespace {

// Frame ticks with a renderer, whose presenting does not wait for the display.
class CPacedApp : public CTickApp
{
public:
    CPacedApp(Graphics::CGraphics* graphics, bool paces) : m_paces(paces) { m_graphics = graphics; }
    ~CPacedApp() override { m_graphics = nullptr; }
    bool PacesFrames() const override { return m_paces; }
    using CStdApplication::GetFramePacer;

private:
    bool m_paces;
};

} // namespace

// A frame waits for the display's next one, unless no one watches the
// frames at that rate (a script on a fixed clock), which then go on at once.
TEST_F(FrameTiming, FramesWaitForTheDisplayUnlessTheApplicationSaysNoOneWatches)
{
    for (const bool paces : {true, false}) {
        Graphics::Testing::CTextureRecordingGraphics graphics;
        CPacedApp app(&graphics, paces);
        for (int i = 0; i < 3; ++i) {
            g_now += 20000;
            app.ProcessFrame();
        }
        EXPECT_EQ(app.m_steps.size(), 3u);
        EXPECT_EQ(app.GetFramePacer().IsPacing(), paces) << "paces " << paces;
    }
}
