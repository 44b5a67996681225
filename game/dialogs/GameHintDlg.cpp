/*
 * Sizes, places and draws a speech bubble made of nine sprites around a text control. The order of
 * calls matters: init keeps the original rectangle, then font and text are set, FitToText measures
 * them and resizes the windows, and PlaceAt moves the fitted bubble next to its targets. PlaceAt
 * also leaves two flip flags, which Draw reads to mirror the tiles and swap their sides.
 */
#include "game/dialogs/GameHintDlg.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/SprFile.h"
#include "game/dialogs/HintPlacement.h"

namespace Game {

using Engine::Geometry::CPoint;
using Engine::Geometry::CRect;

namespace {

CRect Offset(const CRect& r, int32_t dx, int32_t dy)
{
    return CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

} // namespace

void CGameHintDlg::OnInitDialog()
{
    // Taken before FitToText changes the size, because PlaceAt needs both this rectangle and the
    // fitted one.
    m_rcOriginal = GetWindowRect();
}

void CGameHintDlg::LoadTipSprites(Engine::Graphics::CSprFile* sprites)
{
    // The sprites are kept as plain pointers without ownership, so they must outlive the drawing
    // of this dialog.
    m_pTipCenter = sprites->GetAnimSprite("tip_center");
    m_pTipLeft = sprites->GetAnimSprite("tip_left");
    m_pTipRight = sprites->GetAnimSprite("tip_right");
    m_pTipTop = sprites->GetAnimSprite("tip_top");
    m_pTipBottom = sprites->GetAnimSprite("tip_bottom");
    m_pTipLeftTop = sprites->GetAnimSprite("tip_left_top");
    m_pTipRightTop = sprites->GetAnimSprite("tip_right_top");
    m_pTipLeftBottom = sprites->GetAnimSprite("tip_left_bottom");
    m_pTipRightBottom = sprites->GetAnimSprite("tip_right_bottom");
}

void CGameHintDlg::SetTextFont(Engine::Graphics::CFont* font)
{
    GetChildByID(kTextId)->SetFont(font, false);
}

void CGameHintDlg::SetHintText(const Engine::CLocaleManager& locale, int number)
{
    GetChildByID(kTextId)->SetTextW(locale.FindString(Engine::FormatString("HINT%d", number)).c_str());
}

void CGameHintDlg::FitToText()
{
    CBaseControl* text = GetChildByID(kTextId);
    CBaseControl* corner = GetChildByID(kCornerId);
    Engine::Graphics::CTextRenderer measure;
    measure.SetFont(text->GetFont());
    // The control's present width is the wrapping limit. A second call would wrap to the width the
    // first one left, not to the width of the document.
    const Engine::Geometry::CVector2 extent =
        measure.GetTextExtent(text->GetTextUTF8().c_str(), float(text->GetClientRect().GetWidth()),
                              Engine::Graphics::TextLayout_WordWrap | Engine::Graphics::TextLayout_Center, true);
    // The margins: left 5, top 10, right 10, bottom 10.
    const CPoint e(int32_t(extent.x) + 1 + 15, int32_t(extent.y) + 1 + 20);
    const CRect r2 = text->GetWindowRect();
    const CRect r1 = corner->GetWindowRect();
    const CRect rd = GetWindowRect();
    // How far the padded text differs from the old control; either part may be negative. An extent
    // of 120.4 by 40.2 gives e = (136, 61), so a control of 200 by 50 yields dx = -64 and dy = 11:
    // the bubble gets narrower and taller.
    const int32_t dx = e.x - r2.GetWidth(), dy = e.y - r2.GetHeight();
    // With the margins taken off, the example leaves 121 by 41, which is the extent rounded up, so
    // the text still fits.
    text->MoveWindow(CRect(r2.left + 5, r2.top + 10, r2.left + e.x - 10, r2.top + e.y - 10));
    // The corner control is moved, not resized, by the same amounts as the bubble's right and
    // bottom edges.
    corner->MoveWindow(Offset(r1, dx, dy));
    MoveWindow(CRect(rd.left, rd.top, rd.left + rd.GetWidth() + dx, rd.top + rd.GetHeight() + dy));
}

void CGameHintDlg::PlaceAt(int32_t x, int32_t y)
{
    PlaceAt(std::vector<CPoint>{CPoint(x, y)});
}

void CGameHintDlg::PlaceAt(const std::vector<CPoint>& targets)
{
    // Without a target the bubble keeps its position and its flip flags.
    if (targets.empty())
        return;
    const CRect screen = GetManager()->GetDesktop()->GetClientRect();
    const SHintAim aim = AimHintBubble(targets, screen.GetWidth(), screen.GetHeight());
    m_bFlipX = aim.flipX;
    m_bFlipY = aim.flipY;
    MoveWindow(PlacedHintRect(m_rcOriginal, GetWindowRect(), aim));
    // The shift is relative to where the children are now, so every downward placement adds
    // another drop. This is why placing is meant to run once.
    if (m_bFlipY) {
        for (const int32_t id : {kCornerId, kTextId}) {
            CBaseControl* child = GetChildByID(id);
            child->MoveWindow(Offset(child->GetWindowRect(), 0, kHintChildDrop));
        }
    }
}

void CGameHintDlg::Draw(Engine::Controls::CDrawContext& context)
{
    // Until the tiles are loaded only the base control is drawn.
    if (m_pTipCenter) {
        context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
        const float W = float(GetClientRect().GetWidth()), H = float(GetClientRect().GetHeight());
        const int f =
            (m_bFlipX ? Engine::Graphics::SPRITE_FLIP_X : 0) | (m_bFlipY ? Engine::Graphics::SPRITE_FLIP_Y : 0);
        auto w = [](const Engine::Graphics::CAnimSprite* s) { return float(s->GetFrameWidth()); };
        auto h = [](const Engine::Graphics::CAnimSprite* s) { return float(s->GetFrameHeight()); };
        auto tile = [&](const Engine::Graphics::CAnimSprite* s, float x, float y, float sx, float sy) {
            Engine::Controls::DrawSpriteScaled(context, *s, x, y, sx, sy, f);
        };
        // A flipped bubble draws the tiles named for one side at the other.
        const float yTop = m_bFlipY ? H - h(m_pTipLeftTop) : 0.0f;
        // The middle row starts below whichever corner row is on top, which is the bottom one when
        // flipped.
        const float yMid = m_bFlipY ? h(m_pTipLeftBottom) : h(m_pTipLeftTop);
        // The height left for the middle row is the same flipped or not. It comes from the edge
        // tiles while yMid comes from the corners, so the rows meet only if both have equal
        // heights.
        const float m = H - h(m_pTipTop) - h(m_pTipBottom);
        const float yBot = m_bFlipY ? 0.0f : H - h(m_pTipLeftBottom);

        // With W = 200, a left corner of 20 and a right one of 30, the left corner goes to 0, the
        // edge to 20 and the right corner to 170. Flipped in x they go to 180, 30 and 0. The edge
        // gets a scale of 150, not a width, so it fills the gap exactly when its tile is one pixel
        // wide.
        tile(m_pTipLeftTop, m_bFlipX ? W - w(m_pTipLeftTop) : 0.0f, yTop, 1, 1);
        tile(m_pTipTop, m_bFlipX ? w(m_pTipRightTop) : w(m_pTipLeftTop), yTop, W - w(m_pTipLeftTop) - w(m_pTipRightTop),
             1);
        tile(m_pTipRightTop, m_bFlipX ? 0.0f : W - w(m_pTipRightTop), yTop, 1, 1);

        tile(m_pTipLeft, m_bFlipX ? W - w(m_pTipLeft) : 0.0f, yMid, 1, m);
        tile(m_pTipRight, m_bFlipX ? 0.0f : W - w(m_pTipRight), yMid, 1, m);
        tile(m_pTipCenter, m_bFlipX ? w(m_pTipRight) : w(m_pTipLeft), yMid, W - w(m_pTipLeft) - w(m_pTipRight), m);

        tile(m_pTipLeftBottom, m_bFlipX ? W - w(m_pTipLeftBottom) : 0.0f, yBot, 1, 1);
        tile(m_pTipBottom, m_bFlipX ? w(m_pTipRightBottom) : w(m_pTipLeftBottom), yBot,
             W - w(m_pTipLeftBottom) - w(m_pTipRightBottom), 1);
        tile(m_pTipRightBottom, m_bFlipX ? 0.0f : W - w(m_pTipRightBottom), yBot, 1, 1);
        // The tiles must be out before the base control draws, or they could cover its content.
        context.FlushSprites();
    }
    Engine::Controls::CBaseControl::Draw(context);
}

} // namespace Game
