// Drawing: the board's layers, each flushed on its own, and the row fade.
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"

namespace Game {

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
            if (overlay->HasDoor() && flag == &CFieldStaticItem::HasDoor)
                sprite->SetFrameClamped(int(overlay->GetDoorOpening() * float(sprite->GetFrameCount())));
            else
                sprite->SetFrame(0);
            const CVector2 c = GetCellCenter(col, row);
            canvas.DrawCentered(*sprite, c.x, c.y, WhiteWithAlpha(overlay->GetAlpha()));
        }
    }
}

void CGameField::Draw(IFieldCanvas& canvas)
{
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
    for (int walker = 0; walker < kWalkers; ++walker)
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                if (const CFieldStaticItem* overlay = GetOverlay(col, row))
                    overlay->DrawWayCell(canvas, walker, nullptr);
    canvas.Flush();
    // 5. The selection.
    if (m_selectionActive && m_selectionSprite && IsInside(m_selectedCell.x, m_selectedCell.y)) {
        if (const CFieldStaticItem* overlay = GetOverlay(m_selectedCell.x, m_selectedCell.y)) {
            m_selectionSprite->SetFrame(0);
            canvas.Draw(*m_selectionSprite, overlay->GetX(), overlay->GetY(), WhiteWithAlpha(overlay->GetAlpha()));
        }
    }
    canvas.Flush();
    // 6. Levers of the walkers' paths (none without walkers).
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
    for (const auto& stone : m_stones)
        stone->Draw(canvas);
    canvas.Flush();
    // 12. Hidden tools of cells whose lock is cleared.
    static const char* const kToolSprites[] = {"", "key", "shovel", "pickax", "match_stick"};
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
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
        if (item.IsGlass())
            item.Draw(canvas, m_cellSize.x, m_cellSize.y);
    });
    canvas.Flush();
    // 14. The portal picture (only while a portal opens).
    canvas.Flush();
    // 15. Particle effects.
    if (m_effectManager)
        m_effectManager->Render();
    canvas.Flush();
    // 16. Blending by the source alpha.
    canvas.SetBlendMode(5, 6);
    canvas.Flush();
    // 17. Collected relics fly on their own.
    canvas.Flush();
    // 18. Relic lattices.
    if (m_relicAreaLayer && m_gameSprites) {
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

void CGameField::DrawPanels(IFieldCanvas& /*canvas*/)
{
    // Nothing is held at the pointer without a selected bonus or tool, so
    // the application draws its own cursor.
    if (m_host)
        m_host->SetCursorFlag(true);
}

void CGameField::DrawFadeOverlay(IFieldCanvas& /*canvas*/) {}

void CGameField::StartRowAppear(float progress)
{
    if (m_cols == 0 || m_rows == 0)
        return;
    const float t = m_settings->GetFloatSetting("row_appear_time");
    const float s = m_settings->GetFloatSetting("row_appear_step");
    float total = s * float(m_cols + m_rows - 1);
    if (t > s)
        total += t - s;
    const float now = progress * total;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            // A cell without fade time is there at once.
            const float start = s * float(row + col);
            const float a = t > 0.0f ? (now - start) / t : (progress >= 1.0f || now > start ? 1.0f : 0.0f);
            if (CFieldItem* item = GetItem(col, row))
                item->SetAlpha(a);
            if (CFieldStaticItem* overlay = GetOverlay(col, row))
                overlay->SetAlpha(a);
        }
    }
}

} // namespace Game
