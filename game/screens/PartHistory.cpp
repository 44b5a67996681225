/*
 * Keeps the chosen page in m_nPage and lets m_dPagePosition glide after it, so that Update decides
 * and Draw only blends. Load reads the documents, builds the pager and hands both the pager and
 * the page count to Start. Update makes the clock on its first call, turns pager commands into
 * page steps or an exit request, and returns a result once the closing fade is over. Draw splits
 * the position into a page and a fraction, which set the alpha of pictures, map and texts. It must
 * refresh the map scale before the map and the lens, since both read the stored values.
 */
#include "game/screens/PartHistory.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/input/MouseState.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "engine/sound/SampleLocalManager.h"
#include "game/app/GameApplication.h"
#include "game/app/LumoEffects.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/HistoryPagerDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Game {

namespace {

using Engine::Graphics::CAnimSprite;
using Engine::Graphics::PlaceFile::CPlaceLayer;

// The share of the remaining distance covered per second, not a fixed speed: a step of 0.02 s
// covers 6 percent of what is left.
constexpr double kPagesPerSecond = 3.0;
constexpr double kRouteFramesPerSecond = 20.0;
constexpr double kRouteDelay = 1.0;
constexpr double kFadeSeconds = 1.0;
// Clamped texture addressing: scaled map pieces show no seams at their edges.
// Clamped, and no repeat: a lens tile past a sprite's edge draws nothing there.
constexpr int kLensFlags = 12;

// Packs an alpha into the top byte over full white. Values outside 0 to 1 are clamped; 0.5 gives
// 127 and 1 is held at 255.
uint32_t White(float alpha)
{
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (uint32_t(std::min(255.0f, a * 255.5f)) << 24) | 0x00FFFFFFu;
}

} // namespace

CPartHistory::CPartHistory() = default;

// Releases in a set order: timers before the clock they run on, the font before its sprites, and
// the documents before the managers that loaded them. Left to the members' own destruction,
// m_pPlace, declared first, would go after its manager.
CPartHistory::~CPartHistory()
{
    if (m_pPager) {
        // The pager may have been closed already, so it is closed here only while alive.
        if (m_pPager->IsAlive())
            m_pPager->Close();
        m_pPager = nullptr;
    }
    m_pEffects = nullptr;
    m_pRouteTimer = nullptr;
    m_pFont = nullptr;
    m_pSprites = nullptr;
    m_pFade = nullptr;
    m_pClock = nullptr;
    m_pPlace = nullptr;
    m_pMapManager = nullptr;
    m_pSprManager = nullptr;
    m_pPlaceManager = nullptr;
}

// The place file comes first because the pager is built from one of its layers. The font comes
// after the sprite file, which it is created from.
void CPartHistory::Load(CGameApplication& application)
{
    application.ReportResources();
    m_pApplication = &application;
    Engine::Graphics::CGraphics* graphics = application.GetGraphics();
    m_pPlaceManager = new Engine::Graphics::CPlaceFileLocalManager(graphics);
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(graphics);
    m_pMapManager = new Engine::Graphics::CMapFileLocalManager(graphics);
    m_pPlace = m_pPlaceManager->LoadPlaceFile("place/history.place");

    Engine::Controls::CControlsManager* controls = application.GetControlsManager();
    Engine::ref_ptr<Engine::Controls::CBaseControl> built = application.GetControlsBuilder()->CreateControlsFromLayer(
        m_pPlace->GetLayer("pager_dlg"), controls->GetDesktop().get_raw());
    Engine::ref_ptr<CHistoryPagerDlg> pager(dynamic_cast<CHistoryPagerDlg*>(built.get_raw()));
    if (!pager) {
        // A control of the wrong type is closed before the throw, not merely released, since it
        // was created with the desktop.
        if (built)
            built->Close();
        throw Engine::CException("The layer 'pager_dlg' of 'place/history.place' is no CHistoryPagerDlg");
    }
    pager->LockInput();

    const int level = application.GetPlayerProfileSafe().GetLevel();
    // A level beyond the list throws, naming both numbers.
    const int pageCount = int(application.GetLevelDesc(level).GetPages().size());
    Start(pager, level, pageCount);

    m_pSprites = m_pSprManager->LoadSprFileDelayed("spr/history.spr");
    m_pFont = graphics->CreateFont(m_pSprites.get_raw(), application.GetLocaleManager().FindFont("history_main_font"));
}

// Works without an application or documents, which is why Update and the drawing methods test for
// them. Input stays locked until Update sees the opening fade finished.
void CPartHistory::Start(const Engine::ref_ptr<CHistoryPagerDlg>& pager, int level, int pageCount)
{
    m_pPager = pager;
    m_nLevel = level;
    m_nPageCount = pageCount;
    if (m_pPager)
        m_pPager->LockInput();
}

// --- update -------------------------------------------------------------------------------

int CPartHistory::Update(double time, double step)
{
    // The clock needs a starting time, which is first known here. The opening fade runs on it from
    // black to clear.
    if (!m_pClock) {
        if (m_pApplication && m_pPlace)
            m_pEffects = CreateLumoEffects(*m_pPlace->GetLayer("lumo"), m_pApplication->GetParticleSystem(), time);
        m_pClock = new CSpan(nullptr, time);
        m_pClock->SetTime(time, step);
        m_pFade = new CCurve(m_pClock, 0.0, kFadeSeconds, 1.0f, 0.0f, 1.0, 1.0);
    }
    m_pClock->SetTime(time, step);

    if (m_pPager) {
        // With three pages, page 0 shows next and menu, pages 1 and 2 show previous and next, and
        // page 3, the map, shows previous and play. Without pages, menu and play show together.
        // This runs before the command is handled, so a page change reaches the buttons in the
        // next Update.
        const struct
        {
            int id;
            bool shown;
        } buttons[] = {{kPrevious, m_nPage > 0},
                       {kNext, m_nPage < m_nPageCount},
                       {kMenu, m_nPage == 0},
                       {kPlay, m_nPage >= m_nPageCount}};
        for (const auto& button : buttons)
            if (Engine::Controls::CBaseControl* control = m_pPager->FindChildByID(button.id))
                control->SetStyleBits(Engine::Controls::CS_VISIBLE, button.shown ? Engine::Controls::CS_VISIBLE : 0);
    }

    const int command = m_pPager ? m_pPager->GetCommand() : 0;
    // Next and play act alike: they step forward while pages remain, and on the map they ask to
    // leave with result 2.
    if (command == kNext || command == kPlay) {
        if (m_nPage < m_nPageCount) {
            ++m_nPage;
        } else {
            m_nExitRequest = 2;
            if (m_pApplication && m_pApplication->GetMusic()) {
                // The sample is released while the application still holds the music, since the
                // handle is taken from there.
                if (Engine::Sound::CSampleLocalManager* samples = m_pApplication->GetSampleManager())
                    samples->ReleaseSample(m_pApplication->GetMusic().get_raw());
                m_pApplication->SetMusic(nullptr);
            }
        }
        if (m_nPage == m_nPageCount) {
            // Each arrival on the map replaces the timer, so after leafing back and forward the
            // route frame follows the new one.
            m_pRouteTimer = new CSpan(m_pClock, kRouteDelay);
            // The pointer jumps to the coming point when next leads to the map, which also brings
            // up the lens there if the point lies within the map.
            if (command != kPlay)
                MovePointerToComingPoint();
        }
    }
    if (command == kPrevious || command == kMenu) {
        // Going back from the first page leaves the screen; elsewhere it turns one page back.
        if (m_nPage == 0)
            m_nExitRequest = 1;
        else
            --m_nPage;
    }
    // Both branches above have read the command by now; clearing it keeps one press from acting
    // again in the next Update.
    if (m_pPager)
        m_pPager->ClearCommand();

    // The approach slows down and stays just short of the target: from 0 to 1 in steps of 0.02 s
    // it goes 0.06, then about 0.116.
    m_dPagePosition += (m_nPage - m_dPagePosition) * step * kPagesPerSecond;

    // One pointer serves both fades, and the exit request tells which has ended. The opening one
    // is dropped and frees the input; the closing one sets the result and is kept, so the screen
    // stays black.
    if (m_pFade && m_pFade->IsFinished()) {
        if (m_nExitRequest == 0) {
            if (m_pPager)
                m_pPager->UnlockInput();
            m_pFade = nullptr;
        } else {
            m_nResult = m_nExitRequest;
        }
    }
    m_fBlack = m_pFade ? m_pFade->GetValue() : 0.0f;
    // The closing fade starts only when no other fade is running. Locking the input keeps further
    // pager commands from changing the request meanwhile.
    if (m_nExitRequest != 0 && !m_pFade) {
        m_pFade = new CCurve(m_pClock, 0.0, kFadeSeconds, 0.0f, 1.0f, 1.0, 1.0);
        if (m_pPager)
            m_pPager->LockInput();
    }
    if (m_pRouteTimer)
        m_nRouteFrame = int(m_pRouteTimer->GetElapsedTime() * kRouteFramesPerSecond);
    if (m_pEffects)
        m_pEffects->Update(float(time), float(step));
    return m_nResult;
}

std::vector<int> CPartHistory::GetVisibleButtons() const
{
    std::vector<int> ids;
    if (!m_pPager)
        return ids;
    // Walks the ids from 1000 to 1003, which gives the ascending order. A button with an id
    // outside that run would not be reported.
    for (int id = kPrevious; id <= kPlay; ++id)
        if (const Engine::Controls::CBaseControl* control = m_pPager->FindChildByID(id))
            if (control->IsVisible(false))
                ids.push_back(id);
    return ids;
}

// --- the map's geometry ---------------------------------------------------------------------

CPartHistory::CPlaceSpriteObject* CPartHistory::GetPoint(int index) const
{
    // Points are named from 1, so index 4 finds "point5". GetRoute uses its index as it is and
    // finds "level4".
    return m_pPlace->GetLayer("points")
        ->GetObject(Engine::FormatString("point%d", index + 1).c_str())
        ->GetSpriteObject();
}

CPartHistory::CPlaceSpriteObject* CPartHistory::GetRoute(int index) const
{
    return m_pPlace->GetLayer("levels")->GetObject(Engine::FormatString("level%d", index).c_str())->GetSpriteObject();
}

// Shown size over picture size, for each axis on its own: a picture 800 wide shown 400 wide gives
// 0.5.
void CPartHistory::GetMapScale(float& scaleX, float& scaleY) const
{
    CPlaceSpriteObject* map = m_pPlace->GetLayer("map")->GetObject("map")->GetSpriteObject();
    const CAnimSprite* sprite = map->GetAnimSprite();
    const int width = sprite ? sprite->GetFrameWidth() : 0, height = sprite ? sprite->GetFrameHeight() : 0;
    // A map sprite without a size would divide by zero: the map shows unscaled.
    scaleX = width > 0 ? float(map->GetPixelWidth()) / float(width) : 1.0f;
    scaleY = height > 0 ? float(map->GetPixelHeight()) / float(height) : 1.0f;
}

void CPartHistory::UpdateMapScale()
{
    GetMapScale(m_fMapScaleX, m_fMapScaleY);
}

// Scales the point's centre from map picture pixels to the screen. With the map at 100, a centre
// of 50 and a scale of 0.5 the result is 125. It works the scale out itself because Update can
// call it before anything was drawn.
Engine::Geometry::CPoint CPartHistory::GetComingPoint() const
{
    float scaleX = 1.0f, scaleY = 1.0f;
    GetMapScale(scaleX, scaleY);
    CPlaceObject* map = m_pPlace->GetLayer("map")->GetObject("map");
    CPlaceObject* point = GetPoint(m_nLevel);
    const float x = map->GetLeft() + float(point->GetCenterX()) * scaleX;
    const float y = map->GetTop() + float(point->GetCenterY()) * scaleY;
    return Engine::Geometry::CPoint(int(std::floor(x + 0.5f)), int(std::floor(y + 0.5f)));
}

void CPartHistory::MovePointerToComingPoint()
{
    if (!m_pApplication || !m_pPlace)
        return;
    const Engine::Geometry::CPoint target = GetComingPoint();
    m_pApplication->SetCursorPosition(target.x, target.y);
}

// --- drawing --------------------------------------------------------------------------------

bool CPartHistory::IsBlinkOn(double seconds)
{
    // Within each 0.6 s the later half is on: 0.4 is on, while 0.7 leaves 0.1 and is off.
    return std::fmod(seconds, 0.6) >= 0.3;
}

bool CPartHistory::ShowsLens(const Engine::Geometry::CPoint& mouse, const Engine::Geometry::CRect& map, int page,
                             int pageCount)
{
    return map.Contains(mouse) && page >= pageCount;
}

void CPartHistory::SplitPagePosition(double position, int pageCount, int& page, float& fraction)
{
    // A position of 1.25 gives page 1 and fraction 0.25, so page 2 shows through at a quarter.
    page = int(std::floor(position));
    fraction = float(position - page);
    // The floor of -0.1 is -1 with a fraction of 0.9, so both values are reset to the first page.
    if (position < 0.0) {
        page = 0;
        fraction = 0.0f;
    }
    if (page > pageCount) {
        page = pageCount;
        fraction = 0.0f;
    }
}

void CPartHistory::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication ? m_pApplication->GetGraphics() : nullptr;
    if (!graphics || !m_pPlace)
        return;
    graphics->SetClearColor(0.0f, 0.0f, 0.0f);
    graphics->gClear(Engine::Graphics::Clear_Color);
    int page = 0;
    float fraction = 0.0f;
    SplitPagePosition(m_dPagePosition, m_nPageCount, page, fraction);
    graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);

    DrawPictures(page, fraction);
    UpdateMapScale();
    const bool blink = IsBlinkOn(m_pApplication->GetTimer().GetElapsedSeconds());
    // The position nears the page count from below, so with three pages a settled map still gives
    // page 2 and a fraction close to 1. The fraction is therefore the map's alpha.
    if (page >= m_nPageCount - 1 && fraction > 0.0f)
        DrawMap(fraction, blink);
    // A pack without story pages opens on the map: it shows at once.
    else if (m_nPageCount == 0)
        DrawMap(1.0f, blink);

    if (Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager())
        controls->Draw(nullptr, nullptr);
    // Texts and lens come after the controls and so lie over the pager.
    DrawTexts(page, fraction);
    DrawLens(blink);
    if (m_pEffects)
        m_pEffects->Render();

    // The black goes over everything else, effects included, and sets its own blending, since it
    // draws after them.
    if (m_fBlack > 0.0f) {
        graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
        graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
        const uint32_t black = uint32_t(std::min(255.0f, std::clamp(m_fBlack, 0.0f, 1.0f) * 255.5f)) << 24;
        CAnimSprite::GetEmpty().Draw(0, 0, black, graphics->GetScreenWidth(), graphics->GetScreenHeight());
    }
}

void CPartHistory::DrawPictures(int page, float fraction)
{
    CPlaceSpriteObject* frames = m_pPlace->GetLayer("frames")->GetObject("frames")->GetSpriteObject();
    CAnimSprite* sprite = frames->GetAnimSprite();
    if (!sprite || !m_pApplication)
        return;
    const std::vector<int>& pages = m_pApplication->GetLevelDesc(m_nLevel).GetPages();
    // The map position has no picture of its own.
    auto draw = [&](int index, float alpha) {
        if (index < 0 || index >= int(pages.size()))
            return;
        sprite->SetFrameClamped(pages[size_t(index)]);
        sprite->Draw(float(frames->GetPixelLeft()), float(frames->GetPixelTop()), White(alpha));
    };
    // At 1.25 page 1 is drawn at 0.75 and page 2 over it at 0.25. Past the last page only the
    // fading picture is drawn here, and DrawMap supplies the other half.
    draw(page, 1.0f - fraction);
    if (page < m_nPageCount - 1 && fraction > 0.0f)
        draw(page + 1, fraction);
}

void CPartHistory::DrawMap(float alpha, bool blink)
{
    CPlaceSpriteObject* map = m_pPlace->GetLayer("map")->GetObject("map")->GetSpriteObject();
    const uint32_t color = White(alpha);
    if (const CAnimSprite* sprite = map->GetAnimSprite())
        sprite->Draw(float(map->GetPixelLeft()), float(map->GetPixelTop()), color, m_fMapScaleX, m_fMapScaleY,
                     Engine::Graphics::SPRITE_FILTER_LINEAR);
    const float left = map->GetLeft(), top = map->GetTop();
    // Object positions are in the map picture's own pixels: a left edge of 200 at scale 0.5 on a
    // map at 100 lands at 200 on the screen.
    auto drawOnMap = [&](CPlaceSpriteObject* object) {
        if (const CAnimSprite* sprite = object->GetAnimSprite())
            sprite->Draw(left + float(object->GetPixelLeft()) * m_fMapScaleX,
                         top + float(object->GetPixelTop()) * m_fMapScaleY, color, m_fMapScaleX, m_fMapScaleY,
                         Engine::Graphics::SPRITE_FILTER_LINEAR);
    };
    for (int i = 0; i <= m_nLevel; ++i)
        if (i < m_nLevel || blink)
            drawOnMap(GetPoint(i));
    // One running count is spent route by route, so each starts when the one before has used up
    // its frames. At frame 14 with ten frames each, the first route is asked for 13 and held at
    // its last, the second gets frame 3, and the third is asked for -7, which clamping has to
    // catch.
    int remaining = m_nRouteFrame;
    for (int i = 0; i < m_nLevel; ++i) {
        CPlaceSpriteObject* route = GetRoute(i);
        if (CAnimSprite* sprite = route->GetAnimSprite()) {
            sprite->SetFrameClamped(remaining - 1);
            remaining -= sprite->GetFrameCount();
        }
        drawOnMap(route);
    }
}

void CPartHistory::DrawTexts(int page, float fraction)
{
    if (!m_pFont || !m_pApplication)
        return;
    const CPlaceObject* area = m_pPlace->GetLayer("items")->GetObject("text_area");
    Engine::CLocaleManager& locale = m_pApplication->GetLocaleManager();
    Engine::Graphics::CTextRenderer renderer;
    renderer.SetFont(m_pFont.get_raw());
    for (int k = 0; k < 2; ++k) {
        const int t = page + k;
        char id[48];
        // Indexes from the page count upwards share the map's text. With three pages at position
        // 2.25, page 2's text shows at 0.75 and the map's at 0.25.
        if (t < m_nPageCount)
            std::snprintf(id, sizeof(id), "HISTORY%d-%d", m_nLevel, t);
        else
            std::snprintf(id, sizeof(id), "HISTORY-MAP");
        const float alpha = k == 0 ? 1.0f - fraction : fraction;
        if (alpha <= 0.0f)
            continue;
        renderer.SetColor(White(alpha));
        renderer.DrawTextW(area->GetLeft(), area->GetTop(), locale.FindString(id).c_str(), area->GetScaledWidth(),
                           area->GetScaledHeight(), 1.0f, 1.0f, 0x60, 0);
    }
}

void CPartHistory::DrawLens(bool blink)
{
    const Engine::Input::CMouseState& mouse = m_pApplication->GetMouse();
    const Engine::Geometry::CPoint pointer(mouse.GetX(), mouse.GetY());
    CPlaceSpriteObject* map = m_pPlace->GetLayer("map")->GetObject("map")->GetSpriteObject();
    const Engine::Geometry::CRect rect = map->GetPixelRect();
    // Goes by the chosen page, not the gliding position, so the lens can appear while the map is
    // still fading in. The cursor gives way to it and returns as soon as the test fails.
    if (!ShowsLens(pointer, rect, m_nPage, m_nPageCount)) {
        SetCursorVisible(true);
        return;
    }
    SetCursorVisible(false);
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    m_fLensRadius = kLensRadius;
    const int radius = int(kLensRadius);
    // The lens's upper left corner relative to the map: a pointer at 300 on a map at 100 gives 300
    // - 100 - 66 = 134. DrawThroughLens reads this and the radius, so both must be set first.
    m_lensOrigin = Engine::Geometry::CPoint(pointer.x - rect.left - radius, pointer.y - rect.top - radius);

    if (const CAnimSprite* sprite = map->GetAnimSprite())
        DrawThroughLens(*sprite, rect.left, rect.top, 0, 0);
    for (int i = 0; i <= m_nLevel; ++i) {
        if (i < m_nLevel || blink) {
            CPlaceSpriteObject* point = GetPoint(i);
            if (const CAnimSprite* sprite = point->GetAnimSprite())
                DrawThroughLens(*sprite, rect.left, rect.top, point->GetPixelLeft(), point->GetPixelTop());
        }
    }
    // The same count as in DrawMap, so the lens shows each route at the frame the map shows.
    int remaining = m_nRouteFrame;
    for (int i = 0; i < m_nLevel; ++i) {
        CPlaceSpriteObject* route = GetRoute(i);
        if (CAnimSprite* sprite = route->GetAnimSprite()) {
            sprite->SetFrameClamped(remaining - 1);
            remaining -= sprite->GetFrameCount();
            DrawThroughLens(*sprite, rect.left, rect.top, route->GetPixelLeft(), route->GetPixelTop());
        }
    }
    // The glass is drawn last, over the enlarged pieces, with the map's corner added back to reach
    // screen coordinates.
    if (const CAnimSprite* glass = m_pPlace->GetLayer("mag2")->GetObject("mag")->GetSpriteObject()->GetAnimSprite())
        glass->Draw(float(rect.left + m_lensOrigin.x), float(rect.top + m_lensOrigin.y));
}

void CPartHistory::DrawThroughLens(const CAnimSprite& sprite, int mapLeft, int mapTop, int offsetX, int offsetY)
{
    const CPlaceLayer* tiles = m_pPlace->GetLayer("mag");
    const float radius = m_fLensRadius;
    // Finds the sprite pixel for the lens's corner so that the spot under the pointer stays at the
    // centre. With origin 134, radius 66, scale 0.5 and no offset, 200 / 0.5 = 400 lies under the
    // pointer and the corner is 334. The sprite is drawn unscaled, so a map shown at half size
    // appears twice as large.
    const float cornerX = std::floor((float(m_lensOrigin.x) + radius) / m_fMapScaleX - radius - float(offsetX));
    const float cornerY = std::floor((float(m_lensOrigin.y) + radius) / m_fMapScaleY - radius - float(offsetY));
    Engine::Graphics::CSpriteBatch batch;
    for (int i = 0; i < tiles->GetObjectCount(); ++i) {
        const CPlaceObject* tile = tiles->GetObjectAt(i);
        const int l = tile->GetPixelLeft(), t = tile->GetPixelTop();
        // Each tile takes its piece at the same distance from the corner as it has on the screen,
        // which joins the pieces into one picture. The tiles' layout alone gives the lens its
        // outline.
        batch.Draw(sprite, l + m_lensOrigin.x + mapLeft, t + m_lensOrigin.y + mapTop, cornerX + float(l) + 0.5f,
                   cornerY + float(t) + 0.5f, tile->GetPixelWidth(), tile->GetPixelHeight(), kLensFlags);
    }
    batch.Flush();
}

// --- autotest -------------------------------------------------------------------------------

void CPartHistory::DescribeState(CPartState& state) const
{
    state.emplace_back("page", std::to_string(m_nPage));
    state.emplace_back("pages", std::to_string(m_nPageCount));
    state.emplace_back("map", IsOnMap() ? "1" : "0");
    std::string buttons;
    for (int id : GetVisibleButtons())
        buttons += (buttons.empty() ? "" : ",") + std::to_string(id);
    // A dash stands for no visible button, so the value is never empty.
    state.emplace_back("buttons", buttons.empty() ? "-" : buttons);
    // The coming point is read from the place file, so without one the entry is left out.
    if (m_pPlace) {
        const Engine::Geometry::CPoint point = GetComingPoint();
        state.emplace_back("point", std::to_string(point.x) + "," + std::to_string(point.y));
    }
    state.emplace_back("routes", std::to_string(m_nRouteFrame));
}

} // namespace Game
