#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cstdlib>

namespace Game {

namespace {

// What a cell offers to a run, -1 also off the board.
int Key(const CGameField& field, int col, int row)
{
    return field.IsInside(col, row) ? CGameField::CellMatchKey(field.GetItem(col, row), field.GetOverlay(col, row))
                                    : -1;
}

// The length of the run that starts at a cell and goes on along a step:
// the cells from it on that offer the figure it offers (none when it offers
// none). key gives what a cell offers, -1 off the board.
template <class TKey> int RunLength(const TKey& key, CPoint at, CPoint step)
{
    const int k = key(at.x, at.y);
    if (k < 0)
        return 0;
    int n = 1;
    while (key(at.x + n * step.x, at.y + n * step.y) == k)
        ++n;
    return n;
}

// Something a piece above stops on: what it cannot fall through, or a hole.
bool Blocks(const CGameField& field, int col, int row)
{
    const CFieldStaticItem* overlay = field.GetOverlay(col, row);
    return (overlay && overlay->IsHole()) || CGameField::StopsFall(field.GetItem(col, row), overlay);
}

// The board refuses to pick up what it cannot move.
bool CanSwap(const CGameField& field, const CMove& move)
{
    const CPoint offset = GetDirectionOffset(move.direction);
    return field.CanSwap(move.cell.x, move.cell.y, move.cell.x + offset.x, move.cell.y + offset.y);
}

bool IsRelicAt(const CGameField& field, int col, int row)
{
    const CFieldItem* item = field.GetItem(col, row);
    return item && item->IsRelic();
}

bool IsBonusAt(const CGameField& field, int col, int row)
{
    const CFieldItem* item = field.GetItem(col, row);
    return item && item->IsBonus();
}

// The cells under a relic piece (or a bonus) down to the first thing it
// cannot fall through: removing any of them lowers it.
std::vector<CPoint> CellsUnder(const CGameField& field, bool (*what)(const CGameField&, int, int))
{
    std::vector<CPoint> cells;
    for (int col = 0; col < field.GetColumnCount(); ++col)
        for (int row = 0; row < field.GetRowCount(); ++row) {
            if (!what(field, col, row))
                continue;
            for (int below = row + 1; below < field.GetRowCount() && !Blocks(field, col, below); ++below)
                if (!IsRelicAt(field, col, below) && !IsBonusAt(field, col, below))
                    cells.push_back({col, below});
        }
    return cells;
}

// A cell whose clearing counts: a lock level left, a locked figure.
bool IsLockedCell(const CGameField& field, CPoint cell)
{
    const CFieldStaticItem* overlay = field.GetOverlay(cell.x, cell.y);
    const CFieldItem* item = field.GetItem(cell.x, cell.y);
    return (overlay && overlay->GetLockCount() > 0) || (item && item->IsLocked());
}

bool Contains(const std::vector<CPoint>& cells, CPoint cell)
{
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// The first cell in reading order that passes the test.
template <class TTest> CPoint FirstCell(const CGameField& field, TTest&& test)
{
    for (int row = 0; row < field.GetRowCount(); ++row)
        for (int col = 0; col < field.GetColumnCount(); ++col)
            if (test(col, row))
                return {col, row};
    return {-1, -1};
}

CPoint ToolTarget(const CGameField& field, const CCollectedTool& tool)
{
    return FirstCell(field, [&](int col, int row) {
        const CFieldStaticItem* overlay = field.GetOverlay(col, row);
        const CFieldItem* item = field.GetItem(col, row);
        switch (tool.GetKind()) {
        case kToolShovel:
            return item && item->HasEarth();
        case kToolPickax:
            return overlay && overlay->HasStoneBlock();
        case kToolKey:
            return overlay && overlay->HasDoor() && overlay->IsDoorClosed();
        case kToolMatchStick:
            // Picking the stick lights it; fire only relights a spent one.
            return overlay && overlay->HasDynamite();
        default:
            return false;
        }
    });
}

CPoint BonusTarget(const CGameField& field, const CCollectedBonus& bonus)
{
    if (bonus.GetKind() != kBonusHammer && bonus.GetKind() != kBonusLightning)
        return {-1, -1};
    // The cell right under a relic piece; else a locked cell.
    for (const CPoint& cell : CellsUnder(field, IsRelicAt)) {
        const CFieldItem* item = field.GetItem(cell.x, cell.y);
        if (item && IsRelicAt(field, cell.x, cell.y - 1) && !item->IsBonus() && !item->HasEarth())
            return cell;
    }
    return FirstCell(field, [&](int col, int row) {
        const CFieldItem* item = field.GetItem(col, row);
        return item && !item->IsRelic() && !item->IsBonus() && !item->HasEarth() &&
            (item->IsGlass() || IsLockedCell(field, {col, row}));
    });
}

// The board as far as a swap's consequences can be foreseen: runs are
// removed (a locked figure is unlocked instead), what stands above falls,
// the refill is unknown and matches nothing, cascades run, pieces at the
// bottom are collected.
class CForecast
{
public:
    struct SOutcome
    {
        int relicDrop = 0; // rows all relic pieces fell (collected: to the bottom)
        int collected = 0;
        int bonusesCollected = 0;
        int bonusDrop = 0;
        int locks = 0; // lock levels and locked figures cleared
        int urgent = 0; // of them in a walker's way
        int waves = 0;
    };

    struct SCell
    {
        bool hole = false, fixed = false, item = false, locked = false, relic = false, bonus = false, urgent = false;
        int16_t key = -1;
        int lock = 0;
    };

    CForecast(const CGameField& field, const std::vector<CPoint>& urgent)
        : m_cols(field.GetColumnCount()), m_rows(field.GetRowCount()), m_cells(size_t(m_cols) * size_t(m_rows))
    {
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col) {
                SCell& c = At(col, row);
                const CFieldStaticItem* overlay = field.GetOverlay(col, row);
                const CFieldItem* item = field.GetItem(col, row);
                c.hole = overlay && overlay->IsHole();
                c.lock = overlay ? std::max(overlay->GetLockCount(), 0) : 0;
                c.urgent = Contains(urgent, CPoint(col, row));
                c.fixed = Blocks(field, col, row) && !c.hole;
                c.item = item != nullptr;
                c.key = int16_t(Key(field, col, row));
                c.locked = item && item->IsLocked();
                c.relic = item && item->IsRelic();
                c.bonus = item && item->IsBonus();
            }
    }

    // The outcome of a swap; after gets the board it leaves (unknown
    // refills match nothing).
    SOutcome Play(const CMove& move, std::vector<SCell>* after = nullptr) const
    {
        std::vector<SCell> cells = m_cells;
        const CPoint offset = GetDirectionOffset(move.direction);
        SCell& a = Cell(cells, move.cell.x, move.cell.y);
        SCell& b = Cell(cells, move.cell.x + offset.x, move.cell.y + offset.y);
        // The items trade places; what belongs to the cells stays.
        std::swap(a.item, b.item);
        std::swap(a.key, b.key);
        std::swap(a.locked, b.locked);
        std::swap(a.relic, b.relic);
        std::swap(a.bonus, b.bonus);
        SOutcome out;
        const int bonusBefore = Heights(m_cells, &SCell::bonus);
        auto key = [&](int col, int row) { return Inside(col, row) ? int(Cell(cells, col, row).key) : -1; };
        for (int wave = 0; wave < 12; ++wave) {
            std::vector<uint8_t> matched(cells.size(), 0);
            bool any = false;
            for (int row = 0; row < m_rows; ++row)
                for (int col = 0; col < m_cols; ++col)
                    for (const CPoint& step : {CPoint{1, 0}, CPoint{0, 1}}) {
                        const int n = RunLength(key, {col, row}, step);
                        if (n < kMinRun)
                            continue;
                        any = true;
                        for (int i = 0; i < n; ++i)
                            matched[Index(col + i * step.x, row + i * step.y)] = 1;
                    }
            if (!any)
                break;
            ++out.waves;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!matched[i])
                    continue;
                SCell& c = cells[i];
                if (c.locked) {
                    c.locked = c.fixed = false;
                    ++out.locks;
                    continue;
                }
                if (c.lock > 0) {
                    --c.lock;
                    ++out.locks;
                    out.urgent += c.urgent ? 1 : 0;
                }
                c.item = false;
                c.key = -1;
            }
            Fall(cells, out);
        }
        out.relicDrop = Heights(cells, &SCell::relic) + out.collected * m_rows - Heights(m_cells, &SCell::relic);
        out.bonusDrop = Heights(cells, &SCell::bonus) + out.bonusesCollected * m_rows - bonusBefore;
        if (after)
            *after = std::move(cells);
        return out;
    }

    // Whether one swap on the board would make a run through a cell under
    // a relic piece (one whose removal lowers it) or through an urgent
    // cell that still has a lock.
    bool OpensUrgentRun(const std::vector<SCell>& cells) const
    {
        auto movable = [&](int col, int row) {
            if (!Inside(col, row))
                return false;
            const SCell& c = Cell(cells, col, row);
            return c.item && !c.fixed && !c.hole && !c.bonus && !c.relic && c.key >= 0;
        };
        for (int col = 0; col < m_cols; ++col) {
            bool under = false;
            for (int row = 0; row < m_rows; ++row) {
                const SCell& c = Cell(cells, col, row);
                if (c.hole || c.fixed) {
                    under = false;
                    continue;
                }
                if (c.item && c.relic) {
                    under = true;
                    continue;
                }
                if ((under || (c.urgent && (c.lock > 0 || c.locked))) &&
                    RunThroughAfterSwap(cells, {col, row}, movable))
                    return true;
            }
        }
        return false;
    }

private:
    // Some swap of two movable neighbours makes a run through x: the run
    // holds one of the two, on a line through x within two cells of it.
    template <class TMovable>
    bool RunThroughAfterSwap(const std::vector<SCell>& cells, CPoint x, const TMovable& movable) const
    {
        for (const CPoint& line : {CPoint{1, 0}, CPoint{0, 1}}) {
            for (int k = -2; k <= 2; ++k) {
                const CPoint p{x.x + k * line.x, x.y + k * line.y};
                if (!movable(p.x, p.y))
                    continue;
                for (const CPoint& step : {CPoint{1, 0}, CPoint{-1, 0}, CPoint{0, 1}, CPoint{0, -1}}) {
                    const CPoint q{p.x + step.x, p.y + step.y};
                    if (!movable(q.x, q.y))
                        continue;
                    auto key = [&](int col, int row) -> int {
                        if (!Inside(col, row))
                            return -1;
                        if (col == p.x && row == p.y)
                            return Cell(cells, q.x, q.y).key;
                        if (col == q.x && row == q.y)
                            return Cell(cells, p.x, p.y).key;
                        const SCell& c = Cell(cells, col, row);
                        return c.hole ? -1 : c.key;
                    };
                    for (const CPoint& dir : {CPoint{1, 0}, CPoint{0, 1}})
                        if (RunLength(key, x, dir) + RunLength(key, x, {-dir.x, -dir.y}) - 1 >= kMinRun)
                            return true;
                }
            }
        }
        return false;
    }

    bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }
    size_t Index(int col, int row) const { return size_t(row) * size_t(m_cols) + size_t(col); }
    SCell& At(int col, int row) { return m_cells[Index(col, row)]; }
    SCell& Cell(std::vector<SCell>& cells, int col, int row) const { return cells[Index(col, row)]; }
    const SCell& Cell(const std::vector<SCell>& cells, int col, int row) const { return cells[Index(col, row)]; }

    // The sum of the rows the marked items stand on.
    int Heights(const std::vector<SCell>& cells, bool SCell::*flag) const
    {
        int sum = 0;
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                if (Cell(cells, col, row).item && Cell(cells, col, row).*flag)
                    sum += row;
        return sum;
    }

    void Fall(std::vector<SCell>& cells, SOutcome& out) const
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (int col = 0; col < m_cols; ++col) {
                int bottom = m_rows - 1;
                while (bottom >= 0) {
                    if (Cell(cells, col, bottom).hole || Cell(cells, col, bottom).fixed) {
                        --bottom;
                        continue;
                    }
                    int top = bottom;
                    while (top - 1 >= 0 && !Cell(cells, col, top - 1).hole && !Cell(cells, col, top - 1).fixed)
                        --top;
                    // Items of the segment drop to its bottom; the refill
                    // above them is unknown.
                    std::vector<SCell> items;
                    for (int row = bottom; row >= top; --row)
                        if (Cell(cells, col, row).item)
                            items.push_back(Cell(cells, col, row));
                    for (int row = bottom, i = 0; row >= top; --row, ++i) {
                        SCell& c = Cell(cells, col, row);
                        const int lock = c.lock;
                        const bool urgent = c.urgent;
                        if (size_t(i) < items.size()) {
                            c = items[size_t(i)];
                        } else {
                            c = SCell();
                            c.item = true;
                        }
                        c.lock = lock;
                        c.urgent = urgent;
                    }
                    bottom = top - 1;
                }
            }
            // Pieces at the bottom or above a hole are collected.
            bool collected = false;
            for (int row = 0; row < m_rows; ++row)
                for (int col = 0; col < m_cols; ++col) {
                    SCell& c = Cell(cells, col, row);
                    if (!(c.relic || c.bonus) || !c.item)
                        continue;
                    if (row == m_rows - 1 || Cell(cells, col, row + 1).hole) {
                        out.collected += c.relic ? 1 : 0;
                        out.bonusesCollected += c.bonus ? 1 : 0;
                        c.item = c.relic = c.bonus = false;
                        collected = true;
                    }
                }
            if (!collected)
                break;
        }
    }

    int m_cols;
    int m_rows;
    std::vector<SCell> m_cells;
};

} // namespace

std::vector<CPoint> PredictMatches(const CGameField& field, const CMove& move)
{
    const CPoint offset = GetDirectionOffset(move.direction);
    const CPoint a = move.cell;
    const CPoint b{a.x + offset.x, a.y + offset.y};
    auto key = [&](int col, int row) {
        // The two cells trade their items.
        if (col == a.x && row == a.y)
            return Key(field, b.x, b.y);
        if (col == b.x && row == b.y)
            return Key(field, a.x, a.y);
        return Key(field, col, row);
    };
    std::vector<CPoint> cells;
    for (const CPoint& at : {a, b}) {
        for (const CPoint& step : {CPoint{1, 0}, CPoint{0, 1}}) {
            const int first = 1 - RunLength(key, at, {-step.x, -step.y});
            const int last = RunLength(key, at, step) - 1;
            if (last - first + 1 < kMinRun)
                continue;
            for (int i = first; i <= last; ++i) {
                const CPoint cell{at.x + i * step.x, at.y + i * step.y};
                if (!Contains(cells, cell))
                    cells.push_back(cell);
            }
        }
    }
    std::sort(cells.begin(), cells.end(), [](CPoint p, CPoint q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
    return cells;
}

bool ChooseMove(const CGameField& field, CMove& move)
{
    std::vector<CMove> moves;
    field.FindMoves(moves, false);
    if (moves.empty())
        return false;
    const std::vector<CPoint> underRelics = CellsUnder(field, IsRelicAt);
    // Locks in a walker's way: its lever or its tools lie beyond them.
    std::vector<CPoint> urgent = underRelics;
    for (const auto& walker : field.GetWalkers()) {
        const auto& points = walker->GetPoints();
        for (size_t i = size_t(std::max(walker->GetCurrent(), 0)) + 1; i < points.size(); ++i) {
            const CPoint cell = points[i].cell;
            if (IsLockedCell(field, cell)) {
                urgent.push_back(cell);
                break;
            }
        }
    }
    // What stirring aims at, with a weight: the cells under relic pieces
    // and the locks in a walker's way first (and under a bonus that sits
    // on such a lock: it goes down only as they go), then the cells under
    // the other bonuses, which block the rows they stand in.
    std::vector<std::pair<CPoint, int>> targets;
    for (const CPoint& cell : urgent) {
        targets.push_back({cell, 2});
        if (IsBonusAt(field, cell.x, cell.y))
            for (int row = cell.y + 1; row < field.GetRowCount() && !Blocks(field, cell.x, row); ++row)
                targets.push_back({{cell.x, row}, 2});
    }
    for (const CPoint& cell : CellsUnder(field, IsBonusAt))
        if (!Contains(urgent, cell))
            targets.push_back({cell, 1});
    const CForecast forecast(field, urgent);
    int bestScore = 0;
    CMove nearMove;
    int nearScore = 0;
    // A move after which one more swap lowers a relic piece or clears an
    // urgent lock.
    CMove setupMove;
    int setupScore = 0;
    const bool anyUrgent = !urgent.empty();
    std::vector<CForecast::SCell> after;
    for (const CMove& candidate : moves) {
        const CPoint offset = GetDirectionOffset(candidate.direction);
        const CPoint other{candidate.cell.x + offset.x, candidate.cell.y + offset.y};
        if (!CanSwap(field, candidate))
            continue;
        // A piece moves sideways only into a column it can fall through
        // to the bottom.
        if (offset.x != 0 &&
            IsRelicAt(field, candidate.cell.x, candidate.cell.y) != IsRelicAt(field, other.x, other.y)) {
            const CPoint to = IsRelicAt(field, candidate.cell.x, candidate.cell.y) ? other : candidate.cell;
            bool clear = true;
            for (int row = to.y + 1; row < field.GetRowCount() && clear; ++row) {
                const CFieldStaticItem* overlay = field.GetOverlay(to.x, row);
                if (overlay && overlay->IsHole())
                    break;
                clear = !Blocks(field, to.x, row);
            }
            if (!clear)
                continue;
        }
        const CForecast::SOutcome outcome = forecast.Play(candidate, &after);
        int score = outcome.collected * 1000 + outcome.relicDrop * 100 + outcome.urgent * 100 + outcome.bonusDrop * 30 +
            outcome.locks * 10;
        int near = 0;
        // Stirring the cells that a run through those that matter would
        // use (up to two either side in their row) makes the move that
        // removes them: a run in those columns at or below that row brings
        // other items into them, and so does a swap into one of them.
        const std::vector<CPoint> matches = PredictMatches(field, candidate);
        for (const auto& [under, weight] : targets) {
            for (const CPoint& cell : matches) {
                const int dx = std::abs(under.x - cell.x);
                if (dx >= 1 && dx <= 2 && cell.y >= under.y)
                    near += (cell.y == under.y ? 2 : 1) * weight;
            }
            for (const CPoint& cell : {candidate.cell, other})
                if (cell.y == under.y && std::abs(under.x - cell.x) <= 2 && cell.x != under.x)
                    near += 2 * weight;
        }
        // Ties go to the lower move: its cascades stir more of the board.
        const int low = std::max(candidate.cell.y, other.y);
        if (score > 0 && score * 16 + low > bestScore) {
            bestScore = score * 16 + low;
            move = candidate;
        }
        if (near > 0 && near * 16 + low > nearScore) {
            nearScore = near * 16 + low;
            nearMove = candidate;
        }
        if (anyUrgent && outcome.relicDrop == 0 && outcome.urgent == 0 && 1 + low > setupScore &&
            forecast.OpensUrgentRun(after)) {
            setupScore = 1 + low;
            setupMove = candidate;
        }
    }
    if (bestScore > 0)
        return true;
    if (setupScore > 0) {
        move = setupMove;
        return true;
    }
    if (nearScore > 0) {
        move = nearMove;
        return true;
    }
    // Else the move that changes the board closest to what matters (the
    // next moves there may stir it), the lowest of them: its cascades stir
    // the most.
    int closest = -1;
    for (const CMove& candidate : moves) {
        const CPoint offset = GetDirectionOffset(candidate.direction);
        const CPoint other{candidate.cell.x + offset.x, candidate.cell.y + offset.y};
        if (!CanSwap(field, candidate) || IsRelicAt(field, candidate.cell.x, candidate.cell.y) ||
            IsRelicAt(field, other.x, other.y))
            continue;
        std::vector<CPoint> changed = PredictMatches(field, candidate);
        changed.push_back(candidate.cell);
        changed.push_back(other);
        int nearness = 0;
        for (const CPoint& cell : changed)
            for (const auto& [target, weight] : targets)
                nearness = std::max(
                    nearness, weight * std::max(0, 16 - std::abs(cell.x - target.x) - std::abs(cell.y - target.y)));
        const int score = nearness * 16 + std::max(candidate.cell.y, other.y);
        if (score > closest) {
            closest = score;
            move = candidate;
        }
    }
    if (closest >= 0)
        return true;
    for (const CMove& candidate : moves) {
        if (CanSwap(field, candidate)) {
            move = candidate;
            return true;
        }
    }
    return false;
}

SAutoAction ChooseAction(const CGameField& field)
{
    SAutoAction action;
    int index = 0;
    for (const auto& tool : field.GetToolPanel()) {
        if (tool->HasArrived() && !tool->IsBusy()) {
            const CPoint target = ToolTarget(field, *tool);
            if (target.x >= 0) {
                action.kind = SAutoAction::kTool;
                action.index = index;
                action.target = target;
                return action;
            }
        }
        ++index;
    }
    index = 0;
    for (const auto& bonus : field.GetBonusPanel()) {
        if (bonus->HasArrived() && !bonus->IsFlying() && !bonus->IsInUse()) {
            const CPoint target = BonusTarget(field, *bonus);
            if (target.x >= 0) {
                action.kind = SAutoAction::kBonus;
                action.index = index;
                action.target = target;
                return action;
            }
        }
        ++index;
    }
    if (ChooseMove(field, action.move))
        action.kind = SAutoAction::kMove;
    return action;
}

} // namespace Game
