// The boards of the seven levels: each sub-level drawn as rows of
// characters, turned into a tile map whose cells name the sprites of
// "spr/tiles.spr", and described in the level list.
//
// Board legend (one character per cell):
//   '.' a figure            'L' a locked figure      'G' a glass cube
//   'E' a figure in earth   'F' a figure on fire     '#' a hole
//   'S' a stone block       'X' dynamite             'D' a closed door (on a hole)
//   'l' a relic lattice     '[' ']' a lever left / right of a path cell (a hole)
//   '@' a portal (a hole where the piece of a board to clear appears)
//   'k' 'h' 'p' 'm' a figure hiding a key, shovel, pickax, match stick
//   '>' '<' 'v' a figure under a small stone rolling right, left, down
//   '^' a figure under a spring (behind a stone)
// Locks: a digit per cell, the matches a lock needs ('.' none).
// Relic area: 'r' a cell a relic piece may start on ('.' not).
// Bonus area: 'b' a cell where a new item may become a bonus ('.' not).
#pragma once

#include "tools/mkdemo/Content.h"

#include <string>
#include <utility>
#include <vector>

namespace Demo {

struct SPathSpec
{
    // Start first, finish last; each cell beside the one before.
    std::vector<std::pair<int, int>> cells;
};

struct SSubLevelSpec
{
    std::vector<std::string> board;
    std::vector<std::string> locks; // empty: no locks
    std::vector<std::string> relics; // empty: no relic area
    std::vector<std::string> bonusArea; // 'b' where refills may turn into bonuses; empty: everywhere
    std::vector<SPathSpec> paths; // "way" (girl), then "way2" (boy)
    int kinds = 4;
    int relicCount = 1;
    bool needClear = false;
    int time = 180;
    // Refills may turn into a kind-0 bonus (a hammer for the panel): at
    // most bonusMax of them, each new item when a draw in [0, 1] is at
    // least bonusProb.
    float bonusProb = 0.97f;
    int bonusMax = 3;
};

constexpr int kTileSize = 56;
const char* const kTileFile = "spr/tiles.spr";

// Every level's sub-levels, in order.
const std::vector<std::vector<SSubLevelSpec>>& LevelSpecs();
// "map/levels/levelL-S.map" with L and S counted from 1.
std::string MapPath(int level, int sub);
// The layers of a sub-level's map: name and the sprite name of every cell,
// row by row ("" for an empty cell). Throws std::runtime_error on a spec
// that does not add up (rows of unequal length, a broken path).
struct SMapLayerSpec
{
    std::string name;
    std::vector<std::string> cells;
};
std::vector<SMapLayerSpec> MapLayers(const SSubLevelSpec& spec);
// The board's pixel rectangle centred in the field.
void BoardRect(const SSubLevelSpec& spec, int& x, int& y, int& w, int& h);

// spr/tiles.spr and every map.
void BuildLevelMaps(CContent& content);

} // namespace Demo
