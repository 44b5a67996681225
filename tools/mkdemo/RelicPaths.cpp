#include "tools/mkdemo/RelicPaths.h"

#include "game/board/FieldMap.h"
#include "game/board/GameField.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Demo {

using Engine::Geometry::CPoint;

std::vector<CPoint> UnclearableRelicPathCells(const Game::CGameField& field, const Game::IFieldMapLayer* relicArea)
{
    const int cols = field.GetColumnCount();
    const int rows = field.GetRowCount();
    std::set<int> tools;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (const Game::CFieldStaticItem* overlay = field.GetOverlay(col, row))
                tools.insert(overlay->GetHiddenTool());
    auto hole = [&](int col, int row) {
        const Game::CFieldStaticItem* overlay = field.GetOverlay(col, row);
        return !overlay || overlay->IsHole();
    };
    // A cell whose item can take part in a run (at once, or once the tool
    // the board hides has cleared it).
    auto runnable = [&](int col, int row) {
        if (col < 0 || col >= cols || hole(col, row))
            return false;
        const Game::CFieldStaticItem* overlay = field.GetOverlay(col, row);
        if (overlay->HasRelicLattice())
            return false;
        // Blocks and dynamite hold no figure: one falls in once they went.
        if (overlay->HasStoneBlock())
            return tools.count(Game::kToolPickax) > 0;
        if (overlay->HasDynamite())
            return tools.count(Game::kToolMatchStick) > 0;
        const Game::CFieldItem* item = field.GetItem(col, row);
        if (!item)
            return false;
        // The loading drops each piece on a random cell, a glass cube's as
        // well as a figure's: the cell counts as what the map puts there,
        // or the answer would be that of one placement, not the board's.
        if (item->IsRelic()) {
            if (!field.GetMapLayerCellNamed("figures", col, row, "figures_area") &&
                !field.GetMapLayerCellNamed("figures", col, row, "figures2_area"))
                return false;
        } else if (!item->IsFigure()) {
            return false;
        }
        return !item->HasEarth() || tools.count(Game::kToolShovel) > 0;
    };
    auto start = [&](int col, int row) {
        if (!relicArea)
            return !hole(col, row);
        return relicArea->IsCellNamed(col, row, "relic_area") || relicArea->IsCellNamed(col, row, "lattice") ||
            relicArea->IsCellNamed(col, row, "portal");
    };
    std::set<std::pair<int, int>> bad; // (row, col): reading order
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            if (!start(col, row))
                continue;
            for (int below = row + 1; below < rows && !hole(col, below); ++below) {
                // A run along the row through the cell, wherever it starts.
                bool clearable = false;
                for (int left = col - (Game::kMinRun - 1); left <= col && !clearable; ++left) {
                    clearable = true;
                    for (int i = 0; i < Game::kMinRun && clearable; ++i)
                        clearable = runnable(left + i, below);
                }
                if (!clearable)
                    bad.insert({below, col});
            }
        }
    }
    std::vector<CPoint> cells;
    for (const auto& [row, col] : bad)
        cells.push_back({col, row});
    return cells;
}

} // namespace Demo
