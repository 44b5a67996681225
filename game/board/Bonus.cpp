/*
 * Carries a collected bonus from its item's place to its panel slot and later lets it act on the
 * board. Update drives both halves: it turns a pending request into a running clock, calls Apply
 * once that clock has run long enough, then starts or advances the flight. A finished flight is
 * reported to the field, and an extra life is spent at that moment. Apply marks items for
 * destruction and ends by handing the bonus back to the field, which takes it out of the panel.
 */
#include "game/board/Bonus.h"

#include "game/board/GameField.h"

namespace Game {

CCollectedBonus::CCollectedBonus(CGameField* field, CFieldItem* item, const CGameSettings& settings,
                                 const Engine::Geometry::CFloatRect& slot)
    : m_field(field), m_item(item), m_settings(settings), m_slot(slot)
{}

CCollectedBonus::~CCollectedBonus() = default;

// Clearing m_flying is what prevents a flight: with it still set, the next Update would create the
// curves. None of the arrival work in Update happens here, so the field is not notified.
void CCollectedBonus::PlaceInSlot()
{
    m_flightX.Reset();
    m_flightY.Reset();
    if (m_flightEffect) {
        m_flightEffect->SetEmitting(false);
        m_flightEffect.Reset();
    }
    m_arrived = true;
    m_flying = false;
    m_item->SetPosition(m_slot.left, m_slot.top);
}

// The hammer acts on the target cell alone. The other branch works down the target's whole column
// and ignores the target's row.
void CCollectedBonus::Apply(double time)
{
    const CPoint target = m_target;
    bool marked = false;
    if (GetKind() == kBonusHammer) {
        if (m_field->IsInside(target.x, target.y)) {
            if (CFieldStaticItem* overlay = m_field->GetOverlay(target.x, target.y))
                overlay->RemoveLock();
            if (CFieldItem* item = m_field->GetItem(target.x, target.y)) {
                item->SetDestroying(true);
                marked = true;
            }
        }
    } else if (m_field->IsInside(target.x, 0)) {
        for (int row = 0; row < m_field->GetRowCount(); ++row) {
            CFieldItem* item = m_field->GetItem(target.x, row);
            // The skip comes before the overlay is touched, so cells that are empty or hold a
            // relic or a bonus keep their locks.
            if (!item || item->IsRelic() || item->IsBonus())
                continue;
            if (CFieldStaticItem* overlay = m_field->GetOverlay(target.x, row))
                overlay->RemoveLock();
            item->SetDestroying(true);
            marked = true;
        }
    }
    // A lightning that marked nothing starts no removal, while the hammer starts one even on an
    // empty cell.
    if (marked || GetKind() == kBonusHammer)
        m_field->StartRemoval(time, m_settings.GetFloatSetting("item_destroy_time"));
    // The clock goes first, so IsInUse is already false when the field drops the bonus.
    m_useClock.Reset();
    m_field->EndBonusUse(this);
}

bool CCollectedBonus::Update(const TimeParent& timeParent, double time, double /*dt*/, bool selected)
{
    // Apply can make the field release its references to this object, and the lines after it still
    // read members.
    const Engine::ref_ptr<CCollectedBonus> keep(this);
    // A request made while the bonus is not selected stays pending until it is.
    if (selected && m_useRequested) {
        m_useRequested = false;
        m_useClock = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
    }
    if (selected && m_useClock && m_useClock->GetElapsedTime() >= 0.5 &&
        (GetKind() == kBonusHammer || GetKind() == kBonusLightning))
        Apply(time);
    // The curves start from the item's position at the first step, not at construction, because
    // they need the time parent.
    if (m_flying && !m_flightX) {
        const double duration = m_settings.GetFloatSetting("bonus_flying_time");
        m_flightX = new Curve(timeParent, 0.0, duration, m_item->GetX(), m_slot.left, 1.0, 1.0);
        m_flightY = new Curve(timeParent, 0.0, duration, m_item->GetY(), m_slot.top, 0.0, 1.0);
        if (Engine::Particles::CLumoFile* effects = m_field->GetEffects())
            m_flightEffect = effects->CreateEmitter("bonus_fly", float(time));
        m_field->PlaySound("bonus_fly");
    }
    if (m_flightX) {
        m_item->SetPosition(m_flightX->GetValue(), m_flightY->GetValue());
        if (m_flightEffect) {
            const CAnimSprite* sprite = m_item->GetSprite();
            const float w = sprite ? float(sprite->GetFrameWidth()) : 0.0f;
            const float h = sprite ? float(sprite->GetFrameHeight()) : 0.0f;
            m_flightEffect->SetPosition(m_item->GetX() + w / 2.0f, m_item->GetY() + h / 2.0f);
        }
        // Both curves share one duration, so the horizontal one answers for both.
        if (m_flightX->IsFinished()) {
            m_flightX.Reset();
            m_flightY.Reset();
            if (m_flightEffect) {
                m_flightEffect->SetEmitting(false);
                m_flightEffect.Reset();
            }
            m_arrived = true;
            m_flying = false;
            m_field->NotifyBonusArrived(GetKind());
            if (GetKind() == kBonusLife) {
                m_field->PlaySound("bonus_life");
                m_field->AddLifeToProfile();
                m_done = true;
                const CAnimSprite* sprite = m_item->GetSprite();
                const float w = sprite ? float(sprite->GetFrameWidth()) : 0.0f;
                const float h = sprite ? float(sprite->GetFrameHeight()) : 0.0f;
                m_field->StartEffect("win_life", {m_item->GetX() + w / 2.0f, m_item->GetY() + h / 2.0f}, time);
            }
        }
    }
    return bool(m_useClock);
}

} // namespace Game
