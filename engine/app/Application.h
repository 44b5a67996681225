// The engine's application base: owns the process's subsystems, runs the
// start-up, message loop and shut-down, and turns any unhandled failure into
// one fatal report.
//
// Lifecycle: Run = Startup (data folder, log, Create) -> Execute (message
// loop) -> Shutdown (Destroy, log closed). Window events arrive as the On...
// calls; the pump is replaceable so that tests can drive the loop.
#pragma once

#include "engine/app/GraphicsDriver.h"
#include "engine/app/MessagePump.h"
#include "engine/core/String.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/input/AccelerometerDriver.h"
#include "engine/input/TouchScreenDriver.h"
#include "engine/graphics/VideoMode.h"
#include "engine/platform/MessageBox.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::Controls {
class CControlsBuilder;
class CControlsManager;
} // namespace Engine::Controls

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Input {
class CInputState;
class CKeyboardState;
class CMouseState;
} // namespace Engine::Input

namespace Engine::Particles {
class CParticleSystem;
}

namespace Engine::Platform {
class CInstanceLock;
}

namespace Engine::Sound {
class CSoundDriver;
}

namespace Engine {

class CStopwatch;
class CXMLElement;

// Bits of the subsystem mask handed to OnCreate.
enum ESubsystem : uint32_t
{
    Subsystem_Mouse = 0x1,
    Subsystem_Keyboard = 0x2,
    Subsystem_Sound = 0x8,
    Subsystem_Internet = 0x10,
    Subsystem_ExclusiveKeyboard = 0x20,
    Subsystem_ExclusiveMouse = 0x40,
    Subsystem_WindowKeyboard = 0x100,
    Subsystem_WindowMouse = 0x200,
    Subsystem_Reserved = 0x400,
    Subsystem_Controls = 0x800,
    Subsystem_ControlsBuilder = 0x1000,
    Subsystem_SystemCursorPositions = 0x2000,
    Subsystem_TouchScreen = 0x4000,
    Subsystem_Accelerometer = 0x8000,
};

constexpr uint32_t kDefaultSubsystems = 0xDB1B;
constexpr uint32_t kSystemCursorSubsystems = 0xFB1B;

// The renderer's companions that graphics start-up starts with it.
enum EGraphicsPart : uint32_t
{
    GraphicsPart_Particles = 0x1,
    GraphicsPart_SpriteQueue = 0x2,
    GraphicsPart_Lines = 0x4,
    GraphicsPart_All = 0x7,
};

// The renderer reaches the application as its IGraphicsHost (the input
// state's application pointer), so it needs nothing of this frame.
class CApplication : public Graphics::IGraphicsHost
{
public:
    // What Settings.xml said: 1 "On", 0 "Off", -1 not given; the driver the
    // file named, or null.
    class CSettings
    {
    public:
        virtual ~CSettings() = default;
        int fullScreen = -1;
        int bpp32 = -1;
        const SGraphicsDriver* driver = nullptr;
    };

    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // --- lifecycle ----------------------------------------------------------
    virtual void Create() = 0;
    virtual void Execute() = 0;
    virtual void Destroy() = 0;
    virtual void ProcessFrame() {}
    virtual void MessageLoop();
    virtual bool Run();
    virtual bool IsAnotherInstanceRunning();

    // --- window calls -------------------------------------------------------
    // What the window system reports, through the application's window
    // procedure (CWindowProcedure: over the renderer's window, or over an
    // event pump of its own before a renderer exists). Every
    // call asks the one gate, AcceptsWindowCall, before its handler below
    // acts on it. The calls of the renderer's host interface are final and
    // the touch and acceleration calls, which no interface declares, are not
    // virtual, so that no call reaches the application around the gate. The
    // touch driver keeps the points until the next call; the accelerometer
    // driver gets the reading as its event.
    void OnActivate(bool active) final;
    void Pause(bool pause) final;
    void OnKeyDown(int key) final;
    void OnKeyUp(int key) final;
    void OnChar(char16_t character) final;
    void OnMouseWheel(int delta) final;
    void OnMouseButtonDown(int button) final;
    void OnMouseButtonUp(int button) final;
    void OnMouseMove(int x, int y) final;
    void OnMouseLeave() final;
    void OnMouseEnter() final;
    void RequestFullscreenToggle() final;
    void OnTouch(const std::vector<Input::STouchPoint>& points);
    void OnAcceleration(Input::SAcceleration acceleration);

    // --- hooks for the renderer and the game ---------------------------------
    virtual void OnLoadProgress(int /*total*/, int /*done*/) {}
    void OnGraphicsRestored() override {}
    bool OnGraphicsCreate() override { return true; }
    void OnGraphicsWindowCreate() override {}
    virtual bool CheckCreate() { return true; }
    void OnGraphicsDestroy() override {}
    virtual void OnBeforeDestroy() {}
    // Called with Settings.xml's root element before its values are kept.
    virtual void OnReadSettings(CSettings& /*settings*/, const CXMLElement* /*root*/) {}

    // --- accessors ------------------------------------------------------------
    static CStopwatch& GetTimer();
    Input::CInputState& GetInput() const { return *m_input; }
    Input::CMouseState& GetMouse() const;
    Input::CKeyboardState& GetKeyboard() const;
    Graphics::CGraphics* GetGraphics() const { return m_graphics; }
    Controls::CControlsManager* GetControlsManager() const { return m_controlsManager.get(); }
    Controls::CControlsBuilder* GetControlsBuilder() const { return m_controlsBuilder.get(); }
    Sound::CSoundDriver* GetSoundDriver() const { return m_soundDriver.get(); }
    // Made with the renderer; null before it and without one.
    Particles::CParticleSystem* GetParticleSystem() const { return m_particleSystem.get(); }

    void SetName(const CString& name) { m_name = name; }
    const CString& GetName() const { return m_name; }
    void SetCompanyName(const CString& company) { m_company = company; }
    const CString& GetCompanyName() const { return m_company; }
    void SetUseCommonDataFolder(bool use) { m_useCommonDataFolder = use; }
    void SetAppendToLog(bool append) { m_appendToLog = append; }
    void SetCommandLine(const CString& commandLine) { m_commandLine = commandLine; }
    const CString& GetCommandLine() const { return m_commandLine; }
    uint64_t GetAvailablePhysicalMemory() const { return m_availablePhysicalMemory; }

    bool IsActive() const override { return m_active; }
    bool IsJustActivated() const { return m_justActivated; }
    bool IsJustDeactivated() const { return m_justDeactivated; }
    bool IsJustPaused() const override { return m_justPaused; }
    bool IsJustResumed() const { return m_justResumed; }
    int GetPauseCount() const { return m_pauseCount; }
    // The per-user data folder, ending with '/'; empty when it could not be
    // made. Not writable: the application keeps no log and saves nothing.
    const CString& GetDataFolder() const { return m_dataFolder; }
    bool IsDataFolderWritable() const { return m_dataFolderWritable; }
    const CString& GetLogPath() const { return m_logPath; }
    const CString& GetErrorMessage() const { return m_errorMessage; }
    uint32_t GetCreatedSubsystems() const { return m_createdSubsystems; }

    // The application folder name: the name with every ":" as " -".
    CString GetApplicationFolderName() const;
    // The file-name part of the executable, without extension.
    static CString GetExecutableName();

    // --- graphics -----------------------------------------------------------------
    const GraphicsDriverTable& GetGraphicsDrivers() const { return m_graphicsDrivers; }
    // Replaces the table before start-up (tests, tools with their own renderer).
    void SetGraphicsDrivers(GraphicsDriverTable drivers) { m_graphicsDrivers = std::move(drivers); }
    // The entry whose renderer runs; null before one started.
    const SGraphicsDriver* GetGraphicsDriver() const { return m_graphics ? m_graphicsDriver : nullptr; }
    // Changes the renderer's mode when the colour depth or the full-screen
    // state differs from the current one; width and height apply only with
    // such a change, and only when above 0.
    void ChangeVideoMode(bool bpp32, bool fullScreen, bool hideSystemCursor, int width, int height);
    // The system pointer is over the window's client area.
    bool IsPointerInWindow() const;
    // (width, height) divided by their greatest common divisor.
    static void ReduceRatio(int& width, int& height) { Graphics::ReduceRatio(width, height); }
    // Logs what every resource manager holds and the renderer's device objects.
    void ReportResources();

    // --- services ---------------------------------------------------------------
    void ShowSystemCursor(int show);
    // Moves the pointer to a logical screen point (kept inside the window's
    // client area), then tells the mouse of the logical point.
    void SetCursorPosition(int x, int y);
    int GetShowSystemCursor() const override { return m_showSystemCursor; }
    // The clipboard's text as UTF-16; empty when it holds none.
    void SetClipboardText(const CWString& text);
    CWString GetClipboardText() const;
    static bool IsWindows9x() { return false; }
    // Opens a web page or a page of the game's folder, or the one an
    // Internet shortcut (".url") names; when it cannot, the log names the
    // page and the reason.
    static bool ShellOpen(const char* path);
    // A message box (see Platform::ShowMessageBox: the text is on stderr in
    // any case); when no box can be shown the log says so once, with why.
    static void ShowMessage(const char* title, const std::string& text, Platform::EMessageBoxKind kind);

    // The pump that feeds the window calls; the application owns it.
    void SetMessagePump(std::unique_ptr<IMessagePump> pump);
    IMessagePump* GetMessagePump() const { return m_pump.get(); }
    // Asks the pump for this frame's messages; true when the application
    // must quit. Clears the just-... flags first: each holds for one tick.
    // Without the focus it waits for events, unless mayWait is false.
    bool ProcessMessages(bool mayWait = true);

    // Thrown-free way to end the message loop (signals, tests).
    void RequestQuit() { m_quitRequested = true; }
    bool IsQuitRequested() const { return m_quitRequested; }

protected:
    // The window calls, each with the direction of its argument where the
    // gate may treat them apart.
    enum class EWindowCall
    {
        Activate,
        Deactivate,
        Pause,
        Resume,
        KeyDown,
        KeyUp,
        Char,
        MouseWheel,
        MouseButtonDown,
        MouseButtonUp,
        MouseMove,
        MouseLeave,
        MouseEnter,
        FullscreenToggle,
        Touch,
        Acceleration,
    };
    static constexpr int kWindowCallCount = int(EWindowCall::Acceleration) + 1;
    // The gate of every window call: false keeps it from the application (a
    // scripted run closes it to the real window).
    virtual bool AcceptsWindowCall(EWindowCall /*call*/) const { return true; }

    // What the window calls do once through the gate.
    virtual void HandleActivate(bool active);
    virtual void HandlePause(bool pause);
    virtual void HandleKeyDown(int key);
    virtual void HandleKeyUp(int key);
    virtual void HandleChar(char16_t character);
    virtual void HandleMouseWheel(int delta);
    virtual void HandleMouseButtonDown(int button);
    virtual void HandleMouseButtonUp(int button);
    virtual void HandleMouseMove(int x, int y);
    virtual void HandleMouseLeave();
    virtual void HandleMouseEnter() {}
    virtual void HandleFullscreenToggleRequest() {}
    virtual void HandleTouch(const std::vector<Input::STouchPoint>& points);
    virtual void HandleAcceleration(Input::SAcceleration acceleration);

    bool Startup();
    void Shutdown();
    // Runs one lifecycle step; true when it caught a failure (then logged as
    // "EXCEPTION FOUND: %s" and kept as the error message).
    bool GuardedCall(void (CApplication::*operation)());
    uint32_t OnCreate(uint32_t requested);
    void OnDestroy(bool callBeforeDestroy);

    // Reads "Settings.xml" from the current folder; a missing file leaves
    // the record as it is. One that is damaged, unreadable or a folder is
    // named with the reason in the log and on stderr, and leaves the record
    // as it is too.
    void ReadSettingsXml(CSettings& settings);
    // Starts a renderer (the named driver alone, else the table in order)
    // and then the wanted parts; returns the parts that started. No renderer:
    // the missing-renderer report, then a CException with an empty message.
    uint32_t InitGraphics(const SGraphicsDriver* named, const Graphics::CVideoMode& mode, uint32_t parts,
                          uint32_t requiredVideoMemory);
    bool InitGraphicsDriver(const SGraphicsDriver& driver, const Graphics::CVideoMode& mode,
                            uint32_t requiredVideoMemory, bool hardware);
    uint32_t StartGraphicsParts(uint32_t parts);
    void ReportMissingGraphicsDriver(const std::vector<const SGraphicsDriver*>& tried);
    // The sprite queue and the line batcher, then the renderer itself.
    void StopGraphicsParts();
    void DestroyGraphics();
    void ReleaseInputDrivers();
    // The logical screen: the renderer's video mode once one exists, else
    // the requested window size.
    virtual int GetLogicalScreenWidth() const;
    virtual int GetLogicalScreenHeight() const;
    void InitDataFolder();
    void InitCrashReporter();
    void LogCrashReporterState();
    // Full-screen applications stop ticking at once when they lose the focus.
    bool IsFullScreen() const;
    // Shows or reports the kept failure and ends the process with status 255;
    // returns only when there is nothing to report.
    void ReportFatalError();

    // Subsystem starts, each inside its own log block; each returns the bits
    // it adds to the created mask.
    virtual uint32_t CreateKeyboard(uint32_t requested);
    virtual uint32_t CreateMouse(uint32_t requested);
    virtual uint32_t CreateTouchScreen(uint32_t requested);
    virtual uint32_t CreateAccelerometer(uint32_t requested);
    virtual uint32_t CreateSound(uint32_t requested);
    virtual uint32_t CreateInternet(uint32_t requested);
    virtual uint32_t CreateControls(uint32_t requested);
    virtual uint32_t CreateControlsBuilder(uint32_t requested);

    CString m_name = "Generic Application";
    CString m_company = "Velmori Games";
    bool m_appendToLog = false;
    bool m_useCommonDataFolder = false;
    uint64_t m_availablePhysicalMemory = ~uint64_t(0);
    std::unique_ptr<Input::CInputState> m_input;

    std::unique_ptr<Sound::CSoundDriver> m_soundDriver;
    std::atomic<bool> m_soundForeground{false}; // the window has the focus; read by the sound worker
    bool m_active = false;
    bool m_justActivated = false;
    bool m_justDeactivated = false;
    bool m_letterboxAllowed = true;
    int m_pauseCount = 1; // the application starts paused
    bool m_justPaused = false;
    bool m_justResumed = false;
    int m_showSystemCursor = -1;
    CString m_dataFolder;
    bool m_dataFolderWritable = false;
    uint64_t m_pauseStart = 0;
    uint32_t m_createdSubsystems = 0;
    std::unique_ptr<Platform::CInstanceLock> m_instanceLock;
    CString m_errorMessage;
    CString m_logPath;
    Graphics::CGraphics* m_graphics = nullptr; // owned, once a renderer exists
    GraphicsDriverTable m_graphicsDrivers;
    const SGraphicsDriver* m_graphicsDriver = nullptr; // the entry m_graphics came from
    // {total, free} video memory in bytes, -1 unmeasured: the renderer being
    // started writes it (it keeps the pointer, so it lives here).
    uint32_t m_videoMemory[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    bool m_networkStarted = false;
    std::unique_ptr<Particles::CParticleSystem> m_particleSystem; // made with the renderer
    std::unique_ptr<Controls::CControlsManager> m_controlsManager;
    std::unique_ptr<Controls::CControlsBuilder> m_controlsBuilder;
    CString m_commandLine;
    bool m_crashReporterMissing = false;
    std::unique_ptr<IMessagePump> m_pump;
    bool m_quitRequested = false;
};

} // namespace Engine
