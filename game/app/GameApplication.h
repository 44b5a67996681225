// The game's application class: its names and files, the resources shared by
// every screen (settings, sprites, sounds, locale, level list, music), the
// current screen and the flow that switches screens by their results.
#pragma once

#include "engine/app/StdGameApplication.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/RefPtr.h"
#include "engine/reflection/Vector2.h"
#include "engine/sound/Sample.h"
#include "game/app/GamePart.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Graphics {
class CMapFileLocalManager;
class CPlaceFileLocalManager;
class CSprFile;
class CSprFileLocalManager;
namespace PlaceFile {
class CPlaceFile;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Sound {
class CSampleLocalManager;
} // namespace Engine::Sound

namespace Game {

class CAutotest;
class CLoadingScreen;
class CPlayerProfile;

class CGameApplication : public Engine::CStdGameApplication
{
public:
    // The interface sounds, loaded once with one voice each.
    class CSounds : public Engine::CReferenced
    {
    public:
        Engine::ref_ptr<Engine::Sound::CSample> m_pButtonPress;
        Engine::ref_ptr<Engine::Sound::CSample> m_pButtonOver;
        Engine::ref_ptr<Engine::Sound::CSample> m_pEditChar;
        Engine::ref_ptr<Engine::Sound::CSample> m_pWindowOpen;
        Engine::ref_ptr<Engine::Sound::CSample> m_pWindowClose;
        Engine::ref_ptr<Engine::Sound::CSample> m_pOpenDoor;
        Engine::ref_ptr<Engine::Sound::CSample> m_pCloseDoor;
        Engine::ref_ptr<Engine::Sound::CSample> m_pScores;
    };

    CGameApplication();
    ~CGameApplication() override;

    // --- the frame's operations ---------------------------------------------------
    Engine::CString GetPackFileName() override { return "Tamberwickson.pak"; }
    Engine::CString GetConfigFileName() override { return "Tamberwickson.cfg"; }
    // The installation must hold "play.url" in the current folder; without it
    // the game refuses to start.
    void LoadConfig() override;
    Engine::CStdGameConfigFile* CreateConfigFile() override;
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override;
    void DrawLoadingProgress(float fraction, bool progressOnly) override;
    void OnCreateFrame() override;
    void OnDestroyFrame() override;
    void OnBeginFrame(double time, double step) override;
    void Update(double time, double step) override;
    void Draw() override;

    // --- what the screens use ---------------------------------------------------------
    void SetPartFactory(std::unique_ptr<IPartFactory> factory) { m_pFactory = std::move(factory); }
    CGamePart* GetCurrentPart() const { return m_pCurrentPart.get_raw(); }
    // How many screens were made current so far (a new screen may take the
    // address of the one it replaced).
    int GetPartSwitchCount() const { return m_nPartSwitches; }
    // The config's current profile; null when none is current.
    CPlayerProfile* GetPlayerProfile() const;
    // The same, for the steps that cannot go on without one: throws
    // "no current player profile".
    CPlayerProfile& GetPlayerProfileSafe() const;
    Engine::CLocaleManager& GetLocaleManager() { return m_locale; }
    CGameSettings& GetSettings() { return m_settings; }
    CSounds* GetSounds() const { return m_pSounds.get_raw(); }
    // The frame loads them; a host without the frame (a test) sets its own.
    void SetSounds(const Engine::ref_ptr<CSounds>& sounds) { m_pSounds = sounds; }
    Engine::Sound::CSampleLocalManager* GetSampleManager() const { return m_pSampleManager.get_raw(); }
    Engine::Graphics::CSprFileLocalManager* GetSprManager() const { return m_pSprManager.get_raw(); }
    Engine::Graphics::CSprFile* GetCommonSprites() const { return m_pCommonSprites.get_raw(); }
    Engine::Graphics::CPlaceFileLocalManager* GetPlaceManager() const { return m_pPlaceManager.get_raw(); }
    Engine::Graphics::CMapFileLocalManager* GetMapManager() const { return m_pMapManager.get_raw(); }
    const Engine::ref_ptr<Engine::Sound::CSample>& GetMusic() const { return m_pMusic; }
    void SetMusic(const Engine::ref_ptr<Engine::Sound::CSample>& music) { m_pMusic = music; }
    const std::vector<CLevelDesc>& GetLevels() const { return m_levels; }
    // The record of a profile's level; a level outside the list throws
    // "level %d is not in xml/levels.xml (%d levels)".
    const CLevelDesc& GetLevelDesc(int level) const;
    void SetPreloading(bool preloading) { m_bPreloading = preloading; }
    bool IsPreloading() const { return m_bPreloading; }

    // --- loading ---------------------------------------------------------------------
    void LoadSettings(const Engine::CString& path) { m_settings.Load(path); }
    // Appends every "level" element of "xml/levels.xml" to the level list.
    void LoadLevels();
    // After the splash: the level list, every sprite file when memory
    // allows, and the first loading pass with the progress bar.
    void PreloadSprites();

    // --- the screen switches --------------------------------------------------------
    void SwitchToSplash();
    void SwitchToMainMenu(bool returning, bool fromSplash, bool loadingPass);
    void SwitchToHistory();
    void SwitchToGame();
    void SwitchToWheel();

    // --- autotest --------------------------------------------------------------------
    // The script run replaces the clock and the input sources; set before Run.
    void SetAutotest(std::unique_ptr<CAutotest> autotest);
    // With a script: the window system's pointer, keyboard and focus reach
    // the game too (a display test drives it with real input while the
    // script watches and dumps its state; without the focus it stops).
    void SetWindowInputDuringAutotest(bool accept) { m_bWindowInput = accept; }
    bool IsWindowInputDuringAutotest() const { return m_bWindowInput; }
    CAutotest* GetAutotest() const { return m_pAutotest.get(); }
    // The loading pass of the frame; in autotest mode each of its frames
    // moves the scripted clock.
    void RunLoadingPass(double minimumSeconds, bool drawFrames, bool updateControls);
    bool IsFrameCreated() const { return m_bFrameCreated; }
    bool IsInLoadingPass() const { return m_bInLoadingPass; }
    // Runs send with the window calls open to it (autotest input).
    void SendScriptInput(const std::function<void()>& send);
    // The game moving the pointer moves the scripted one too.
    void SetCursorPosition(int x, int y);

    void ProcessFrame() override;
    void UpdateInput() override;
    void OnAfterDraw() override;
    void OnFrameDrawn() override;
    void OnAfterCreate() override;
    // A scripted game runs in a window (Settings.xml may still say otherwise).
    void ApplyConfigVideoMode(Engine::Graphics::CVideoMode& mode) override;
    // A script's frames run on its own clock: waiting for the display would
    // only make it slower (unless the script asks for it).
    bool PacesFrames() const override;
    // Its loading frames follow that clock too, which stands still during
    // the loading steps: a run loads the same way on any machine.
    uint64_t GetFrameClock() const override;

private:
    friend class CAutotest;

    void SwitchTo(EPartKind kind, bool returning, bool fromSplash, bool loadingPass, bool drawProgress);
    // The main menu's play request.
    void Play();
    void CloseGame();
    void LoadSounds();
    // In autotest mode only the script's window calls reach the game (and
    // the real window's input too when asked for).
    bool AcceptsWindowCall(EWindowCall call) const override;

    Engine::ref_ptr<CGamePart> m_pCurrentPart;
    CGameSettings m_settings;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pPlaceManager;
    Engine::ref_ptr<Engine::Graphics::CMapFileLocalManager> m_pMapManager;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CLocaleManager m_locale;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pLoadingPlace;
    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pLoadingManager;
    std::unique_ptr<CLoadingScreen> m_pLoadingScreen;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    bool m_bFrameCreated = false;
    std::vector<CLevelDesc> m_levels;
    Engine::ref_ptr<Engine::Sound::CSample> m_pMusic;
    bool m_bPreloading = false;
    Engine::ref_ptr<CSounds> m_pSounds;
    std::unique_ptr<IPartFactory> m_pFactory;
    std::unique_ptr<CAutotest> m_pAutotest;
    bool m_bScriptInput = false; // set while the autotest script sends input
    bool m_bWindowInput = false; // real input also reaches a scripted game
    bool m_bInLoadingPass = false;
    int m_nPartSwitches = 0;
};

// Creates the game's application object with its name, company and window.
CGameApplication* CreateApplication();

} // namespace Game
