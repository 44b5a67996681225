/*
 * Flies a collected relic piece from its board cell to its relic tile and draws it there. The
 * first Update with m_collecting set builds timed curves for x, y and scale; that call and later
 * ones copy the curve values into the item's position until the x curve ends and the piece counts
 * as collected. A non-null m_flightX marks a flight under way. PlaceInSlot reaches the end state
 * at once, without a flight.
 */
#include "game/board/Relic.h"

#include "game/board/GameField.h"

namespace Game {

CCollectedRelic::CCollectedRelic(CGameField* field, CFieldItem* item, const CGameSettings& settings,
                                 Engine::Particles::CLumoFile* effects)
    : m_item(item), m_settings(settings), m_effects(effects), m_field(field)
{}

CCollectedRelic::~CCollectedRelic()
{
    StopEffect();
}

void CCollectedRelic::StopEffect()
{
    // Emission is switched off while the reference is still held, since after the reset this
    // object can no longer reach the emitter. The test lets this be called again with no effect
    // running.
    if (m_flightEffect) {
        m_flightEffect->SetEmitting(false);
        m_flightEffect.Reset();
    }
}

// Builds two curves end to end: from-to during flight, then a hold at the goal until landing,
// which is the end time and not a length. With flight 1.8 and landing 2.0 the hold lasts 0.2. It
// appends to m_curves, so the caller clears that once before building the set.
Engine::ref_ptr<CCollectedRelic::CurveList> CCollectedRelic::MakeList(const TimeParent& timeParent, float from,
                                                                      float to, float flight, double easeIn,
                                                                      double easeOut, float landing)
{
    Engine::ref_ptr<CurveList> list(new CurveList(timeParent, 0.0));
    m_curves.push_back(Engine::ref_ptr<Curve>(new Curve(list, 0.0, flight, from, to, easeIn, easeOut)));
    m_curves.push_back(Engine::ref_ptr<Curve>(new Curve(list, flight, landing - flight, to, to, 0.0, 0.0)));
    return list;
}

void CCollectedRelic::Update(const TimeParent& timeParent, double time, double /*dt*/)
{
    // Holds a reference for the whole call, so the object outlives it even if something called
    // below drops the last other one.
    const Engine::ref_ptr<CCollectedRelic> keep(this);
    const CAnimSprite* sprite = m_item->GetSprite();
    const float w = sprite ? float(sprite->GetFrameWidth()) : 0.0f;
    const float h = sprite ? float(sprite->GetFrameHeight()) : 0.0f;
    // m_collecting stays set during the flight, so the null test on m_flightX is what keeps the
    // flight from restarting on each update.
    if (m_collecting && !m_flightX) {
        m_curves.clear();
        const float total = m_settings.GetFloatSetting("relic_flying_time");
        const float flight = 0.9f * total;
        const CVector2 cell = m_field->GetCellSize();
        // The piece starts where it is drawn: centred in its cell.
        const float startX = m_item->GetX() + (cell.x - w) / 2.0f;
        const float startY = m_item->GetY() + (cell.y - h) / 2.0f;
        // Without a tile the goal is the start: the piece stays in place, but the full time,
        // sounds and effect still run and it ends as collected.
        const CUncollectedRelic* tile = m_item->GetRelicTile();
        const float goalX = tile ? tile->GetRect().left : startX;
        const float goalY = tile ? tile->GetRect().top : startY;
        m_flightX = MakeList(timeParent, startX, goalX, flight, 1.0, 1.0, total);
        m_flightY = MakeList(timeParent, startY, goalY, flight, 0.0, 0.0, total);
        if (m_effects)
            m_flightEffect = m_effects->CreateEmitter("relic_fly", float(time));
        // The last curve holds the landing size back at 1.
        Engine::ref_ptr<CurveList> scale(new CurveList(timeParent, 0.0));
        // The piece grows to 1.3 on the way, then shrinks back in the last tenth of the time,
        // while the position curves hold it at the goal.
        m_curves.push_back(Engine::ref_ptr<Curve>(new Curve(scale, 0.0, flight, 1.0f, 1.3f, 0.0, 0.0)));
        m_curves.push_back(Engine::ref_ptr<Curve>(new Curve(scale, flight, total - flight, 1.3f, 1.0f, 0.0, 0.0)));
        m_flightScale = scale;
        m_field->PlaySound("amulet_piece_fly");
    }
    if (!m_flightX)
        return;
    m_item->SetPosition(m_flightX->GetValue(), m_flightY->GetValue());
    if (m_flightEffect)
        m_flightEffect->SetPosition(m_item->GetX() + w / 2.0f, m_item->GetY() + h / 2.0f);
    if (m_flightX->IsFinished()) {
        m_field->PlaySound("amulet_piece_use");
        // Clearing m_flightX reopens the start test above, so m_collecting must become false in
        // the same pass, or the next update would begin a second flight.
        m_flightX.Reset();
        m_flightY.Reset();
        StopEffect();
        m_collected = true;
        m_collecting = false;
    }
}

// Also drops any flight under way, its scale included, and plays no sound. Without a tile the item
// keeps its current position.
void CCollectedRelic::PlaceInSlot()
{
    if (const CUncollectedRelic* tile = m_item->GetRelicTile())
        m_item->SetPosition(tile->GetRect().left, tile->GetRect().top);
    m_curves.clear();
    m_flightX.Reset();
    m_flightY.Reset();
    m_flightScale.Reset();
    StopEffect();
    m_collected = true;
    m_collecting = false;
}

// The item's position is the sprite's top left corner, so half a frame is added to get the centre.
// xOffset shifts only the drawing, and relicDoneAlpha fades the piece out: 0.25 draws it at alpha
// 0.75, 1 makes it invisible.
void CCollectedRelic::Draw(IFieldCanvas& canvas, float xOffset, float relicDoneAlpha) const
{
    CAnimSprite* sprite = m_item->GetSprite();
    if (!sprite)
        return;
    sprite->SetFrame(0);
    const float scale = GetScale();
    canvas.DrawCentered(*sprite, m_item->GetX() + float(sprite->GetFrameWidth()) / 2.0f + xOffset,
                        m_item->GetY() + float(sprite->GetFrameHeight()) / 2.0f, WhiteWithAlpha(1.0f - relicDoneAlpha),
                        scale, scale);
}

} // namespace Game
