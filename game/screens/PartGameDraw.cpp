// The level screen's frame: scenery, relic and field, the board, the top
// menu with the clock, lives, level number and score, the effects, the
// darkening and the dialogs above it.
#include "engine/app/Application.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/core/MathConstants.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/Noise.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "engine/resources/SprFile.h"
#include "game/app/GameApplication.h"
#include "game/app/LocaleText.h"
#include "game/app/PlayerProfile.h"
#include "game/screens/PartGame.h"

#include <algorithm>
#include <cmath>

namespace Game {

using Engine::Graphics::CAnimSprite;
using Engine::Graphics::FillCounter::CFillLayerScope;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;

namespace {

// The span clouds repeat over: a cloud leaving one end comes back at the other, and its second
// copy stands this far to the left.
constexpr float kCloudWrap = 800.0f;
constexpr int kSpriteFilter = 4;

// Draws a layer that a level may leave out: a missing one is skipped. Layers the frame can't do
// without are fetched with GetLayer instead, and that result is used untested.
void DrawLayer(const Engine::Graphics::PlaceFile::CPlaceFile& place, const char* name)
{
    if (CPlaceLayer* layer = place.FindLayer(name))
        layer->Draw(0.0f, 0.0f);
}

} // namespace

// Covers the whole screen in black by stretching the empty sprite to screen size. It changes no
// render state, so the caller must have alpha blending on for a partial alpha to show the scene
// beneath.
void CPartGame::FillScreen(float alpha)
{
    const CAnimSprite& empty = CAnimSprite::GetEmpty();
    // A copy of the draw state, so the shared empty sprite keeps its own size and colour.
    Engine::Graphics::CSpriteDrawState r = empty.drawState;
    r.x = r.y = 0.0f;
    r.sourceX = r.sourceY = 0.0f;
    r.sourceWidth = float(m_pGraphics->GetScreenWidth());
    r.sourceHeight = float(m_pGraphics->GetScreenHeight());
    r.SetColor(Engine::CColor(0.0f, 0.0f, 0.0f, alpha).GetPacked());
    empty.DrawRecord(r);
}

// Draws from back to front: water, the backgrounds over it, then clouds and swaying objects.
// Objects without a sprite picture are skipped and not counted.
void CPartGame::DrawScenery(double seconds)
{
    // The software renderer gets neither clouds nor swaying objects, while the water still moves
    // there.
    const bool animated = !m_pGraphics->IsSoftware();
    std::fill(std::begin(m_drawnScenery), std::end(m_drawnScenery), 0);
    if (CPlaceLayer* water = m_pLevelPlace->FindLayer("water")) {
        const CFillLayerScope fill("water");
        // Falls from 1 towards 0 over four seconds, then starts again at 1.
        const double phase = 1.0 - std::fmod(seconds * 0.25, 1.0);
        for (int i = 0; i < water->GetObjectCount(); ++i) {
            CPlaceObject* object = water->GetObjectAt(i);
            auto* sprite = object ? object->AsSpriteObject() : nullptr;
            const CAnimSprite* picture = sprite ? sprite->GetAnimSprite() : nullptr;
            if (!picture)
                continue;
            // The first picture row shown. A 200 pixel frame starts at row 100, is at row 75 after
            // one second and jumps from near 0 back to 100 after four, so the upper and lower
            // halves must match for the jump to stay unseen.
            const int top = int(picture->GetFrameHeight() * 0.5 * phase);
            picture->Draw(object->GetLeft() + object->GetPixelWidth() * 0.5f,
                          object->GetTop() + object->GetPixelHeight() * 0.5f, object->GetAngle(), 0, top,
                          object->GetPixelWidth(), object->GetPixelHeight());
            ++m_drawnScenery[0];
        }
    }
    m_pLevelPlace->GetLayer("background")->Draw(0.0f, 0.0f);
    DrawLayer(*m_pLevelPlace, "background2");
    CPlaceLayer* clouds = animated ? m_pLevelPlace->FindLayer("clouds") : nullptr;
    if (clouds) {
        const CFillLayerScope fill("clouds");
        for (int i = 0; i < clouds->GetObjectCount(); ++i) {
            CPlaceObject* object = clouds->GetObjectAt(i);
            auto* sprite = object ? object->AsSpriteObject() : nullptr;
            const CAnimSprite* picture = sprite ? sprite->GetAnimSprite() : nullptr;
            if (!picture)
                continue;
            const double velocity = object->GetFloatProperty("velocity");
            // A positive remainder: clouds drifting left wrap as well.
            double x = std::fmod(object->GetLeft() + seconds * velocity, double(kCloudWrap));
            // A cloud at 50 with velocity -10 stands at -50 after ten seconds, which becomes 750.
            // Its second copy is then drawn at -50, so the part still on screen at the left edge
            // doesn't vanish.
            if (x < 0.0)
                x += kCloudWrap;
            for (int copy = 0; copy < 2; ++copy)
                picture->Draw(float(x - copy * kCloudWrap), object->GetTop(), kSpriteFilter);
            // Counts clouds, not draws: both copies together add one.
            ++m_drawnScenery[1];
        }
    }
    m_pGraphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    CPlaceLayer* swaying = animated ? m_pLevelPlace->FindLayer("active_background") : nullptr;
    if (swaying) {
        const CFillLayerScope fill("active_background");
        for (int i = 0; i < swaying->GetObjectCount(); ++i) {
            CPlaceObject* object = swaying->GetObjectAt(i);
            auto* sprite = object ? object->AsSpriteObject() : nullptr;
            const CAnimSprite* picture = sprite ? sprite->GetAnimSprite() : nullptr;
            if (!picture)
                continue;
            const float amplitude = float(Engine::DegreesToRadians(object->GetFloatProperty("angle_amp")));
            const float speed = object->GetFloatProperty("angle_speed");
            // The sine keeps the swing within the amplitude either way. The step of 1338 per index
            // makes each object read the noise at another place, so neighbours don't sway in step.
            const float angle = amplitude * std::sin(Engine::Geometry::Noise1D(1338.0f * i + float(seconds) * speed));
            const Engine::Geometry::CPoint centre = object->GetCenter();
            const Engine::Geometry::CVector2 position = object->GetPosition();
            // The pivot is given relative to the centre: a position of (100, 50) with a centre of
            // (130, 90) gives (-30, -40).
            const Engine::Geometry::CVector2 pivot(position.x - float(centre.x), position.y - float(centre.y));
            picture->Draw(centre, angle, pivot, 0);
            ++m_drawnScenery[2];
        }
    }
}

// Draws the clock from its level upwards to its frame, then the board's panels and the lives.
// Everything here comes after the board in Draw and so lies over it.
void CPartGame::DrawTopMenu(double seconds)
{
    const CFillLayerScope fillLayer("top_menu");
    CPlaceLayer* top = m_pGamePlace->GetLayer("top_menu");
    const Engine::Geometry::CRect indicator = top->GetObject("time_indicator")->GetPixelRect();
    const Engine::Geometry::CRect fill = top->GetObject("time_indicator_fill_area")->GetPixelRect();
    const double fraction = GetTimeFraction();
    const int dy = fill.top - indicator.top;
    const int fillHeight = fill.bottom - fill.top;
    // A negative time left (the last step overshoots) draws an empty fill.
    const int gap = fillHeight - int(std::trunc(fillHeight * std::clamp(fraction, 0.0, 1.0)));
    // The screen row of the level. With the indicator at 10, the fill area at 30 and 200 high, a
    // quarter of the time left fills 50 rows: the gap is 150 and y is 10 + 20 + 150 = 180.
    const float y = float(indicator.top + dy + gap);
    {
        CAnimSprite* marker = m_pGameSprites->GetAnimSprite("time_anim");
        marker->SetFrameWrapped(int(seconds * 5.0));
        // Subtracting the frame height puts the marker's lower edge on the level.
        marker->Draw(float(indicator.left) + 17.0f, y - float(marker->GetFrameHeight()));
    }
    {
        CAnimSprite* line = m_pGameSprites->GetAnimSprite("time_line");
        const int height = line->GetFrameHeight() - dy - gap;
        // The picture is cut at the same row it is drawn at, so its pixels stay in place while the
        // level sinks. In the example above a 240 pixel picture shows its last 70 rows, from row
        // 170. A picture that ends above the level draws nothing.
        if (height > 0)
            line->Draw(float(indicator.left), y, 0, dy + gap, line->GetFrameWidth(), height);
    }
    const bool low = IsTimeLow();
    {
        CAnimSprite* frame = m_pGameSprites->GetAnimSprite(low ? "time_indicator_low" : "time_indicator");
        const double rate = low ? m_fTimeLowPeriod : 15.0;
        const double cycle = low ? m_fTimeLowPeriod : 9.0;
        // While time isn't low, the frames run at 15 a second from the start of each nine second
        // cycle. Clamping holds the last frame until the next cycle if the animation is shorter
        // than that.
        frame->SetFrameClamped(int(rate * std::fmod(seconds, cycle)));
        frame->Draw(float(indicator.left), float(indicator.top));
    }
    // The emitter follows the level just worked out, near the middle of the indicator.
    if (m_pTimeLineEmitter)
        m_pTimeLineEmitter->SetPosition(float(indicator.left + (indicator.right - indicator.left) / 2 - 4), y);

    m_pGraphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    {
        CBatchFieldCanvas canvas(nullptr);
        m_pBoard->DrawPanels(canvas);
    }
    {
        Engine::Graphics::CSpriteBatch batch;
        CPlaceObject* life = top->GetObject("life");
        auto* lifeSprite = life->AsSpriteObject();
        if (CAnimSprite* picture = lifeSprite ? lifeSprite->GetAnimSprite() : nullptr) {
            // About seven frames a second: one second gives frame 7 before wrapping.
            picture->SetFrameWrapped(int(seconds / 0.14));
            batch.Draw(*picture, float(life->GetPixelLeft()), float(life->GetPixelTop()), 0xFFFFFFFFu);
        }
        // The picture goes out before any digit is queued in the same batch, so the number lies
        // over it.
        batch.Flush();
        if (m_pMainFont) {
            const Engine::Geometry::CRect box = top->GetObject("life_count")->GetPixelRect();
            Engine::Graphics::CTextRenderer text(&batch);
            text.SetFont(m_pMainFont.get_raw());
            // The number depends on the part's result as well as on the profile, so it can't be
            // read from the profile alone.
            const int lives = ShownLives(Profile().GetLives(), m_nResult);
            text.DrawText(float(box.left), float(box.top), Engine::FormatString("%d", lives).c_str(),
                          float(box.right - box.left), float(box.bottom - box.top), 0x21, 0);
        }
        batch.Flush();
    }
}

// The order of the calls is the stacking order of the frame, so moving a block changes what covers
// what.
void CPartGame::Draw()
{
    if (!m_pGraphics || !m_pLevelPlace)
        return;
    // Scenery and top menu share this one reading, so their animations agree within a frame.
    const double seconds = GetRealTime();
    m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    DrawScenery(seconds);
    // A value differs from itself only when it is NaN, so the curve is read here just while the
    // offset holds no number yet.
    if (m_fRelicOffset != m_fRelicOffset && m_pRelicSlideCurve)
        m_fRelicOffset = m_pRelicSlideCurve->GetValue();
    {
        const CFillLayerScope fill("relic");
        m_pRelicObject->Draw(m_fRelicOffset, 0.0f, true, 1.0f);
    }
    if (m_pFieldObject) {
        const CFillLayerScope fill("field");
        m_pFieldObject->SetColor(Engine::WhiteWithAlpha(m_fFieldAlpha));
        m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
        m_pFieldObject->Draw(0.0f, 0.0f, true, 1.0f);
    }
    CPlaceLayer* top = m_pGamePlace->GetLayer("top_menu");
    {
        const CFillLayerScope fill("top_menu");
        // The menu's background goes under the board, while the clock and the lives are drawn over
        // it by DrawTopMenu.
        top->GetObject("top_menu_bg")->Draw(0.0f, 0.0f, true, 1.0f);
    }
    {
        const CFillLayerScope fill("board");
        Engine::Graphics::CFont* fonts[3] = {m_pBoard->GetFont(kFontScore), m_pBoard->GetFont(kFontMain),
                                             m_pBoard->GetFont(kFontHint)};
        CBatchFieldCanvas canvas(fonts);
        m_pBoard->Draw(canvas);
    }
    DrawTopMenu(seconds);
    m_pLevelPlace->GetLayer("canvas")->Draw(0.0f, 0.0f);

    CPlayerProfile& profile = Profile();
    // This scope lasts to the end of the method, so the later ones for controls, effects, fade and
    // dialogs open inside it.
    const CFillLayerScope fillText("text");
    Engine::Graphics::CSpriteBatch batch;
    Engine::Graphics::CTextRenderer text(&batch);
    if (const CPlaceObject* area = top->FindObject("level_number_area"); area && m_pScoreFont) {
        Engine::CLocaleManager& locale = m_pApplication->GetLocaleManager();
        const Engine::CWString format = locale.FindString("GAME_LEVEL_NUMBER");
        // Level and sublevel are stored from zero: 2 and 4 are shown as 3 and 5.
        const Engine::CWString label = FormatLocaleText(format, {profile.GetLevel() + 1, profile.GetSubLevel() + 1});
        text.SetFont(m_pScoreFont.get_raw());
        text.DrawTextW(float(area->GetPixelLeft()), float(area->GetPixelTop()), label.c_str(),
                       float(area->GetPixelWidth()), 0.0f, 1.0f, 1.0f, Engine::Graphics::TextLayout_Center, 0);
    }
    if (const CPlaceObject* area = top->FindObject("score_area"); area && m_pMainFont) {
        text.SetFont(m_pMainFont.get_raw());
        text.DrawText(float(area->GetPixelLeft()), float(area->GetPixelTop()),
                      Engine::FormatString("%d", RoundShownScore(m_dShownScore)).c_str(), area->GetScaledWidth(),
                      area->GetScaledHeight(), 0x21, 0);
    }
    // The texts must go out before the controls, effects and darkening, or they would land on top
    // of them.
    batch.Flush();

    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    // The top menu dialog is drawn apart from the rest so that effects and darkening can cover it.
    // The second Draw call below passes it as the other argument and comes after the darkening.
    if (controls && m_pTopMenuDlg) {
        const CFillLayerScope fill("controls");
        controls->Draw(m_pTopMenuDlg.get_raw(), nullptr);
    }
    if (m_pEffectManager) {
        const CFillLayerScope fill("effects");
        m_pEffectManager->Render();
    }
    // FillScreen relies on this blending, so it is set again once controls and effects have drawn.
    m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    m_pGraphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    // Joins two fades by multiplying the light each lets through: 0.5 and 0.5 give 0.75. Either
    // one at 1 gives full black, and two values within 0 to 1 can't exceed it.
    const float darkness = 1.0f - (1.0f - m_fMenuFade) * (1.0f - m_fScreenFade);
    if (darkness > 0.0f) {
        const CFillLayerScope fill("fade");
        FillScreen(darkness);
    }
    if (controls) {
        const CFillLayerScope fill("dialogs");
        controls->Draw(nullptr, m_pTopMenuDlg.get_raw());
    }
    m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    const CFillLayerScope fill("fade");
    CBatchFieldCanvas canvas(nullptr);
    // The board's own fade comes last and so covers the dialogs too.
    m_pBoard->DrawFadeOverlay(canvas);
}

} // namespace Game
