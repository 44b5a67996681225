/*
 * Covers finding runs, judging swaps, searching for moves and hints, and choosing regions or
 * nearest cells. Boards are written as text and most checks read the item flags or the returned
 * cells. The move search is held against a slow search that tries swaps one by one, first on
 * random boards and then after changes to cells, since the real search keeps what it has read. Two
 * tests use the play fixture instead, because they need game steps, clicks and reports.
 */
#include "engine/core/Random.h"
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

using EngineTest::CBoardFixture;
using Game::CGameField;
using Game::CMove;
using Game::CPoint;

TEST(Matching, RunsAreBrokenByEverythingButLocks)
{
    struct
    {
        const char* row;
        // Number of matched items in the whole row, not the length of one run.
        int matched;
    } cases[] = {
        {"a a a", 3},    {"a A a", 3},  {"a a a a", 4},   {"a = a a", 0},   {"a @ a a", 0},
        {"a b0 a a", 0}, {"a ~a a", 0}, {"a a b a a", 0}, {"a a . a a", 0}, {"b b b a a a", 6},
    };
    // "A" is a locked figure and still joins a run. Glass "=", a relic "@", a bonus "b0", earth
    // "~a" and an empty cell "." each break it, and the pairs on both sides are not added
    // together: "a a . a a" gives 0.
    for (const auto& c : cases) {
        CBoardFixture board(c.row);
        EXPECT_EQ(board.field.FindMatches(), c.matched > 0) << c.row;
        int matched = 0;
        for (int col = 0; col < board.field.GetColumnCount(); ++col) {
            const Game::CFieldItem* item = board.field.GetItem(col, 0);
            if (item && item->IsMatched()) {
                ++matched;
                // The row with six matches holds two runs side by side, "b b b" and "a a a", so
                // its items carry a length of 3 and not 6.
                EXPECT_EQ(item->GetRunH(), c.matched == 6 ? 3 : c.matched) << c.row << " col " << col;
            }
        }
        EXPECT_EQ(matched, c.matched) << c.row;
    }
}

TEST(Matching, CrossingRunsKeepBothLengthsAtTheCorner)
{
    // The top row is a run of three and the left column a run of four. Their shared corner has to
    // keep 3 and 4 side by side, while the "b" at 1,1 belongs to neither.
    CBoardFixture board("a a a\n"
                        "a b c\n"
                        "a c b\n"
                        "a b c\n");
    ASSERT_TRUE(board.field.FindMatches());
    EXPECT_EQ(board.Item(0, 0).GetRunH(), 3);
    EXPECT_EQ(board.Item(0, 0).GetRunV(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(board.Item(0, row).IsMatched());
        EXPECT_EQ(board.Item(0, row).GetRunV(), 4);
    }
    EXPECT_TRUE(board.Item(2, 0).IsMatched());
    EXPECT_FALSE(board.Item(1, 1).IsMatched());
}

TEST(Matching, NothingIsMatchedWhileItemsFall)
{
    CBoardFixture board("a a a\nb c d\n");
    // A mark set by hand on an item that is in no run. It shows whether the search touched the
    // flags: it must survive the refused search and be wiped by the real one.
    board.Item(1, 1).SetMatched(true);
    board.field.GetFallingColumns().push_back(new Game::CFallingColumn);
    EXPECT_FALSE(board.field.FindMatches());
    EXPECT_FALSE(board.Item(0, 0).IsMatched());
    EXPECT_TRUE(board.Item(1, 1).IsMatched());
    // With no falling column left the search runs again, clears the old marks and finds the top
    // row.
    board.field.GetFallingColumns().clear();
    EXPECT_TRUE(board.field.FindMatches());
    EXPECT_FALSE(board.Item(1, 1).IsMatched());
}

TEST(Matching, CanSwapRefusesFixedItemsButNotRelics)
{
    // Each item of the top row is swapped with the plain "c" below it, so the answer depends on
    // the upper cell; column 0 is the exception, with a hole below.
    CBoardFixture board("a b @ = b0 ~a A .\n"
                        "# c c c c  c  c c\n");
    struct
    {
        int col;
        bool allowed;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false}};
    for (const auto& c : cases)
        EXPECT_EQ(board.field.CanSwap(c.col, 0, c.col, 1), c.allowed) << "column " << c.col;
    EXPECT_FALSE(board.field.CanSwap(0, 0, 0, 1)) << "a hole";
    EXPECT_TRUE(board.field.CanSwap(0, 0, 1, 0));
}

namespace {

// Every (source, direction) whose swap lets the dragged item make a run of
// three at its target, found by trying each swap on the grid itself.
std::set<std::tuple<int, int, int>> BruteForceMoves(const CGameField& field)
{
    std::set<std::tuple<int, int, int>> result;
    // There may be no overlay for a cell, and that counts as no hole.
    auto hole = [&](int c, int r) {
        const Game::CFieldStaticItem* o = field.GetOverlay(c, r);
        return o && o->IsHole();
    };
    for (int r = 0; r < field.GetRowCount(); ++r) {
        for (int c = 0; c < field.GetColumnCount(); ++c) {
            // Only a run of the dragged item counts. The other item's run is found when the loop
            // reaches that item's cell and tries the opposite direction.
            for (int dir = 0; dir < 4; ++dir) {
                const CPoint d = Game::GetDirectionOffset(dir);
                const int tc = c + d.x;
                const int tr = r + d.y;
                if (!field.IsInside(tc, tr) || !field.CanSwap(c, r, tc, tr))
                    continue;
                const Game::CFieldItem* dragged = field.GetItem(c, r);
                for (int axis = 0; axis < 2; ++axis) {
                    // A run of three through the target can begin two cells before it, one before
                    // it or on it, which gives three windows for each axis.
                    for (int start = -2; start <= 0; ++start) {
                        bool ok = true;
                        for (int k = start; k < start + 3 && ok; ++k) {
                            const int cc = tc + (axis == 0 ? k : 0);
                            const int rr = tr + (axis == 1 ? k : 0);
                            // Offset 0 is the target, where the dragged item itself will lie, so
                            // there is nothing to compare.
                            if (k == 0)
                                continue;
                            // The source cell cannot help, since the dragged item has left it. In
                            // "a b a a", dragging 0,0 right targets column 1: the window over
                            // columns 0 to 2 fails on the source, and the one over columns 1 to 3
                            // succeeds.
                            ok = field.IsInside(cc, rr) && !(cc == c && rr == r) && !hole(cc, rr) &&
                                CGameField::CanMatch(field.GetItem(cc, rr), dragged);
                        }
                        // Several windows may succeed for one swap; the set keeps it once.
                        if (ok)
                            result.insert({c, r, dir});
                    }
                }
            }
        }
    }
    return result;
}

} // namespace

TEST(Matching, MovePatternsFindExactlyTheSwapsThatMakeARun)
{
    // A fixed seed makes the same 200 boards on every run, so a failure can be repeated.
    Engine::CRandom random(99);
    // The plain figures fill half of the twelve entries, so that boards with obstacles still have
    // moves. Even rounds draw from the first three entries and get plain boards; odd rounds draw
    // from all twelve.
    const char* tokens[] = {"a", "b", "c", "a", "b", "c", "A", "@", "=", "#", "~b", "b1"};
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 1 to 7, so boards too narrow or too low for a run of three are tried as
        // well.
        const int cols = 1 + int(random.Next() % 7);
        const int rows = 1 + int(random.Next() % 7);
        std::string text;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                text += std::string(tokens[random.Next() % (round % 2 ? 12 : 3)]) + " ";
            text += "\n";
        }
        CBoardFixture board(text);
        std::vector<CMove> moves;
        // With false as second argument the call returns false even when it finds moves; the
        // result is in the vector.
        EXPECT_FALSE(board.field.FindMoves(moves, false));
        // Sets leave the order out of the comparison; the order has its own test below.
        std::set<std::tuple<int, int, int>> found;
        for (const CMove& m : moves)
            found.insert({m.cell.x, m.cell.y, m.direction});
        EXPECT_EQ(found, BruteForceMoves(board.field)) << text;
        EXPECT_EQ(board.field.HasMove(), !moves.empty()) << text;
    }
}

TEST(Matching, MovesComeInTableOrder)
{
    // Family 1 (into a horizontal pair's gap) is tried over the whole board
    // before family 5 (sliding into a row gap), whatever the positions.
    CBoardFixture board("a b a a\n"
                        "b c b d\n");
    std::vector<CMove> moves;
    board.field.FindMoves(moves, false);
    ASSERT_EQ(moves.size(), 2u);
    // The "b" at 1,0 drops between the two "b" of the second row. Reading order would put the "a"
    // at 0,0 first, so this result shows that the pattern decides and not the position.
    EXPECT_EQ(moves[0].cell, (CPoint{1, 0}));
    EXPECT_EQ(moves[0].direction, Game::kDirDown);
    EXPECT_EQ(moves.back().cell, (CPoint{0, 0}));
    EXPECT_EQ(moves.back().direction, Game::kDirRight);
}

TEST(Matching, ShowMoveSkipsRelicsAndHighlightsTheUpperCellFirst)
{
    CBoardFixture board("a b a a\n");
    CPoint out{-1, -1};
    ASSERT_TRUE(board.field.ShowMove(out));
    EXPECT_EQ(out, (CPoint{0, 0})) << "the dragged item is at 0,0 going right";
    EXPECT_TRUE(board.Item(0, 0).IsHighlighted());
    // The two cells to be swapped are lit; the other items of the coming run, such as 2,0, are
    // not.
    EXPECT_TRUE(board.Item(1, 0).IsHighlighted());
    EXPECT_FALSE(board.Item(2, 0).IsHighlighted());

    // The one move drags the last "a" left onto the relic's cell. It counts as a move, so the call
    // returns true, but nothing is lit, the output point keeps its value and the old highlight is
    // removed.
    CBoardFixture relic("a a @ a\n");
    relic.Item(0, 0).SetHighlighted(true);
    CPoint unchanged{7, 7};
    EXPECT_TRUE(relic.field.ShowMove(unchanged));
    EXPECT_EQ(unchanged, (CPoint{7, 7}));
    EXPECT_FALSE(relic.Item(0, 0).IsHighlighted());

    CBoardFixture none("a b\nb a\n");
    EXPECT_FALSE(none.field.ShowMove(unchanged));
    EXPECT_FALSE(none.field.HasMove());
}

TEST(Matching, RegionsSpreadInNeighbourOrderFromAnUntestedStart)
{
    CBoardFixture board("a  ~a ~a\n"
                        "~a ~a a\n"
                        "a  ~a a\n");
    std::vector<CPoint> region;
    board.field.FindEarthRegion(region, {0, 0});
    // Breadth first, right before down: 0,0 gives 1,0 and 0,1, then 1,0 gives 2,0 and 1,1, and 1,1
    // gives 1,2. The start is listed although it has no earth, and a cell reached twice is listed
    // once.
    const std::vector<CPoint> expected{{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(region, expected);

    board.field.GetOverlay(2, 2)->SetDynamite(true);
    region.clear();
    board.field.FindDynamiteRegion(region, {2, 2});
    EXPECT_EQ(region, (std::vector<CPoint>{{2, 2}}));
}

TEST(Matching, NearestToCentrePrefersTheCentreThenReadingOrder)
{
    std::string text;
    // Glass lies at 4,3 and at 4,4, the second being the exact centre of the 9 x 9 board.
    for (int r = 0; r < 9; ++r)
        text += (r == 3 || r == 4) ? "a a a a = a a a a\n" : "a a a a a a a a a\n";
    CBoardFixture board(text);
    EXPECT_EQ(board.field.FindNearestGlass(), (CPoint{4, 4}));
    board.field.SetItem(4, 4, nullptr);
    // Now 4,3 and 3,4 are both one step from the centre, and row 3 is read before row 4.
    board.field.SetItem(3, 4, new Game::CFieldItem(&board.field, Game::kGlassBase));
    EXPECT_EQ(board.field.FindNearestGlass(), (CPoint{4, 3})) << "a tie goes to the first in row-major order";
    // No item is locked on this board, and -1,-1 stands for no result.
    EXPECT_EQ(board.field.FindNearestLocked(), (CPoint{-1, -1}));

    CBoardFixture mixed("b3 A b3\n"
                        "a  a a\n"
                        "locks\n"
                        "000\n"
                        "010\n");
    EXPECT_EQ(mixed.field.FindNearestBonus(3), (CPoint{0, 0}));
    EXPECT_EQ(mixed.field.FindNearestLocked(), (CPoint{1, 0}));
    // The locks layer puts one lock on 1,1, so the tool hidden there is passed over for the one at
    // 2,1.
    mixed.field.GetOverlay(1, 1)->SetHiddenTool(Game::kToolShovel);
    mixed.field.GetOverlay(2, 1)->SetHiddenTool(Game::kToolShovel);
    EXPECT_EQ(mixed.field.FindNearestHiddenTool(Game::kToolShovel), (CPoint{2, 1})) << "the locked cell is skipped";
}

TEST(Matching, AMoveNeedsTwoCellsThePlayerCanSelect)
{
    // The only run-making swap drags 0,0 right into 1,0, which the player
    // cannot select.
    for (const char* blocker : {"relic_area\n. lattice . .\n. . . .\n", "items\n. stone . .\n. . . .\n"}) {
        SCOPED_TRACE(blocker);
        EngineTest::CPlayFixture play;
        CGameField& field = play.Load(std::string("a b a a\nc d e c\n") + blocker);
        EXPECT_FALSE(field.CanSwap(0, 0, 1, 0));
        std::vector<CMove> moves;
        field.FindMoves(moves, false);
        EXPECT_TRUE(moves.empty());
        EXPECT_FALSE(field.HasMove());
        CPoint shown{-1, -1};
        EXPECT_FALSE(field.ShowMove(shown));
        EXPECT_FALSE(field.GetItem(0, 0)->IsHighlighted());
        // A few idle steps let the board notice that it has no move; the count of 1 shows that the
        // report is not repeated at each step.
        play.Steps(3);
        EXPECT_TRUE(field.IsStuck());
        EXPECT_EQ(play.stuckReports, 1);
    }
}

namespace {

// Brings the search result into the same form as BruteForceMoves, so the two can be compared
// directly.
std::set<std::tuple<int, int, int>> FoundMoves(const CGameField& field)
{
    std::vector<CMove> moves;
    field.FindMoves(moves, false);
    std::set<std::tuple<int, int, int>> found;
    for (const CMove& m : moves)
        found.insert({m.cell.x, m.cell.y, m.direction});
    return found;
}

} // namespace

TEST(Matching, MovesFollowEveryChangeOfTheBoard)
{
    // The move search keeps what it read of the cells until one changes:
    // each row changes the moves of a board the search has just read.
    // "a b a a" has one move, 0,0 dragged right into 1,0.
    using Change = void (*)(CGameField&);
    struct
    {
        const char* name;
        // Prepares the board before the first search; null where the plain board with its one move
        // is the right start.
        Change before;
        // Applied between the two searches. The lambdas capture nothing, so they convert to plain
        // function pointers.
        Change change;
    } const cases[] = {
        {"lattice opens", [](CGameField& f) { f.GetOverlay(1, 0)->SetRelicLattice(true); },
         [](CGameField& f) { f.GetOverlay(1, 0)->SetRelicLattice(false); }},
        {"stone block breaks", [](CGameField& f) { f.GetOverlay(1, 0)->SetStoneBlock(true); },
         [](CGameField& f) { f.GetOverlay(1, 0)->SetStoneBlock(false); }},
        {"hole closes", [](CGameField& f) { f.GetOverlay(1, 0)->SetHole(true); },
         [](CGameField& f) { f.GetOverlay(1, 0)->SetHole(false); }},
        {"new overlay", [](CGameField& f) { f.GetOverlay(1, 0)->SetHole(true); },
         [](CGameField& f) { f.SetOverlay(1, 0, new Game::CFieldStaticItem); }},
        {"lock opens", [](CGameField& f) { f.GetItem(1, 0)->SetLocked(true); },
         [](CGameField& f) { f.GetItem(1, 0)->SetLocked(false); }},
        {"earth goes", [](CGameField& f) { f.GetItem(1, 0)->SetEarth(true); },
         [](CGameField& f) { f.GetItem(1, 0)->SetEarth(false); }},
        {"figure changes", nullptr, [](CGameField& f) { f.GetItem(3, 0)->SetType(3); }},
        {"becomes a bonus", nullptr, [](CGameField& f) { f.GetItem(2, 0)->SetBonus(0); }},
        {"item goes", nullptr, [](CGameField& f) { f.SetItem(3, 0, nullptr); }},
        {"items swap", nullptr,
         [](CGameField& f) {
             // Keeps a reference to the first item while its cell is overwritten, as the cell may
             // hold the last one.
             const Engine::ref_ptr<Game::CFieldItem> a(f.GetItem(0, 0));
             f.SetItem(0, 0, f.GetItem(1, 0));
             f.SetItem(1, 0, a.get_raw());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardFixture board("a b a a\nc d e c\n");
        if (c.before)
            c.before(board.field);
        // This search has to come before the change: without it nothing has been read yet that
        // could be out of date.
        const auto read = FoundMoves(board.field);
        c.change(board.field);
        const auto now = FoundMoves(board.field);
        // Guards the case itself: a change that left the moves alone would also pass with outdated
        // data.
        EXPECT_NE(now, read);
        EXPECT_EQ(now, BruteForceMoves(board.field));
        EXPECT_EQ(board.field.HasMove(), !now.empty());
    }
}

TEST(Matching, MovesFollowTheTurnLoop)
{
    // A lever opening a lattice; a swap, its removal and the refill.
    EngineTest::CPlayFixture play;
    CGameField& field = play.Load("a b a a\nc d e c\nb c d b\nrelic_area\n. lattice . .\n. . . .\n. . . .\n");
    EXPECT_TRUE(FoundMoves(field).empty());
    // Pulling the lever opens the lattice on 1,0, which frees the only move of this board.
    field.OnLeverPulled(0.0);
    const auto opened = FoundMoves(field);
    EXPECT_EQ(opened, (std::set<std::tuple<int, int, int>>{{0, 0, Game::kDirRight}}));
    // Clicking the two cells one after the other swaps them, and settling lets the removal and the
    // refill finish before the moves are read again.
    play.Click({0, 0});
    play.Click({1, 0});
    play.Settle();
    EXPECT_EQ(field.GetRemovalWaves(), 1);
    EXPECT_NE(FoundMoves(field), opened);
    EXPECT_EQ(FoundMoves(field), BruteForceMoves(field));
}
