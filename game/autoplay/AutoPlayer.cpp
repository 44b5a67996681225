#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cstdlib>

namespace Game {

namespace {

// What a cell offers to a run: its figure, or -1 (no item, a hole, earth,
// a relic piece, a bonus, a glass cube).
int Key(const CGameField& field, int col, int row)
{
    if (!field.IsInside(col, row))
        return -1;
    const CFieldStaticItem* overlay = field.GetOverlay(col, row);
    if (overlay && overlay->IsHole())
        return -1;
    const CFieldItem* item = field.GetItem(col, row);
    return item && item->IsFigure() && !item->HasEarth() ? item->GetType() : -1;
}

// Something a piece above cannot fall through.
bool Blocks(const CGameField& field, int col, int row)
{
    const CFieldStaticItem* overlay = field.GetOverlay(col, row);
    if (overlay &&
        (overlay->IsHole() || overlay->HasStoneBlock() || overlay->HasDynamite() || overlay->HasRelicLattice()))
        return true;
    const CFieldItem* item = field.GetItem(col, row);
    return item && (item->IsGlass() || item->IsLocked() || item->HasEarth());
}

// What a click can select for a swap.
bool IsPickable(const CGameField& field, CPoint cell)
{
    const CFieldItem* item = field.GetItem(cell.x, cell.y);
    const CFieldStaticItem* overlay = field.GetOverlay(cell.x, cell.y);
    return item && !item->IsGlass() && !item->IsLocked() && !item->HasEarth() && !item->IsBonus() &&
        !(overlay && (overlay->HasRelicLattice() || overlay->HasStoneBlock()));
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
        const int k = key(at.x, at.y);
        if (k < 0)
            continue;
        for (const CPoint& step : {CPoint{1, 0}, CPoint{0, 1}}) {
            int first = 0, last = 0;
            while (key(at.x + (first - 1) * step.x, at.y + (first - 1) * step.y) == k)
                --first;
            while (key(at.x + (last + 1) * step.x, at.y + (last + 1) * step.y) == k)
                ++last;
            if (last - first + 1 < 3)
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
    // Bonuses reach the panel at the bottom, and clog the rows they wait in.
    const std::vector<CPoint> underBonuses = CellsUnder(field, IsBonusAt);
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
    int bestScore = 0;
    CMove nearMove;
    int nearScore = 0;
    for (const CMove& candidate : moves) {
        const CPoint offset = GetDirectionOffset(candidate.direction);
        const CPoint other{candidate.cell.x + offset.x, candidate.cell.y + offset.y};
        // The board refuses to pick up what it cannot move.
        if (!IsPickable(field, candidate.cell) || !IsPickable(field, other))
            continue;
        // A piece moved sideways could land above something it cannot
        // fall through; pieces go down only.
        if (offset.x != 0 &&
            (IsRelicAt(field, candidate.cell.x, candidate.cell.y) || IsRelicAt(field, other.x, other.y)))
            continue;
        int score = 0;
        int near = 0;
        // A relic piece swapped one cell down.
        if ((offset.y > 0 && IsRelicAt(field, candidate.cell.x, candidate.cell.y)) ||
            (offset.y < 0 && IsRelicAt(field, other.x, other.y)))
            score += 100;
        for (const CPoint& cell : PredictMatches(field, candidate)) {
            if (Contains(urgent, cell))
                score += 100;
            if (Contains(underBonuses, cell))
                score += 30;
            if (IsLockedCell(field, cell))
                score += 10;
            // Stirring the cells around those that matter makes the move
            // that removes them.
            for (const CPoint& under : urgent)
                if (std::abs(under.x - cell.x) <= 1 && std::abs(under.y - cell.y) <= 1)
                    ++near;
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
    }
    if (bestScore > 0)
        return true;
    if (nearScore > 0) {
        move = nearMove;
        return true;
    }
    // The move the board itself would show: the first without a relic piece.
    for (const CMove& candidate : moves) {
        const CPoint offset = GetDirectionOffset(candidate.direction);
        const CPoint other{candidate.cell.x + offset.x, candidate.cell.y + offset.y};
        if (IsPickable(field, candidate.cell) && IsPickable(field, other) &&
            !IsRelicAt(field, candidate.cell.x, candidate.cell.y) &&
            !IsRelicAt(field, candidate.cell.x + offset.x, candidate.cell.y + offset.y)) {
            move = candidate;
            return true;
        }
    }
    for (const CMove& candidate : moves) {
        const CPoint offset = GetDirectionOffset(candidate.direction);
        if (IsPickable(field, candidate.cell) &&
            IsPickable(field, {candidate.cell.x + offset.x, candidate.cell.y + offset.y})) {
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
