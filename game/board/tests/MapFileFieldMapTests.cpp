/*
 * Takes maps through a real file: written to disk, read back by the map manager, wrapped as a
 * field map and loaded into a board. The first tests share a small map with one special cell of
 * several kinds, and check the wrapper by itself, then the board made from it, then the error for
 * a missing layer. The last test stores a parsed grid as a map and expects the same board as from
 * the grid's text, which works only if both loads start from the same random state.
 */
#include "engine/resources/MapFile.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "game/board/BoardText.h"
#include "game/board/FieldMap.h"
#include "sdk/map/MapWriter.h"
#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <fstream>
#include <map>

using namespace Engine;
using namespace Engine::Graphics;
using EngineTest::ThrownMessage;
using Game::CGameField;

namespace {

// A sub-level map written to disk, read and bound by the renderer's map
// manager, as the level screen loads it.
class MapFileFieldMapTest : public Testing::CSprFileTest
{
protected:
    // The base set-up runs before the inherited helpers are used. The maps folder has to exist
    // before a test writes into it, because opening a file for writing does not create its folder.
    void SetUp() override
    {
        Testing::CSprFileTest::SetUp();
        std::filesystem::create_directories(Path("maps"));
        InstallMapFileManager(graphics);
        CSprFileWriter spr;
        // These are the sprite names that Save puts into its layers; "-" is not among them, as it
        // marks an empty cell.
        for (const char* name : {"cell", "figures_area", "glass_cube", "lock1", "lattice", "earth"})
            spr.AddSprite(name, {Testing::SolidImage(8, 8, 0xFFFFFFFF)});
        Write("spr/level.spr", spr);
    }

    // 5 x 4 cells of 40 x 30: a hole at (0,0), earth at (1,0), a lattice at
    // (2,0), a lock at (1,1), glass at (4,3).
    ref_ptr<CMapFile> Save(bool withLocks = true)
    {
        MapSDK::CMapWriter writer;
        // Fills the 20 cells with one name and then overrides some by index, counted row by row:
        // index 6 is column 1 of row 1, and 19 is column 4 of row 3.
        auto layer = [&](const char* name, const char* all, std::map<int, const char*> cells) {
            std::vector<std::string> names(20, all);
            for (const auto& [index, cell] : cells)
                names[size_t(index)] = cell;
            EXPECT_TRUE(writer.SetCells(writer.AddLayer(name, 5, 4, 40, 30), "spr/level.spr", names));
        };
        layer("background", "cell", {{0, "-"}});
        layer("figures", "figures_area", {{0, "-"}, {19, "glass_cube"}});
        // Without locks the layer is left out altogether; a layer full of "-" would still be found
        // by name.
        if (withLocks)
            layer("locks", "-", {{6, "lock1"}});
        layer("relic_area", "-", {{2, "lattice"}});
        layer("items", "-", {{1, "earth"}});
        EXPECT_TRUE(writer.Save(Path("maps/sub.map").c_str()));
        // Loaded by its relative name, and that name is what GetFileName and the error text show
        // later.
        return graphics.GetMapFileManager()->LoadMapFile("maps/sub.map", false);
    }
};

TEST_F(MapFileFieldMapTest, LayersAndCellsAreTheMapsOwn)
{
    Game::CMapFileFieldMap map(Save());
    EXPECT_EQ(map.GetFileName(), "maps/sub.map");
    ASSERT_NE(map.FindLayer("locks"), nullptr);
    // Layer names are matched with regard to case, and a null name is answered with null.
    EXPECT_EQ(map.FindLayer("Locks"), nullptr);
    EXPECT_EQ(map.FindLayer(nullptr), nullptr);
    Game::IFieldMapLayer& back = map.GetLayer("background");
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(back.GetHeight(), 4);
    EXPECT_EQ(back.GetCellWidth(), 40);
    EXPECT_EQ(back.GetCellHeight(), 30);
    EXPECT_EQ(back.GetCellName(0, 0), nullptr);
    EXPECT_TRUE(back.IsCellNamed(1, 0, "cell"));
    // The wrapper has to hand out the very sprite pointer of the map file's own layer, not a copy.
    EXPECT_EQ(back.GetCellSprite(1, 0), map.GetMapFile()->GetLayer("background")->GetCellSprite(1, 0));
    // Probes past an edge see empty cells, not memory beyond the grid.
    for (auto [c, r] : {std::pair{-1, 0}, {5, 0}, {0, 4}, {0, -1}, {64, 64}})
        EXPECT_EQ(back.GetCellSprite(c, r), nullptr) << c << "," << r;
}

TEST_F(MapFileFieldMapTest, TheBoardLoadsFromAWrittenMap)
{
    EngineTest::CPlayFixture play(4);
    // The field is made by hand here because the fixture's Load takes grid text, while this board
    // comes from a file.
    play.field = std::make_unique<Game::CGameField>(&play, &play.services, &play.settings, 600.0f, 40.0f);
    Game::CMapFileFieldMap map(Save());
    play.field->LoadFromMap(&play.level, &play.subLevel, 100.0f, 50.0f, &map);
    Game::CGameField& field = *play.field;
    ASSERT_EQ(field.GetColumnCount(), 5);
    ASSERT_EQ(field.GetRowCount(), 4);
    EXPECT_TRUE(field.GetOverlay(0, 0)->IsHole());
    EXPECT_EQ(field.GetItem(0, 0), nullptr);
    EXPECT_TRUE(field.GetOverlay(2, 0)->HasRelicLattice());
    ASSERT_NE(field.GetItem(1, 0), nullptr);
    EXPECT_TRUE(field.GetItem(1, 0)->HasEarth());
    // The origin of 100, 50 plus one cell of 40 x 30 gives 140, 80; a loader that took cells as
    // square would give y 90.
    EXPECT_EQ(field.GetItem(1, 1)->GetX(), 140.0f);
    EXPECT_EQ(field.GetItem(1, 1)->GetY(), 80.0f);
    EXPECT_EQ(field.GetOverlay(1, 1)->GetLockCount(), 1);
    EXPECT_TRUE(field.GetItem(4, 3)->IsGlass());
    EXPECT_FALSE(field.FindMatches());
}

TEST_F(MapFileFieldMapTest, AMapWithoutLocksNamesItsFile)
{
    EngineTest::CPlayFixture play(4);
    play.field = std::make_unique<Game::CGameField>(&play, &play.services, &play.settings, 600.0f, 40.0f);
    Game::CMapFileFieldMap map(Save(false));
    EXPECT_EQ(ThrownMessage([&] { play.field->LoadFromMap(&play.level, &play.subLevel, 0.0f, 0.0f, &map); }),
              "Can't find layer 'locks' in map file 'maps/sub.map'");
}

TEST_F(MapFileFieldMapTest, APlayGridWrittenAsAMapLoadsAsTheGridItself)
{
    const Game::CPlayGrid grid = Game::ParsePlayGrid("? # ? ? ?\n"
                                                     "? A ? ? ?\n"
                                                     "= ? ? ? ?\n"
                                                     "? ? ? ? ?\n"
                                                     "locks\n00000\n02000\n00000\n00010\n"
                                                     "items\n. . earth . .\n. . . . .\n. . . stone .\n. . . . .\n");
    {
        CSprFileWriter spr;
        for (const char* name : {"cell", "figures_area", "figures2_area", "glass_cube", "earth", "stone"})
            spr.AddSprite(name, {Testing::SolidImage(8, 8, 0xFFFFFFFF)});
        // The sprite for n locks has n frames here: "lock1" gets one image and "lock2" gets two.
        for (int frames : {1, 2}) {
            std::vector<Resources::CBitmapIO::CImage> images(size_t(frames), Testing::SolidImage(8, 8, 0xFFFFFFFF));
            spr.AddSprite(("lock" + std::to_string(frames)).c_str(), images);
        }
        Write("spr/grid.spr", spr);
    }
    const std::vector<uint8_t> bytes = Game::StorePlayMap(grid, "spr/grid.spr");
    {
        // The block closes the stream, so the bytes are flushed to disk before the map manager
        // reads the file.
        std::ofstream out(Path("maps/grid.map"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Game::CMapFileFieldMap fileMap(graphics.GetMapFileManager()->LoadMapFile("maps/grid.map", false));
    // The fixture loads with a fresh generator of its seed; the map load
    // below starts from the same.
    EngineTest::CPlayFixture fromText(4);
    // This text has to stay the same as the one parsed into grid above, or the two boards differ
    // for reasons that have nothing to do with the file.
    CGameField& expected =
        fromText.Load("? # ? ? ?\n? A ? ? ?\n= ? ? ? ?\n? ? ? ? ?\nlocks\n00000\n02000\n00000\n00010\n"
                      "items\n. . earth . .\n. . . . .\n. . . stone .\n. . . . .\n",
                      5);
    EngineTest::CPlayFixture fromFile(4);
    fromFile.field = std::make_unique<CGameField>(&fromFile, &fromFile.services, &fromFile.settings, 600.0f, 40.0f);
    // Has to come after the text load, which has already drawn from the shared generator, and
    // right before the map load. The 5 is the seed given to Load above; with another one the
    // figure types would not agree.
    CRandom::GetInstance() = CRandom(5);
    fromFile.field->LoadFromMap(&fromFile.level, &fromFile.subLevel, 0.0f, 0.0f, &fileMap);
    // Works on the board that the map load has just filled, so it cannot come earlier.
    Game::ApplyPlayItems(*fromFile.field, grid);
    CGameField& loaded = *fromFile.field;

    ASSERT_EQ(loaded.GetColumnCount(), 5);
    ASSERT_EQ(loaded.GetRowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            const Game::CFieldStaticItem* a = expected.GetOverlay(col, row);
            const Game::CFieldStaticItem* b = loaded.GetOverlay(col, row);
            EXPECT_EQ(a->IsHole(), b->IsHole()) << col << "," << row;
            EXPECT_EQ(a->GetLockCount(), b->GetLockCount()) << col << "," << row;
            EXPECT_EQ(a->HasStoneBlock(), b->HasStoneBlock()) << col << "," << row;
            const Game::CFieldItem* x = expected.GetItem(col, row);
            const Game::CFieldItem* y = loaded.GetItem(col, row);
            // Stops the test when one board has an item and the other has none, so a non-null x
            // means that y can be followed too.
            ASSERT_EQ(x == nullptr, y == nullptr) << col << "," << row;
            if (x) {
                EXPECT_EQ(x->GetType(), y->GetType()) << col << "," << row;
                EXPECT_EQ(x->IsLocked(), y->IsLocked()) << col << "," << row;
                EXPECT_EQ(x->HasEarth(), y->HasEarth()) << col << "," << row;
            }
        }
    }
    // Comparing the boards would also pass if both had lost a feature, so three cells are checked
    // against the grid text itself.
    EXPECT_EQ(loaded.GetOverlay(1, 1)->GetLockCount(), 2);
    EXPECT_TRUE(loaded.GetItem(1, 1)->IsLocked());
    EXPECT_TRUE(loaded.GetOverlay(3, 2)->HasStoneBlock());
}

} // namespace
