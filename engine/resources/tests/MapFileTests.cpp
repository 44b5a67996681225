/*
 * Checks the loading and sharing of map files end to end: each test writes files into a test
 * folder, mostly with the document library's writer, and reads them back through the map file
 * manager. The fixture adds that manager and a two-sprite gems.spr to the sprite-file fixture, so
 * that cells have something to bind to. The tests then compare layers, cell sprites, load counts
 * and exception messages. Loads are counted per path, so a test that wants the manager empty has
 * to give back as many loads as it took.
 */
#include "engine/resources/MapFile.h"

#include "engine/graphics/AnimSprite.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "sdk/map/MapWriter.h"
#include "testsupport/ThrownMessage.h"

#include <fstream>

using namespace Engine;
using namespace Engine::Graphics;
using EngineTest::ThrownMessage;

namespace {

class MapFileTest : public Testing::CSprFileTest
{
protected:
    void SetUp() override
    {
        // The base comes first: Path and graphics, used below, are inherited from it.
        Testing::CSprFileTest::SetUp();
        std::filesystem::create_directories(Path("maps"));
        InstallMapFileManager(graphics);
        // gem_red and gem_blue, one 32 x 32 frame each.
        CSprFileWriter spr;
        spr.AddSprite("gem_red", {Testing::SolidImage(32, 32, 0xFF0000FF)});
        spr.AddSprite("gem_blue", {Testing::SolidImage(32, 32, 0x0000FFFF)});
        Write("spr/gems.spr", spr);
    }

    CMapFileManager& maps() { return *graphics.GetMapFileManager(); }

    // On failure ASSERT_TRUE leaves just this helper, so the calling test runs on.
    void Save(const char* name, MapSDK::CMapWriter& writer) { ASSERT_TRUE(writer.Save(Path(name).c_str())); }

    // "Board" 3 x 2 of 64 x 64 cells: gem_red - gem_blue / gem_blue gem_red ghost
    // (ghost: a library sprite that gems.spr lacks).
    void SaveBoard(const char* name, uint32_t version = MapSDK::CMapDoc::kVersion)
    {
        MapSDK::CMapWriter writer(version);
        MapSDK::CMapLayer* board = writer.AddLayer("Board", 3, 2, 64, 64);
        ASSERT_TRUE(
            writer.SetCells(board, "spr/gems.spr", {"gem_red", "-", "gem_blue", "gem_blue", "gem_red", "ghost"}));
        // A second layer whose name differs in case alone makes the lookup of "Board" prove that
        // it goes by the exact name.
        writer.AddLayer("board", 1, 1, 16, 16);
        Save(name, writer);
    }
};

TEST_F(MapFileTest, CellsBindToTheSharedInstanceOfTheirSprite)
{
    for (uint32_t version : {0x1010u, 0x1011u, 0x1012u}) {
        SaveBoard("maps/a.map", version);
        ref_ptr<CMapFile> map = maps().LoadMapFile("maps/a.map", false);
        EXPECT_TRUE(map->IsBound());
        ASSERT_EQ(map->GetLayerCount(), 2) << version;
        MapFile::CMapLayer* board = map->GetLayerAt(0);
        EXPECT_EQ(board, map->GetLayer("Board"));
        EXPECT_EQ(board->GetWidth(), 3);
        EXPECT_EQ(board->GetHeight(), 2);
        EXPECT_EQ(board->GetCellSize(), Geometry::CPoint(64, 64));
        // "-" stands for a null sprite, so the empty cell and the ghost cell read alike.
        auto name = [&](int column, int row) {
            CAnimSprite* sprite = board->GetCellSprite(column, row);
            return std::string(sprite ? sprite->GetName() : "-");
        };
        EXPECT_EQ(name(0, 0) + " " + name(1, 0) + " " + name(2, 0), "gem_red - gem_blue") << version;
        EXPECT_EQ(name(0, 1) + " " + name(1, 1) + " " + name(2, 1), "gem_blue gem_red -") << version;
        EXPECT_EQ(board->GetCellSprite(0, 0), board->GetCellSprite(1, 1));
        // Point (2, 0) is column 2 of row 0, gem_blue, and so is column 0 of row 1; equal pointers
        // follow from the shared instance.
        EXPECT_EQ(board->GetCellSpriteAt(Geometry::CPoint(2, 0)), board->GetCellSprite(0, 1));
        // The reference goes first, then the one counted load, so that the next version is read
        // from its new file and not found in the manager.
        map = nullptr;
        maps().ReleaseObject(maps().FindObject("maps/a.map"));
        EXPECT_EQ(maps().GetObjectCount(), 0);
    }
}

TEST_F(MapFileTest, LayersAreFoundByTheirExactName)
{
    MapSDK::CMapWriter writer;
    writer.AddLayer("Board", 1, 1, 8, 8);
    writer.AddLayer("board", 1, 1, 8, 8);
    writer.AddLayer("", 1, 1, 8, 8);
    Save("maps/a.map", writer);
    ref_ptr<CMapFile> map = maps().LoadMapFile("maps/a.map", false);
    EXPECT_EQ(map->FindLayer("Board"), map->GetLayerAt(0));
    EXPECT_EQ(map->FindLayer("board"), map->GetLayerAt(1));
    EXPECT_EQ(map->FindLayer("BOARD"), nullptr);
    // Null finds the layer with the empty name, while "" finds nothing although such a layer
    // exists.
    EXPECT_EQ(map->FindLayer(nullptr), map->GetLayerAt(2));
    EXPECT_EQ(map->FindLayer(""), nullptr);
    EXPECT_EQ(ThrownMessage([&] { map->GetLayer("x"); }), "Can't find layer 'x' in map file 'maps/a.map'");

    MapSDK::CMapWriter empty;
    Save("maps/empty.map", empty);
    EXPECT_EQ(maps().LoadMapFile("maps/empty.map", false)->GetLayerCount(), 0);
}

TEST_F(MapFileTest, LoadsAreSharedCountedAndGivenBackByTheLocalManager)
{
    SaveBoard("maps/a.map");
    ref_ptr<CMapFile> first = maps().LoadMapFile("maps/a.map", false);
    EXPECT_EQ(first->GetName(), "maps/a.map");
    {
        CMapFileLocalManager local(&graphics);
        EXPECT_EQ(local.LoadMapFile("maps\\a.map"), first);
        EXPECT_EQ(local.LoadMapFile("maps/a.map"), first);
        // One load by the test and two by the local manager make 3; the backslash path counts
        // toward the same entry. The local manager keeps two records, one per load, and its end
        // takes the count from 3 back to 1.
        EXPECT_EQ(maps().GetLoadCount("maps/a.map"), 3);
        EXPECT_EQ(local.GetObjectCount(), 2);
    }
    EXPECT_EQ(maps().GetLoadCount("maps/a.map"), 1);
    // The map's library holds one load of its .spr file.
    EXPECT_EQ(manager().GetLoadCount("spr/gems.spr"), 1);
    maps().ReleaseObject(first);
    first = nullptr;
    EXPECT_EQ(maps().GetObjectCount(), 0);
    EXPECT_EQ(manager().GetObjectCount(), 0);
}

TEST_F(MapFileTest, AFailedLoadLeavesNothingBehind)
{
    SaveBoard("maps/a.map");
    {
        std::ifstream in(Path("maps/a.map"), std::ios::binary);
        std::ofstream out(Path("maps/long.map"), std::ios::binary);
        // One byte past the end of a good map is enough to count as corruption.
        out << in.rdbuf() << 'x';
    }
    MapSDK::CMapWriter writer;
    ASSERT_TRUE(writer.SetCells(writer.AddLayer("L", 1, 1, 8, 8), "spr/none.spr", {"x"}));
    Save("maps/nospr.map", writer);
    {
        std::ofstream out(Path("maps/magic.map"), std::ios::binary);
        // The length is given because the bytes include zeros, at which a plain string write would
        // stop.
        out.write("pam\0\x12\x10\0\0", 8); // the magic's bytes reversed
    }

    struct SCase
    {
        const char* path;
        const char* message;
    };
    const SCase cases[] = {
        {"maps/long.map", "CMapFileManager::LoadMapFile() : File corrupted 'maps/long.map'"},
        {"maps/none.map", "CMapFileManager::LoadMapFile() : Unable to open file 'maps/none.map'"},
        {"maps/nospr.map", "Unable to open .spr file 'spr/none.spr'"},
        {"maps/magic.map", ""}, // the document library's exception, without a message
    };
    for (const SCase& c : cases) {
        // Twice: a failed binding must not leave an entry a second load returns.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(ThrownMessage([&] { maps().LoadMapFile(c.path, false); }), c.message) << attempt;
        EXPECT_EQ(maps().GetObjectCount(), 0) << c.path;
    }
    EXPECT_EQ(manager().GetObjectCount(), 0);
}

} // namespace
