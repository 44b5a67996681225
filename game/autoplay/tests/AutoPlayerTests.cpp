#include "game/autoplay/AutoPlayer.h"
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using EngineTest::CBoardFixture;
using Game::CMove;
using Game::CPoint;

namespace {

bool Has(const std::vector<CPoint>& cells, CPoint cell)
{
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

} // namespace

TEST(AutoPlayer, PredictsTheCellsASwapMatches)
{
    struct
    {
        const char* board;
        CMove move;
        std::vector<CPoint> cells;
    } cases[] = {
        {"a b a a", {{0, 0}, Game::kDirRight}, {{1, 0}, {2, 0}, {3, 0}}},
        // Both swapped items make a run: a column each.
        {"a b\nb a\nb a", {{0, 0}, Game::kDirRight}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        // Locked figures match; earth, relic pieces and holes break a run.
        {"a b A A", {{0, 0}, Game::kDirRight}, {{1, 0}, {2, 0}, {3, 0}}},
        {"a b ~a a", {{0, 0}, Game::kDirRight}, {}},
        {"a b @ a", {{0, 0}, Game::kDirRight}, {}},
        {"a b # a", {{0, 0}, Game::kDirRight}, {}},
        {"b a c b", {{1, 0}, Game::kDirLeft}, {}},
    };
    for (const auto& c : cases) {
        CBoardFixture board(c.board);
        EXPECT_EQ(Game::PredictMatches(board.field, c.move), c.cells) << c.board;
    }
}

TEST(AutoPlayer, LowersARelicPieceBeforeAnythingElse)
{
    // A swap at the bottom (column 1) would be the lowest move; the one
    // that clears the cell under the piece wins.
    CBoardFixture board("@ b c d e\n"
                        "b a a c d\n"
                        "a c d e b\n"
                        "e d c c b");
    CMove move;
    ASSERT_TRUE(Game::ChooseMove(board.field, move));
    EXPECT_TRUE(Has(Game::PredictMatches(board.field, move), CPoint(0, 1)));
}

TEST(AutoPlayer, TouchesALockBeforeOtherMoves)
{
    // Two moves, one at the top, one at the bottom: whichever clears the
    // lock is taken.
    const std::string board = "a b a a e\n"
                              "c d e c d\n"
                              "d e c d c\n"
                              "c e c c d\n"
                              "locks\n";
    for (const auto& [locks, cell] : {std::make_pair("00000\n00000\n00000\n01000", CPoint(1, 3)),
                                      std::make_pair("00100\n00000\n00000\n00000", CPoint(2, 0))}) {
        CBoardFixture fixture(board + locks);
        CMove move;
        ASSERT_TRUE(Game::ChooseMove(fixture.field, move));
        EXPECT_TRUE(Has(Game::PredictMatches(fixture.field, move), cell)) << locks;
    }
}

TEST(AutoPlayer, NeverPicksWhatTheBoardRefusesToMove)
{
    // The only move drags an item out of a relic lattice: the board would
    // ignore the click again and again.
    CBoardFixture board("a b a a\nc d e c");
    board.field.GetOverlay(1, 0)->SetRelicLattice(true);
    CMove move;
    EXPECT_FALSE(Game::ChooseMove(board.field, move));
    EXPECT_EQ(Game::ChooseAction(board.field).kind, Game::SAutoAction::kNone);
}
