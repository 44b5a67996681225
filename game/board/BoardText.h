// A board written as text, for tests and boardtool: one row per line,
// tokens separated by blanks: a-z figure 0-25, A-Z the same figure locked,
// '.' empty, '#' hole, '=' glass cube, '@' relic piece, b0-b15 bonus, ~a
// figure a under earth. An optional block after a line "locks" gives each
// cell's lock count as one digit per cell (blanks ignored).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Game {

class CGameField;
class CMemoryFieldMap;
class CMemoryFieldSprites;

// Resizes the board and fills every cell with an overlay and the item the
// text names; throws CException naming the line of a bad token or row.
void FillBoardFromText(CGameField& field, const std::string& text);

// A grid to play: the tokens above plus '?' for a cell left to the fill,
// an optional "locks" block, and blocks headed by a map layer name
// (relic_area, items, way, way_key_points, way2, way2_key_points,
// bonus_area) whose tokens are sprite names, '.' for an empty cell.
struct CPlayGrid
{
    int cols = 0;
    int rows = 0;
    std::vector<std::string> cells; // row-major tokens
    std::vector<int> locks; // row-major lock counts
    std::map<std::string, std::vector<std::string>> layers; // row-major names

    const std::string& Cell(int col, int row) const { return cells[size_t(row * cols + col)]; }
};

// Throws CException naming the line of a bad token, row or block.
CPlayGrid ParsePlayGrid(const std::string& text);
// The tile map of the grid: "background" (a "cell" sprite on every cell
// that is not '#'), "figures" ("figures_area", "figures2_area" for capitals,
// "glass_cube" for '='), "locks" ("lock<n>" with n frames) and the named
// blocks; sprites come from the set (made on request).
void BuildPlayMap(const CPlayGrid& grid, CMemoryFieldSprites& sprites, CMemoryFieldMap& map);
// The same map as a tile-map file (.map) whose cells name sprites of one
// sprite file, for the game's own map reader and the map fuzz target.
std::vector<uint8_t> StorePlayMap(const CPlayGrid& grid, const char* sprPath, int cellWidth = 40, int cellHeight = 40);
// After loading: every cell that is not '?' gets the item its token names
// (none for '.' and '#'), in place of the fill's.
void ApplyPlayItems(CGameField& field, const CPlayGrid& grid);
// A board as a play grid: its items as tokens, a "locks" block when a cell
// has a lock, an "items" block for stone blocks and dynamite and a
// "relic_area" block for relic lattices when the board has any.
std::string WritePlayGrid(const CGameField& field);

} // namespace Game
