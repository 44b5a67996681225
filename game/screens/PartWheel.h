// The wheel screen after a level pack: the won relic flies onto the wheel,
// the figures move, the wheel turns one sector and the door opens a little
// wider; the player then goes back to the menu (result 1) or on to the story
// map (result 2). After the seventh pack it plays the ending instead: the
// wheel spins up, the screen turns white and the final picture shows.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/reflection/Vector2.h"
#include "engine/scene/BaseOneTimeCurve.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeEvent.h"
#include "game/app/GamePart.h"
#include "game/dialogs/WheelDlg.h"

#include <vector>

namespace Engine::Graphics {
class CAnimSprite;
class CFont;
class CMapFileLocalManager;
class CPlaceFileLocalManager;
class CSprFile;
class CSprFileLocalManager;
namespace PlaceFile {
class CPlaceFile;
class CPlaceSpriteObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Sound {
class CSample;
class CSampleLocalManager;
} // namespace Engine::Sound

namespace Game {

class CPartWheel : public CGamePart
{
public:
    static constexpr int kMenu = 1001, kStoryMap = 1002;
    static constexpr int kEndingLevel = 7;

    CPartWheel();
    ~CPartWheel() override;

    EPartKind GetKind() const override { return EPartKind::Wheel; }
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double time, double step) override;
    void DescribeState(CPartState& state) const override;

    // The wheel's sector angle in radians; indices -6 to 11 wrap onto 0 to 5.
    static float GetSectorAngle(int sector);
    // The wheel level shown for a profile's level number: at least 1.
    static int WheelLevelOf(int profileLevel) { return profileLevel < 1 ? 1 : profileLevel; }
    // Where the won relic lands: its object's pixel centre turned about the
    // object's position by its angle plus the sector angle of the relic.
    static Engine::Geometry::CVector2 RelicTarget(const Engine::Geometry::CVector2& position, int centerX, int centerY,
                                                  float angle);

    // What loading hands over; the tests give the level and the relic count
    // without documents, and optionally a dialog of their own.
    void Start(int level, int relicCount, const Engine::ref_ptr<CWheelDlg>& dialog = nullptr);

    int GetLevel() const { return m_nLevel; }
    // The level number on the wheel: L, then L + 1 once the wheel stopped.
    int GetShownNumber() const { return m_bWheelStopped ? m_nLevel + 1 : m_nLevel; }
    bool IsInputLocked() const;
    bool IsFinalShown() const;
    float GetWheelAngle() const { return m_fWheelAngle; }
    float GetFade() const { return m_fFade; }
    int GetIndianFrame() const { return m_nIndianFrame; }
    int GetRegentFrame() const { return m_nRegentFrame; }
    float GetDoorOffset() const;
    float GetRayValue() const;
    // The big ray's opacity: the small ray's complement, at most 0.7.
    float GetBigRayAlpha() const { return (1.0f - GetRayValue()) * 0.7f; }
    float GetWhite() const;
    bool IsRelicFlying() const;
    const Engine::ref_ptr<CWheelDlg>& GetDialog() const { return m_pDialog; }

private:
    using CCurve = Engine::KeyFramer::CBaseOneTimeCurve<float>;
    using CEasyCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using CEvent = Engine::KeyFramer::COneTimeEvent;
    using CSpan = Engine::KeyFramer::CEndlessTimeSpan;
    using CSpriteObject = Engine::Graphics::PlaceFile::CPlaceSpriteObject;

    void BuildTimeline(double time, double step);
    void BuildDialog();
    void FireEvents();
    void FillScreen(uint32_t color);
    void DrawFinal();
    void DrawWheel();
    CSpriteObject* GetSprite(const char* layer, const char* object) const;

    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pPlaceManager;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    Engine::ref_ptr<Engine::Graphics::CMapFileLocalManager> m_pMapManager;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pWheelPlace;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pWheelSprites;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pFiguresSprites;
    CGameApplication* m_pApplication = nullptr;
    bool m_bWheelStopped = false;
    int m_nLevel = 0;
    int m_nRelicCount = 0;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMainFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pFinalFont;
    Engine::ref_ptr<CSpan> m_pScreenTime;
    Engine::ref_ptr<CEasyCurve> m_pFadeCurve;
    Engine::ref_ptr<CCurve> m_pWheelCurve;
    Engine::ref_ptr<CEasyCurve> m_pDoorCurve;
    Engine::ref_ptr<CEasyCurve> m_pIndianCurve;
    Engine::ref_ptr<CEasyCurve> m_pRegentCurve;
    Engine::ref_ptr<CEasyCurve> m_pWhiteCurve;
    Engine::ref_ptr<CEasyCurve> m_pFinalCurve;
    Engine::ref_ptr<CEasyCurve> m_pRayCurve;
    Engine::ref_ptr<CEvent> m_pRegentEvent;
    Engine::ref_ptr<CEvent> m_pAmuletWinEvent;
    Engine::ref_ptr<CEvent> m_pWheelRotateEvent;
    Engine::ref_ptr<Engine::Sound::CSample> m_pAmuletUseSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pWheelSample;
    Engine::ref_ptr<Engine::Sound::CSample> m_pStaffSample;
    Engine::ref_ptr<CEasyCurve> m_pRelicXCurve;
    Engine::ref_ptr<CEasyCurve> m_pRelicYCurve;
    Engine::ref_ptr<CEasyCurve> m_pRelicScaleCurve;
    Engine::ref_ptr<CEasyCurve> m_pRelicAngleCurve;
    float m_fFade = 0.0f;
    Engine::ref_ptr<CWheelDlg> m_pDialog;
    std::vector<CSpriteObject*> m_Relics;
    std::vector<Engine::Graphics::CAnimSprite*> m_BigRelics;
    CSpriteObject* m_pLeftDoor = nullptr;
    CSpriteObject* m_pRightDoor = nullptr;
    float m_fDoorTravel = 0.0f;
    int m_nIndianFrame = 0;
    int m_nRegentFrame = 0;
    float m_fWheelAngle = 0.0f;
    int m_nPendingResult = 0;
};

} // namespace Game
