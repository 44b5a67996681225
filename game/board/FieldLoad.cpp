// Level loading: a sub-level's tile map becomes a filled board.
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/core/Stopwatch.h"
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

#include <cstring>

namespace Game {

namespace {

// Both lists follow the order of EHiddenTool without kToolNone, so a tool's index is its kind
// minus one: the shovel, kind 2, is at index 1. A new tool must be added at the same place in the
// enum and in both lists, and the bounds in GetToolKind, GetToolName and GetToolOutlineName must
// follow.
const char* const kToolNames[] = {"key", "shovel", "pickax", "match_stick"};
const char* const kToolOutlines[] = {"key_outline", "shovel_outline", "pickax_outline", "match_stick_outline"};

} // namespace

// The steps depend on their order: overlays must exist before paths and obstacles are written into
// them, figures must be filled in before earth can be put on them, and positions are set once the
// last items are in place. Bad figure counts, oversized maps and failed fills end in an exception.
void CGameField::LoadFromMap(const CLevelDesc* level, const CSubLevelDesc* subLevel, float originX, float originY,
                             IFieldMap* map)
{
    // 1. The turn state of the sub-level.
    m_stuck = false;
    m_removalWaves = 0;
    m_selectionActive = m_swapping = m_swapBack = false;
    m_needRematch = false;
    m_idleTime = 1.0;
    m_bonusCounts.clear();
    m_level = level;
    m_subLevel = subLevel;
    m_origin = {originX, originY};
    m_map = map;
    // Taken before this sub-level adds relics of its own; IsSubLevelWon adds this number to the
    // sub-level's relic goal.
    m_relicsCarried = m_relicsPlaced;
    // The fill draws from 0 .. 2N - 3 and picks a figure other than two
    // others: fewer than two kinds would be an empty range (a modulo of
    // zero) and could never avoid a run.
    if (!subLevel || subLevel->GetFigureCount() < 2)
        throw Engine::CException(Engine::FormatString("Map file '%s': the sub-level needs at least two figure kinds",
                                                      map->GetFileName().c_str()));

    // 2. Required layers and the board's size.
    IFieldMapLayer& background = map->GetLayer("background");
    IFieldMapLayer& figures = map->GetLayer("figures");
    IFieldMapLayer& locks = map->GetLayer("locks");
    // Checked before Resize, so the board is never given a size beyond kMaxSize or below zero.
    if (background.GetWidth() > kMaxSize || background.GetHeight() > kMaxSize || background.GetWidth() < 0 ||
        background.GetHeight() < 0)
        throw Engine::CException(Engine::FormatString("Map file '%s' is larger than %d x %d cells",
                                                      map->GetFileName().c_str(), kMaxSize, kMaxSize));
    Resize(background.GetWidth(), background.GetHeight());
    m_map = map;
    m_backgroundLayer = &background;
    m_figuresLayer = &figures;
    m_cellSize = {float(background.GetCellWidth()), float(background.GetCellHeight())};
    // Stays null on a board without sprites, and every overlay below is then given null.
    m_selectionSprite = m_figureSprites ? m_figureSprites->GetSprite("selection") : nullptr;

    // 3. An overlay for every cell.
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CAnimSprite* back = background.GetCellSprite(col, row);
            // The lock sprite's frame count becomes the cell's lock count, so the map's choice of
            // sprite decides how many levels must be removed.
            Engine::ref_ptr<CFieldStaticItem> overlay(new CFieldStaticItem(locks.GetCellSprite(col, row), back));
            overlay->SetSelectionSprite(m_selectionSprite);
            // The background layer defines the board's shape: a cell without a background sprite
            // is a hole. It still gets an overlay, so later loops find one in every cell.
            overlay->SetHole(back == nullptr);
            SetOverlay(col, row, overlay.get_raw());
        }
    }

    // 4. Optional layers; a path needs its key points.
    m_relicAreaLayer = map->FindLayer("relic_area");
    m_itemsLayer = map->FindLayer("items");
    m_bonusAreaLayer = map->FindLayer("bonus_area");
    m_walkers.clear();
    m_pickedTools.clear();
    m_toolPanel.clear();
    m_selectedTool.Reset();
    ResetToolSlots();
    // Needs the overlays of step 3, since BuildPath stores its pieces in them. The walkers of the
    // previous map were dropped above, so the indices start again at 0.
    if (IFieldMapLayer* way = map->FindLayer("way"))
        BuildPath(0, *way, map->GetLayer("way_key_points"), "girl");
    // The second path takes index 1 only when the first exists; on a map with "way2" alone its
    // walker gets index 0.
    if (IFieldMapLayer* way2 = map->FindLayer("way2"))
        BuildPath(map->FindLayer("way") ? 1 : 0, *way2, map->GetLayer("way2_key_points"), "boy");

    // 5 - 7. The fill does not count as playing time.
    Engine::CStopwatch& stopwatch = Engine::CStopwatch::GetInstance();
    // The fill may need many passes. If it takes 40000 microseconds, the stopwatch's start is
    // moved by the same 40000, so the elapsed time reads as if the fill had taken none.
    const uint64_t t0 = stopwatch.GetElapsedMicroseconds();
    Fill(figures);
    const uint64_t t1 = stopwatch.GetElapsedMicroseconds();
    if (t1 > t0)
        stopwatch.ShiftStart(t1 - t0);

    // 8. Stones come from the items layer.
    m_stones.clear();

    // 9. Relic lattices.
    if (m_relicAreaLayer) {
        for (int col = 0; col < m_cols; ++col)
            for (int row = 0; row < m_rows; ++row)
                if (CFieldStaticItem* overlay = GetOverlay(col, row))
                    if (m_relicAreaLayer->IsCellNamed(col, row, "lattice"))
                        overlay->SetRelicLattice(true);
    }

    // 10. The items layer: earth and the overlays' obstacles.
    if (m_itemsLayer) {
        for (int col = 0; col < m_cols; ++col) {
            for (int row = 0; row < m_rows; ++row) {
                // A cell without a name keeps the defaults of its new overlay: no obstacle, no
                // door and no tool.
                const char* name = m_itemsLayer->GetCellName(col, row);
                if (!name)
                    continue;
                // Earth lies on an item, so this has to run after Fill; a named cell without an
                // item gets none.
                if (CFieldItem* item = GetItem(col, row))
                    item->SetEarth(std::strcmp(name, "earth") == 0);
                // Called for every named cell; names outside the stone table add nothing.
                if (GetOverlay(col, row))
                    AddStone(name, col, row);
                if (CFieldStaticItem* overlay = GetOverlay(col, row)) {
                    // Each flag is set from the same name, so a cell gets at most one of these
                    // obstacles. "door" gives a closed door and clears stone block, fire, dynamite
                    // and tool; "key" sets the hidden tool alone.
                    overlay->SetStoneBlock(std::strcmp(name, "stone") == 0);
                    overlay->SetFire(std::strcmp(name, "fire") == 0);
                    overlay->SetDynamite(std::strcmp(name, "dynamite") == 0);
                    const bool door = std::strcmp(name, "door") == 0;
                    overlay->SetDoor(door);
                    overlay->SetDoorClosed(door);
                    overlay->SetHiddenTool(GetToolKind(name));
                }
            }
        }
    }

    // 11 - 13. Item sprites, glass cubes, positions.
    for (int col = 0; col < m_cols; ++col) {
        for (int row = 0; row < m_rows; ++row) {
            // Fill creates figures only, so glass cubes are put in here. They must be in place
            // before the next loop, which gives every item its position.
            if (figures.IsCellNamed(col, row, "glass_cube")) {
                Engine::ref_ptr<CFieldItem> glass(new CFieldItem(this, kGlassBase));
                glass->SetSprite(figures.GetCellSprite(col, row));
                SetItem(col, row, glass.get_raw());
            }
        }
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            // PrepareItem looks up sprites for figures only, so a glass cube keeps the sprite it
            // got from the map and receives just its position.
            if (CFieldItem* item = GetItem(col, row))
                PrepareItem(*item, col, row);
            // The top left corner of the cell: with an origin of 100 and cells 40 wide, column 3
            // starts at x = 220. PrepareItem uses the same formula, so item and overlay line up.
            const CVector2 corner{originX + float(col) * m_cellSize.x, originY + float(row) * m_cellSize.y};
            GetOverlay(col, row)->SetPosition(corner.x, corner.y);
        }
    }

    // 14. Bonus counts: created and used per kind.
    for (int k = 0; k < subLevel->GetBonusCount(); ++k)
        m_bonusCounts.emplace_back(0, 0);

    // 15. The sub-level's starting bonuses on the board. The count is the
    // level file's, any number: once no cell is left for one, the rest are
    // counted as made (later bonuses are limited by that count) but not
    // looked for, cell by cell, one at a time.
    for (int k = 0; k < subLevel->GetBonusCount(); ++k) {
        // m_bonusCounts must already have an entry for each kind, as the code below indexes it by
        // k.
        const int start = subLevel->GetBonus(k).start;
        for (int i = 0; i < start; ++i) {
            if (!AddBonus(k, false)) {
                // Adds the calls that are no longer made: with start 5 and the first failure at i
                // = 2, the calls for 3 and 4 are left out and 5 - 2 - 1 = 2 is added.
                m_bonusCounts[size_t(k)].first += start - i - 1;
                break;
            }
        }
    }
}

namespace {

// A path piece by its sprite name, with the offsets from its cell to the two neighbours it joins.
// Rows grow downwards, so {0, 1} is the cell below.
struct SPiece
{
    const char* name;
    CPoint first;
    CPoint second;
};

// "way_left_bottom" joins the cell at column - 1 with the one at row + 1. Which offset is listed
// first does not fix the walking direction: TracePath swaps the two ends where the path runs the
// other way.
const SPiece kPieces[] = {
    {"way_start_left", {-1, 0}, {1, 0}},   {"way_start_top", {0, -1}, {0, 1}},   {"way_start_right", {1, 0}, {-1, 0}},
    {"way_start_bottom", {0, 1}, {0, -1}}, {"way_left_right", {-1, 0}, {1, 0}},  {"way_top_bottom", {0, -1}, {0, 1}},
    {"way_left_bottom", {-1, 0}, {0, 1}},  {"way_right_bottom", {1, 0}, {0, 1}}, {"way_left_top", {-1, 0}, {0, -1}},
    {"way_right_top", {1, 0}, {0, -1}},
};

} // namespace

// Works in three steps: the layers are copied into the way cells of the overlays, TracePath turns
// those into the walker's ordered points, and the points are then marked with the levers beside
// them.
void CGameField::BuildPath(int index, const IFieldMapLayer& path, const IFieldMapLayer& keyPoints, const char* name)
{
    // These values stay in use when the key point layer names no start or finish: the trace then
    // begins at, or aims for, the top left cell.
    CPoint start{0, 0};
    CPoint finish{0, 0};
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!overlay)
                continue;
            // A fresh record for every cell, also off the path, so that no visited mark or offset
            // is left from earlier data.
            CWayCell way;
            bool keyPoint = false;
            if (keyPoints.IsCellNamed(col, row, "way_start")) {
                start = {col, row};
                keyPoint = true;
            } else if (keyPoints.IsCellNamed(col, row, "way_finish")) {
                finish = {col, row};
                keyPoint = true;
            }
            if (CAnimSprite* piece = path.GetCellSprite(col, row)) {
                for (const SPiece& p : kPieces) {
                    if (std::strcmp(piece->GetName(), p.name) == 0) {
                        way.entryX = p.first.x;
                        way.entryY = p.first.y;
                        way.exitX = p.second.x;
                        way.exitY = p.second.y;
                    }
                }
                // Every sprite in the path layer puts its cell on the path, even one whose name is
                // not in kPieces. Such a cell keeps zero offsets and no piece, so a trace that
                // enters it finds only the cell itself, already visited, and ends there.
                way.onPath = true;
                if (way.entryX != 0 || way.entryY != 0)
                    way.piece = piece;
            }
            // The start and finish markers are kept as coordinates only; other key point sprites
            // are stored with the cell.
            if (!keyPoint)
                way.keyPoint = keyPoints.GetCellSprite(col, row);
            overlay->GetWayCell(index) = way;
        }
    }
    // The walker must be in the list before TracePath runs, because TracePath finds it there by
    // its index.
    m_walkers.push_back(Engine::ref_ptr<CWalker>(new CWalker(this, index, name, start, finish, m_gameSprites)));
    TracePath(index, start, start);
    CWalker& walker = *m_walkers.back();
    for (CPathPoint& point : walker.GetPoints()) {
        // A lever stands in the same row, directly left or right of a path cell. One lever can
        // mark several points, and a point with levers on both sides can have both flags set.
        for (int side : {-1, 1}) {
            const int col = point.cell.x + side;
            if (!IsInside(col, point.cell.y))
                continue;
            if (path.IsCellNamed(col, point.cell.y, "lever_left"))
                point.leverLeft = true;
            if (path.IsCellNamed(col, point.cell.y, "lever_right"))
                point.leverRight = true;
        }
    }
}

// Follows the way cells from the given cell and appends each to the walker's points, until the
// finish is reached or no unvisited path cell follows. In the second case the points collected so
// far remain.
void CGameField::TracePath(int index, CPoint /*previous*/, CPoint cell)
{
    CWalker* walker = nullptr;
    for (const auto& w : m_walkers)
        if (w->GetIndex() == index)
            walker = w.get_raw();
    // Iterative: a path visits every cell at most once.
    while (walker && IsInside(cell.x, cell.y) && GetOverlay(cell.x, cell.y)) {
        CWayCell& way = GetOverlay(cell.x, cell.y)->GetWayCell(index);
        // Marked before the neighbours are looked at: this keeps the trace from turning back and
        // guarantees that the loop ends, even on a circular path.
        way.visited = true;
        // Added before the finish test, so the finish is itself the last point.
        walker->GetPoints().push_back({cell, false, false, 0.0f});
        if (cell == walker->GetFinish())
            return;
        auto continues = [this, index](CPoint c) {
            if (!IsInside(c.x, c.y) || !GetOverlay(c.x, c.y))
                return false;
            const CWayCell& w = GetOverlay(c.x, c.y)->GetWayCell(index);
            return w.onPath && !w.visited;
        };
        const CPoint a{cell.x + way.entryX, cell.y + way.entryY};
        const CPoint b{cell.x + way.exitX, cell.y + way.exitY};
        CPoint next;
        // If the path goes on through the entry side, the piece is being walked against its table
        // order. A "way_left_right" piece walked from right to left has entry {-1, 0}; after the
        // swap its entry is {1, 0} and its exit {-1, 0}, so the exit points to the next cell. If
        // both sides are open, the entry side wins.
        if (continues(a)) {
            way.Swap();
            next = a;
        } else if (continues(b)) {
            next = b;
        } else {
            return;
        }
        cell = next;
    }
}

// The cell must have an overlay. A slot is taken only once a tool is known to be there, so a cell
// without one uses up none.
void CGameField::PickUpTool(CPoint cell)
{
    CFieldStaticItem* overlay = GetOverlay(cell.x, cell.y);
    const int kind = overlay->GetHiddenTool();
    if (kind == kToolNone)
        return;
    const int slot = TakeToolSlot();
    CAnimSprite* sprite = m_figureSprites ? m_figureSprites->GetSprite(GetToolName(kind)) : nullptr;
    CAnimSprite* outline = m_gameSprites ? m_gameSprites->GetSprite(GetToolOutlineName(kind)) : nullptr;
    // The tool starts at the cell's drawing position and is given the position of its slot as
    // well.
    m_toolPanel.push_back(Engine::ref_ptr<CCollectedTool>(new CCollectedTool(
        this, kind, {overlay->GetX(), overlay->GetY()}, GetToolSlotPos(slot), slot, sprite, outline)));
    m_pickedTools.push_back(kind);
    // Cleared before the observer is told, so picking up at the same cell again finds nothing.
    overlay->SetHiddenTool(kToolNone);
    if (m_observer)
        m_observer->OnToolPicked(kind);
}

const char* CGameField::GetToolName(int kind)
{
    // Null for kToolNone and for any kind outside the enum.
    return kind >= kToolKey && kind <= kToolMatchStick ? kToolNames[kind - 1] : nullptr;
}

const char* CGameField::GetToolOutlineName(int kind)
{
    return kind >= kToolKey && kind <= kToolMatchStick ? kToolOutlines[kind - 1] : nullptr;
}

int CGameField::GetToolKind(const char* name)
{
    // The index plus one is the EHiddenTool value: "pickax" at index 2 gives 3. A null or unknown
    // name gives kToolNone.
    for (int i = 0; i < 4; ++i)
        if (name && std::strcmp(name, kToolNames[i]) == 0)
            return i + 1;
    return kToolNone;
}

// Adds at most one stone, as the names in the table differ. The items layer must be set, since the
// spring lookup reads it.
void CGameField::AddStone(const char* name, int col, int row)
{
    static const struct
    {
        const char* name;
        int size;
        CPoint direction;
    } kStones[] = {{"stone0_left", 2, {-1, 0}}, {"stone0_right", 2, {1, 0}}, {"stone0_bottom", 2, {0, 1}},
                   {"stone1_left", 1, {-1, 0}}, {"stone1_right", 1, {1, 0}}, {"stone1_bottom", 1, {0, 1}}};
    for (const auto& kind : kStones) {
        if (std::strcmp(name, kind.name) != 0)
            continue;
        CAnimSprite* sprite = m_gameSprites ? m_gameSprites->GetSprite(kind.size == 2 ? "stone0" : "stone1") : nullptr;
        Engine::ref_ptr<CStone> stone(new CStone(this, kind.size, kind.size, kind.direction, {col, row}, sprite));
        if (kind.size == 1) {
            // The cell on the side away from the stone's direction: for "stone1_right" at column 4
            // it is column 3 of the same row. Only stones of size 1 are checked for a spring.
            const CPoint behind{col - kind.direction.x, row - kind.direction.y};
            if (IsInside(behind.x, behind.y) && m_itemsLayer->IsCellNamed(behind.x, behind.y, "spring"))
                stone->SetSpring(m_gameSprites ? m_gameSprites->GetSprite("spring") : nullptr);
        }
        m_stones.push_back(stone);
        return;
    }
}

// Origin, cell size and sub-level must be set before this is called. A figure's type is also its
// index in the sub-level's figure list, hence the range test before the name is read.
void CGameField::PrepareItem(CFieldItem& item, int col, int row)
{
    if (m_figureSprites && m_subLevel && item.IsFigure() && item.GetType() < m_subLevel->GetFigureCount())
        item.LookUpSprites(*m_figureSprites, m_subLevel->GetFigure(item.GetType()).c_str());
    item.SetPosition(m_origin.x + float(col) * m_cellSize.x, m_origin.y + float(row) * m_cellSize.y);
}

// Fills the whole board at random and keeps the result only if it has no ready match and offers a
// move; otherwise all figures are drawn anew.
void CGameField::Fill(const IFieldMapLayer& figures)
{
    Engine::CRandom& random = Engine::CRandom::GetInstance();
    const int n = m_subLevel->GetFigureCount();
    for (int pass = 0;; ++pass) {
        // Tests the arrangement of the pass before, so pass 0 skips it. Standing ahead of the
        // limit, it also gives the last permitted arrangement its test before the exception.
        if (pass > 0 && !FindMatches() && HasMove())
            return;
        // Some maps admit no arrangement without a run and with a move.
        if (pass >= kMaxFillPasses)
            throw Engine::CException(Engine::FormatString("Map file '%s': no fill without a ready match and with a "
                                                          "move after %d passes",
                                                          m_map->GetFileName().c_str(), kMaxFillPasses));
        int left = random.Range(0, n - 1);
        for (int col = 0; col < m_cols; ++col) {
            int up = random.Range(0, n - 1);
            for (int row = 0; row < m_rows; ++row) {
                // With 5 kinds the draw is 0 to 7. The values 0 to 4 are used as they are and may
                // repeat left or up; 5 to 7 become 0 to 2 and are moved on past both. A draw of 6
                // with left 1 and up 2 becomes 1, then 2, then 3. Runs are thus made rarer, not
                // ruled out, which is why FindMatches has to check the result.
                int fig = random.Range(0, 2 * n - 3);
                if (fig >= n) {
                    fig -= n;
                    // With two kinds, left and up may exclude both: the
                    // search stops after one round instead of spinning.
                    for (int tries = 0; tries < n && (fig == left || fig == up); ++tries)
                        fig = (fig + 1) % n;
                }
                // The figures layer only tells where figures go and which of them start locked;
                // the kind is always drawn here. Cells with any other name get no figure.
                const bool plain = figures.IsCellNamed(col, row, "figures_area");
                const bool locked = figures.IsCellNamed(col, row, "figures2_area");
                if (plain || locked) {
                    Engine::ref_ptr<CFieldItem> item(new CFieldItem(this, fig));
                    item->SetLocked(locked);
                    SetItem(col, row, item.get_raw());
                }
                // Updated even when the cell got no item, so the next row is compared with the
                // last draw and not with the last figure placed.
                up = fig;
            }
            left = up;
        }
    }
}

} // namespace Game
