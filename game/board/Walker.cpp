/*
 * Drives a figure along its list of path points by three curves: walking, pulling a lever and
 * idling. At each point a lever is pulled first, then the next cell is tried, and an idle cycle
 * fills the wait while that cell is blocked. The list is filled from outside through GetPoints,
 * and m_current changes only when a step ends, so during a step it still names the cell being
 * left. Draw reads the same curves to choose the sprite and to slide it between the two cells.
 */
#include "game/board/Walker.h"

#include "game/board/GameField.h"

#include <cmath>

namespace Game {

using Engine::Geometry::CPoint;

CWalker::CWalker(CGameField* field, int index, const Engine::CString& name, CPoint start, CPoint finish,
                 IFieldSprites* sprites)
    : m_field(field), m_start(start), m_finish(finish), m_name(name), m_index(index)
{
    // Without a sprite source the sprite pointers stay null: Update still runs in full and Draw
    // shows nothing.
    if (!sprites)
        return;
    m_left = sprites->GetSprite((name + "_left").c_str());
    m_happySprite = sprites->GetSprite((name + "_happy").c_str());
    m_right = sprites->GetSprite((name + "_right").c_str());
    m_up = sprites->GetSprite((name + "_up").c_str());
    m_down = sprites->GetSprite((name + "_down").c_str());
    m_idle = sprites->GetSprite((name + "_idle").c_str());
    m_turnLever = sprites->GetSprite((name + "_turn_lever").c_str());
    m_lever = sprites->GetSprite("lever");
}

CWalker::~CWalker() = default;

// Falls back to the start cell while the path has no points.
CPoint CWalker::GetCurrentCell() const
{
    if (m_current >= 0 && m_current < int(m_points.size()))
        return m_points[size_t(m_current)].cell;
    return m_start;
}

// The exit is stored in the cell's overlay, separately for each walker index. {0, 0} stands for no
// exit and makes GetDirectionSprite return the idle sprite.
CPoint CWalker::ExitDirection() const
{
    const CPoint cell = GetCurrentCell();
    if (!m_field->IsInside(cell.x, cell.y) || !m_field->GetOverlay(cell.x, cell.y))
        return {0, 0};
    const CWayCell& way = m_field->GetOverlay(cell.x, cell.y)->GetWayCell(m_index);
    return {way.exitX, way.exitY};
}

CAnimSprite* CWalker::GetDirectionSprite() const
{
    const CPoint d = ExitDirection();
    if (d == CPoint{-1, 0})
        return m_left;
    if (d == CPoint{1, 0})
        return m_right;
    if (d == CPoint{0, -1})
        return m_up;
    if (d == CPoint{0, 1})
        return m_down;
    return m_idle;
}

void CWalker::PlayHappy()
{
    // A name other than "girl" gets the boy's sound.
    m_field->PlaySound(m_name == "girl" ? "girl_happy" : "boy_happy");
}

// Locks, a closed door, a stone block or earth on the item stop the walker; an ordinary item does
// not. A missing overlay or item counts as free, but a cell off the board does not.
bool CWalker::CanEnter(CPoint cell) const
{
    if (!m_field->IsInside(cell.x, cell.y))
        return false;
    const CFieldStaticItem* overlay = m_field->GetOverlay(cell.x, cell.y);
    if (overlay &&
        (overlay->GetLockCount() > 0 || (overlay->HasDoor() && overlay->IsDoorClosed()) || overlay->HasStoneBlock()))
        return false;
    const CFieldItem* item = m_field->GetItem(cell.x, cell.y);
    return !item || !item->HasEarth();
}

void CWalker::Update(double time, double dt)
{
    // A second pass runs only after a step has ended, so a lever or the next step begins in the
    // same update with no idle gap. A curve created in that pass starts at the current time, which
    // ends the loop.
    for (bool stepped = true; stepped;) {
        stepped = false;
        CPathPoint* point = m_current >= 0 && m_current < int(m_points.size()) ? &m_points[size_t(m_current)] : nullptr;
        // Comes before the finish check below, so the lever's final value reaches the path point
        // before the curve is dropped.
        if (!m_leverDone && m_leverCurve && point) {
            point->leverProgress = m_leverCurve->GetValue();
            if (m_turnLever)
                m_turnLever->SetFrameClamped(int(float(m_turnLever->GetFrameCount()) * m_leverCurve->GetValue()));
        }
        if (m_leverCurve && m_leverCurve->IsFinished()) {
            m_leverCurve.Reset();
            // Stays set until the walker sets off again, so one waiting at a blocked cell does not
            // pull the same lever twice.
            m_leverDone = true;
            m_field->NotifyLeverTurned(m_index);
            m_field->OnLeverPulled(time);
        }
        if (!m_leverDone && !m_leverCurve && !m_walkCurve && point && (point->leverLeft || point->leverRight)) {
            m_leverCurve = new Curve(nullptr, time, 1.0, 0.0f, 1.0f, 0.0, 0.0);
            m_field->PlaySound("girl_lever");
        }
        // The cell tested is the one the exit points to, but the step lands on the next path
        // point, so the two must agree. At the last point there is nothing further to enter.
        if (!m_leverCurve && !m_walkCurve && m_current + 1 < int(m_points.size())) {
            const CPoint cell = GetCurrentCell();
            const CPoint d = ExitDirection();
            if (CanEnter({cell.x + d.x, cell.y + d.y})) {
                // A step cuts an idle or happy cycle short.
                m_idleCurve.Reset();
                m_walkCurve = new Curve(nullptr, time, 0.5, 0.0f, 1.0f, 0.0, 0.0);
                // Cleared for the lever at the next point. The old point is still current during
                // the step, and it is the running walk curve that keeps its lever from being
                // pulled again.
                m_leverDone = false;
                m_field->PlaySound("girl_go");
            }
        }
        if (m_walkCurve) {
            m_walkCurve->SetTime(time, dt);
            if (m_walkCurve->IsFinished()) {
                // The walker is counted in the new cell only now, after the full half second, so a
                // tool hidden there is picked up on arrival.
                ++m_current;
                const CPoint cell = GetCurrentCell();
                const CFieldStaticItem* overlay =
                    m_field->IsInside(cell.x, cell.y) ? m_field->GetOverlay(cell.x, cell.y) : nullptr;
                if (overlay && overlay->GetHiddenTool() != kToolNone)
                    m_field->PickUpTool(cell);
                m_walkCurve.Reset();
                stepped = true;
            }
        }
    }
    if (!m_leverCurve && m_idleCurve) {
        m_idleCurve->SetTime(time, dt);
        if (m_idleCurve->IsFinished())
            m_idleCurve.Reset();
    }
    if (!m_leverCurve && !m_walkCurve && !m_idleCurve) {
        // A happy request waits until no curve is running, so it is not lost during a step, a
        // lever pull or an idle cycle.
        if (m_happyRequest) {
            PlayHappy();
            m_happy = true;
            m_happyRequest = false;
        } else {
            m_happy = false;
        }
        m_idleCurve = new Curve(nullptr, time, m_happy ? 1.8 : 0.9, 0.0f, 1.0f, 0.0, 0.0);
    }
    // The lever curve advances last, so its end is handled at the top of the next update.
    if (m_leverCurve)
        m_leverCurve->SetTime(time, dt);
}

void CWalker::Draw(IFieldCanvas& canvas, float pointerX, float pointerY) const
{
    const CPoint cell = GetCurrentCell();
    if (!m_field->IsInside(cell.x, cell.y))
        return;
    const CFieldStaticItem* overlay = m_field->GetOverlay(cell.x, cell.y);
    if (!overlay)
        return;
    CAnimSprite* sprite = nullptr;
    int flags = 0;
    float value = 0.0f;
    if (m_walkCurve) {
        sprite = GetDirectionSprite();
        value = m_walkCurve->GetValue();
    } else if (m_leverCurve && m_leverCurve->IsRunning()) {
        sprite = m_turnLever;
        // A lever curve starts only at a valid point and no step begins while it runs, so
        // m_current can index the list here.
        const CPathPoint& point = m_points[size_t(m_current)];
        flags = point.leverRight ? 1 : 0;
    } else {
        sprite = m_happy ? m_happySprite : m_idle;
        value = m_idleCurve ? m_idleCurve->GetValue() : 0.0f;
    }
    if (!sprite)
        return;
    const int frames = sprite->GetFrameCount();
    // The walk ends at value 1, one past the last frame, and is clamped; idling wraps to frame 0.
    // A cheer runs its frames twice in 1.8 s, the same pace as one idle loop in 0.9 s. The lever
    // sprite keeps the frame Update gave it.
    if (m_walkCurve)
        sprite->SetFrameClamped(int(float(frames) * value));
    else if (!(m_leverCurve && m_leverCurve->IsRunning()))
        sprite->SetFrameWrapped(int(float(m_happy ? 2 * frames : frames) * value));
    const Engine::Geometry::CVector2 size = m_field->GetCellSize();
    const CPoint d = ExitDirection();
    const float walk = m_walkCurve ? m_walkCurve->GetValue() : 0.0f;
    const float x = overlay->GetX() + float(d.x) * size.x * walk;
    // The sprite's bottom edge sits on the cell's bottom edge, so a frame 60 high on a cell 40
    // high begins 20 above the cell.
    const float y = overlay->GetY() + size.y + float(d.y) * size.y * walk - float(sprite->GetFrameHeight());
    // The walker fades where the pointer comes near it.
    const float cx = x + float(sprite->GetFrameWidth()) / 2.0f - pointerX;
    const float cy = y + float(sprite->GetFrameHeight()) / 2.0f - pointerY;
    const float k = m_name == "girl" ? 0.7f : 0.8f;
    // With the pointer on the sprite's centre the girl keeps 0.3 of the cell's alpha and the boy
    // 0.2. At a distance of 100 the divisor is 11, so the girl is back to about 0.94.
    const float alpha = overlay->GetAlpha() * (1.0f - k / ((cx * cx + cy * cy) * 0.001f + 1.0f));
    canvas.Draw(*sprite, x, y, WhiteWithAlpha(alpha), flags);
}

} // namespace Game
