// The autotest mode (ENGINE_AUTOTEST=FILE): the game plays a script on a
// fixed clock. Each frame tick runs exactly one step of 1/30 s and moves the
// stopwatch by exactly that; loading frames move it too, but the loading
// pass takes its time out again, so loading costs no game time. The real
// pointer and keyboard are ignored (unless ENGINE_AUTOTEST_WINDOW_INPUT=1):
// the script's input goes through the application's own window calls.
//
// Output on stdout: STATE lines (dump), SOUND lines, TIMING lines (timing
// report) each followed by FILL lines, one a layer, and on failure one
// "AUTOTEST FAILED: reason (line L, frame N)" line; the game then shuts
// down in order and the program ends with status 3.
#pragma once

#include "engine/graphics/FillCounter.h"
#include "engine/sound/SampleListener.h"
#include "game/app/AutotestPlayer.h"
#include "game/app/AutotestScript.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game {

class CGameApplication;

class CAutotest : public Engine::Sound::ISampleListener
{
public:
    static constexpr int kTicksPerSecond = 30;
    static constexpr uint64_t kTickMicroseconds = 1000000 / kTicksPerSecond;
    static constexpr int kDefaultExitCap = 36000;
    static constexpr int kFailureStatus = 3;

    // out receives the STATE, SOUND and failure lines (not owned).
    CAutotest(std::vector<SAutotestLine> lines, FILE* out);
    ~CAutotest() override;
    CAutotest(const CAutotest&) = delete;
    CAutotest& operator=(const CAutotest&) = delete;

    // Reads and parses the script; null with the failure printed to out.
    static std::unique_ptr<CAutotest> FromFile(const std::string& path, FILE* out);

    // The scripted clock, in microseconds.
    static uint64_t GetClock();

    // The stopwatch runs on the scripted clock from here until destruction;
    // the random generator is seeded with 1; the sample events are heard.
    void Install();

    // --- the application's hooks -------------------------------------------------
    void OnStart(CGameApplication& app);
    // At the start of a frame tick, before the input is read.
    void OnTickStart(CGameApplication& app);
    void OnLoadingFrame();
    void OnStep(double time) { m_stepTime = time; }
    // Before the screen draws, and after it drew.
    void OnDrawStart();
    void OnAfterDraw(CGameApplication& app);
    // The frame is whole in the back buffer: the shots asked for are taken.
    void OnFrameDrawn(CGameApplication& app);
    // At the end of a frame tick, after it was drawn.
    void OnTickEnd(CGameApplication& app);
    // SOUND lines: a sample started, or was let go (which stops it).
    void OnSampleStarted(const Engine::CString& name) override { OnSound(name, false); }
    void OnSampleStopped(const Engine::CString& name) override { OnSound(name, true); }

    bool HasFailed() const { return m_failed; }
    // `pace on`: frames wait for the display as a player's do (each still
    // one scripted step), so that a probe can see what an idle screen costs.
    bool IsPaced() const { return m_paced; }
    int GetFrame() const { return m_frame; }
    // The state line's fields, encoded (spaces as %20).
    std::vector<std::pair<std::string, std::string>> DescribeState(const CGameApplication& app) const;

private:
    enum class EPhase
    {
        Start,
        Draw,
        End,
    };

    void OnSound(const Engine::CString& name, bool stopped);
    void Advance(CGameApplication& app, EPhase phase);
    // True when the line is done; false when it waits for a later phase or frame.
    bool RunLine(CGameApplication& app, const SAutotestLine& line, EPhase phase);
    bool RunUntil(CGameApplication& app, const SAutotestLine& line, EPhase phase);
    bool RunInput(CGameApplication& app, const SAutotestLine& line);
    bool Holds(const CGameApplication& app, const std::vector<SAutotestCondition>& conditions) const;
    void Dump(const CGameApplication& app);
    // Empty when written; else why not.
    std::string Shot(CGameApplication& app, const std::string& path);
    void Fail(CGameApplication& app, const std::string& reason, int line);
    static int DueFrame(const SAutotestLine& line, int previous);
    void Print(const std::string& text);
    // The screenshot due 60 frames after a screen switch.
    void TakeScreenShots(CGameApplication& app);
    // The TIMING line, then a FILL line a layer.
    std::string TimingReport(const CGameApplication& app) const;
    void AddFill(const std::vector<Engine::Graphics::FillCounter::SFillLayer>& frame);

    std::vector<SAutotestLine> m_lines;
    FILE* m_out;
    size_t m_index = 0;
    int m_due = 0;
    int m_previous = -1; // frame in which the previous line finished
    int m_lineStart = -1; // frame in which a wait or until began, -1 before
    int m_bodyIndex = -1; // until: the body line running, -1 while checking
    int m_bodyDue = 0;
    int m_bodyPrevious = 0;
    int m_frame = -1;
    int m_exitCap = kDefaultExitCap;
    double m_stepTime = 0;
    bool m_failed = false;
    bool m_quit = false;
    bool m_installed = false;
    std::vector<std::function<void()>> m_releases; // key and button releases of the next tick
    int m_typed = 0; // characters of the running type line sent so far
    CAutotestPlayer m_player;

    // shots: the folder, the screen switch last seen and the frame its shot
    // is due (-1: none), the shots written.
    std::string m_shotsFolder;
    int m_shotSwitch = -1;
    int m_shotDue = -1;
    std::string m_shotClass;
    int m_shotCount = 0;
    struct SPendingShot
    {
        std::string path;
        int line = 0; // of the script's shot command; 0 for the shots of every screen
    };
    std::vector<SPendingShot> m_pendingShots; // taken once the frame is drawn

    // timing: the CPU times of the frame's phases (microseconds) and of the
    // sections, one record a frame tick.
    struct STiming
    {
        uint64_t update = 0, draw = 0, present = 0;
        uint64_t board = 0, sprites = 0, particles = 0;
    };
    // fill: the counter's figures summed over the measured frames, by layer
    // in the order the layers were first drawn to.
    std::vector<Engine::Graphics::FillCounter::SFillLayer> m_fill;
    bool m_timing = false;
    bool m_paced = false;
    bool m_timingFrame = false; // the running tick is measured
    uint64_t m_tickStart = 0, m_drawStart = 0, m_drawEnd = 0, m_presentStart = 0;
    std::vector<STiming> m_timings;
};

} // namespace Game
