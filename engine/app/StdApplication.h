// The standard application: the create and destroy sequences, and the main
// loop's fixed-step frame tick.
//
// Game time advances in whole steps of 1/ticks-per-second plus one partial
// step for the rest, so that it follows the clock exactly; each step's time is
// the time at its start, so the steps of one tick cover [last, now] without
// gaps.
#pragma once

#include "engine/app/Application.h"
#include "engine/app/FramePacer.h"
#include "engine/core/ApplicationConfig.h"
#include "engine/core/ConfigFactory.h"

#include <string>

namespace Engine {

class CDelayedLoaders;

class CStdApplication : public CApplication, public IConfigFactory
{
public:
    CStdApplication();
    ~CStdApplication() override;

    void Create() override;
    void Execute() override;
    void Destroy() override;
    void ProcessFrame() override;
    bool Run() override;
    void OnLoadProgress(int total, int done) override;
    void OnBeforeDestroy() override { OnDestroyFrame(); }

    // --- configuration ----------------------------------------------------------
    // The config file with the player profiles, in the data folder: loaded at
    // start-up (defaults when missing or unreadable), saved when the game
    // asks and at exit.
    virtual void LoadConfig();
    virtual void CloseConfig();
    virtual void ApplyConfig();
    bool SaveConfig();
    CStdGameConfigFile* GetConfigFile() const { return m_config.GetConfigFile(); }
    CStdGamePlayerProfiles* GetPlayerProfiles() const { return m_config.GetPlayerProfiles(); }
    CStdGameConfigFile* CreateConfigFile() override;
    CStdGamePlayerProfile* CreatePlayerProfile() override;
    virtual void OnAfterCreate() {}
    // The subsystems Create asks OnCreate for: the default mask, with the
    // system cursor's positions when the application takes them.
    virtual uint32_t GetRequestedSubsystems() const;
    // The config's full-screen and 32-bit colour flags, when a config exists.
    virtual void ApplyConfigVideoMode(Graphics::CVideoMode& mode);
    // Full screen only, and only with all four size limits set: the
    // acceptable display mode that suits the desktop best.
    void SelectBestVideoMode(Graphics::CVideoMode& mode) override;
    virtual void StoreStartupPath() {}
    virtual bool CanRun() { return true; }
    virtual CString GetPackFileName();
    virtual CString GetConfigFileName();

    // --- the frame, for the game to fill ------------------------------------------
    virtual void DrawLoadingProgress(float /*fraction*/, bool /*progressOnly*/) {}
    virtual void OnLoadingUpdate(double /*time*/, double /*dt*/) {}
    virtual void SetRenderStates2D();
    virtual void UpdateInput();
    virtual void OnAfterDraw() {}
    // The frame is whole in the back buffer and not shown yet (in
    // dirty-rectangle mode the changed parts are drawn only as the scene
    // ends).
    virtual void OnFrameDrawn() {}
    virtual void OnCreateFrame() {}
    virtual void OnDestroyFrame() {}
    virtual void OnBeginFrame(double /*time*/, double /*elapsed*/) {}
    virtual void OnEndFrame(double /*time*/, double /*elapsed*/) {}
    virtual void Update(double /*time*/, double /*step*/) {}
    virtual bool HandleFullscreenToggle() { return true; }
    // False where no one watches the frames at the display's rate (a script
    // on a fixed clock): the loop then goes on to the next frame at once.
    virtual bool PacesFrames() const { return true; }
    virtual void PostUpdate(double /*time*/, double /*step*/) {}
    virtual void Draw() {}

    // Runs every delayed loader of the resource managers, drawing loading
    // frames for at least minimumSeconds when drawFrames is set; the loading
    // time is kept out of game time. Frames come at the display's rate with
    // as many steps between them as fit. A quit (signal, window close) stops
    // the loading between two steps: the steps left do not run, and the
    // frame that started the loading draws nothing more.
    void ProcessDelayedLoaders(double minimumSeconds, bool drawFrames, bool updateControls);

    void SetWindowWidth(int width) { m_windowWidth = width; }
    void SetWindowHeight(int height) { m_windowHeight = height; }
    int GetWindowWidth() const { return m_windowWidth; }
    int GetWindowHeight() const { return m_windowHeight; }
    void SetTicksPerSecond(int ticks) { m_ticksPerSecond = ticks > 0 ? ticks : 30; }
    void SetVerticalSync(bool on) { m_verticalSync = on; }
    // Full-screen mode limits; -1 (the default) switches the choice off.
    void SetVideoModeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        m_minWidth = minWidth, m_minHeight = minHeight, m_maxWidth = maxWidth, m_maxHeight = maxHeight;
    }
    void SetAspectLimits(int minX, int minY, int maxX, int maxY)
    {
        m_minAspectX = minX, m_minAspectY = minY, m_maxAspectX = maxX, m_maxAspectY = maxY;
    }
    void SetRequiredVideoMemory(uint32_t bytes) { m_requiredVideoMemory = bytes; }
    void SetHideSystemCursor(bool hide) { m_hideSystemCursor = hide; }
    void SetUseLooseData(bool loose) { m_looseData = loose; }
    bool IsUsingLooseData() const { return m_looseData; }
    // A game whose content lives only in its pack stops at once when the
    // pack cannot be mounted; tools and tests that bring their own data go on.
    void SetPackRequired(bool required) { m_packRequired = required; }
    void SetSystemCursorPositions(bool use) { m_systemCursorPositions = use; }
    void SetSaveConfigOnClose(bool save) { m_saveConfigOnClose = save; }
    bool IsLastStep() const { return m_lastStep; }
    bool IsRunning() const { return m_running; }
    const CString& GetConfigPath() const { return m_configPath; }

protected:
    // The frame switches at the start of its next tick.
    void HandleFullscreenToggleRequest() override { m_fullscreenToggleRequested = true; }
    // Draws one frame; false when the renderer could not begin the scene.
    bool RenderFrame();
    // The renderer's screen once one exists, else the requested window.
    int GetLogicalScreenWidth() const override
    {
        return m_graphics ? CApplication::GetLogicalScreenWidth() : m_windowWidth;
    }
    int GetLogicalScreenHeight() const override
    {
        return m_graphics ? CApplication::GetLogicalScreenHeight() : m_windowHeight;
    }
    // The begin-scene part of a frame: false when nothing may be drawn.
    bool BeginScene();
    // Ends the scene and presents it.
    void EndScene();
    // Builds the start-up video mode (defaults, the config, Settings.xml)
    // and starts the renderer with all its parts.
    void InitVideo();
    // Waits for the next frame when presenting does not.
    void PaceFrame();
    // The clock frames are paced by (monotonic microseconds) and the wait
    // for a frame; a script on a fixed clock or a test gives its own.
    virtual uint64_t GetFrameClock() const;
    virtual void WaitForFrame(uint64_t microseconds);
    const CFramePacer& GetFramePacer() const { return m_framePacer; }
    // The size and aspect limits of the full-screen mode choice.
    bool IsAcceptableVideoMode(int width, int height) const;
    // Mounts the data pack, or selects the loose "data" folder.
    virtual void InitDataSource();
    // The display went away for good (its connection broke) while the
    // application ran: what a close writes is written, from within the
    // window system's call, which ends the process after it (see
    // engine/platform/DisplayLoss.h). No display may be touched here.
    virtual void OnDisplayLost(const char* reason);
    // An X error on the window's display that Xlib's own handler ends the
    // game for, next (DisplayLoss.h): what a close writes is written first.
    virtual void OnDisplayError(const char* error);
    // The delayed loaders of the resource managers and the sample manager,
    // in the order their steps run.
    virtual void CollectDelayedLoaders(CDelayedLoaders& loaders);

    bool m_hideSystemCursor = false;
    uint64_t m_lastTime = 0; // stopwatch microseconds of the last tick
    uint64_t m_carriedTime = 0; // microseconds not yet consumed by steps
    bool m_lastStep = false;
    int m_windowWidth = 800;
    int m_windowHeight = 600;
    bool m_verticalSync = true;
    int m_minWidth = -1, m_minHeight = -1, m_maxWidth = -1, m_maxHeight = -1;
    int m_ticksPerSecond = 30;
    int m_minAspectX = 4, m_minAspectY = 3, m_maxAspectX = 4, m_maxAspectY = 3;
    bool m_saveConfigOnClose = true;
    bool m_systemCursorPositions = false;
    bool m_fullscreenToggleRequested = false;
    bool m_looseData = false;
    bool m_packRequired = false;
    uint32_t m_requiredVideoMemory = 0x1000000;
    CString m_configPath;
    bool m_running = false;
    bool m_loadingCutShort = false; // a quit stopped the last loading before its end
    CApplicationConfig m_config{*this};
    CFramePacer m_framePacer;

private:
    // Saves the config as a close does, for OnDisplayLost and
    // OnDisplayError, and says what came of it for their lines: "the config
    // is saved", or "the config is not saved (...)" with why (saving on
    // close is off, the data folder is not writable, the file found at the
    // start is not saved over, the save failed).
    std::string SaveConfigAsACloseDoes();
};

} // namespace Engine
