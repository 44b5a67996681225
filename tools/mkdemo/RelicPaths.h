// The level rule that keeps every sub-level winnable by ordinary moves: a
// relic piece comes down only as the cells under it go, so every cell of
// its way, from each cell where a piece may start down to where it is
// collected, must be one that a run can clear.
#pragma once

#include "engine/reflection/Point.h"

#include <vector>

namespace Game {
class CGameField;
class IFieldMapLayer;
} // namespace Game

namespace Demo {

// The cells of a loaded board that lie on a relic piece's way down and that
// no run can clear: a run needs the cell and two more beside it in its row
// (the piece stands above it, so no run down the column can hold it) that
// hold figures. Earth, a stone block and dynamite count as figures when the
// board hides the tool that clears them (a walker brings it); holes, glass
// cubes, bonuses and relic lattices never do. A relic piece on the board
// counts as what the map puts in its cell (a figure, or a glass cube the
// loading dropped it on), so that the answer is the board's whatever cells
// the pieces fell on. Pieces start on the cells the relic area names
// "relic_area", "lattice" or "portal", anywhere without that layer.
// Reading order.
std::vector<Engine::Geometry::CPoint> UnclearableRelicPathCells(const Game::CGameField& field,
                                                                const Game::IFieldMapLayer* relicArea);

} // namespace Demo
