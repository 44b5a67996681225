/*
 * Checks what a loaded board holds, which maps are refused, and that the time spent filling stays
 * off the stopwatch. Boards come from grid text handed to the fixture's Load; the case of the
 * missing layer builds a map by hand and loads it directly. Thrown messages are compared as text,
 * so the map file name in them is part of what is tested. The last test changes the shared
 * stopwatch and has to put it back.
 */
#include "engine/core/Stopwatch.h"
#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

using EngineTest::CPlayFixture;
using EngineTest::ThrownMessage;
using Game::CGameField;

namespace {

// Cells are joined by single spaces and a newline ends the row, so Grid(3, 2) gives two rows of "?
// ? ?".
std::string Grid(int cols, int rows, const char* token = "?")
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            text += std::string(c ? " " : "") + token;
        text += "\n";
    }
    return text;
}

} // namespace

TEST(LevelLoading, SeededFillsHaveNoReadyMatchAndAMove)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Odd seeds draw from three figure kinds, even ones from six; with three, a ready match is
        // far more likely to come up by chance.
        CPlayFixture play(seed % 2 ? 3 : 6);
        CGameField& field = play.Load(Grid(8, 7), seed);
        ASSERT_EQ(field.GetColumnCount(), 8);
        ASSERT_EQ(field.GetRowCount(), 7);
        EXPECT_FALSE(field.FindMatches()) << "seed " << seed;
        EXPECT_TRUE(field.HasMove()) << "seed " << seed;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 8; ++col) {
                const Game::CFieldItem* item = field.GetItem(col, row);
                ASSERT_NE(item, nullptr);
                EXPECT_LT(item->GetType(), play.subLevel.GetFigureCount());
                // Cells are 40 apart from an origin of 0: column 7 has x 280, row 6 has y 240.
                // Whole numbers this small are exact as floats, so plain equality holds.
                EXPECT_EQ(item->GetX(), 40.0f * float(col));
                EXPECT_EQ(item->GetY(), 40.0f * float(row));
                EXPECT_STREQ(item->GetSprite()->GetName(), Engine::FormatString("fig%d", item->GetType()).c_str());
            }
        }
    }
}

TEST(LevelLoading, CellsOfTheMapLayers)
{
    CPlayFixture play;
    // Column 0: hole, glass, locked figure; column 1 plain cells with two
    // lock levels on the middle one and obstacles from the items layer.
    CGameField& field = play.Load("# ? ? ?\n"
                                  "= ? ? ?\n"
                                  "A ? ? ?\n"
                                  "locks\n0 0 0 0\n0 2 0 0\n0 0 0 0\n"
                                  "items\n. earth stone .\n. . fire key\n. . dynamite door\n"
                                  "relic_area\n. . . lattice\n. . . .\n. . . .\n");
    EXPECT_TRUE(field.GetOverlay(0, 0)->IsHole());
    EXPECT_FALSE(field.GetOverlay(1, 0)->IsHole());
    ASSERT_NE(field.GetItem(0, 1), nullptr);
    EXPECT_TRUE(field.GetItem(0, 1)->IsGlass());
    EXPECT_STREQ(field.GetItem(0, 1)->GetSprite()->GetName(), "glass_cube");
    EXPECT_TRUE(field.GetItem(0, 2)->IsLocked());
    // Coordinates are column, then row: the 2 stands second in the middle row of the locks layer.
    EXPECT_EQ(field.GetOverlay(1, 1)->GetLockCount(), 2);
    EXPECT_EQ(field.GetOverlay(1, 0)->GetLockCount(), 0);
    EXPECT_TRUE(field.GetItem(1, 0)->HasEarth());
    EXPECT_TRUE(field.GetOverlay(2, 0)->HasStoneBlock());
    EXPECT_TRUE(field.GetOverlay(2, 1)->HasFire());
    EXPECT_TRUE(field.GetOverlay(2, 2)->HasDynamite());
    EXPECT_TRUE(field.GetOverlay(3, 2)->HasDoor() && field.GetOverlay(3, 2)->IsDoorClosed());
    EXPECT_EQ(field.GetOverlay(3, 1)->GetHiddenTool(), Game::kToolKey);
    EXPECT_TRUE(field.GetOverlay(3, 0)->HasRelicLattice());
    EXPECT_EQ(field.GetBonusCounts().size(), 16u);
}

TEST(LevelLoading, RefusedMaps)
{
    {
        CPlayFixture play;
        // LoadFromMap is called on play.field below, so a normal load comes first to provide it.
        play.Load(Grid(3, 3));
        // A map without "locks".
        Game::CMemoryFieldMap map("level7.map");
        map.AddLayer("background", 3, 3);
        map.AddLayer("figures", 3, 3);
        EXPECT_EQ(ThrownMessage([&] { play.field->LoadFromMap(&play.level, &play.subLevel, 0, 0, &map); }),
                  "Can't find layer 'locks' in map file 'level7.map'");
    }
    {
        // One figure kind would be a modulo of zero in the draw.
        CPlayFixture play(1);
        EXPECT_NE(ThrownMessage([&] { play.Load(Grid(3, 3)); }).find("'level1.map'"), std::string::npos);
    }
    {
        // Two kinds on one cell: no arrangement has a move.
        CPlayFixture play(2);
        // A single cell has no neighbour to swap with, so no pass can succeed and the load must
        // give up with an error instead of looping on.
        EXPECT_EQ(ThrownMessage([&] { play.Load("?\n"); }),
                  "Map file 'level1.map': no fill without a ready match and with a move after 1000 passes");
    }
}

namespace {

uint64_t g_fakeNow = 0;
uint64_t FakeClock()
{
    // Every reading takes a millisecond, so the fill takes time.
    return g_fakeNow += 1000;
}

} // namespace

TEST(LevelLoading, TheFillIsNotPlayTime)
{
    Engine::CStopwatch& stopwatch = Engine::CStopwatch::GetInstance();
    // The stopwatch is a singleton, so its state is noted here and restored at the end for the
    // tests that follow.
    const bool wasRunning = stopwatch.IsRunning();
    stopwatch.SetTimeSource(&FakeClock);
    stopwatch.Start();
    CPlayFixture play;
    const uint64_t before = stopwatch.GetElapsedMicroseconds();
    play.Load(Grid(6, 6));
    // With 1000 added per reading, the limit of 3000 leaves room for three readings between the
    // two values.
    const uint64_t after = stopwatch.GetElapsedMicroseconds();
    stopwatch.SetTimeSource(nullptr);
    if (wasRunning)
        stopwatch.Start();
    else
        stopwatch.Stop();
    // Only the readings outside the fill remain.
    EXPECT_LE(after - before, 3000u);
}
