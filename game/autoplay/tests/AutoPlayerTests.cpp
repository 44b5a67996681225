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

TEST(AutoPlayer, MatchesWhatTheBoardMatches)
{
    // The board's matcher, its move search and the player's foresight agree
    // on what makes a run with two figures a: in "T a b a" the last item
    // dragged left makes T a a.
    struct
    {
        const char* token;
        bool matches;
    } const cases[] = {{"a", true},  {"A", true},   {"b", false}, {"~a", false},
                       {"@", false}, {"b0", false}, {"=", false}, {".", false}};
    const CMove drag{{3, 0}, Game::kDirLeft};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        CBoardFixture board(std::string(c.token) + " a b a\nc d c d");
        const Game::CFieldItem* first = board.field.GetItem(0, 0);
        const Game::CFieldItem* a = board.field.GetItem(1, 0);
        EXPECT_EQ(Game::CGameField::CanMatch(first, a), c.matches);
        EXPECT_EQ(Game::CGameField::CanMatch(a, first), c.matches);
        EXPECT_EQ(Game::PredictMatches(board.field, drag).size(), c.matches ? 3u : 0u);
        std::vector<CMove> moves;
        board.field.FindMoves(moves, false);
        const bool found = std::any_of(moves.begin(), moves.end(), [&](const CMove& m) {
            return m.cell == drag.cell && m.direction == drag.direction;
        });
        EXPECT_EQ(found, c.matches);
        // Made, the swap leaves a run the matcher finds.
        const Engine::ref_ptr<Game::CFieldItem> b(board.field.GetItem(2, 0));
        board.field.SetItem(2, 0, board.field.GetItem(3, 0));
        board.field.SetItem(3, 0, b.get_raw());
        EXPECT_EQ(board.field.FindMatches(), c.matches);
    }
}

TEST(AutoPlayer, LowersARelicPieceBeforeAnythingElse)
{
    // A swap at the bottom (columns 2 to 4) would be the lowest move; the
    // one that clears the cell under the piece wins.
    CBoardFixture board("@ b c d e\n"
                        "b a a c d\n"
                        "a e c d b\n"
                        "e d b c c");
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

TEST(AutoPlayer, MovesExactlyWhatTheBoardLetsSwap)
{
    // The only run-making swap drags 0,0 right into 1,0: the player takes
    // it exactly when the board's swap rule lets that cell swap (a click
    // the board ignores would come again and again).
    using Change = void (*)(Game::CGameField&);
    struct
    {
        const char* name;
        const char* token;
        Change change;
        bool allowed;
    } const cases[] = {
        {"a figure", "b", nullptr, true},
        {"a relic piece", "@", nullptr, true},
        {"a glass cube", "=", nullptr, false},
        {"a locked figure", "B", nullptr, false},
        {"earth", "~b", nullptr, false},
        {"a bonus", "b0", nullptr, false},
        {"a hole", "#", nullptr, false},
        {"no item", ".", nullptr, false},
        {"a relic lattice", "b", [](Game::CGameField& f) { f.GetOverlay(1, 0)->SetRelicLattice(true); }, false},
        {"a stone block", "b", [](Game::CGameField& f) { f.GetOverlay(1, 0)->SetStoneBlock(true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardFixture board(std::string("a ") + c.token + " a a\nc d e c");
        if (c.change)
            c.change(board.field);
        ASSERT_EQ(board.field.CanSwap(0, 0, 1, 0), c.allowed);
        CMove move;
        EXPECT_EQ(Game::ChooseMove(board.field, move), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(move.cell, (CPoint{0, 0}));
            EXPECT_EQ(move.direction, Game::kDirRight);
        }
        EXPECT_EQ(Game::ChooseAction(board.field).kind,
                  c.allowed ? Game::SAutoAction::kMove : Game::SAutoAction::kNone);
    }
}
