// Relic pieces: the tiles of the level's relic picture put on the board.
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

#include <cstring>

namespace Game {

Engine::ref_ptr<CFieldItem> CGameField::PlaceRelic(int position, bool counted, bool offBoard, CPoint* cellOut)
{
    // No tile left would index an empty list.
    if (position < 0 || position >= int(m_relicTiles.size()))
        throw Engine::CException(Engine::FormatString("Place file '%s': no relic tile left for a piece",
                                                      m_resources ? m_resources->GetLevelPlaceFileName().c_str() : ""));
    if (counted)
        ++m_relicsPlaced;
    const Engine::ref_ptr<CUncollectedRelic> tile = m_relicTiles[size_t(position)];
    if (counted)
        m_relicTiles.erase(m_relicTiles.begin() + position);
    CPoint cell{0, 0};
    bool found = false;
    if (!offBoard) {
        if (m_relicAreaLayer) {
            for (int row = 0; row < m_rows && !found; ++row) {
                for (int col = 0; col < m_cols; ++col) {
                    const char* name = m_relicAreaLayer->GetCellName(col, row);
                    if (!name)
                        continue;
                    const bool portal = std::strcmp(name, "portal") == 0;
                    if (portal && !counted)
                        PlaySound("amulet_portal");
                    if ((portal || std::strcmp(name, "lattice") == 0) && !GetItem(col, row) && !found) {
                        cell = {col, row};
                        found = true;
                        Engine::ref_ptr<CFieldItem> item(new CFieldItem(this, 0));
                        item->SetPosition(m_origin.x + float(col) * m_cellSize.x,
                                          m_origin.y + float(row) * m_cellSize.y);
                        SetItem(col, row, item.get_raw());
                        CFieldStaticItem* overlay = GetOverlay(col, row);
                        overlay->SetHole(false);
                        overlay->SetRelicPortal(true);
                        if (m_figureSprites)
                            overlay->SetBackgroundSprite(m_figureSprites->FindSprite("grid"));
                    }
                }
            }
        }
        auto fits = [this](int col, int row) {
            if (m_relicAreaLayer && !m_relicAreaLayer->IsCellNamed(col, row, "relic_area"))
                return false;
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            if (overlay && overlay->IsHole())
                return false;
            const CFieldItem* item = GetItem(col, row);
            return !item || (!item->IsRelic() && !item->IsBonus());
        };
        // Random cells as the game has it, then a pick among the cells that
        // fit, and an error when none does (the search would never end).
        Engine::CRandom& random = Engine::CRandom::GetInstance();
        for (int tries = 0; !found && tries < kRelicPlacementTries && m_cols > 0 && m_rows > 0; ++tries) {
            const CPoint c{random.Range(0, m_cols - 1), random.Range(0, m_rows - 1)};
            if (fits(c.x, c.y)) {
                cell = c;
                found = true;
            }
        }
        if (!found) {
            std::vector<CPoint> eligible;
            for (int row = 0; row < m_rows; ++row)
                for (int col = 0; col < m_cols; ++col)
                    if (fits(col, row))
                        eligible.push_back({col, row});
            if (eligible.empty())
                throw Engine::CException(Engine::FormatString("Map file '%s': no cell for a relic piece",
                                                              m_map ? m_map->GetFileName().c_str() : ""));
            cell = eligible[size_t(random.Range(0, int(eligible.size()) - 1))];
            found = true;
        }
    }
    if (cellOut)
        *cellOut = cell;
    if (!counted)
        return Engine::ref_ptr<CFieldItem>(offBoard ? nullptr : GetItem(cell.x, cell.y));
    Engine::ref_ptr<CFieldItem> item(offBoard ? nullptr : GetItem(cell.x, cell.y));
    if (!item) {
        item = new CFieldItem(this, 0);
        item->SetPosition(m_origin.x + float(cell.x) * m_cellSize.x, m_origin.y + float(cell.y) * m_cellSize.y);
        if (!offBoard)
            SetItem(cell.x, cell.y, item.get_raw());
    }
    item->SetRelic(position);
    item->SetLocked(false);
    item->SetSprite(tile->GetSprite());
    return item;
}

void CGameField::PlaceRelicPieces()
{
    if (!m_subLevel || m_subLevel->GetNeedClear())
        return;
    for (int i = 0; i < m_subLevel->GetRelics(); ++i)
        PlaceRelic(0, true, false, &m_lastRelicCell);
}

} // namespace Game
