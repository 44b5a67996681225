#include "engine/app/Application.h"

#include "engine/app/PlatformMessagePump.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryLeakTracker.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/InputState.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/InstanceLock.h"
#include "engine/platform/Memory.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Paths.h"
#include "particles/LumoException.h"
#include "engine/sound/SoundDriver.h"

#include <exception>
#include <string>

namespace Engine {

// The input state is the renderer's window record: its application pointer
// is read back as the renderer's host.
CApplication::CApplication()
    : m_input(std::make_unique<Input::CInputState>(static_cast<Graphics::IGraphicsHost*>(this))),
      m_graphicsDrivers(CreateDefaultGraphicsDrivers())
{}

CApplication::~CApplication()
{
    // Normally gone with Destroy; an application deleted without it must
    // not leave the renderer's window and device behind.
    StopGraphicsParts();
    DestroyGraphics();
}

CStopwatch& CApplication::GetTimer()
{
    return CStopwatch::GetInstance();
}

Input::CMouseState& CApplication::GetMouse() const
{
    return m_input->GetMouse();
}

Input::CKeyboardState& CApplication::GetKeyboard() const
{
    return m_input->GetKeyboard();
}

void CApplication::SetMessagePump(std::unique_ptr<IMessagePump> pump)
{
    m_pump = std::move(pump);
}

bool CApplication::ProcessMessages(bool mayWait)
{
    m_justActivated = m_justDeactivated = m_justPaused = m_justResumed = false;
    if (m_quitRequested)
        return true;
    // Without the focus the loop waits for events instead of spinning; the
    // tick right after a windowed deactivation still runs (just-paused).
    // A renderer's window is pumped by the same window procedure, also in
    // an application that was not started (tests).
    if (!m_pump && m_graphics)
        m_pump = std::make_unique<CPlatformMessagePump>(false);
    if (m_pump && m_pump->Pump(*this, mayWait))
        return true;
    return m_quitRequested;
}

void CApplication::MessageLoop()
{
    while (!ProcessMessages())
        ProcessFrame();
}

bool CApplication::Run()
{
    if (!Startup())
        return false;
    GuardedCall(&CApplication::Execute);
    Shutdown();
    return true;
}

bool CApplication::IsAnotherInstanceRunning()
{
    m_instanceLock = std::make_unique<Platform::CInstanceLock>();
    const std::string fallback = Platform::GetUserDataFolder(m_company.c_str(), GetApplicationFolderName().c_str());
    // A lock that cannot be made at all (no folder for it either) does not
    // stop the game.
    return m_instanceLock->Acquire(m_name.c_str(), fallback) == Platform::CInstanceLock::EResult::AlreadyRunning;
}

// --- the window calls' gate -------------------------------------------------------------

void CApplication::OnActivate(bool active)
{
    if (AcceptsWindowCall(active ? EWindowCall::Activate : EWindowCall::Deactivate))
        HandleActivate(active);
}

void CApplication::Pause(bool pause)
{
    if (AcceptsWindowCall(pause ? EWindowCall::Pause : EWindowCall::Resume))
        HandlePause(pause);
}

void CApplication::OnKeyDown(int key)
{
    if (AcceptsWindowCall(EWindowCall::KeyDown))
        HandleKeyDown(key);
}

void CApplication::OnKeyUp(int key)
{
    if (AcceptsWindowCall(EWindowCall::KeyUp))
        HandleKeyUp(key);
}

void CApplication::OnChar(char16_t character)
{
    if (AcceptsWindowCall(EWindowCall::Char))
        HandleChar(character);
}

void CApplication::OnMouseWheel(int delta)
{
    if (AcceptsWindowCall(EWindowCall::MouseWheel))
        HandleMouseWheel(delta);
}

void CApplication::OnMouseButtonDown(int button)
{
    if (AcceptsWindowCall(EWindowCall::MouseButtonDown))
        HandleMouseButtonDown(button);
}

void CApplication::OnMouseButtonUp(int button)
{
    if (AcceptsWindowCall(EWindowCall::MouseButtonUp))
        HandleMouseButtonUp(button);
}

void CApplication::OnMouseMove(int x, int y)
{
    if (AcceptsWindowCall(EWindowCall::MouseMove))
        HandleMouseMove(x, y);
}

void CApplication::OnMouseLeave()
{
    if (AcceptsWindowCall(EWindowCall::MouseLeave))
        HandleMouseLeave();
}

void CApplication::OnMouseEnter()
{
    if (AcceptsWindowCall(EWindowCall::MouseEnter))
        HandleMouseEnter();
}

void CApplication::RequestFullscreenToggle()
{
    if (AcceptsWindowCall(EWindowCall::FullscreenToggle))
        HandleFullscreenToggleRequest();
}

void CApplication::OnTouch(const std::vector<Input::STouchPoint>& points)
{
    if (AcceptsWindowCall(EWindowCall::Touch))
        HandleTouch(points);
}

void CApplication::OnAcceleration(Input::SAcceleration acceleration)
{
    if (AcceptsWindowCall(EWindowCall::Acceleration))
        HandleAcceleration(acceleration);
}

// --- activation and pausing ---------------------------------------------------

void CApplication::HandleActivate(bool active)
{
    m_justActivated = !m_active && active;
    m_justDeactivated = m_active && !active;
    m_active = active;
    m_soundForeground = active;
    // The mouse is not polled here: a click that waited in its driver (made
    // on the window while it was inactive, or before the window system
    // told of the focus) would be taken outside a frame tick, and the tick
    // after it would see the release alone. The next tick takes the
    // position and the click.
    // A button or key held when the focus goes is let go of elsewhere: the
    // control holding the capture would wait for that release for ever, and
    // a driver would take the next press of it for no change.
    if (active)
        return;
    if (auto* keyboard = m_input->GetKeyboard().GetDriver())
        for (int key = 0; key < 256; ++key)
            keyboard->OnKeyUp(key);
    if (auto* mouse = m_input->GetMouse().GetDriver())
        mouse->OnFocusLost();
    if (m_controlsManager)
        m_controlsManager->CancelCapture(Controls::ECaptureCancel::Deactivated);
}

void CApplication::HandlePause(bool pause)
{
    const bool was = m_pauseCount > 0;
    m_pauseCount += pause ? 1 : -1;
    const bool is = m_pauseCount > 0;
    m_justPaused = !was && is;
    m_justResumed = was && !is;
    if (was == is)
        return;
    if (IsFullScreen())
        m_justPaused = false;
    CStopwatch& timer = GetTimer();
    if (is) {
        m_pauseStart = timer.GetElapsedMicroseconds();
    } else {
        if (m_pauseStart != 0)
            timer.ShiftStart(timer.GetElapsedMicroseconds() - m_pauseStart);
        m_pauseStart = 0;
    }
}

// --- window calls --------------------------------------------------------------

void CApplication::HandleKeyDown(int key)
{
    if (auto* driver = m_input->GetKeyboard().GetDriver())
        driver->OnKeyDown(key);
    if (m_controlsManager)
        m_controlsManager->QueueKeyEvent({Controls::CControlKeyEvent::KeyDown, key, 0});
}

void CApplication::HandleKeyUp(int key)
{
    if (auto* driver = m_input->GetKeyboard().GetDriver())
        driver->OnKeyUp(key);
    if (m_controlsManager)
        m_controlsManager->QueueKeyEvent({Controls::CControlKeyEvent::KeyUp, key, 0});
}

void CApplication::HandleChar(char16_t character)
{
    if (m_controlsManager)
        m_controlsManager->QueueKeyEvent({Controls::CControlKeyEvent::Character, 0, character});
}

void CApplication::HandleMouseWheel(int delta)
{
    if (auto* driver = m_input->GetMouse().GetDriver())
        driver->OnWheel(delta);
}

void CApplication::HandleMouseButtonDown(int button)
{
    if (auto* driver = m_input->GetMouse().GetDriver())
        driver->OnButtonDown(button);
}

void CApplication::HandleMouseButtonUp(int button)
{
    if (auto* driver = m_input->GetMouse().GetDriver())
        driver->OnButtonUp(button);
}

void CApplication::HandleMouseMove(int x, int y)
{
    if (auto* driver = m_input->GetMouse().GetDriver())
        driver->OnMove(x, y);
}

void CApplication::HandleTouch(const std::vector<Input::STouchPoint>& points)
{
    if (auto* driver = m_input->GetTouch().GetDriver())
        driver->SetPoints(points);
}

void CApplication::HandleAcceleration(Input::SAcceleration acceleration)
{
    if (auto* driver = m_input->GetAccelerometer().GetDriver())
        driver->OnAcceleration(acceleration);
}

void CApplication::HandleMouseLeave()
{
    if (m_controlsManager)
        m_controlsManager->CancelCapture(Controls::ECaptureCancel::PointerLeft);
}

// --- guarded steps ------------------------------------------------------------------

bool CApplication::GuardedCall(void (CApplication::*operation)())
{
    CString message;
    try {
        (this->*operation)();
        return false;
    } catch (const CException& e) {
        message = e.GetMessage();
    } catch (const LumoParticles::CLumoException& e) {
        // The particle library's failures are reported as the engine's own.
        message = CException(FormatString("%s", e.GetExceptionMessage() ? e.GetExceptionMessage() : "")).GetMessage();
    } catch (const std::exception& e) {
        // Not an engine failure (allocation, a library): reported all the same.
        message = FormatString("%s", e.what());
    } catch (...) {
        message = "Unknown exception";
    }
    if (message.GetLength() > 0) {
        CLog::GetInstance().WriteLine("EXCEPTION FOUND: %s", message.c_str());
        m_errorMessage = message;
    }
    return true;
}

bool CApplication::Startup()
{
    Platform::GiveLargeBlocksBack();
    if (!m_pump)
        m_pump = std::make_unique<CPlatformMessagePump>();
    InitDataFolder();
    InitCrashReporter();
    CLog& log = CLog::GetInstance();
    log.SetCloseAfterWrite(false);
    log.SetPath(m_logPath);
    if (m_logPath.GetLength() > 0)
        log.Open(m_appendToLog);
    LogCrashReporterState();
    CMemoryLeakTracker::GetInstance().StartReporting();
    if (GuardedCall(&CApplication::Create)) {
        OnDestroy(false);
        ReportFatalError();
        return false;
    }
    return true;
}

void CApplication::Shutdown()
{
    if (m_errorMessage.GetLength() > 0) {
        OnDestroy(false);
        ReportFatalError();
    }
    if (GuardedCall(&CApplication::Destroy)) {
        OnDestroy(false);
        ReportFatalError();
    }
    CMemoryLeakTracker::GetInstance().ReportLeaks();
    Platform::SetCrashLogPath(std::string());
    CLog::GetInstance().Close();
}

} // namespace Engine
