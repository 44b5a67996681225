/*
 * Rolls a block once in a straight line and clears what it passes over. Update turns a release
 * request into a clock that carries the roll curve, preceded by a spring curve if there is one.
 * While there is a distance to roll, it first advances the items already hit through their destroy
 * frames, then marks the newly reached ones. The roll curve's value is a distance in cells, and
 * m_offset holds that value from the previous update, so the span between the two is what gets
 * crushed. Positions stay in cells until Draw scales them to pixels.
 */
#include "game/board/Stone.h"

#include "game/board/GameField.h"
#include "game/board/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Game {

using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

// The field and the sprite are kept as plain pointers without a reference, so both must outlive
// the stone.
CStone::CStone(CGameField* field, int width, int height, CPoint direction, CPoint cell, CAnimSprite* sprite)
    : m_sprite(sprite), m_width(width), m_height(height), m_direction(direction), m_cell(cell), m_field(field)
{}

CStone::~CStone() = default;

CVector2 CStone::PositionAt(float offset) const
{
    return {float(m_cell.x) + offset * float(m_direction.x), float(m_cell.y) + offset * float(m_direction.y)};
}

// Measures from the stone's starting cell, not from where it is now, so a cell keeps the same
// number during the whole roll and can index m_crushCurves. Moving right or down, the far edge of
// a block placed at the cell counts: a stone two wide starting at column 0 gives 1 for column 0
// and 2 for column 1. The outer abs turns the negative product of a left or up direction positive.
int CStone::DistanceFrom(int col, int row) const
{
    const int fx = m_direction.x > 0 ? col + m_width - 1 : col;
    const int fy = m_direction.y > 0 ? row + m_height - 1 : row;
    return std::abs(std::abs(fx - m_cell.x) * m_direction.x + std::abs(fy - m_cell.y) * m_direction.y);
}

// Walks a probe from the stone's leading edge until it leaves the board or passes a hole. A 1 x 1
// stone at column 0 of five playable columns probes column 1 first, is outside at column 5 with n
// = 4, and so rolls 4 cells. With a hole at column 3 the probe notes it at n = 2 and the next pass
// returns 3, so the stone rests on the hole. The direction must be non-zero, or the probe would
// not advance.
int CStone::RollDistance() const
{
    const int fx = m_direction.x > 0 ? m_cell.x + m_width - 1 : m_cell.x;
    const int fy = m_direction.y > 0 ? m_cell.y + m_height - 1 : m_cell.y;
    const CPoint probe0{fx + m_direction.x * m_width, fy + m_direction.y * m_height};
    const bool horizontal = m_direction.x != 0;
    bool outside = false;
    int extra = 0;
    for (int n = 0;; ++n) {
        const CPoint p{probe0.x + n * m_direction.x, probe0.y + n * m_direction.y};
        if (!m_field->IsInside(p.x, p.y))
            return outside && n > 0 ? n - 1 : n;
        if (outside) {
            if (extra == 0)
                return n;
            --extra;
            continue;
        }
        bool anyPlaying = false;
        // The strip lies along the roll direction. One playable cell in it is enough to keep the
        // stone going; a missing overlay counts like a hole.
        const int strip = horizontal ? m_width : m_height;
        for (int i = 0; i < strip; ++i) {
            const CPoint c = horizontal ? CPoint{p.x + i, p.y} : CPoint{p.x, p.y + i};
            // Beyond the board's last column or row a strip cell is a hole.
            if (!m_field->IsInside(c.x, c.y))
                continue;
            const CFieldStaticItem* overlay = m_field->GetOverlay(c.x, c.y);
            if (overlay && !overlay->IsHole())
                anyPlaying = true;
        }
        if (!anyPlaying) {
            // A wider stone probes strip - 1 more cells after the first empty strip before its
            // distance is settled.
            outside = true;
            extra = strip - 1;
        }
    }
}

bool CStone::IsMoving() const
{
    // Only the spring and roll curves hang on this clock. The crush curves hang on the caller's
    // time parent, so items still breaking up do not keep the stone moving.
    return m_clock && !m_clock->AreChildrenFinished();
}

void CStone::Update(const TimeParent& timeParent, double time, double /*dt*/)
{
    if (m_released) {
        // A downward stone gets a fixed distance that may carry it past the last row; CrushPass
        // skips the cells outside and Draw clamps its overlay lookup.
        m_distance = m_direction.y > 0 ? kDownDistance : RollDistance();
        m_released = false;
        m_clock = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
        m_field->PlaySound(m_direction.x > 0 ? "stone_roll" : "stone_fly");
        if (m_spring) {
            m_field->PlaySound("spring");
            m_springCurve = new Curve(m_clock.get_raw(), 0.0, 0.5, 0.0f, float(m_spring->GetFrameCount()), 0.0, 0.0);
        }
        // The roll lasts one second whatever the distance, so a longer roll is a faster one. With
        // a spring it starts at 0.5, just as the spring's curve ends.
        m_rollCurve = new Curve(m_clock.get_raw(), m_spring ? 0.5 : 0.0, 1.0, 0.0f, float(m_distance), 0.0, 0.0);
        m_offset = 0.0f;
        m_field->NotifyStoneStarted(this);
    }
    (void)time;
    if (!m_finished && m_clock && m_clock->AreChildrenFinished())
        m_finished = true;
    // A stone that cannot roll stays on its cell and crushes nothing: the
    // item under it would be left mid-removal for good.
    if (m_distance > 0) {
        // Frames go first, so an item marked by this update's pass is not advanced before the next
        // update. This also runs after the stone has stopped, which lets the last items finish and
        // leave the board.
        CrushFrames();
        CrushPass(timeParent);
    }
    m_updated = true;
    // Must follow CrushPass, which compares the curve with the old m_offset: stored earlier, the
    // two would be equal and nothing would be crushed.
    if (m_rollCurve)
        m_offset = m_rollCurve->GetValue();
}

void CStone::CrushFrames()
{
    for (int row = 0; row < m_field->GetRowCount(); ++row) {
        for (int col = 0; col < m_field->GetColumnCount(); ++col) {
            CFieldItem* item = m_field->GetItem(col, row);
            if (!item || !item->IsDestroying() || !item->IsCrushed() || item->IsRelic() || item->IsBonus())
                continue;
            // Also the cells the stone comes to rest on (and, for a block
            // of two, the column it leaves behind at the end): every item
            // it swept goes.
            const int k = DistanceFrom(col, row);
            if (k < 0 || k >= int(m_crushCurves.size()) || !m_crushCurves[size_t(k)])
                continue;
            // Cells at the same distance share one curve, so both rows under a 2 x 2 stone break
            // up in step.
            const Curve& curve = *m_crushCurves[size_t(k)];
            if (curve.IsFinished())
                m_field->SetItem(col, row, nullptr);
            else
                item->SetDestroyFrame(int(curve.GetValue()));
        }
    }
}

void CStone::CrushPass(const TimeParent& timeParent)
{
    const float v = m_rollCurve ? m_rollCurve->GetValue() : 0.0f;
    // Only cells the stone moved over since the last update: a stone at
    // rest would grind every item that falls under it, one after another.
    if (v == m_offset)
        return;
    // The box runs from the old top-left corner to the new bottom-right one, with the end column
    // and row excluded. A 1 x 1 stone going right from 0 to 0.3 in row 0 covers columns 0 and 1,
    // since ceil(1.3) is 2. The ends come out reversed when a step left or up is longer than the
    // block, hence the swaps.
    const CVector2 a = PositionAt(m_offset);
    const CVector2 b = PositionAt(v);
    int x0 = int(std::floor(a.x));
    int y0 = int(std::floor(a.y));
    int x1 = int(std::ceil(b.x + float(m_width)));
    int y1 = int(std::ceil(b.y + float(m_height)));
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) {
            if (!m_field->IsInside(col, row))
                continue;
            // Stone blocks break before the item checks, so one is cleared even where the cell is
            // empty or holds a relic or bonus.
            if (CFieldStaticItem* overlay = m_field->GetOverlay(col, row); overlay && overlay->HasStoneBlock()) {
                overlay->SetStoneBlock(false);
                m_field->StartEffect("stone", m_field->GetCellCenter(col, row), timeParent->GetTime());
            }
            // The local reference keeps the item valid for the calls below after SetItem has
            // emptied its cell.
            Engine::ref_ptr<CFieldItem> item(m_field->GetItem(col, row));
            if (!item || item->IsRelic() || item->IsBonus() || item->IsDestroying())
                continue;
            // An item under earth leaves the board at once, without showing destroy frames.
            if (item->HasEarth())
                m_field->SetItem(col, row, nullptr);
            item->SetDestroying(true);
            item->SetCrushed(true);
            const int k = DistanceFrom(col, row);
            if (k < 0)
                continue;
            if (int(m_crushCurves.size()) < k + 1)
                m_crushCurves.resize(size_t(k + 1));
            // The value runs from 0 to 4, which CrushFrames truncates to frames 0 to 3 before it
            // removes the item. A new hit at the same distance replaces the curve for the whole
            // group. Slots added by the resize stay null until hit, and CrushFrames skips them.
            m_crushCurves[size_t(k)] = new Curve(
                timeParent, 0.0, m_field->GetSettings()->GetFloatSetting("item_destroy_time"), 0.0f, 4.0f, 0.0, 0.0);
        }
    }
}

void CStone::Draw(IFieldCanvas& canvas) const
{
    const CVector2 cellSize = m_field->GetCellSize();
    const CVector2 origin = m_field->GetOrigin();
    const float v = m_rollCurve ? m_rollCurve->GetValue() : 0.0f;
    const CVector2 cells = PositionAt(v);
    const CVector2 p{cells.x * cellSize.x, cells.y * cellSize.y};
    const int cols = m_field->GetColumnCount();
    const int rows = m_field->GetRowCount();
    // An empty board would give std::clamp an upper bound below its lower one, which is undefined.
    if (cols == 0 || rows == 0)
        return;
    // The stone takes its alpha from the cell nearest to it; the clamp keeps that lookup on the
    // board when the stone has rolled off.
    const int cx = std::clamp(int(std::floor(cells.x + 0.5f)), 0, cols - 1);
    const int cy = std::clamp(int(std::floor(cells.y + 0.5f)), 0, rows - 1);
    const CFieldStaticItem* here = m_field->GetOverlay(cx, cy);
    const float alpha = here ? here->GetAlpha() : 1.0f;
    // The spring stays one cell behind the starting cell and fades with that cell, not with the
    // stone. Its curve ends at the frame count, one past the last frame, so the frame is clamped.
    if (m_spring) {
        const float frame = m_springCurve ? m_springCurve->GetValue() : 0.0f;
        m_spring->SetFrameClamped(int(frame));
        const CFieldStaticItem* start =
            m_field->IsInside(m_cell.x, m_cell.y) ? m_field->GetOverlay(m_cell.x, m_cell.y) : nullptr;
        canvas.Draw(*m_spring, origin.x + float(m_cell.x - m_direction.x) * cellSize.x,
                    origin.y + float(m_cell.y - m_direction.y) * cellSize.y,
                    WhiteWithAlpha(start ? start->GetAlpha() : 1.0f), m_direction.x < 0 ? 1 : 0);
    }
    if (!m_sprite)
        return;
    // The frames count down as the stone advances: 14 at the start, 7 halfway, 0 at the end, which
    // meets the resting frame. The distance check also keeps the division away from zero.
    const bool rolling = m_rollCurve && m_rollCurve->IsRunning() && m_distance > 0;
    if (rolling)
        m_sprite->SetFrameWrapped(int((1.0f - v / float(m_distance)) * 14.0f));
    else
        m_sprite->SetFrame(0);
    canvas.Draw(*m_sprite, origin.x + p.x, origin.y + p.y, WhiteWithAlpha(alpha));
}

} // namespace Game
