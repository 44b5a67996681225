/*
 * Holds the board of a match-three game: a grid of items and a second grid of overlays for the
 * same cells. Resize empties the board through Clear before it sets a new size. SetItem and
 * SetOverlay count every change they make, and FindMoves uses that count to tell when its cached
 * copy of the grids is out of date. FindMatches marks the runs that already stand, while FindMoves
 * looks for swaps that would make one. Around these are cell lookups, region searches for the
 * tools, sounds, effects and the slots of the tool panel.
 */
#include "game/board/GameField.h"

#include "engine/core/Exception.h"
#include "engine/sound/Sample.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>

namespace Game {

// The place in this table is also the place in m_sounds, and each name is both the key PlaySound
// compares and the file name under ogg/fx. The list must hold exactly kSampleCount names: a
// shorter one would end in null pointers, which strcmp cannot take.
const char* const CGameField::kSampleNames[kSampleCount] = {"lattice",
                                                            "match",
                                                            "mismatch",
                                                            "select",
                                                            "collision",
                                                            "amulet_piece_fly",
                                                            "amulet_piece_use",
                                                            "bonus_cancel",
                                                            "bonus_ham",
                                                            "bonus_lightning",
                                                            "bonus_select",
                                                            "match_unlock",
                                                            "glass",
                                                            "glass2",
                                                            "girl_go",
                                                            "girl_happy",
                                                            "boy_happy",
                                                            "girl_lever",
                                                            "door_open",
                                                            "spring",
                                                            "stone_roll",
                                                            "stone_fly",
                                                            "match_stick",
                                                            "shovel",
                                                            "pickax",
                                                            "dynamite_explosion",
                                                            "bonus_fly",
                                                            "amulet_portal",
                                                            "hint",
                                                            "hint_match",
                                                            "bonus_life"};

// Same order as m_fonts, which the constructor fills by index.
const char* const CGameField::kFontNames[3] = {"game_score_font", "game_main_font", "game_hint_font"};

// Rows are counted downwards, so up is -1 in y. An unknown direction gives no movement at all.
CPoint GetDirectionOffset(int direction)
{
    switch (direction) {
    case kDirLeft:
        return {-1, 0};
    case kDirRight:
        return {1, 0};
    case kDirUp:
        return {0, -1};
    case kDirDown:
        return {0, 1};
    default:
        return {0, 0};
    }
}

// Collects what the board needs from the services. Each service is optional: a missing one leaves
// its members unset, and the board then runs without those effects, sounds or pictures.
CGameField::CGameField(IGameFieldHost* host, const CGameFieldServices* services, const CGameSettings* settings,
                       float toolPanelX, float toolPanelY)
    : m_host(host), m_settings(settings), m_toolPanelPos{toolPanelX, toolPanelY}
{
    if (!services)
        return;
    m_resources = services->resources;
    m_figureSprites = services->figureSprites;
    m_gameSprites = services->gameSprites;
    if (services->particles) {
        m_effectManager = new Engine::Particles::CLumoFileLocalManager(services->particles);
        m_effects = m_effectManager->LoadFile("lumo/game.elumo");
        m_effectManager->CreateDeviceObjects();
    }
    if (services->sound) {
        m_samples = new Engine::Sound::CSampleLocalManager(services->sound);
        // The first name gives "ogg/fx/lattice.ogg".
        for (int i = 0; i < kSampleCount; ++i)
            m_sounds[size_t(i)] = m_samples->GetSample(Engine::FormatString("ogg/fx/%s.ogg", kSampleNames[i]), 1);
    }
    if (IGameFieldResources* resources = services->resources) {
        for (int i = 0; i < 3; ++i)
            m_fonts[i] = resources->CreateFont(kFontNames[i]);
        // Tiles are listed in layer order, so at the start a tile's place equals its index.
        // PlaceRelic takes from this list and ResetRelicTiles depends on the order.
        m_relicTileCount = resources->GetLevelLayerObjectCount("relic_tiles");
        for (int i = 0; i < m_relicTileCount; ++i)
            m_relicTiles.push_back(MakeRelicTile(i));
        m_relicDoneHome = resources->GetLevelObjectCenter("relic_done", "relic_done");
        m_relicDoneSprite = resources->GetLevelNamedObjectSprite("relic_done", "relic_done");
    }
    m_relicDonePos = m_relicDoneHome;
}

// Makes one tile from its index alone, which lets ResetRelicTiles rebuild a used tile later.
// Without resources the tile has an index but no sprite, so the list still has its right length.
Engine::ref_ptr<CUncollectedRelic> CGameField::MakeRelicTile(int index) const
{
    if (!m_resources)
        return Engine::ref_ptr<CUncollectedRelic>(new CUncollectedRelic(index, nullptr));
    return Engine::ref_ptr<CUncollectedRelic>(
        new CUncollectedRelic(index, m_resources->GetLevelObjectSprite("relic_tiles", index),
                              m_resources->GetLevelObjectRect("relic_tiles", index)));
}

CGameField::~CGameField()
{
    // Clearing first closes anything the board opened, so nothing it made
    // outlives it.
    Clear();
}

// Empties the board and stops what was running on it. Relic tiles and collected relics are not
// touched, and bonuses stay in their panel, while stones, walkers and tools are dropped.
void CGameField::Clear()
{
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            m_items[size_t(Index(col, row))].Reset();
            m_overlays[size_t(Index(col, row))].Reset();
        }
    }
    // The size may be zeroed only after the loop, which needs it to reach the cells.
    m_cols = m_rows = 0;
    // The cells were reset directly, without SetItem, so the change has to be counted by hand.
    CountCellChange();
    m_fallingColumns.clear();
    m_flyingScores.clear();
    // A bonus on its way somewhere is put back, since its target on this board is gone.
    for (const auto& bonus : m_bonusPanel)
        bonus->PlaceInSlot();
    m_selectedBonus.Reset();
    m_stones.clear();
    m_walkers.clear();
    // The flame has to be stopped first: after the reset the board can no longer reach it.
    if (m_selectedTool && m_selectedTool->GetFlame())
        m_selectedTool->GetFlame()->SetEmitting(false);
    m_selectedTool.Reset();
    m_toolPanel.clear();
    StopFireEffects(false);
    CloseAllHints(-1.0);
    m_selectionActive = m_swapping = m_swapBack = false;
    m_swapCurve.Reset();
    // A removal left running would end a wave on the next board.
    m_destroyCurve.Reset();
    m_highlightClock.Reset();
    m_moveHighlighted = false;
    // A portal left opening would end on the next board.
    m_portalClock.Reset();
    m_portalAnim.Reset();
    m_portalCurves.clear();
    m_map = nullptr;
    m_backgroundLayer = m_figuresLayer = m_relicAreaLayer = m_itemsLayer = m_bonusAreaLayer = nullptr;
    if (m_host) {
        m_host->SetCursorFlag(true);
        m_host->RaiseReloadFlag();
    }
}

// Takes the reference itself and empties it, so a second call on the same dialog does nothing.
void CGameField::CloseDialog(Engine::ref_ptr<IFieldHintDialog>& dialog)
{
    if (dialog) {
        dialog->Close();
        dialog.Reset();
    }
}

// Starts an effect and lets go of it; nothing here stops it later. Without an effects file, or
// when no emitter comes back, the call has no result.
void CGameField::StartEffect(const char* name, const CVector2& position, double time)
{
    if (!m_effects)
        return;
    Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> effect = m_effects->CreateEmitter(name, float(time));
    if (effect)
        effect->SetPosition(position);
}

bool CGameField::IsAnyStoneMoving() const
{
    for (const auto& stone : m_stones)
        if (stone->IsMoving())
            return true;
    return false;
}

// One pull does one thing: it releases the last stone in the list that still waits, and only when
// none waits does it open lattices.
void CGameField::OnLeverPulled(double time)
{
    // A stone whose roll has started is never released again: a second
    // release would restart it from its first cell.
    for (auto it = m_stones.rbegin(); it != m_stones.rend(); ++it) {
        CStone& stone = **it;
        if (!stone.IsFinished() && !stone.IsReleased() && !stone.HasStarted()) {
            stone.ReleaseStone();
            return;
        }
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!overlay || !overlay->HasRelicLattice())
                continue;
            overlay->SetRelicLattice(false);
            StartEffect("lattice", GetCellCenter(col, row), time);
            PlaySound("lattice");
            // Leaves the column loop only, so a pull opens the first lattice of every row.
            break;
        }
    }
}

// The observer knows a stone by its place in m_stones, so the pointer is turned into that index.
void CGameField::NotifyStoneStarted(const CStone* stone)
{
    if (!m_observer)
        return;
    for (size_t i = 0; i < m_stones.size(); ++i)
        if (m_stones[i].get_raw() == stone)
            m_observer->OnStoneStarted(int(i), stone->GetDistance());
}

// A cell is done when it is a hole or has no locks left. A cell without an overlay counts as not
// done, and a board of no cells counts as cleared.
bool CGameField::AreAllCellsCleared() const
{
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!overlay || !(overlay->IsHole() || overlay->GetLockCount() < 1))
                return false;
        }
    }
    return true;
}

// Looks the name up by text. The observer hears of every call, also for a name outside the table
// or a sample that was not loaded.
void CGameField::PlaySound(const char* name)
{
    for (int i = 0; i < kSampleCount; ++i) {
        if (std::strcmp(kSampleNames[i], name) != 0)
            continue;
        if (Engine::Sound::CSample* sample = m_sounds[size_t(i)].get_raw())
            sample->PlayOnce();
        break;
    }
    if (m_observer)
        m_observer->OnSound(name);
}

void CGameField::Resize(int cols, int rows)
{
    assert(cols >= 0 && rows >= 0 && cols <= kMaxSize && rows <= kMaxSize);
    // Clear must run while the old size is still set, because it walks the old cells and then
    // zeroes the size.
    Clear();
    m_cols = cols;
    m_rows = rows;
    // Clear has counted a change already, but the cached move view depends on the size too, so the
    // new size counts as one more.
    CountCellChange();
}

// With cells 40 wide and the origin at 10, column 2 has its centre at 2.5 * 40 + 10 = 110.
CVector2 CGameField::GetCellCenter(int col, int row) const
{
    return {(float(col) + 0.5f) * m_cellSize.x + m_origin.x, (float(row) + 0.5f) * m_cellSize.y + m_origin.y};
}

// Stores an item in a cell, or empties it when given null. Going through here matters: a change
// that is not counted would leave FindMoves working on old keys.
void CGameField::SetItem(int col, int row, CFieldItem* item)
{
    assert(IsInside(col, row));
    m_items[size_t(Index(col, row))] = item;
    CountCellChange();
}

void CGameField::SetOverlay(int col, int row, CFieldStaticItem* overlay)
{
    assert(IsInside(col, row));
    m_overlays[size_t(Index(col, row))] = overlay;
    CountCellChange();
}

// Uses the item's own position, not its cell, so the rectangle follows an item that is moving. The
// cell must hold an item.
Engine::Geometry::CFloatRect CGameField::GetItemRect(int col, int row) const
{
    const CFieldItem* item = GetItem(col, row);
    return {item->GetX(), item->GetY(), item->GetX() + m_cellSize.x, item->GetY() + m_cellSize.y};
}

Engine::Geometry::CFloatRect CGameField::GetOverlayRect(int col, int row) const
{
    const CFieldStaticItem* overlay = GetOverlay(col, row);
    return {overlay->GetX(), overlay->GetY(), overlay->GetX() + m_cellSize.x, overlay->GetY() + m_cellSize.y};
}

// Finds the cell whose item is drawn under the point, which for a moving item can differ from the
// grid. Edges belong to both neighbours: the break ends only the row, so the leftmost hit in a row
// and the lowest row win. With cells of 40 and the origin at 0, point (40, 40) gives {0, 1}. When
// nothing is hit, cell keeps its old value.
bool CGameField::FindItemCellAt(const CVector2& point, CPoint& cell) const
{
    bool found = false;
    for (int row = 0; row < m_rows; ++row) {
        // The columns of a row lie side by side in memory, so one pointer serves the whole row.
        const auto* items = &m_items[size_t(Index(0, row))];
        for (int col = 0; col < m_cols; ++col) {
            const CFieldItem* item = items[col].get_raw();
            if (item && item->GetX() <= point.x && point.x <= item->GetX() + m_cellSize.x && item->GetY() <= point.y &&
                point.y <= item->GetY() + m_cellSize.y) {
                cell = {col, row};
                found = true;
                break;
            }
        }
    }
    return found;
}

// Works as FindItemCellAt does, with the same choice on shared edges, but on the overlays.
bool CGameField::FindOverlayCellAt(const CVector2& point, CPoint& cell) const
{
    bool found = false;
    for (int row = 0; row < m_rows; ++row) {
        const auto* overlays = &m_overlays[size_t(Index(0, row))];
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = overlays[col].get_raw();
            if (overlay && overlay->GetX() <= point.x && point.x <= overlay->GetX() + m_cellSize.x &&
                overlay->GetY() <= point.y && point.y <= overlay->GetY() + m_cellSize.y) {
                cell = {col, row};
                found = true;
                break;
            }
        }
    }
    return found;
}

// ---- matching ----

bool CGameField::MakesRun(CPoint a, CPoint b, CPoint c) const
{
    // The negative test comes first, as three cells that match nothing would otherwise agree on -1
    // and pass as a run.
    const int first = CellMatchKey(GetItem(a.x, a.y), GetOverlay(a.x, a.y));
    return first >= 0 && CellMatchKey(GetItem(b.x, b.y), GetOverlay(b.x, b.y)) == first &&
        CellMatchKey(GetItem(c.x, c.y), GetOverlay(c.x, c.y)) == first;
}

// Marks every item that stands in a run and says whether there is one. While columns are still
// falling it returns at once and leaves the items' earlier marks as they are.
bool CGameField::FindMatches()
{
    if (!m_fallingColumns.empty())
        return false;
    // Runs are counted from the top and from the left on match keys (-1:
    // the item matches nothing), so a run's end holds its full length; each
    // end met spreads its length over the run, and the longest end of a run
    // comes last, so every member holds the run's length in its direction.
    // Runs of one direction never share a cell, so spreading as the cells
    // are met in reading order gives what a pass per column would. The
    // items are written once at the end.
    std::array<int16_t, kMaxSize * kMaxSize> key;
    // These arrays start unset, which is fine because reading order fills the cells above and to
    // the left before they are read.
    std::array<int16_t, kMaxSize * kMaxSize> runH;
    std::array<int16_t, kMaxSize * kMaxSize> runV;
    std::array<uint8_t, kMaxSize * kMaxSize> matched;
    bool found = false;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const size_t i = size_t(Index(col, row));
            const CFieldItem* item = m_items[i].get_raw();
            const int16_t k = int16_t(MatchKey(item));
            key[i] = k;
            matched[i] = 0;
            // The grid is stored with kMaxSize cells per row whatever the board's width, so the
            // cell above is kMaxSize back.
            const int v = row > 0 && k >= 0 && key[i - kMaxSize] == k ? runV[i - kMaxSize] + 1 : 1;
            const int h = col > 0 && k >= 0 && key[i - 1] == k ? runH[i - 1] + 1 : 1;
            runV[i] = int16_t(v);
            runH[i] = int16_t(h);
            // If kMinRun is 3, four equal keys in a row count 1, 2, 3, and the third cell rewrites
            // all three as 3. The fourth reads 3, becomes 4 and rewrites all four as 4.
            if (h >= kMinRun) {
                for (int g = 0; g < h; ++g) {
                    matched[i - size_t(g)] = 1;
                    runH[i - size_t(g)] = int16_t(h);
                }
                found = true;
            }
            if (v >= kMinRun) {
                for (int g = 0; g < v; ++g) {
                    matched[i - size_t(g * kMaxSize)] = 1;
                    runV[i - size_t(g * kMaxSize)] = int16_t(v);
                }
                found = true;
            }
        }
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const size_t i = size_t(Index(col, row));
            // Every item is written, also those outside a run, which clears marks from an earlier
            // call.
            if (CFieldItem* item = m_items[i].get_raw()) {
                // In a run shorter than kMinRun the items keep their running count, such as 1 and
                // 2 for a pair, so only the matched flag tells whether they belong to a run.
                item->SetRunH(runH[i]);
                item->SetRunV(runV[i]);
                item->SetMatched(matched[i] != 0);
            }
        }
    }
    return found;
}

namespace {

// One swap pattern, relative to the loop position (c, r): the dragged
// item's cell and direction, and the three cells that must make a run.
struct SPattern
{
    // One of the three run cells is always the source, since the dragged item's key is read where
    // it lies now. The cell it moves to is not among them and follows from dir.
    int srcC, srcR, dir, aC, aR, bC, bR, cC, cR;
};

// Loop kinds: every row with columns 1 .. cols-2, or rows 1 .. rows-2 with
// every column. Each pattern's guard is exactly "the source is on the
// board".
struct SFamily
{
    // Says which of the two loop kinds applies; count is the number of patterns in use, as the
    // array has room for four.
    bool innerColumns;
    int count;
    SPattern patterns[4];
};

// The first two families drop an item into the gap between two others, the next two bring it in
// from the side to the end of a pair, and the last two push it straight along the line. For the
// first pattern at loop cell (3, 2), the keys at (2, 2), (3, 1) and (4, 2) must agree, and the
// move is (3, 1) down.
constexpr SFamily kFamilies[] = {
    {true, 2, {{0, -1, kDirDown, -1, 0, 0, -1, 1, 0}, {0, 1, kDirUp, -1, 0, 0, 1, 1, 0}}},
    {false, 2, {{-1, 0, kDirRight, 0, -1, -1, 0, 0, 1}, {1, 0, kDirLeft, 0, -1, 1, 0, 0, 1}}},
    {true,
     4,
     {{1, -1, kDirDown, -1, 0, 0, 0, 1, -1},
      {1, 1, kDirUp, -1, 0, 0, 0, 1, 1},
      {-1, -1, kDirDown, -1, -1, 0, 0, 1, 0},
      {-1, 1, kDirUp, -1, 1, 0, 0, 1, 0}}},
    {false,
     4,
     {{-1, 1, kDirRight, 0, -1, 0, 0, -1, 1},
      {1, 1, kDirLeft, 0, -1, 0, 0, 1, 1},
      {-1, -1, kDirRight, -1, -1, 0, 0, 0, 1},
      {1, -1, kDirLeft, 1, -1, 0, 0, 0, 1}}},
    {true, 2, {{-2, 0, kDirRight, -2, 0, 0, 0, 1, 0}, {2, 0, kDirLeft, -1, 0, 0, 0, 2, 0}}},
    {false, 2, {{0, -2, kDirDown, 0, -2, 0, 0, 0, 1}, {0, 2, kDirUp, 0, -1, 0, 0, 0, 2}}},
};

} // namespace

// Rebuilds the cached grids that FindMoves reads, but only when the cells have changed. It is
// const because the view is derived from the cells and adds nothing to the board's state.
void CGameField::RefreshMoveView() const
{
    const uint64_t revision = GetCellRevision();
    // The flag covers the first call, when the stored revision means nothing yet and could equal
    // the current one by chance.
    if (m_moveViewValid && m_moveViewRevision == revision)
        return;
    // The grids turned into what the patterns ask, so each pattern is a few
    // byte compares: key = the figure a cell offers to a run (-1 when it
    // offers none, also on a hole), selectable = CanSwap's rule of one cell.
    // A border of two empty cells stands for "off the board": the dragged
    // item's own cell is always one of a pattern's three, so a source off
    // the board never passes.
    m_moveKeys.fill(-1);
    // The whole array is refilled, not just the board's part, so nothing from a larger board stays
    // in the border of a smaller one.
    m_moveSelectable.fill(0);
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const size_t i = size_t(Index(col, row));
            const CFieldItem* item = m_items[i].get_raw();
            const CFieldStaticItem* overlay = m_overlays[i].get_raw();
            const size_t k = size_t(MoveViewIndex(col, row));
            m_moveKeys[k] = int16_t(CellMatchKey(item, overlay));
            m_moveSelectable[k] = IsSwappableCell(item, overlay);
        }
    }
    m_moveViewRevision = revision;
    m_moveViewValid = true;
}

// Tries every pattern at every loop cell. With firstHitOnly it returns true at the first hit and
// leaves the list empty. A full search ends with false even when it found moves, so there the list
// is the answer. A swap that fits several patterns is listed once for each.
bool CGameField::FindMoves(std::vector<CMove>& moves, bool firstHitOnly) const
{
    moves.clear();
    RefreshMoveView();
    const auto& key = m_moveKeys;
    const auto& selectable = m_moveSelectable;
    auto at = [](int col, int row) { return MoveViewIndex(col, row); };
    for (const SFamily& family : kFamilies) {
        // On a board too narrow for a family the last index falls below the first, and the loops
        // do not run: with 2 columns the inner ones would be 1 .. 0.
        const int rowFirst = family.innerColumns ? 0 : 1;
        const int rowLast = family.innerColumns ? m_rows - 1 : m_rows - 2;
        const int colFirst = family.innerColumns ? 1 : 0;
        const int colLast = family.innerColumns ? m_cols - 2 : m_cols - 1;
        struct
        {
            int a, b, c, source, target;
        } delta[4];
        for (int p = 0; p < family.count; ++p) {
            const SPattern& pat = family.patterns[p];
            const CPoint offset = GetDirectionOffset(pat.dir);
            // Taking off the index of (0, 0) removes the border's share, so the remaining step can
            // be added to the index of any loop cell.
            delta[p] = {at(pat.aC, pat.aR) - at(0, 0), at(pat.bC, pat.bR) - at(0, 0), at(pat.cC, pat.cR) - at(0, 0),
                        at(pat.srcC, pat.srcR) - at(0, 0), at(pat.srcC + offset.x, pat.srcR + offset.y) - at(0, 0)};
        }
        for (int r = rowFirst; r <= rowLast; ++r) {
            for (int c = colFirst; c <= colLast; ++c) {
                const int base = at(c, r);
                for (int p = 0; p < family.count; ++p) {
                    const int16_t first = key[size_t(base + delta[p].a)];
                    if (first < 0 || key[size_t(base + delta[p].b)] != first || key[size_t(base + delta[p].c)] != first)
                        continue;
                    // Both cells of the swap must allow it; matching keys alone are not enough,
                    // since a run cell may be unable to move.
                    if (!selectable[size_t(base + delta[p].source)] || !selectable[size_t(base + delta[p].target)])
                        continue;
                    if (firstHitOnly)
                        return true;
                    const SPattern& pat = family.patterns[p];
                    moves.push_back({{c + pat.srcC, r + pat.srcR}, pat.dir});
                }
            }
        }
    }
    return false;
}

// The list is only there because FindMoves needs one; the early return leaves it empty.
bool CGameField::HasMove() const
{
    std::vector<CMove> scratch;
    return FindMoves(scratch, true);
}

// Highlights the two cells of the first move that involves no relic piece and hands them out. The
// result tells whether any move exists, including moves with relics; when only those exist it is
// true but out is not written.
bool CGameField::ShowMove(CPoint& out, CPoint* other)
{
    std::vector<CMove> moves;
    FindMoves(moves, false);
    const CPoint none{-1, -1};
    CPoint p = none;
    CPoint q = none;
    for (const CMove& move : moves) {
        const CPoint offset = GetDirectionOffset(move.direction);
        const CPoint target{move.cell.x + offset.x, move.cell.y + offset.y};
        const CFieldItem* a = GetItem(move.cell.x, move.cell.y);
        const CFieldItem* b = GetItem(target.x, target.y);
        if ((a && a->IsRelic()) || (b && b->IsRelic()))
            continue;
        p = move.cell;
        q = target;
        // Puts the pair in reading order, so the answer does not depend on which cell is dragged:
        // (3, 2) moving up gives p = (3, 1) and q = (3, 2).
        if (q.y < p.y || (q.y == p.y && q.x < p.x))
            std::swap(p, q);
        out = p;
        if (other)
            *other = q;
        break;
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            if (CFieldItem* item = GetItem(col, row)) {
                const CPoint cell{col, row};
                // Every item gets a value, so an earlier highlight goes out, and with no usable
                // move all of them do.
                item->SetHighlighted(p != none && (cell == p || cell == q));
            }
        }
    }
    return !moves.empty();
}

void CGameField::ClearHighlights()
{
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (CFieldItem* item = GetItem(col, row))
                item->SetHighlighted(false);
}

// Spreads from the start over the four side neighbours that pass the predicate, nearest first. The
// start itself is taken without asking the predicate, so a caller that cares must test it first.
// Cells are added to the end of result, which is not cleared.
void CGameField::FindRegion(std::vector<CPoint>& result, CPoint start,
                            const std::function<bool(int, int)>& predicate) const
{
    std::vector<bool> taken(size_t(kMaxSize * kMaxSize), false);
    std::deque<CPoint> queue{start};
    static const CPoint kNeighbours[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!queue.empty()) {
        const CPoint cell = queue.front();
        queue.pop_front();
        // The start cell may lie off the board; it is still taken (once).
        const bool inside = IsInside(cell.x, cell.y);
        if (inside) {
            // Two neighbours can both queue a cell before it is taken, so the second copy is
            // dropped here.
            if (taken[size_t(Index(cell.x, cell.y))])
                continue;
            taken[size_t(Index(cell.x, cell.y))] = true;
        }
        result.push_back(cell);
        for (const CPoint& d : kNeighbours) {
            const int c = cell.x + d.x;
            const int r = cell.y + d.y;
            if (IsInside(c, r) && !taken[size_t(Index(c, r))] && predicate(c, r))
                queue.push_back({c, r});
        }
    }
}

void CGameField::FindDynamiteRegion(std::vector<CPoint>& result, CPoint start) const
{
    FindRegion(result, start, [this](int c, int r) {
        const CFieldStaticItem* o = GetOverlay(c, r);
        return o && o->HasDynamite();
    });
}

void CGameField::FindEarthRegion(std::vector<CPoint>& result, CPoint start) const
{
    FindRegion(result, start, [this](int c, int r) {
        const CFieldItem* item = GetItem(c, r);
        return item && item->HasEarth();
    });
}

// ApplyTool checks the target for a stone block before this call, because the start is included in
// any case. The earth search is used the same way.
void CGameField::FindStoneRegion(std::vector<CPoint>& result, CPoint start) const
{
    FindRegion(result, start, [this](int c, int r) {
        const CFieldStaticItem* o = GetOverlay(c, r);
        return o && o->HasStoneBlock();
    });
}

// Returns the passing cell closest to the middle, or {-1, -1} when none passes. Squared distances
// are enough for comparing. On an equal distance the first in reading order stays, because only a
// smaller one replaces it.
CPoint CGameField::FindNearestToCentre(const std::function<bool(int, int)>& predicate) const
{
    // With an even size the middle is the cell after the true centre: 8 columns give 4.
    const int cc = m_cols / 2;
    const int cr = m_rows / 2;
    CPoint best{-1, -1};
    int bestDistance = 0;
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            if (!predicate(col, row))
                continue;
            const int d = (col - cc) * (col - cc) + (row - cr) * (row - cr);
            if (best.x < 0 || d < bestDistance) {
                best = {col, row};
                bestDistance = d;
            }
        }
    }
    return best;
}

CPoint CGameField::FindNearestGlass() const
{
    return FindNearestToCentre([this](int c, int r) {
        const CFieldItem* item = GetItem(c, r);
        return item && item->IsGlass();
    });
}

CPoint CGameField::FindNearestLocked() const
{
    return FindNearestToCentre([this](int c, int r) {
        const CFieldItem* item = GetItem(c, r);
        return item && item->IsFigure() && item->IsLocked();
    });
}

CPoint CGameField::FindNearestBonus(int kind) const
{
    return FindNearestToCentre([this, kind](int c, int r) {
        const CFieldItem* item = GetItem(c, r);
        return item && item->IsBonus() && item->GetBonusKind() == kind;
    });
}

// A tool in a cell that still has locks is passed over until the count reaches 0.
CPoint CGameField::FindNearestHiddenTool(int tool) const
{
    return FindNearestToCentre([this, tool](int c, int r) {
        const CFieldStaticItem* o = GetOverlay(c, r);
        return o && o->GetHiddenTool() == tool && o->GetLockCount() == 0;
    });
}

// ---- tool slots ----

int CGameField::TakeToolSlot()
{
    // Freed slots are used again first, in the order they were freed; otherwise the lowest number
    // not in use is taken. After taking 0, 1 and 2 and releasing 1, the next two calls give 1 and
    // then 3.
    int slot = 0;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.front();
        m_freeSlots.pop_front();
    } else {
        while (std::find(m_usedSlots.begin(), m_usedSlots.end(), slot) != m_usedSlots.end())
            ++slot;
    }
    m_usedSlots.push_back(slot);
    return slot;
}

// Call this once for each slot taken: releasing one twice would queue it twice and give the same
// place to two tools.
void CGameField::ReleaseToolSlot(int slot)
{
    m_freeSlots.push_back(slot);
    m_usedSlots.remove(slot);
}

// Forgets free and used slots alike, so numbering starts at 0 again. Tools still in the panel are
// not changed by this.
void CGameField::ResetToolSlots()
{
    m_freeSlots.clear();
    m_usedSlots.clear();
}

// Slots run down from the panel's position, one and a half cells apart: with a panel at y = 100
// and cells 40 high, slot 2 lies at 100 + 1.5 * 40 * 2 = 220.
CVector2 CGameField::GetToolSlotPos(int slot) const
{
    return {m_toolPanelPos.x, m_toolPanelPos.y + 1.5f * m_cellSize.y * float(slot)};
}

} // namespace Game
