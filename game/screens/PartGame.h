// The level screen: plays the sub-levels of one level on the board, with
// the scenery, the announcements, the clock, the win, lose and statistics
// dialogs, the amulet's flight after the last sub-level and the in-level
// menu. It is the board's host: the board reaches the profile, the music,
// the fonts, the place documents and the hint bubbles through it.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeEvent.h"
#include "game/app/GamePart.h"
#include "game/board/GameField.h"

#include <memory>

namespace Engine::Controls {
class CBaseControl;
}

namespace Engine::Graphics {
class CFont;
class CGraphics;
class CMapFile;
class CMapFileLocalManager;
class CPlaceFileLocalManager;
class CSprFile;
class CSprFileLocalManager;
namespace PlaceFile {
class CPlaceFile;
class CPlaceSpriteObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Particles {
class CLumoFile;
class CLumoFileLocalManager;
class CLumoParticleEmitter;
} // namespace Engine::Particles

namespace Engine::Sound {
class CSample;
class CSampleLocalManager;
} // namespace Engine::Sound

namespace Game {

class CLevelDesc;
class CPlayerProfile;

// The shown score and the lives as the top menu writes them.
int RoundShownScore(double shownScore);
int ShownLives(int lives, int result);
// The first tick of the time-low warning: 1 s before the next whole
// multiple of the period of the real time, as an offset from now.
double FirstTimeLowTick(double realTime, double period);

class CPartGame : public CGamePart, public IGameFieldHost, public IGameFieldResources
{
public:
    enum EState
    {
        StatePlay = 0,
        StateLevelComplete = 1,
        StateSubLevelEnd = 2,
    };

    CPartGame();
    ~CPartGame() override;

    EPartKind GetKind() const override { return EPartKind::Game; }
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double time, double step) override;
    void DescribeState(CPartState& state) const override;

    int GetState() const { return m_nState; }
    bool IsPlaying() const { return m_bPlaying; }
    double GetTimeLeft() const { return m_dTimeLeft; }
    // The sub-level's time plus 30 s for every loss since it was last won.
    double GetTimeLimit() const;
    double GetTimeFraction() const;
    bool IsTimeLow() const;
    // The stopwatch the game time follows.
    double GetRealTime() const;
    CGameField* GetBoard() const override { return m_pBoard.get(); }
    // Bonuses, hints and score into the profile, then the config is saved.
    void SaveProgress();

    bool FindBoardPoint(int col, int row, bool firstItemInRow, int& x, int& y) const override;

    // --- the board's host ---------------------------------------------------------------
    void SetCursorFlag(bool on) override { SetCursorVisible(on); }
    bool IsMouseButtonPressed(int button) override;
    bool IsKeyPressed(int code) override;
    void SetProfileHint(int number, bool shown, double time) override;
    void SetProfileBonusCount(int kind, int count) override;
    void AddProfileLife() override;
    // The relic picture's slide offset (pieces fly into the picture).
    float GetRelicOffsetX() override { return m_fRelicOffset; }
    // The last piece flies: the music fades out over 2.1 s and is let go.
    void FadeOutMusic() override;
    void RaiseReloadFlag() override { m_bReload = true; }
    bool IsReloadRaised() const { return m_bReload; }

    // --- the board's resources ---------------------------------------------------------
    Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char* name) override;
    int GetLevelLayerObjectCount(const char* layer) override;
    CVector2 GetLevelObjectCenter(const char* layer, const char* object) override;
    CAnimSprite* GetLevelObjectSprite(const char* layer, int index) override;
    CAnimSprite* GetLevelNamedObjectSprite(const char* layer, const char* object) override;
    Engine::Geometry::CFloatRect GetLevelObjectRect(const char* layer, int index) override;
    Engine::CString GetLevelPlaceFileName() override;
    Engine::ref_ptr<IFieldHintDialog> CreateHintDialog(const char* layer) override;
    Engine::Geometry::CFloatRect GetGameObjectRect(const char* layer, const char* object) override;
    Engine::CString GetLocaleString(const char* key) override;

private:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using Control = Engine::ref_ptr<Engine::Controls::CBaseControl>;

    CPlayerProfile& Profile() const;
    float Setting(const char* name) const;
    // A curve under the phase's span; all-zero arguments give constant 0.
    Engine::ref_ptr<Curve> MakeCurve(double start, double duration, float from, float to, double easeIn,
                                     double easeOut);
    void StartSubLevel(double time);
    void StartDisappear();
    void UpdateMenu(double time);
    // True when the sub-level was won: the update ends there.
    bool PlayStep(double time, double dt, int mouseX, int mouseY);
    void UpdateStatistics(double time, double dt);
    void EndSubLevel(double time, double dt);
    void StartMusic(const Engine::CString& name);
    void UpdateTimeLow();

    // The dialogs, built by class name from the layers of the game place.
    Control OpenDialog(const char* layer);
    Control OpenMessage(const char* layer, const char* letters);
    static void CloseDialog(Control& dialog);
    static bool IsMessageFinished(const Control& dialog);
    int GetTopMenuCommand() const;
    void ClearTopMenuCommand();
    int GetMenuCommand() const;
    // timeLimit: the attempt's whole limit, retries included, taken before
    // a won sub-level forgets its retries.
    void FillStatistics(double timeLimit);
    bool IsStatisticsDone() const;
    double GetStatisticsProgress() const;
    int GetStatisticsRunningScore() const;
    int GetStatisticsFinalScore() const;
    // The class of the foremost message or statistics dialog, "-" for none.
    const char* GetOpenDialogName() const;
    void DescribeStatistics(CPartState& state) const;
    bool HasOnlyTopMenu() const;
    // Whether the desktop's clicks land on a board in play (the player
    // acting there) or on an idle picture; see CDesktop::SetInPlay.
    void MarkBoardInPlay(bool inPlay) const;

    void DrawScenery(double seconds);
    void DrawTopMenu(double seconds);
    void FillScreen(float alpha);

    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pFiguresSprites;
    Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> m_pTimeLineEmitter;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pGameSprites;
    Control m_pTopMenuDlg;
    Engine::ref_ptr<Engine::Graphics::CMapFile> m_pMap;
    Control m_pGameMenuDlg;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pLevelPlace;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pSubLevelPlace;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pGamePlace;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* m_pRelicObject = nullptr;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* m_pFieldObject = nullptr;
    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pPlaceManager;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    Engine::ref_ptr<Engine::Graphics::CMapFileLocalManager> m_pMapManager;
    Engine::ref_ptr<Engine::Sound::CSample> m_pTimeLowSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pLevelEndSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pLevelPackEndSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pGetReadySample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pTimeOutSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pGoSample;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pDlgFont;
    Engine::ref_ptr<Engine::Sound::CSample> m_pAmuletFlySample;
    float m_fRelicOffset = 0.0f;
    float m_fFieldAlpha = 0.0f;
    float m_fScreenFade = 0.0f;
    float m_fItemsAlpha = 0.0f;
    Engine::ref_ptr<Engine::Particles::CLumoFile> m_pEffects;
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pEffectManager;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pScreenTime;
    Engine::ref_ptr<Curve> m_pFieldAlphaCurve;
    Engine::ref_ptr<Curve> m_pScreenFadeCurve;
    Engine::ref_ptr<Curve> m_pRelicSlideCurve;
    Engine::ref_ptr<Curve> m_pItemsAlphaCurve;
    Engine::ref_ptr<Curve> m_pTimeFillCurve;
    Engine::ref_ptr<Curve> m_pMenuFadeCurve;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pSubLevelTime;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMainFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pScoreFont;
    Engine::ref_ptr<Engine::Sound::CSample> m_pMusic;
    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
    std::unique_ptr<CGameField> m_pBoard;
    CGameApplication* m_pApplication = nullptr;
    float m_fMenuFade = 0.0f;
    double m_dShownScore = 0.0;
    float m_fTimeLowPeriod = 2.0f;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pHintFont;
    const CLevelDesc* m_pLevelDesc = nullptr;
    double m_dTimeLeft = 0.0;
    bool m_bProfileApplied = false;
    Control m_pLoseDlg;
    Control m_pWinDlg;
    Control m_pReadyDlg;
    Control m_pGoDlg;
    Control m_pStatDlg;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEvent> m_pTimeLowEvent;
    bool m_bPlaying = false;
    int m_nState = StatePlay;
    bool m_bFirstSubLevel = true;

    // The board's view of the two sprite files and of the current map.
    std::unique_ptr<IFieldSprites> m_pFigureFieldSprites;
    std::unique_ptr<IFieldSprites> m_pGameFieldSprites;
    std::unique_ptr<IFieldMap> m_pFieldMap;
    CGameFieldServices m_services;
    // The board cleared itself since the screen started.
    bool m_bReload = false;
    // The scenery objects the last frame drew: water, clouds, swaying.
    int m_drawnScenery[3] = {0, 0, 0};
    // What the statistics were given (the autotest state shows them).
    struct SStatistics
    {
        int matches = 0;
        int timeLeft = 0;
        int timeUsed = 0;
        int score = 0;
    } m_statistics;
};

} // namespace Game
