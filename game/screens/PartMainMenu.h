// The main menu: an intro that flies through a cave hole into the zooming
// valley, drops the logo and opens the temple door onto the menu's buttons;
// then the dialogs (name, continue, options, rules, players) one at a time
// over a dimmed scene; and an exit that closes the door and fades to black.
// Result 1 quits the game, 2 starts playing.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/app/GamePart.h"

namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSprFileLocalManager;
class CPlaceFileLocalManager;
namespace PlaceFile {
class CPlaceFile;
class CPlaceLayer;
class CPlaceObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Controls {
class CBaseControl;
}

namespace Engine::Particles {
class CLumoFileLocalManager;
}

namespace Engine::Sound {
class CSample;
class CSampleLocalManager;
} // namespace Engine::Sound

namespace Game {

class CGameSettings;
class CPuzzleDlg;
class CMainMenuDlg;
class CEditNameDlg;
class CContinueMenuDlg;
class COptionsDlg;
class CRulesDlg;
class CPlayersDlg;

class CPartMainMenu : public CGamePart
{
public:
    // GetResult: the screen flow closes the game or starts playing.
    static constexpr int kResultRunning = 0;
    static constexpr int kResultQuit = 1;
    static constexpr int kResultPlay = 2;
    // What the menu goes on to: the exit for quit or play (the same values
    // as the results), or a dialog being shown.
    enum EPending : int
    {
        kPendingNone = 0,
        kPendingQuit = kResultQuit,
        kPendingPlay = kResultPlay,
        kPendingDialog = 3,
    };

    // The music's start when the menu is entered again: 32 s into the piece
    // at 44100 frames a second.
    static constexpr int kReturnMusicFrame = 1411200;

    CPartMainMenu(bool returning, bool fromSplash);
    ~CPartMainMenu() override;

    EPartKind GetKind() const override { return EPartKind::MainMenu; }
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double time, double step) override;
    void DescribeState(CPartState& state) const override;
    Engine::Graphics::CFont* GetMainFont() const override { return m_pMainFont.get_raw(); }

    // Builds the clocks and the intro's curves at time; public for the tests
    // that run the timeline without a window.
    void StartIntro(double time, double step, const CGameSettings& settings);
    // Advances the clocks as an update does, without dialogs or effects;
    // ends the intro when its curves are done.
    void AdvanceIntro(double time, double step);

    // "CEditNameDlg", "COptionsDlg"... or "-" without one.
    const char* GetActiveDialogClass() const;
    // The class of one of the menu's dialogs ("CMainMenuDlg" too), "-" for null.
    const char* GetDialogClass(const Engine::Controls::CBaseControl* dialog) const;
    // "intro", "idle", "dialog" or "exit".
    const char* GetMenuState() const;
    bool IsIntroRunning() const { return m_pAnimClock.get_raw() != nullptr; }
    // The scene's scale: 1 / the zoom curve's value.
    float GetSceneScale() const;
    bool IsZoomFinished() const;
    bool IsHoleFinished() const;
    float GetLogoDrop() const;
    float GetTextAlpha() const;
    float GetDoorShift() const { return m_fDoorShift; }
    float GetBackgroundAlpha() const { return m_fBackgroundAlpha; }
    int GetPending() const { return m_nPending; }
    CPuzzleDlg* GetActiveDialog() const;
    CMainMenuDlg* GetMainDialog() const { return m_pMainDlg.get_raw(); }

    // The start frame of the returning menu's music in a piece of length
    // frames: wrapped, so that a short piece still starts inside itself.
    static int ReturnMusicFrame(int length);

private:
    using CCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using CClock = Engine::KeyFramer::CEndlessTimeSpan;

    bool IsExitPending() const { return m_nPending == kPendingQuit || m_nPending == kPendingPlay; }
    void StartMusic();
    void CreateSceneObjects(double time, double step);
    void StartExit();
    // Steps from the exit start to the dim; true when the continue dialog
    // closed into play and the steps must run once more.
    bool UpdateDialogs(double time, double step);
    bool CloseDialog(CPuzzleDlg* dialog, bool& closeSound) const;
    void ActOnCommand();
    void OpenNameDialog();
    void OpenContinueDialog();
    void OpenOptionsDialog();
    void OpenRulesDialog();
    void OpenPlayersDialog();
    Engine::ref_ptr<Engine::Controls::CBaseControl> CreateDialog(const char* layer) const;
    void PlaySound(Engine::Sound::CSample* sample) const;
    CCurve* NewCurve(const Engine::ref_ptr<CClock>& clock, double offset, double duration, float from, float to,
                     double easeIn, double easeOut) const;
    float Setting(const char* name) const;

    void DrawObjectZoomed(Engine::Graphics::PlaceFile::CPlaceObject& object, float scale, float dx, int flags,
                          float alpha) const;
    // Whether an object of the layer, drawn as DrawLayerZoomed draws it
    // opaque, hides the whole screen.
    bool HidesScreen(const Engine::Graphics::PlaceFile::CPlaceLayer& layer, float scale) const;
    void DrawLayerZoomed(const Engine::Graphics::PlaceFile::CPlaceLayer& layer, float scale, float dx, int flags,
                         float alpha) const;
    void DrawTexts(float alpha) const;
    void DrawHole() const;

    CGameApplication* m_pApplication = nullptr;
    const CGameSettings* m_pSettings = nullptr;
    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pPlaceManager;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlaceFile;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pSprFile;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMainFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pPlayerFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pRulesFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pTitleFont;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    Engine::ref_ptr<Engine::Sound::CSample> m_pMusic;

    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pFireEffects;
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pHoleEffects;
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pBackEffects;
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pFrontEffects;

    Engine::ref_ptr<CMainMenuDlg> m_pMainDlg;
    Engine::ref_ptr<CRulesDlg> m_pRulesDlg;
    Engine::ref_ptr<CPlayersDlg> m_pPlayersDlg;
    Engine::ref_ptr<COptionsDlg> m_pOptionsDlg;
    Engine::ref_ptr<CContinueMenuDlg> m_pContinueDlg;
    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
    Engine::ref_ptr<CPuzzleDlg> m_pActiveDlg;

    Engine::ref_ptr<CClock> m_pRootClock;
    Engine::ref_ptr<CClock> m_pAnimClock;
    Engine::ref_ptr<CCurve> m_pBackgroundAlphaCurve;
    Engine::ref_ptr<CCurve> m_pZoomCurve;
    Engine::ref_ptr<CCurve> m_pHoleZoomCurve;
    Engine::ref_ptr<CCurve> m_pHoleLiftCurve;
    Engine::ref_ptr<CCurve> m_pDoorCurve;
    Engine::ref_ptr<CCurve> m_pTextAlphaCurve;
    Engine::ref_ptr<CCurve> m_pLogoDropCurve;

    bool m_bReturning;
    bool m_bFromSplash;
    int m_nPending = kPendingNone;
    float m_fDoorShift = 0.0f;
    float m_fDoorOpenShift = 150.0f;
    float m_fBackgroundAlpha = 1.0f;
    bool m_bDoorSoundPlayed = false;
};

} // namespace Game
