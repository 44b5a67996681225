// Drawing: the board's layers, each flushed on its own, and the row fade.
#include "game/board/GameField.h"
#include "engine/core/Exception.h"
#include "engine/core/Profiling.h"
#include "engine/core/Stopwatch.h"
#include "game/board/GameSettings.h"

#include <iterator>

namespace Game {

// Draws, for each cell with an overlay, the sprites whose names the map layer gives that cell.
// When several names match, they are drawn in the order of the array. The overlay supplies the
// alpha, so these pieces fade in together with their cell.
void CGameField::DrawNamedCells(IFieldCanvas& canvas, const IFieldMapLayer* layer, const char* const* names, int count)
{
    if (!layer || !m_gameSprites)
        return;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!overlay)
                continue;
            for (int i = 0; i < count; ++i) {
                if (!layer->IsCellNamed(col, row, names[i]))
                    continue;
                if (CAnimSprite* sprite = m_gameSprites->FindSprite(names[i])) {
                    sprite->SetFrame(0);
                    const CVector2 c = GetCellCenter(col, row);
                    canvas.DrawCentered(*sprite, c.x, c.y, WhiteWithAlpha(overlay->GetAlpha()));
                }
            }
        }
    }
}

// The flag is a member function of the overlay, which lets one loop serve stones, fire, dynamite
// and doors. All cells share one sprite object, so the frame has to be set before each draw.
void CGameField::DrawOverlayFlag(IFieldCanvas& canvas, bool (CFieldStaticItem::*flag)() const, const char* name)
{
    CAnimSprite* sprite = m_figureSprites ? m_figureSprites->FindSprite(name) : nullptr;
    if (!sprite)
        return;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!overlay || !(overlay->*flag)())
                continue;
            // Only the door pass animates. With 8 frames an opening of 0.5 gives frame 4, and a
            // full opening gives 8, one past the last, which is why the frame is clamped.
            if (overlay->HasDoor() && flag == &CFieldStaticItem::HasDoor)
                sprite->SetFrameClamped(int(overlay->GetDoorOpening() * float(sprite->GetFrameCount())));
            else
                sprite->SetFrame(0);
            const CVector2 c = GetCellCenter(col, row);
            canvas.DrawCentered(*sprite, c.x, c.y, WhiteWithAlpha(overlay->GetAlpha()));
        }
    }
}

// The order of the numbered steps decides what covers what, so moving a step changes the picture.
// Most cell pictures take their alpha from the overlay, which StartRowAppear sets.
void CGameField::Draw(IFieldCanvas& canvas)
{
    const Engine::Profiling::CScope profile(Engine::Profiling::Section_Board);
    // Visits the occupied cells row by row. Plain items, relics with bonuses, and glass cubes each
    // get their own pass through it, because other layers have to come between them.
    auto eachItem = [this](auto&& visit) {
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                if (CFieldItem* item = GetItem(col, row))
                    visit(*item);
    };
    // 1. Cell bases and locks.
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (const CFieldStaticItem* overlay = GetOverlay(col, row))
                overlay->Draw(canvas);
    canvas.Flush();
    // 2. Portal cells of the relic area.
    static const char* const kPortal[] = {"portal"};
    DrawNamedCells(canvas, m_relicAreaLayer, kPortal, 1);
    canvas.Flush();
    // 3. Way pieces of the items layer.
    static const char* const kWayPieces[] = {"way_enter", "way_shaft"};
    DrawNamedCells(canvas, m_itemsLayer, kWayPieces, 2);
    canvas.Flush();
    // 4. Path pieces of every walker.
    for (const auto& walker : m_walkers)
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                if (const CFieldStaticItem* overlay = GetOverlay(col, row))
                    overlay->DrawWayCell(canvas, walker->GetIndex(), walker->GetLeverSprite());
    canvas.Flush();
    // 5. The selection.
    if (m_selectionActive && m_selectionSprite && IsInside(m_selectedCell.x, m_selectedCell.y)) {
        if (const CFieldStaticItem* overlay = GetOverlay(m_selectedCell.x, m_selectedCell.y)) {
            m_selectionSprite->SetFrame(0);
            canvas.Draw(*m_selectionSprite, overlay->GetX(), overlay->GetY(), WhiteWithAlpha(overlay->GetAlpha()));
        }
    }
    canvas.Flush();
    // 6. Levers beside the walkers' paths.
    for (const auto& walker : m_walkers) {
        CAnimSprite* lever = walker->GetLeverSprite();
        if (!lever)
            continue;
        // Points without a lever on either side are passed over; a point with both gets two
        // pictures at the same frame.
        for (const CPathPoint& point : walker->GetPoints()) {
            if (!point.leverLeft && !point.leverRight)
                continue;
            const CFieldStaticItem* overlay = GetOverlay(point.cell.x, point.cell.y);
            // The frame follows the lever's own progress. A progress of 1 gives the frame count
            // itself, hence the clamp.
            lever->SetFrameClamped(int(point.leverProgress * float(lever->GetFrameCount())));
            const uint32_t color = WhiteWithAlpha(overlay->GetAlpha());
            // The left lever stands one cell to the left: for a cell at x 200 and a width of 40 it
            // is drawn at 160.
            if (point.leverLeft)
                canvas.Draw(*lever, overlay->GetX() - m_cellSize.x, overlay->GetY(), color);
            // The right lever ends flush with the far edge of the next cell. With the same cell
            // and a lever 50 wide it starts at 200 + 80 - 50 = 230 and ends at 280.
            if (point.leverRight)
                canvas.Draw(*lever, overlay->GetX() + 2.0f * m_cellSize.x - float(lever->GetFrameWidth()),
                            overlay->GetY(), color, 1);
        }
    }
    canvas.Flush();
    // 7. Blocks, each kind in its own layer.
    DrawOverlayFlag(canvas, &CFieldStaticItem::HasStoneBlock, "stone");
    DrawOverlayFlag(canvas, &CFieldStaticItem::HasFire, "fire");
    DrawOverlayFlag(canvas, &CFieldStaticItem::HasDynamite, "dynamite");
    DrawOverlayFlag(canvas, &CFieldStaticItem::HasDoor, "door");
    canvas.Flush();
    // 8. Plain items.
    eachItem([&](CFieldItem& item) {
        if (!item.IsRelic() && !item.IsBonus() && !item.IsGlass())
            item.Draw(canvas, m_cellSize.x, m_cellSize.y);
    });
    canvas.Flush();
    // 9. Relic pieces and bonuses.
    eachItem([&](CFieldItem& item) {
        if (item.IsRelic() || item.IsBonus())
            item.Draw(canvas, m_cellSize.x, m_cellSize.y);
    });
    canvas.Flush();
    // 10. New items entering from above.
    for (const auto& segment : m_fallingColumns)
        for (const auto& item : segment->newItems)
            item->Draw(canvas, m_cellSize.x, m_cellSize.y);
    canvas.Flush();
    // 11. Walkers and stones draw on their own.
    for (const auto& walker : m_walkers)
        walker->Draw(canvas, m_pointer.x, m_pointer.y);
    for (const auto& stone : m_stones)
        stone->Draw(canvas);
    canvas.Flush();
    // 12. Hidden tools of cells whose lock is cleared.
    static const char* const kToolSprites[] = {"", "key", "shovel", "pickax", "match_stick"};
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            // The tool value is bounded here before it indexes the name table, and a remaining
            // lock keeps the tool out of sight.
            if (!overlay || overlay->GetHiddenTool() < kToolKey || overlay->GetHiddenTool() > kToolMatchStick ||
                overlay->GetLockCount() != 0 || !m_figureSprites)
                continue;
            if (CAnimSprite* sprite = m_figureSprites->FindSprite(kToolSprites[overlay->GetHiddenTool()])) {
                sprite->SetFrame(0);
                const CVector2 c = GetCellCenter(col, row);
                canvas.DrawCentered(*sprite, c.x, c.y, WhiteWithAlpha(overlay->GetAlpha()));
            }
        }
    }
    canvas.Flush();
    // 13. Glass cubes.
    eachItem([&](CFieldItem& item) {
        // Glass comes after the hidden tools, so a cube is drawn over a tool in the same cell.
        if (item.IsGlass())
            item.Draw(canvas, m_cellSize.x, m_cellSize.y);
    });
    canvas.Flush();
    // 14. The portal picture (only while a portal opens); without a tile
    // there is nothing to show.
    if (m_portalClock && !m_relicTiles.empty()) {
        if (CAnimSprite* sprite = m_relicTiles.front()->GetSprite()) {
            // The picture shrinks as the portal scale grows: 0 gives three times the size, 0.5
            // gives twice, and 1 the normal size.
            const float scale = 3.0f - 2.0f * GetPortalScale();
            const CVector2 c = GetCellCenter(m_portalCell.x, m_portalCell.y);
            sprite->SetFrame(0);
            canvas.DrawCentered(*sprite, c.x, c.y, 0xFFFFFFFFu, scale, scale, 4);
        }
    }
    canvas.Flush();
    // 15. Particle effects.
    if (m_effectManager)
        m_effectManager->Render();
    canvas.Flush();
    // 16. Blending by the source alpha.
    canvas.SetBlendMode(5, 6);
    // The blend mode just set stays in force for the remaining layers, since Draw does not set it
    // back.
    canvas.Flush();
    // 17. Collected relics.
    {
        // Without a host the collected relics are drawn with no sideways shift.
        const float offset = m_host ? m_host->GetRelicOffsetX() : 0.0f;
        for (const auto& relic : m_relicFlights)
            relic->Draw(canvas, offset, m_relicDoneAlpha);
    }
    canvas.Flush();
    // 18. Relic lattices.
    if (m_relicAreaLayer && m_gameSprites) {
        // The map layer only has to exist here; which cells get a lattice is decided by the
        // overlay, so one whose flag is cleared disappears although the map still names it.
        if (CAnimSprite* lattice = m_gameSprites->FindSprite("lattice")) {
            for (int row = 0; row < m_rows; ++row) {
                for (int col = 0; col < m_cols; ++col) {
                    const CFieldStaticItem* overlay = GetOverlay(col, row);
                    if (!overlay || !overlay->HasRelicLattice())
                        continue;
                    lattice->SetFrame(0);
                    const CVector2 c = GetCellCenter(col, row);
                    canvas.DrawCentered(*lattice, c.x, c.y, WhiteWithAlpha(overlay->GetAlpha()));
                }
            }
        }
    }
    canvas.Flush();
    // 19. Score pop-ups.
    for (const auto& score : m_flyingScores)
        score->Draw(canvas);
    canvas.Flush();
}

// Draws the panel and whatever the player holds. The selected bonus is left out of the panel pass
// and drawn at the pointer instead, so it does not show twice. A held bonus takes precedence over
// a held tool.
void CGameField::DrawPanels(IFieldCanvas& canvas)
{
    const Engine::Profiling::CScope profile(Engine::Profiling::Section_Board);
    // 1. The panel bonuses; a running lightning strikes its column.
    for (const auto& bonus : m_bonusPanel) {
        const bool selected = bonus.get_raw() == m_selectedBonus.get_raw();
        if (bonus->GetKind() == kBonusLightning && bonus->IsInUse() && m_gameSprites) {
            if (CAnimSprite* lightning = m_gameSprites->FindSprite("lightning")) {
                // The sequence runs five times a second: with 10 frames, 0.1 seconds of use gives
                // frame 5. Update applies the lightning after half a second, so about two and a
                // half rounds are seen, and the frame must wrap.
                lightning->SetFrameWrapped(int(float(lightning->GetFrameCount()) * float(bonus->GetUseTime()) * 5.0f));
                // The x is the middle of the target column: column 3 with cells 40 wide and an
                // origin of 100 gives 3.5 * 40 + 100 = 240. The target's row plays no part.
                canvas.Draw(*lightning, (float(bonus->GetTarget().x) + 0.5f) * m_cellSize.x + m_origin.x,
                            float(lightning->GetFrameHeight()) / 2.0f, 0xFFFFFFFFu);
            }
        }
        CAnimSprite* sprite = bonus->GetItem()->GetSprite();
        if (!selected && sprite) {
            sprite->SetFrame(0);
            canvas.Draw(*sprite, bonus->GetItem()->GetX(), bonus->GetItem()->GetY(), 0xFFFFFFFFu);
        }
    }
    canvas.Flush();
    // 2. One count per stack of arrived bonuses of a kind, on its last.
    for (auto it = m_bonusPanel.begin(); it != m_bonusPanel.end(); ++it) {
        // Bonuses still flying neither carry a label nor add to another's count.
        if (!(*it)->HasArrived())
            continue;
        const int kind = (*it)->GetKind();
        int n = 1;
        bool later = false;
        for (auto other = m_bonusPanel.begin(); other != m_bonusPanel.end(); ++other) {
            if (other == it || !(*other)->HasArrived() || (*other)->GetKind() != kind)
                continue;
            ++n;
            // The distance from the start serves as the position in the panel. For hammer, life,
            // hammer the first hammer finds a later one and stays without a label, and the last
            // one shows "x2".
            if (std::distance(m_bonusPanel.begin(), other) > std::distance(m_bonusPanel.begin(), it))
                later = true;
        }
        // A single bonus gets no number.
        if (n > 1 && !later) {
            const Engine::Geometry::CFloatRect rect = ItemRect(**it);
            canvas.DrawTextInBox(kFontMain, Engine::FormatString("x%d", n), rect.left, rect.top + 3.0f, rect.GetWidth(),
                                 rect.GetHeight(), 33, 0xFFFFFFFFu);
        }
    }
    canvas.Flush();
    // 3. The tool panel.
    const double seconds = Engine::CStopwatch::GetInstance().GetElapsedSeconds();
    for (const auto& tool : m_toolPanel)
        tool->Draw(canvas, tool.get_raw() == m_selectedTool.get_raw(), seconds);
    canvas.Flush();
    // 4. The bonus or tool held at the pointer.
    if (m_selectedBonus) {
        if (CAnimSprite* sprite = m_selectedBonus->GetItem()->GetSprite()) {
            // Bonuses other than the hammer keep cycling at ten frames a second while held, in use
            // or not.
            if (m_selectedBonus->GetKind() != kBonusHammer) {
                sprite->SetFrameWrapped(int(Engine::CStopwatch::GetInstance().GetElapsedSeconds() * 10.0));
            } else if (m_selectedBonus->IsInUse()) {
                // The swing ends before the blow lands. With 10 frames, 0.2 seconds gives frame 5;
                // the frame count is reached after about 0.37 seconds, and the clamp then holds
                // the last frame until Update applies the hammer at 0.5.
                sprite->SetFrameClamped(
                    int(float(sprite->GetFrameCount()) * float(m_selectedBonus->GetUseTime()) * 2.7f));
            } else {
                sprite->SetFrame(0);
            }
            canvas.Draw(*sprite, m_pointer.x, m_pointer.y, 0xFFFFFFFFu);
        }
    } else if (m_selectedTool) {
        CAnimSprite* sprite = m_selectedTool->GetSprite();
        // A key that is opening its door is not drawn at all.
        const bool hidden = m_selectedTool->GetKind() == kToolKey && m_selectedTool->HasUseClock();
        if (sprite && !hidden) {
            sprite->SetFrameClamped(m_selectedTool->GetFrame());
            // A working tool is drawn at its work position and no longer follows the pointer.
            if (m_selectedTool->IsWorking())
                canvas.Draw(*sprite, float(m_selectedTool->GetWorkPos().x), float(m_selectedTool->GetWorkPos().y),
                            0xFFFFFFFFu);
            else
                canvas.Draw(*sprite, m_pointer.x, m_pointer.y, 0xFFFFFFFFu);
        }
    }
    canvas.Flush();
    // 5. The application draws its own cursor only while nothing is held.
    if (m_host)
        m_host->SetCursorFlag(!m_selectedBonus && !m_selectedTool);
}

// Draws the finished relic's picture over the board on its own call, apart from Draw, and does
// nothing while its alpha is 0 or below.
void CGameField::DrawFadeOverlay(IFieldCanvas& canvas)
{
    const Engine::Profiling::CScope profile(Engine::Profiling::Section_Board);
    if (m_relicDoneAlpha <= 0.0f || !m_relicDoneSprite)
        return;
    m_relicDoneSprite->SetFrame(0);
    canvas.DrawCentered(*m_relicDoneSprite, m_relicDonePos.x, m_relicDonePos.y, WhiteWithAlpha(m_relicDoneAlpha),
                        m_relicDoneScale, m_relicDoneScale, 4);
    canvas.Flush();
}

// Sets the alpha of every cell for a given progress, as a wave that runs diagonally from the top
// left corner. It keeps nothing between calls, so the caller passes a growing progress from 0 to 1
// to animate it.
void CGameField::StartRowAppear(float progress)
{
    if (m_cols == 0 || m_rows == 0)
        return;
    const float t = m_settings->GetFloatSetting("row_appear_time");
    const float s = m_settings->GetFloatSetting("row_appear_step");
    // The total is the start of the last cell plus the longer of fade time and step. For 8
    // columns, 6 rows, a step of 0.1 and a fade of 0.5 it is 1.3 + 0.4 = 1.7: the last cell starts
    // at 1.2 and needs 0.5 more.
    float total = s * float(m_cols + m_rows - 1);
    if (t > s)
        total += t - s;
    const float now = progress * total;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            // A cell without fade time is there at once.
            const float start = s * float(row + col);
            // With those numbers, progress 0.5 is time 0.85, and the cell at row 2, column 3
            // starts at 0.5, so its alpha is 0.35 / 0.5 = 0.7. The value is passed on unclamped:
            // negative before the start, above 1 after the end. A fade time of 0 avoids the
            // division, and the progress test shows the cells even when the step is 0 too and no
            // time ever exceeds the start.
            const float a = t > 0.0f ? (now - start) / t : (progress >= 1.0f || now > start ? 1.0f : 0.0f);
            // Item and overlay get the same alpha, so a cell's contents and its base appear
            // together.
            if (CFieldItem* item = GetItem(col, row))
                item->SetAlpha(a);
            if (CFieldStaticItem* overlay = GetOverlay(col, row))
                overlay->SetAlpha(a);
        }
    }
}

} // namespace Game
