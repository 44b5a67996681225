/*
 * Runs the game's shell: it loads the shared resources, shows one screen at a time as a CGamePart
 * and moves between screens. OnBeginFrame polls the current part's result code, and a code with a
 * case leads to SwitchTo, which drops the old part, loads the next and takes the loading time out
 * of the clock. When the player starts to play, the profile's level and sub-level choose the
 * screen. With a CAutotest set, the frame hooks report ticks, draws and loading frames to it, and
 * m_bScriptInput tells scripted input from the window's own. The autotest has to be set before
 * OnAfterCreate, which starts it.
 */
#include "game/app/GameApplication.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/Stopwatch.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/InputState.h"
#include "engine/input/MouseState.h"
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QuitSignals.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "engine/sound/SampleLocalManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/Autotest.h"
#include "game/app/GameConfigFile.h"
#include "game/app/LoadingScreen.h"
#include "game/app/PlayerProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Game {

using Engine::CException;
using Engine::CLog;
using Engine::FormatString;
using Engine::ref_ptr;

// SwitchTo uses m_pFactory without a null test, so there has to be a factory from the start.
CGameApplication::CGameApplication() : m_pFactory(new CPlaceholderPartFactory)
{
    SetPackRequired(true);
}

// Defined here, where Autotest.h and LoadingScreen.h are included, because unique_ptr needs the
// complete type to delete its object.
CGameApplication::~CGameApplication() = default;

// --- configuration ----------------------------------------------------------------------

void CGameApplication::LoadConfig()
{
    // An empty description means the file can be read. play.url stands for the whole installation:
    // when it cannot be read, the process ends before the base class's LoadConfig runs.
    const std::string problem = Engine::Platform::DescribeReadProblem("play.url");
    if (!problem.empty()) {
        // The message box may not show (no display, no dialog helper): the
        // log and stderr always say which file is missing, and why.
        const std::string path = Engine::Platform::GetCurrentFolder() + "/play.url";
        CLog::GetInstance().WriteLine("CGameApplication::LoadConfig() : Cannot open file '%s' for reading (%s)",
                                      path.c_str(), problem.c_str());
        std::fprintf(stderr, "%s: cannot open '%s' for reading: %s\n", GetName().c_str(), path.c_str(),
                     problem.c_str());
        ShowMessage("Error", "Some files are corrupt. The game may not run. Please reinstall the game.",
                    Engine::Platform::EMessageBoxKind::Warning);
        // A broken installation is a failure: nothing is saved, status 1.
        std::exit(1);
    }
    CStdGameApplication::LoadConfig();
}

Engine::CStdGameConfigFile* CGameApplication::CreateConfigFile()
{
    return new CGameConfigFile(CGameConfigFile::kFileID, CGameConfigFile::kVersion);
}

Engine::CStdGamePlayerProfile* CGameApplication::CreatePlayerProfile()
{
    return new CPlayerProfile;
}

// Null when there are no profiles, when none is current, or when the current one is not a
// CPlayerProfile; callers have to test for it.
CPlayerProfile* CGameApplication::GetPlayerProfile() const
{
    Engine::CStdGamePlayerProfiles* profiles = GetPlayerProfiles();
    return profiles ? dynamic_cast<CPlayerProfile*>(profiles->GetCurrentProfile()) : nullptr;
}

// For steps that cannot go on without a profile, such as Play: it throws instead of returning
// null.
CPlayerProfile& CGameApplication::GetPlayerProfileSafe() const
{
    CPlayerProfile* profile = GetPlayerProfile();
    if (!profile)
        throw CException("no current player profile");
    return *profile;
}

// Levels count from 0, so a table of 10 takes 0 to 9. LoadLevels fills the table during
// PreloadSprites; while it is empty, any index throws.
const CLevelDesc& CGameApplication::GetLevelDesc(int level) const
{
    if (level < 0 || level >= int(m_levels.size()))
        throw CException(FormatString("level %d is not in xml/levels.xml (%d levels)", level, int(m_levels.size())));
    return m_levels[size_t(level)];
}

// --- the frame ---------------------------------------------------------------------------

void CGameApplication::OnCreateFrame()
{
    // Makes DrawLoadingProgress show the progress picture. PreloadSprites clears it once the first
    // big load is done.
    m_bPreloading = true;
    if (Engine::Controls::CControlsManager* controls = GetControlsManager()) {
        // No arrow buttons on the sliders; an opaque white caret.
        controls->SetMetric(Engine::Controls::METRIC_SLIDER_ARROW, 0);
        controls->SetMetric(Engine::Controls::METRIC_SLIDER_ARROW_THICKNESS, 0);
        controls->SetMetric(Engine::Controls::METRIC_CARET_COLOR, int32_t(0xFFFFFFFFu));
    }
    LoadSettings("xml/game.xml");
    CLog::GetInstance().WriteLine("OnCreateFrame");
    ShowSystemCursor(0);
    // Draw paints the cursor only once this is set.
    m_bFrameCreated = true;
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(GetGraphics());
    m_pPlaceManager = new Engine::Graphics::CPlaceFileLocalManager(GetGraphics());
    m_pMapManager = new Engine::Graphics::CMapFileLocalManager(GetGraphics());
    m_pCommonSprites = m_pSprManager->LoadSprFile("spr/common.spr");
    // LoadSounds uses the sample manager without a null test, so it has to exist before that call.
    m_pSampleManager = new Engine::Sound::CSampleLocalManager(&Engine::Sound::CSoundManager::GetInstance());
    LoadSounds();
    m_locale.Load("Locale.xml");
    // The builder is given the address of the member, not a separate object, so the locale has to
    // be in place before screens are built from it.
    if (Engine::Controls::CControlsBuilder* builder = GetControlsBuilder())
        builder->SetLocaleManager(&m_locale);
    if (Engine::Controls::CControlsManager* controls = GetControlsManager())
        controls->SetSysColor(13, 0xFF441D0Au); // the highlight
    m_pLoadingManager = new Engine::Graphics::CPlaceFileLocalManager(GetGraphics());
    m_pLoadingPlace = m_pLoadingManager->GetPlaceFile("place/loading.place");
    m_pLoadingManager->SetSpritesBuffered(true);
    m_pLoadingScreen = std::make_unique<CLoadingScreen>(GetGraphics(), *m_pLoadingPlace);
    // Comes last because the splash part's Load receives this application and may use what was set
    // up above.
    SwitchToSplash();
}

void CGameApplication::LoadSounds()
{
    m_pSounds = new CSounds;
    auto load = [this](const char* name) { return m_pSampleManager->LoadSample(name, 1, true); };
    m_pSounds->m_pButtonPress = load("ogg/fx/button2.ogg");
    m_pSounds->m_pButtonOver = load("ogg/fx/button1.ogg");
    m_pSounds->m_pEditChar = load("ogg/fx/name.ogg");
    m_pSounds->m_pWindowOpen = load("ogg/fx/window_open.ogg");
    m_pSounds->m_pWindowClose = load("ogg/fx/window_close.ogg");
    m_pSounds->m_pOpenDoor = load("ogg/fx/open_door.ogg");
    m_pSounds->m_pCloseDoor = load("ogg/fx/close_door.ogg");
    m_pSounds->m_pScores = load("ogg/fx/scores.ogg");
}

void CGameApplication::OnDestroyFrame()
{
    // Released with users ahead of what they came from: the loading screen was built on the
    // loading place, which came from the loading manager. In the same way the current part goes
    // before the place, map and sprite managers, and the sounds go before the sample manager.
    m_pLoadingScreen.reset();
    m_pLoadingPlace = nullptr;
    m_pLoadingManager = nullptr;
    m_pCurrentPart = nullptr;
    m_pPlaceManager = nullptr;
    m_pMapManager = nullptr;
    m_pSounds = nullptr;
    m_pSampleManager = nullptr;
    m_pCommonSprites = nullptr;
    m_pSprManager = nullptr;
    m_locale.Unload();
    m_pMusic = nullptr;
    CLog::GetInstance().WriteLine("OnCreateDestoy");
    // The page is for a player who quits. A signal (Ctrl+C, a logout's
    // SIGTERM) ends the game without a browser window for nobody to see.
    if (const int signal = Engine::Platform::GetQuitSignal())
        CLog::GetInstance().WriteLine("CGameApplication::OnDestroyFrame() : ended by %s : 'play.url' is not opened",
                                      Engine::Platform::GetSignalName(signal));
    else if (const char* loss = Engine::Platform::GetWindowLoss())
        CLog::GetInstance().WriteLine("CGameApplication::OnDestroyFrame() : %s : 'play.url' is not opened", loss);
    else
        ShellOpen("play.url");
}

// Shows one of two pictures: during preloading the given fraction, later a waiting picture driven
// by the clock, for which the fraction is ignored. Before OnCreateFrame has built the loading
// screen, and after OnDestroyFrame, it draws nothing.
void CGameApplication::DrawLoadingProgress(float fraction, bool /*progressOnly*/)
{
    if (!m_pLoadingScreen)
        return;
    if (m_bPreloading)
        m_pLoadingScreen->DrawProgress(fraction);
    else
        m_pLoadingScreen->DrawWaiting(GetTimer().GetElapsedSeconds());
}

void CGameApplication::Update(double time, double step)
{
    // The autotest sees the step before the part does, so it acts on the state the last step left.
    if (m_pAutotest)
        m_pAutotest->OnStep(time);
    if (m_pCurrentPart)
        m_pCurrentPart->Update(time, step);
}

void CGameApplication::Draw()
{
    // A loading pass can draw too. Those frames are kept from the autotest here and in
    // OnAfterDraw, so that the two calls stay paired.
    if (m_pAutotest && !m_bInLoadingPass)
        m_pAutotest->OnDrawStart();
    if (!m_pCurrentPart)
        return;
    m_pCurrentPart->Draw();
    // The cursor comes after the part so that it lies on top. A part can hide it, and it needs the
    // common sprites.
    if (!m_bFrameCreated || !m_pCurrentPart->IsCursorVisible() || !m_pCommonSprites || !GetGraphics())
        return;
    const Engine::Input::CMouseState& mouse = GetMouse();
    Engine::Graphics::CGraphics& graphics = *GetGraphics();
    graphics.Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics.SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    const Engine::Graphics::FillCounter::CFillLayerScope fill("cursor");
    // The offsets put the point 8 right and 3 down of the sprite's origin on the pointer: a mouse
    // at (100, 50) draws the sprite at (92, 47).
    m_pCommonSprites->GetAnimSprite("cursor")->Draw(float(mouse.GetX() - 8), float(mouse.GetY() - 3));
}

// --- loading --------------------------------------------------------------------------------

void CGameApplication::LoadLevels()
{
    Engine::CFile file;
    file.OpenSafe("xml/levels.xml");
    Engine::CXMLFile xml;
    xml.Parse(file);
    if (const Engine::CXMLElement* root = xml.GetRoot())
        ReadLevels(m_levels, *root);
}

// Called with the main menu already current, so the menu can be drawn and its controls updated
// while the loaders run.
void CGameApplication::PreloadSprites()
{
    LoadLevels();
    // The whole sprite folder is queued or loaded ahead only when more than 0x10000000 (268435456)
    // is reported as available; at that value or below this step is skipped.
    const int64_t available = int64_t(GetAvailablePhysicalMemory());
    if (available > 0x10000000 && m_pSprManager)
        m_pSprManager->LoadSprFiles("spr/*.spr");
    m_bPreloading = true;
    RunLoadingPass(1.0, true, true);
    m_bPreloading = false;
}

// The flag tells the draw and input hooks that a frame belongs to loading and is no tick of the
// script. The former value is put back, so a pass inside another does not clear the flag for the
// outer one.
void CGameApplication::RunLoadingPass(double minimumSeconds, bool drawFrames, bool updateControls)
{
    const bool outer = m_bInLoadingPass;
    m_bInLoadingPass = true;
    ProcessDelayedLoaders(minimumSeconds, drawFrames, updateControls);
    m_bInLoadingPass = outer;
}

// --- the screen flow --------------------------------------------------------------------------

void CGameApplication::SwitchTo(EPartKind kind, bool returning, bool fromSplash, bool loadingPass, bool drawProgress)
{
    Engine::CStopwatch& timer = GetTimer();
    const uint64_t t0 = timer.GetElapsedMicroseconds();
    // The old part is let go before the next is created, so the two need not hold their resources
    // together. While the pointer is null, Update and Draw skip the part during the loading pass.
    m_pCurrentPart = nullptr;
    ref_ptr<CGamePart> part = m_pFactory->CreatePart(kind, returning, fromSplash);
    part->Load(*this);
    if (loadingPass)
        RunLoadingPass(0.0, drawProgress, true);
    // The loading pass took its own time out already: the readings are of
    // the shifted clock.
    const uint64_t t1 = timer.GetElapsedMicroseconds();
    // Moves the clock's start by the time spent, so the game sees no jump. With t0 at 5000000 and
    // t1 at 5400000 the start moves by 400000 microseconds and the clock reads 5000000 again.
    timer.ShiftStart(t1 - t0);
    // The part becomes current only after its Load and any loading pass are finished, so no update
    // or draw reaches a half-loaded screen. The counter also rises when the new screen is of the
    // same kind as the old.
    m_pCurrentPart = part;
    ++m_nPartSwitches;
}

void CGameApplication::SwitchToSplash()
{
    SwitchTo(EPartKind::Splash, false, false, false, false);
}

// Coming from the splash, OnBeginFrame asks for no loading pass here because PreloadSprites runs
// one straight afterwards.
void CGameApplication::SwitchToMainMenu(bool returning, bool fromSplash, bool loadingPass)
{
    SwitchTo(EPartKind::MainMenu, returning, fromSplash, loadingPass, !fromSplash);
}

void CGameApplication::SwitchToHistory()
{
    SwitchTo(EPartKind::History, false, false, true, true);
}

void CGameApplication::SwitchToGame()
{
    SwitchTo(EPartKind::Game, false, false, true, true);
}

void CGameApplication::SwitchToWheel()
{
    SwitchTo(EPartKind::Wheel, false, false, true, true);
}

void CGameApplication::CloseGame()
{
    if (GetGraphics())
        GetGraphics()->RequestClose();
    else
        RequestQuit();
}

// A sub-level other than 0 resumes the game; otherwise a level other than 0 opens the wheel, and 0
// for both opens the history. A "start_level" string in the locale overrides the profile's level
// first; atoi turns text that is not a number into 0.
void CGameApplication::Play()
{
    CPlayerProfile& profile = GetPlayerProfileSafe();
    if (m_locale.HasString("start_level")) {
        const Engine::CString text = Engine::EncodeUTF8(m_locale.FindString("start_level"));
        profile.SetLevel(std::atoi(text.c_str()));
    }
    if (profile.GetSubLevel() != 0) {
        // Only the way into the game stops the music. The manager is told while the pointer is
        // still held, and the reference is dropped after that.
        if (m_pMusic) {
            if (m_pSampleManager)
                m_pSampleManager->ReleaseSample(m_pMusic.get_raw());
            m_pMusic = nullptr;
        }
        SwitchToGame();
    } else if (profile.GetLevel() != 0) {
        SwitchToWheel();
    } else {
        SwitchToHistory();
    }
}

void CGameApplication::OnBeginFrame(double /*time*/, double /*step*/)
{
    // The menu has to be current before PreloadSprites, whose pass would otherwise have no screen
    // to draw. The same call then goes on to read the menu's own result.
    if (m_pCurrentPart && m_pCurrentPart->GetKind() == EPartKind::Splash && m_pCurrentPart->GetResult() == 1) {
        m_pCurrentPart = nullptr;
        SwitchToMainMenu(false, true, false);
        PreloadSprites();
    }
    if (!m_pCurrentPart)
        return;
    // The result and the kind are both read before a case can replace the part, so the switch
    // makes at most one move a call. A result without a case leaves the screen as it is.
    const int result = m_pCurrentPart->GetResult();
    switch (m_pCurrentPart->GetKind()) {
    case EPartKind::MainMenu:
        if (result == 1)
            CloseGame();
        else if (result == 2)
            Play();
        break;
    case EPartKind::History:
        if (result == 1)
            SwitchToMainMenu(true, false, true);
        else if (result == 2)
            SwitchToGame();
        break;
    case EPartKind::Game:
        if (result == 1) {
            SwitchToWheel();
        } else if (result == 2) {
            // The pack is restarted before the menu loads, so the menu is built from the changed
            // profile. Result 3 goes to the menu without this change.
            GetPlayerProfileSafe().RestartPack();
            SwitchToMainMenu(true, false, true);
        } else if (result == 3) {
            SwitchToMainMenu(true, false, true);
        }
        break;
    case EPartKind::Wheel:
        if (result == 1)
            SwitchToMainMenu(true, false, true);
        else if (result == 2)
            SwitchToHistory();
        break;
    case EPartKind::Splash:
        break;
    }
}

// --- autotest hooks -------------------------------------------------------------------------------

void CGameApplication::SetAutotest(std::unique_ptr<CAutotest> autotest)
{
    m_pAutotest = std::move(autotest);
}

// Without an autotest every call passes. With one, input, pause and resume pass only while
// m_bScriptInput is raised or when window input was asked for.
bool CGameApplication::AcceptsWindowCall(EWindowCall call) const
{
    if (!m_pAutotest)
        return true;
    switch (call) {
    case EWindowCall::Activate:
        return true;
    case EWindowCall::Deactivate:
        // Unless real input is asked for, the scripted game stays active
        // whatever the window system does.
        return m_bWindowInput;
    case EWindowCall::Pause:
    case EWindowCall::Resume:
        return m_bScriptInput || m_bWindowInput;
    default:
        // Input: the script's, and the real window's only when asked for
        // (even its pointer crossing the window's edge, as another program
        // on the display moves it or a window is mapped over the game,
        // would cancel the capture of what the scripted pointer hovers).
        return m_bScriptInput || m_bWindowInput;
    }
}

void CGameApplication::OnAfterCreate()
{
    if (!m_pAutotest)
        return;
    // The flag is raised so that AcceptsWindowCall lets the resume through. If it were refused,
    // the pause count would stay above 0 and the loop would not end.
    m_bScriptInput = true;
    OnActivate(true);
    while (GetPauseCount() > 0)
        Pause(false);
    m_bScriptInput = false;
    m_pAutotest->OnStart(*this);
}

void CGameApplication::ApplyConfigVideoMode(Engine::Graphics::CVideoMode& mode)
{
    // The base call applies the configured mode first; the other way round it could turn full
    // screen on again.
    CStdGameApplication::ApplyConfigVideoMode(mode);
    if (m_pAutotest)
        mode.fullScreen = false;
}

void CGameApplication::UpdateInput()
{
    // Runs before the base update, so that input the script sends is there for the same tick.
    // Loading frames are reported separately and do not start a tick.
    if (m_pAutotest) {
        if (m_bInLoadingPass)
            m_pAutotest->OnLoadingFrame();
        else
            m_pAutotest->OnTickStart(*this);
    }
    CStdGameApplication::UpdateInput();
}

bool CGameApplication::PacesFrames() const
{
    return !m_pAutotest || m_pAutotest->IsPaced();
}

// Follows PacesFrames so that pacing and clock change together: an autotest that is not paced
// takes its time from CAutotest, any other run from the base class.
uint64_t CGameApplication::GetFrameClock() const
{
    return PacesFrames() ? CStdGameApplication::GetFrameClock() : CAutotest::GetClock();
}

void CGameApplication::ProcessFrame()
{
    CStdGameApplication::ProcessFrame();
    // The frame may have ended the game, in which case the tick's end is not reported.
    if (m_pAutotest && IsRunning())
        m_pAutotest->OnTickEnd(*this);
}

void CGameApplication::OnAfterDraw()
{
    if (m_pAutotest && !m_bInLoadingPass)
        m_pAutotest->OnAfterDraw(*this);
}

// Unlike OnAfterDraw this makes no exception for a loading pass, so the autotest hears of those
// frames too.
void CGameApplication::OnFrameDrawn()
{
    if (m_pAutotest)
        m_pAutotest->OnFrameDrawn(*this);
}

// Calls send at once and then puts the former flag back instead of clearing it, so a nested call,
// such as SetCursorPosition from within send, leaves the outer one still marked as script input.
void CGameApplication::SendScriptInput(const std::function<void()>& send)
{
    const bool outer = m_bScriptInput;
    m_bScriptInput = true;
    send();
    m_bScriptInput = outer;
}

// Marked as script input because the game itself moves the pointer here; under an autotest the
// resulting window call would otherwise be refused.
void CGameApplication::SetCursorPosition(int x, int y)
{
    SendScriptInput([&] { CStdGameApplication::SetCursorPosition(x, y); });
}

// The object is made with new and no pointer to it is kept here. Names and window size are set
// before it is handed over, ahead of any frame being created.
CGameApplication* CreateApplication()
{
    auto* app = new CGameApplication;
    app->SetName("Tamberwickson");
    app->SetUseCommonDataFolder(true);
    app->SetWindowWidth(800);
    app->SetWindowHeight(600);
    app->SetCompanyName("Harwelkin");
    return app;
}

} // namespace Game
