#include "testsupport/BoardFixture.h"
#include "tools/mkdemo/RelicPaths.h"

#include <gtest/gtest.h>

using Engine::Geometry::CPoint;

TEST(RelicPaths, EveryCellUnderAPieceNeedsARunInItsRow)
{
    const std::string top = "? ? ? ? ?\n? ? ? ? ?\n";
    struct
    {
        const char* name;
        std::string grid;
        std::vector<CPoint> bad;
    } cases[] = {
        {"a whole board", top + "? ? ? ? ?\n", {}},
        // The last column has the hole on one side and the edge on the
        // other; the hole itself is where pieces leave.
        {"a hole in the last row", top + "? ? ? # ?\n", {{4, 2}}},
        {"glass", top + "? = ? ? ?\n", {{0, 2}, {1, 2}}},
        {"earth without a shovel", top + "? ~a ? ? ?\n", {{0, 2}, {1, 2}}},
        {"earth with a shovel on the board", top + "? ~a ? ? ?\nitems\n. . . . .\n. . . . shovel\n. . . . .\n", {}},
        {"a stone block without a pickax",
         top + "? ? ? ? ?\nitems\n. . . . .\n. . . . .\n. stone . . .\n",
         {{0, 2}, {1, 2}}},
        {"a stone block and a pickax", top + "? ? ? ? ?\nitems\n. . . . .\n. . . . pickax\n. stone . . .\n", {}},
        // Pieces start only where the relic area says: none above the
        // last column, one in a lattice above the first.
        {"a relic area", top + "? ? ? # ?\nrelic_area\nlattice relic_area . . .\n. . . . .\n. . . . .\n", {}},
        {"a piece below the top", top + "? = ? ? ?\nrelic_area\n. . . . .\nrelic_area . . . .\n. . . . .\n", {{0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTest::CPlayFixture play;
        Game::CGameField& field = play.Load(c.grid);
        EXPECT_EQ(Demo::UnclearableRelicPathCells(field, play.map.FindLayer("relic_area")), c.bad);
    }
}

// The loading drops the pieces on random cells when the board has no relic
// area, a glass cube's among them: a piece on the glass must not make the
// corner clearable, or the answer changes with the seed.
TEST(RelicPaths, TheAnswerIsTheBoardsWhereverThePiecesFell)
{
    std::string grid;
    for (int row = 0; row < 7; ++row)
        grid += "? ? ? ? ? ? ? ?\n";
    grid += "= ? ? ? ? ? ? =\n";
    int onGlass = 0;
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        SCOPED_TRACE(seed);
        EngineTest::CPlayFixture play;
        play.relicTiles = 2;
        play.subLevel.SetRelics(2);
        Game::CGameField& field = play.Load(grid, seed);
        field.PlaceRelicPieces();
        for (int col : {0, 7})
            if (field.GetItem(col, 7)->IsRelic())
                ++onGlass;
        EXPECT_EQ(Demo::UnclearableRelicPathCells(field, nullptr), (std::vector<CPoint>{{0, 7}, {7, 7}}));
    }
    // The seeds do put a piece on the glass.
    EXPECT_GT(onGlass, 0);
}
