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

namespace {

// A renderer whose frames take frameCost microseconds of the fake clock.
class CTimedGraphics : public Graphics::Testing::CTextureRecordingGraphics
{
public:
    bool gBeginScene() override { return true; }
    void gFlipBuffers() override { g_now += frameCost; }
    uint64_t frameCost = 1000;
};

// Steps of stepCost microseconds each; a step may ask the application to quit.
class CTimedLoader : public IDelayedLoader
{
public:
    CTimedLoader(int steps, uint64_t stepCost) : m_steps(steps), m_stepCost(stepCost) {}
    void Prepare() override {}
    int GetStepCount() override { return m_steps; }
    void LoadStep(int step) override
    {
        ran.push_back(step);
        g_now += m_stepCost;
        if (step == quitAt)
            app->RequestQuit();
    }
    void Finish() override { finished = true; }

    std::vector<int> ran;
    bool finished = false;
    int quitAt = -1;
    CApplication* app = nullptr;

private:
    int m_steps;
    uint64_t m_stepCost;
};

// Loading frames on the fake clock: when each was drawn, the fraction it
// showed, and the waits between them.
class CTimedLoadingApp : public CTickApp
{
public:
    CTimedLoadingApp(Graphics::CGraphics* graphics, ref_ptr<CTimedLoader> loader, bool paces)
        : m_loader(std::move(loader)), m_paces(paces)
    {
        m_graphics = graphics;
        m_loader->app = this;
    }
    ~CTimedLoadingApp() override { m_graphics = nullptr; }
    void CollectDelayedLoaders(CDelayedLoaders& loaders) override { loaders.Add(m_loader); }
    bool PacesFrames() const override { return m_paces; }
    uint64_t GetFrameClock() const override { return g_now; }
    void WaitForFrame(uint64_t microseconds) override
    {
        waited += microseconds;
        g_now += microseconds;
    }
    void UpdateInput() override {}
    void DrawLoadingProgress(float fraction, bool) override
    {
        frames.push_back(g_now);
        fractions.push_back(fraction);
    }
    // The game switches screens, and loads, at the start of a tick.
    void OnBeginFrame(double, double) override
    {
        if (loadInTick)
            ProcessDelayedLoaders(0.0, true, false);
    }
    void Draw() override { ++drawn; }

    std::vector<uint64_t> frames;
    std::vector<float> fractions;
    uint64_t waited = 0;
    bool loadInTick = false;
    int drawn = 0;

private:
    ref_ptr<CTimedLoader> m_loader;
    bool m_paces;
};

constexpr uint64_t kPeriodAt60Hz = 16666;

} // namespace

// Loading frames come at the display's rate, the steps filling the time
// between them (not a frame per step), with at least half a period of steps
// after a slow frame; every step runs once, in order.
TEST_F(FrameTiming, LoadingFramesComeAtTheDisplaysRateWithTheStepsBetweenThem)
{
    const struct
    {
        uint64_t frameCost, stepCost;
        int steps;
    } cases[] = {{1000, 2000, 100}, {25000, 2000, 100}, {1000, 40000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameCost << " us, step " << c.stepCost << " us");
        CTimedGraphics graphics;
        graphics.frameCost = c.frameCost;
        ref_ptr<CTimedLoader> loader(new CTimedLoader(c.steps, c.stepCost));
        CTimedLoadingApp app(&graphics, loader, true);
        app.ProcessDelayedLoaders(0.0, true, false);

        std::vector<int> order(size_t(c.steps));
        for (int i = 0; i < c.steps; ++i)
            order[size_t(i)] = i;
        EXPECT_EQ(loader->ran, order);
        EXPECT_TRUE(loader->finished);
        ASSERT_GE(app.frames.size(), 2u);
        EXPECT_EQ(app.fractions.front(), 0.0f);
        EXPECT_EQ(app.fractions.back(), 1.0f);
        // Frames at most at the display's rate (the last, full bar follows
        // the last step at once), and the loading work at least half a
        // period after each.
        for (size_t i = 1; i + 1 < app.frames.size(); ++i) {
            EXPECT_GE(app.frames[i] - app.frames[i - 1], kPeriodAt60Hz) << "frame " << i;
            EXPECT_GE(app.frames[i] - app.frames[i - 1], c.frameCost + kPeriodAt60Hz / 2) << "frame " << i;
        }
        EXPECT_EQ(app.waited, 0u) << "frames with steps to do never wait";
    }
}

// With nothing left to load, frames that only wait for the minimum time come
// at the display's rate; a script on a fixed clock does not wait for them.
TEST_F(FrameTiming, LoadingFramesThatOnlyWaitAreSpacedAtTheDisplaysRate)
{
    for (const bool paces : {true, false}) {
        CTimedGraphics graphics;
        ref_ptr<CTimedLoader> loader(new CTimedLoader(0, 0));
        CTimedLoadingApp app(&graphics, loader, paces);
        const uint64_t start = g_now;
        app.ProcessDelayedLoaders(0.1, true, false);
        if (paces) {
            EXPECT_GE(g_now - start, 100000u);
            EXPECT_LE(app.frames.size(), 100000 / kPeriodAt60Hz + 2);
            EXPECT_GT(app.waited, 0u);
        } else {
            EXPECT_EQ(app.waited, 0u);
        }
    }
}

// A quit asked for during a step (a signal, the window's close button) ends
// the loading after that step: the steps left do not run, the loaders
// finish, the log says so, and the tick that loaded neither steps nor draws.
TEST_F(FrameTiming, AQuitDuringLoadingStopsAfterTheRunningStepAndTheTickEnds)
{
    CTimedGraphics graphics;
    ref_ptr<CTimedLoader> loader(new CTimedLoader(100, 2000));
    loader->quitAt = 20;
    CTimedLoadingApp app(&graphics, loader, true);
    app.loadInTick = true;
    g_now += 50000;
    app.ProcessFrame();
    ASSERT_EQ(loader->ran.size(), 21u);
    EXPECT_EQ(loader->ran.back(), 20);
    EXPECT_TRUE(loader->finished);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_TRUE(app.ProcessMessages());
    EXPECT_TRUE(app.m_steps.empty()) << "no game step after the cut-short loading";
    EXPECT_EQ(app.drawn, 0);
    const size_t frames = app.frames.size();
    EXPECT_LE(frames, 3u) << "no loading frame after the quit";
    EXPECT_NE(LogText().find("CStdApplication::ProcessDelayedLoaders() : a quit stopped the loading after 21 of 100 "
                             "steps"),
              std::string::npos)
        << LogText();

    // Without frames too.
    ref_ptr<CTimedLoader> plain(new CTimedLoader(10, 0));
    plain->quitAt = 3;
    CTimedLoadingApp other(&graphics, plain, true);
    other.ProcessDelayedLoaders(0.0, false, false);
    EXPECT_EQ(plain->ran, (std::vector<int>{0, 1, 2, 3}));
}
