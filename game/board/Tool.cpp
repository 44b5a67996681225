/*
 * Moves a collected tool into its panel slot and plays out the timed part of its use. Update
 * starts the flight by itself on its first call, as a new tool is already marked as flying. For a
 * use, the target or the cells must be set before RequestUse; the next Update then starts a clock,
 * from which the key and shovel branches derive all their progress. When such a use ends the clock
 * is dropped and m_usedUp set together, so IsBusy stays true across the change.
 */
#include "game/board/Tool.h"

#include "game/board/GameField.h"

#include <algorithm>
#include <cmath>

namespace Game {

using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

CCollectedTool::CCollectedTool(CGameField* field, int kind, CVector2 pos, CVector2 slotPos, int slot,
                               CAnimSprite* sprite, CAnimSprite* outline)
    : m_sprite(sprite), m_outline(outline), m_slotPos(slotPos), m_field(field), m_pos(pos), m_kind(kind), m_slot(slot)
{}

CCollectedTool::~CCollectedTool() = default;

void CCollectedTool::Update(const TimeParent& timeParent, double time, double /*dt*/, float pointerX, float pointerY)
{
    if (m_kind == kToolMatchStick && m_flame)
        m_flame->SetPosition(pointerX + 12.0f, pointerY - 12.0f);
    if (m_useRequested) {
        // From here the running clock keeps IsBusy true in place of the applied flag.
        m_applied = false;
        m_useClock = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
        m_useRequested = false;
        if (m_kind == kToolKey)
            m_field->PlaySound("door_open");
    }
    if (m_kind == kToolKey && m_useClock) {
        const double p = m_useClock->GetElapsedTime();
        if (m_field->IsInside(m_target.x, m_target.y)) {
            if (CFieldStaticItem* overlay = m_field->GetOverlay(m_target.x, m_target.y)) {
                // The door opens over one second, with the progress capped at 1 for a late update.
                // It counts as closed until the full second is over, so a walker cannot enter
                // earlier.
                overlay->SetDoorOpening(float(std::min(p, 1.0)));
                if (p >= 1.0 && overlay->HasDoor() && overlay->IsDoorClosed())
                    overlay->SetDoorClosed(false);
            }
        }
        if (p >= 1.0) {
            m_useClock.Reset();
            m_usedUp = true;
            m_applied = false;
        }
    }
    if (m_kind == kToolShovel && m_useClock) {
        const double e = m_useClock->GetElapsedTime();
        const int count = int(m_cells.size());
        // Each cell takes one second, and d is the number of cells whose second has passed. With
        // three cells, e = 1.2 gives d = 1: cell 0 is dug and cell 1 is being worked on. At e = 3
        // the last one is dug and the use ends.
        const int d = std::clamp(int(e), 0, count);
        // The fraction of the second picks the frame, so the digging animation plays once per
        // cell.
        if (m_sprite)
            m_frame = int(float(m_sprite->GetFrameCount()) * float(std::fmod(e, 1.0)));
        bool dug = false;
        // m_step is the last cell already dug. Starting after it digs each cell once and catches
        // up on several if an update comes late; the sound below still plays once.
        for (int h = m_step + 1; h <= d - 1; ++h) {
            const CPoint c = m_cells[size_t(h)];
            if (CFieldItem* item = m_field->GetItem(c.x, c.y)) {
                m_field->StartEffect("earth", m_field->GetCellCenter(c.x, c.y), time);
                item->SetEarth(false);
                dug = true;
            }
        }
        if (dug)
            m_field->PlaySound("shovel");
        m_step = d - 1;
        if (d < count) {
            m_working = true;
            const CVector2 centre = m_field->GetCellCenter(m_cells[size_t(d)].x, m_cells[size_t(d)].y);
            m_workPos = {int(centre.x), int(centre.y)};
        }
        // A use ends when its last cell is dug: a one-cell patch after one
        // second too (the index of its last cell is 0).
        if (m_step + 1 == count && count > 0) {
            m_useClock.Reset();
            m_usedUp = true;
            m_applied = false;
        }
    }
    // The axes use different easing, so the tool flies in a bend, not along a straight line. A
    // null m_flightX means the flight has not started.
    if (m_flying && !m_flightX) {
        const double duration = m_field->GetSettings()->GetFloatSetting("bonus_flying_time");
        m_flightX = new Curve(timeParent, 0.0, duration, m_pos.x, m_slotPos.x, 1.0, 1.0);
        m_flightY = new Curve(timeParent, 0.0, duration, m_pos.y, m_slotPos.y, 0.0, 1.0);
        m_field->PlaySound("bonus_fly");
    }
    if (m_flightX) {
        // The position is read before the curves are dropped, so their final values are what m_pos
        // keeps. Clearing m_flying stops the block above from starting a second flight.
        m_pos = {m_flightX->GetValue(), m_flightY->GetValue()};
        if (m_flightX->IsFinished()) {
            m_flightX.Reset();
            m_flightY.Reset();
            m_arrived = true;
            m_flying = false;
        }
    }
}

void CCollectedTool::Draw(IFieldCanvas& canvas, bool selected, double seconds) const
{
    if (selected)
        return;
    if (m_sprite) {
        m_sprite->SetFrame(0);
        canvas.Draw(*m_sprite, m_pos.x, m_pos.y, 0xFFFFFFFFu);
    }
    // The outline appears once the tool has landed, 10 units up and left of it. Its alpha rises
    // with the seconds passed in: 0 gives 0.5, 0.25 gives 0.75 and 0.5 gives 1.
    if (!m_flying && m_outline) {
        m_outline->SetFrame(0);
        canvas.Draw(*m_outline, m_pos.x - 10.0f, m_pos.y - 10.0f, WhiteWithAlpha(float((2.0 * seconds + 1.0) / 2.0)));
    }
}

} // namespace Game
