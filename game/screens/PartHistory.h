// The story map: the story pages of the coming level pack, leafed through
// with a small pager, then the map of the adventure with the played levels'
// points, the coming one blinking, the travelled routes drawn one after
// another and a magnifier following the pointer. Result 1 goes back to the
// main menu, 2 plays the level; both after a 1 s fade to black.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/app/GamePart.h"
#include "game/dialogs/HistoryPagerDlg.h"

namespace Engine::Graphics {
class CAnimSprite;
class CFont;
class CMapFileLocalManager;
class CPlaceFileLocalManager;
class CSprFile;
class CSprFileLocalManager;
namespace PlaceFile {
class CPlaceFile;
class CPlaceObject;
class CPlaceSpriteObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Particles {
class CLumoFileLocalManager;
}

namespace Game {

class CPartHistory : public CGamePart
{
public:
    static constexpr float kLensRadius = 66.0f;
    static constexpr int kPrevious = 1000, kNext = 1001, kMenu = 1002, kPlay = 1003;

    CPartHistory();
    ~CPartHistory() override;

    EPartKind GetKind() const override { return EPartKind::History; }
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double time, double step) override;
    void DescribeState(CPartState& state) const override;

    // What loading hands over once the documents are read; the tests give
    // a pager of their own and no application.
    void Start(const Engine::ref_ptr<CHistoryPagerDlg>& pager, int level, int pageCount);

    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    double GetPagePosition() const { return m_dPagePosition; }
    bool IsOnMap() const { return m_nPage >= m_nPageCount; }
    float GetBlack() const { return m_fBlack; }
    int GetRouteFrame() const { return m_nRouteFrame; }
    bool HasRouteTimer() const { return m_pRouteTimer.get_raw() != nullptr; }
    // The visible pager buttons, ascending.
    std::vector<int> GetVisibleButtons() const;

    // The coming level's point shows in the first 0.3 s of every 0.6 s.
    static bool IsBlinkOn(double seconds);
    // The magnifier shows on the map page while the pointer is over the map
    // (left and top edges inside, right and bottom outside).
    static bool ShowsLens(const Engine::Geometry::CPoint& mouse, const Engine::Geometry::CRect& map, int page,
                          int pageCount);
    // The picture index and cross-fade of a page position, kept inside 0 to
    // the page count.
    static void SplitPagePosition(double position, int pageCount, int& page, float& fraction);

private:
    using CCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using CSpan = Engine::KeyFramer::CEndlessTimeSpan;
    using CPlaceObject = Engine::Graphics::PlaceFile::CPlaceObject;
    using CPlaceSpriteObject = Engine::Graphics::PlaceFile::CPlaceSpriteObject;

    // The screen point of the coming level's point on the map.
    Engine::Geometry::CPoint GetComingPoint() const;
    void MovePointerToComingPoint();
    void GetMapScale(float& scaleX, float& scaleY) const;
    void UpdateMapScale();
    CPlaceSpriteObject* GetPoint(int index) const;
    CPlaceSpriteObject* GetRoute(int index) const;
    void DrawPictures(int page, float fraction);
    void DrawMap(float alpha, bool blink);
    void DrawTexts(int page, float fraction);
    void DrawLens(bool blink);
    void DrawThroughLens(const Engine::Graphics::CAnimSprite& sprite, int mapLeft, int mapTop, int offsetX,
                         int offsetY);

    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlace;
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_pEffects;
    Engine::ref_ptr<Engine::Graphics::CPlaceFileLocalManager> m_pPlaceManager;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    Engine::ref_ptr<Engine::Graphics::CMapFileLocalManager> m_pMapManager;
    Engine::ref_ptr<CHistoryPagerDlg> m_pPager;
    Engine::ref_ptr<CSpan> m_pClock;
    Engine::ref_ptr<CCurve> m_pFade;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pSprites;
    CGameApplication* m_pApplication = nullptr;
    double m_dPagePosition = 0.0;
    int m_nPage = 0;
    int m_nPageCount = 0;
    int m_nLevel = 0;
    float m_fBlack = 0.0f;
    float m_fLensRadius = 0.0f;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pFont;
    Engine::Geometry::CPoint m_lensOrigin;
    float m_fMapScaleX = 1.0f, m_fMapScaleY = 1.0f;
    int m_nRouteFrame = 0;
    Engine::ref_ptr<CSpan> m_pRouteTimer;
    int m_nExitRequest = 0;
};

} // namespace Game
