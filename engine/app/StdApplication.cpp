#include "engine/app/StdApplication.h"

#include "engine/controls/ControlsManager.h"
#include "engine/core/DelayedLoader.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/StdGamePlayerProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Stopwatch.h"
#include "engine/core/SystemInfo.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/input/InputState.h"
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/Environment.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Time.h"
#include "engine/sound/SampleManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {
// Stopwatch readings are unsigned, but a shift may put "now" before the last
// tick: read them as signed before turning them into seconds.
double Seconds(uint64_t microseconds)
{
    return double(int64_t(microseconds)) * 1e-6;
}

// Test builds only: ENGINE_TEST_LOADING_STEP_MS makes every loading step
// take at least that long, so that a test can reach the game while it loads
// whatever the machine's speed.
void TakeTheTestsStepTime(uint64_t stepStart)
{
#ifdef ENGINE_TEST_HOOKS
    static const uint64_t stepMicroseconds =
        std::strtoull(Platform::GetEnvironment(Platform::Switch::kTestLoadingStepMs).c_str(), nullptr, 10) * 1000;
    const uint64_t end = stepStart + stepMicroseconds;
    for (uint64_t now = Platform::GetMonotonicMicroseconds(); now < end; now = Platform::GetMonotonicMicroseconds())
        Platform::SleepMicroseconds(end - now);
#else
    (void)stepStart;
#endif
}
} // namespace

CStdApplication::CStdApplication() = default;

CStdApplication::~CStdApplication()
{
    Platform::SetDisplayLostHandler(nullptr, nullptr);
    Platform::SetDisplayErrorHandler(nullptr, nullptr);
}

bool CStdApplication::Run()
{
    if (!CanRun())
        return false;
    return CApplication::Run();
}

void CStdApplication::Execute()
{
    MessageLoop();
}

CString CStdApplication::GetPackFileName()
{
    return GetExecutableName() + ".pak";
}

CString CStdApplication::GetConfigFileName()
{
    return GetExecutableName() + ".cfg";
}

void CStdApplication::InitDataSource()
{
    CFileManager& files = CFileManager::GetInstance();
    if (m_looseData) {
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder("data");
        return;
    }
    files.SetLooseFilesAllowed(false);
    // Without its pack the game has no content at all: the start ends with
    // the pack's name and the reason, not with the first file it misses.
    // A missing or damaged pack is logged by the mount either way.
    const CString pack = GetPackFileName();
    if (!files.Mount(pack) && m_packRequired)
        throw CException(
            FormatString("Can't open the game's pack '%s' : %s", pack.c_str(), files.GetLastMountError().c_str()));
}

void CStdApplication::LoadConfig()
{
    m_config.Load(m_configPath);
    if (!m_dataFolderWritable)
        m_config.SetSaveAllowed(false);
}

void CStdApplication::CloseConfig()
{
    m_config.SetSaveOnClose(m_saveConfigOnClose);
    m_config.Close();
}

bool CStdApplication::SaveConfig()
{
    return m_config.Save();
}

void CStdApplication::ApplyConfig()
{
    m_config.Apply(Sound::CSoundManager::GetInstance());
}

CStdGameConfigFile* CStdApplication::CreateConfigFile()
{
    return new CStdGameConfigFile(0xFDFDFDFD, 0x10000);
}

CStdGamePlayerProfile* CStdApplication::CreatePlayerProfile()
{
    return new CStdGamePlayerProfile;
}

void CStdApplication::Create()
{
    CLog::GetInstance().SetCloseAfterWrite(true);
    ReadProcessorInfo();
    Platform::BeginTimerResolution(1);
    GetTimer().Start();
    InitDataSource();
    // Without a data folder the config lives in memory only (empty path).
    m_configPath = m_dataFolder.GetLength() > 0 ? m_dataFolder + GetConfigFileName() : CString();
    LoadConfig();
    Platform::SetDisplayLostHandler(
        [](void* app, const char* reason) { static_cast<CStdApplication*>(app)->OnDisplayLost(reason); }, this);
    Platform::SetDisplayErrorHandler(
        [](void* app, const char* error) { static_cast<CStdApplication*>(app)->OnDisplayError(error); }, this);
    m_availablePhysicalMemory = LogApplicationInfo({m_name, __DATE__, __TIME__});
    InitVideo();

    const uint32_t requested = GetRequestedSubsystems();
    if (OnCreate(requested) < requested)
        throw CException("Unable to Init Application");
    ShowSystemCursor(m_hideSystemCursor ? 0 : 1);
    m_input->GetMouse().SetClipSize(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight());
    if (m_graphics->PrefersDirtyRects())
        m_graphics->InitDirtyRects();

    ApplyConfig();
    OnCreateFrame();
    OnAfterCreate();
    m_lastTime = GetTimer().GetElapsedMicroseconds();
    m_carriedTime = 0;
    m_running = true;
}

uint32_t CStdApplication::GetRequestedSubsystems() const
{
    return m_systemCursorPositions ? kSystemCursorSubsystems : kDefaultSubsystems;
}

void CStdApplication::Destroy()
{
    m_running = false;
    // A window another program destroyed ended the loop as a close does;
    // the game did not end normally all the same.
    if (const char* loss = Platform::GetWindowLoss()) {
        CLog::GetInstance().WriteLine("CStdApplication::Destroy() : %s : the game ends as on a close, with status %d",
                                      loss, Platform::kDisplayLostStatus);
        std::fprintf(stderr, "%s: %s: the game ends as on a close\n", m_name.c_str(), loss);
    }
    OnDestroy(true);
    CloseConfig();
    Platform::SetDisplayLostHandler(nullptr, nullptr);
    Platform::SetDisplayErrorHandler(nullptr, nullptr);
    GetTimer().Stop();
    Platform::EndTimerResolution(1);
}

std::string CStdApplication::SaveConfigAsACloseDoes()
{
    const char* why = nullptr;
    if (!m_saveConfigOnClose)
        why = "saving on close is off";
    else if (!m_dataFolderWritable)
        why = "the data folder is not writable";
    else if (!m_config.IsSaveAllowed())
        why = "the file found at the start is not saved over";
    else if (!SaveConfig())
        why = "the save failed";
    return why ? std::string("the config is not saved (") + why + ")" : std::string("the config is saved");
}

void CStdApplication::OnDisplayLost(const char* reason)
{
    const std::string config = SaveConfigAsACloseDoes();
    CLog::GetInstance().WriteLine("CStdApplication::OnDisplayLost() : %s : %s, the game ends with status %d", reason,
                                  config.c_str(), Platform::kDisplayLostStatus);
    std::fprintf(stderr, "%s: %s: %s, the game ends\n", m_name.c_str(), reason, config.c_str());
    m_saveConfigOnClose = false; // saved above: the close only lets the config go
    CloseConfig();
    CLog::GetInstance().Close();
}

void CStdApplication::OnDisplayError(const char* error)
{
    // Xlib's own handler, next, ends the game with status 1 (an error it
    // lives through leaves the game going on, the config saved once more).
    const std::string config = SaveConfigAsACloseDoes();
    CLog::GetInstance().WriteLine("CStdApplication::OnDisplayError() : X error %s : %s, the error is handed on", error,
                                  config.c_str());
    std::fprintf(stderr, "%s: X error %s: %s\n", m_name.c_str(), error, config.c_str());
}

void CStdApplication::ProcessFrame()
{
    if (!m_running || !(m_active || m_justPaused))
        return;
    if (m_fullscreenToggleRequested && HandleFullscreenToggle())
        m_fullscreenToggleRequested = false;
    UpdateInput();
    if (m_controlsManager) {
        m_controlsManager->ProcessInput();
        m_controlsManager->DispatchPostedMessages();
        // The pointer shows the shape the control under it asked for; the
        // window's own moves keep it current between changes.
        const int shape = m_controlsManager->GetCursorShape();
        if (m_graphics && m_graphics->GetCursorShape() != shape)
            m_graphics->SetCursorShape(shape);
    }

    const uint64_t now = GetTimer().GetElapsedMicroseconds();
    if (int64_t(now) < int64_t(m_lastTime)) {
        CLog::GetInstance().WriteLine("CurrentTimer < LastTimer : FAILED : %" PRId64 " < %" PRId64, int64_t(now),
                                      int64_t(m_lastTime));
        m_lastTime = now;
        m_carriedTime = 0;
        return;
    }
    const uint64_t elapsed = now - m_lastTime + m_carriedTime;
    m_loadingCutShort = false;
    OnBeginFrame(Seconds(m_lastTime), Seconds(elapsed));
    // A loading that a quit cut short (screens are switched, and their
    // loading passes run, in OnBeginFrame) left sprites without textures:
    // nothing more of this frame runs, and the loop ends.
    if (m_loadingCutShort)
        return;

    const uint64_t step = 1000000u / uint64_t(m_ticksPerSecond);
    uint64_t count = elapsed / step;
    m_carriedTime = elapsed % step;
    if (count > 100) {
        CLog::GetInstance().WriteLine("nTickCount is too big: %" PRIu64, count);
        count = 0;
        m_carriedTime = step; // exactly one full step; the rest is dropped
    }

    uint64_t t = m_lastTime;
    if (count == 0 && m_carriedTime == 0) {
        m_lastStep = true;
        Update(Seconds(t), 0.0);
    }
    while (count > 0 || m_carriedTime > 0) {
        uint64_t d;
        if (count > 0) {
            d = step;
            --count;
        } else {
            d = m_carriedTime; // the partial step is always the last
            m_carriedTime = 0;
        }
        if (m_controlsManager)
            m_controlsManager->Update(Seconds(t), Seconds(d));
        m_lastStep = count == 0 && m_carriedTime == 0;
        Update(Seconds(t), Seconds(d));
        PostUpdate(Seconds(t), Seconds(d));
        t += d;
    }
    OnEndFrame(Seconds(now), Seconds(elapsed));
    m_lastTime = now;
    RenderFrame();
    PaceFrame();
}

void CStdApplication::PaceFrame()
{
    if (!m_graphics || !PacesFrames())
        return;
    const uint64_t wait =
        m_framePacer.FrameDone(GetFrameClock(), m_graphics->GetRefreshRate(), m_graphics->IsPresentPaced());
    if (wait > 0)
        WaitForFrame(wait);
}

uint64_t CStdApplication::GetFrameClock() const
{
    return Platform::GetMonotonicMicroseconds();
}

void CStdApplication::WaitForFrame(uint64_t microseconds)
{
    Platform::SleepMicroseconds(microseconds);
}

bool CStdApplication::BeginScene()
{
    if (!m_graphics)
        return false;
    if (m_graphics->IsInScene())
        return true;
    m_graphics->SetInScene(m_graphics->gBeginScene());
    m_graphics->ClearDirtyRects();
    Graphics::ResetSpriteVertices();
    return m_graphics->IsInScene();
}

void CStdApplication::EndScene()
{
    m_graphics->UpdateDirtyRects();
    m_graphics->gEndScene();
    OnFrameDrawn();
    m_graphics->SetInScene(false);
    m_graphics->gFlipBuffers();
}

bool CStdApplication::RenderFrame()
{
    if (!BeginScene())
        return false;
    SetRenderStates2D();
    Draw();
    OnAfterDraw();
    EndScene();
    return true;
}

void CStdApplication::SetRenderStates2D()
{
    Graphics::CGraphics& graphics = *m_graphics;
    graphics.SetOrtho2(float(graphics.GetScreenWidth()), float(graphics.GetScreenHeight()), -1.0f, 1.0f);
    graphics.Disable(Graphics::Switch_Lighting);
    graphics.Disable(Graphics::Switch_DepthTest);
    graphics.Disable(Graphics::Switch_DepthWrite);
    graphics.SetCullMode(0);
    graphics.Disable(Graphics::Switch_AlphaBlend);
    graphics.SetBlendFunc(Graphics::Blend_SrcAlpha, Graphics::Blend_InvSrcAlpha);
}

void CStdApplication::UpdateInput()
{
    m_input->Update();
}

void CStdApplication::OnLoadProgress(int total, int done)
{
    if (total == 0 || !BeginScene())
        return;
    SetRenderStates2D();
    DrawLoadingProgress(float(done) / float(total), true);
    OnAfterDraw();
    EndScene();
}

void CStdApplication::ProcessDelayedLoaders(double minimumSeconds, bool drawFrames, bool updateControls)
{
    CStopwatch& timer = GetTimer();
    const uint64_t t0 = timer.GetElapsedMicroseconds();
    ref_ptr<CDelayedLoaders> loaders(new CDelayedLoaders);
    CollectDelayedLoaders(*loaders);
    for (const auto& loader : loaders->GetLoaders())
        loader->Prepare();
    const int n = loaders->GetStepCount();
    if (n > 0)
        CLog::GetInstance().WriteLine("CStdApplication::ProcessDelayedLoaders() : %d steps to load", n);
    // A quit already asked for, or one not yet pumped (a signal, the close
    // button): each step runs whole, and the steps left wait for no one.
    auto quitting = [this] { return IsQuitRequested() || Platform::IsQuitPending(); };

    int done = 0;
    if (!drawFrames) {
        for (; done < n && !quitting(); ++done) {
            const uint64_t stepStart = Platform::GetMonotonicMicroseconds();
            loaders->LoadStep(done);
            TakeTheTestsStepTime(stepStart);
        }
    } else if (n > 0 || minimumSeconds > 0) {
        const int refreshHz = m_graphics ? m_graphics->GetRefreshRate() : 0;
        const double start = timer.GetElapsedSeconds();
        double prev = start, time = start, dt = 0;
        for (;;) {
            // The window is serviced between frames, also without the focus
            // (no wait for events); the pump reports a quit only once, so it
            // is kept for the main loop.
            if (ProcessMessages(false))
                RequestQuit();
            if (IsQuitRequested())
                break;
            UpdateInput();
            const uint64_t frameStart = GetFrameClock();
            if (BeginScene()) {
                if (updateControls && m_controlsManager)
                    m_controlsManager->Update(prev, dt);
                OnLoadingUpdate(prev, dt);
                SetRenderStates2D();
                // With no steps the frames only wait: they show a full bar.
                DrawLoadingProgress(n > 0 ? float(done) / float(n) : 1.0f, false);
                OnAfterDraw();
                EndScene();
            }
            const uint64_t frameEnd = GetFrameClock();
            if (done >= n && timer.GetElapsedSeconds() - start >= minimumSeconds)
                break;
            if (done < n) {
                // The loading work fills the time until the next frame.
                const uint64_t until = CFramePacer::GetLoadingWorkEnd(frameStart, frameEnd, refreshHz);
                do {
                    const uint64_t stepStart = Platform::GetMonotonicMicroseconds();
                    loaders->LoadStep(done++);
                    TakeTheTestsStepTime(stepStart);
                } while (done < n && GetFrameClock() < until && !quitting());
            } else if (PacesFrames()) {
                // Only the minimum time is waited for: frames at the display's rate.
                const uint64_t due = frameStart + CFramePacer::GetPeriod(refreshHz);
                const uint64_t now = GetFrameClock();
                if (now < due)
                    WaitForFrame(due - now);
            }
            prev = time;
            time = timer.GetElapsedSeconds();
            dt = time - prev;
        }
    }
    for (const auto& loader : loaders->GetLoaders())
        loader->Finish();
    if (done < n) {
        m_loadingCutShort = true;
        CLog::GetInstance().WriteLine("CStdApplication::ProcessDelayedLoaders() : a quit stopped the loading after "
                                      "%d of %d steps",
                                      done, n);
    }
    timer.ShiftStart(timer.GetElapsedMicroseconds() - t0);
}

void CStdApplication::CollectDelayedLoaders(CDelayedLoaders& loaders)
{
    // The sprite files' loader first: their steps are the ones that show.
    if (Graphics::CSprFileManager* sprFiles = m_graphics ? m_graphics->GetSprFileManager() : nullptr)
        loaders.Add(sprFiles->CreateDelayedLoader());
    if (Graphics::CPlaceFileManager* places = m_graphics ? m_graphics->GetPlaceFileManager() : nullptr)
        loaders.Add(places->CreateDelayedLoader());
    if (Graphics::CMapFileManager* maps = m_graphics ? m_graphics->GetMapFileManager() : nullptr)
        loaders.Add(maps->CreateDelayedLoader());
    if (const auto& samples = Sound::CSoundManager::GetInstance().GetSampleManager())
        loaders.Add(samples->CreateDelayedLoader());
}

} // namespace Engine
