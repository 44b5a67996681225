/*
 * Tests the board itself: what its constructor loads and gives back, how it is cleared, and how
 * points, cells and text map onto it. The construction tests hand it a real particle system and
 * sound manager together with a recording resource source; the others run without services or on a
 * ready fixture. Cell calls take the column before the row. A host passed to the board must
 * outlive it, because the destructor still reaches the host to give the cursor back.
 */
#include "engine/core/Exception.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/sound/SoundDriver_NoSound.h"
#include "engine/sound/SoundManager.h"
#include "testsupport/BoardFiles.h"
#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using EngineTest::CBoardFixture;
using EngineTest::CFakeBoardHost;
using Game::CGameField;

namespace {

// Records the fonts and layers the board asks for; the level place document
// may lack "relic_done".
class CRecordingResources : public Game::IGameFieldResources
{
public:
    // Returns no font, so construction has to get by with null ones; what counts here is the order
    // of the requests.
    Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char* name) override
    {
        calls.push_back(std::string("font ") + name);
        return nullptr;
    }
    int GetLevelLayerObjectCount(const char* layer) override
    {
        calls.push_back(std::string("layer ") + layer);
        return 3;
    }
    Game::CVector2 GetLevelObjectCenter(const char* layer, const char* object) override
    {
        if (!hasRelicDone)
            throw Engine::CException(
                Engine::FormatString("Can't find layer '%s' in place file '%s'", layer, "place/level1.place"));
        calls.push_back(std::string("object ") + layer + " " + object);
        return {120.0f, 80.0f};
    }
    std::vector<std::string> calls;
    bool hasRelicDone = true;
};

// The real particle system (no renderer) and sound manager (silent driver).
class GameFieldConstruction : public ::testing::Test
{
protected:
    // The driver takes the manager's address, which works because sound is declared first. The
    // driver is set before Init, and services then points at fixture members, which outlive the
    // boards made in the tests.
    GameFieldConstruction() : driver(&sound)
    {
        sound.SetDriver(&driver);
        sound.Init();
        services.particles = &particles;
        services.sound = &sound;
        services.resources = &resources;
    }

    EngineTest::CBoardFiles files;
    Engine::Particles::CParticleSystem particles{nullptr};
    Engine::Sound::CSoundManager sound;
    Engine::Sound::SoundDriver_NoSound::CSoundDriver_NoSound driver;
    CRecordingResources resources;
    Game::CGameFieldServices services;
    Game::CGameSettings settings;
};

} // namespace

TEST_F(GameFieldConstruction, LoadsEffectsSamplesFontsAndLayersInOrder)
{
    // Declared outside the block so that it is still there when the board is destroyed at the
    // closing brace.
    CFakeBoardHost host;
    {
        CGameField field(&host, &services, &settings, 600.0f, 40.0f);
        ASSERT_NE(field.GetEffects(), nullptr);
        EXPECT_EQ(field.GetEffects()->GetFileName(), "lumo/game.elumo");
        EXPECT_EQ(particles.GetFileManager().GetUseCount("lumo/game.elumo"), 1);
        EXPECT_TRUE(field.GetEffects()->CreateEmitter("match_sparks", 0.0f));

        const auto& samples = field.GetSampleManager()->GetObjects();
        // The load order matters: GetSound takes the position in this list, so a sample put in the
        // middle would shift all later numbers.
        ASSERT_EQ(samples.size(), 31u);
        EXPECT_EQ(samples[0]->GetName(), "ogg/fx/lattice.ogg");
        EXPECT_EQ(samples[4]->GetName(), "ogg/fx/collision.ogg");
        EXPECT_EQ(samples[25]->GetName(), "ogg/fx/dynamite_explosion.ogg");
        EXPECT_EQ(samples[30]->GetName(), "ogg/fx/bonus_life.ogg");
        EXPECT_EQ(field.GetSound(30), samples[30].get_raw());

        const std::vector<std::string> expected{"font game_score_font", "font game_main_font", "font game_hint_font",
                                                "layer relic_tiles", "object relic_done relic_done"};
        EXPECT_EQ(resources.calls, expected);
        EXPECT_EQ(field.GetRelicTileCount(), 3);
        EXPECT_FLOAT_EQ(field.GetRelicDoneHome().x, 120.0f);
        EXPECT_FLOAT_EQ(field.GetRelicDoneStart().x, 400.0f);
        EXPECT_EQ(field.GetColumnCount(), 0);
        EXPECT_TRUE(field.HasDebugKeys());
        EXPECT_FALSE(field.IsStuck());
        EXPECT_EQ(field.GetScore(), 0);
    }
    EXPECT_EQ(particles.GetFileManager().GetUseCount("lumo/game.elumo"), 0) << "the board gave its file back";
}

TEST_F(GameFieldConstruction, MissingPiecesRefuseTheBoard)
{
    // The constructor throws at its last resource request, when the effect file is already loaded,
    // yet the file's use count must be back at 0 afterwards.
    resources.hasRelicDone = false;
    EXPECT_EQ(EngineTest::ThrownMessage([&] { CGameField field(nullptr, &services, &settings); }),
              "Can't find layer 'relic_done' in place file 'place/level1.place'");
    EXPECT_EQ(particles.GetFileManager().GetUseCount("lumo/game.elumo"), 0);

    // The relic_done object is still missing, but the message names the effect file, so that file
    // is loaded before the lookup.
    files.Remove("lumo/game.elumo");
    const std::string message = EngineTest::ThrownMessage([&] { CGameField field(nullptr, &services, &settings); });
    EXPECT_NE(message.find("lumo/game.elumo"), std::string::npos) << message;
}

TEST(GameField, ClearEmptiesTheBoardAndGivesTheCursorBack)
{
    CFakeBoardHost host;
    {
        Game::CGameSettings settings;
        CGameField field(&host, nullptr, &settings);
        field.SetCellSize(10.0f, 10.0f);
        Game::FillBoardFromText(field, "a b\n# c\n");
        // A second reference beside the board's: a count of 1 after Clear means the board let go.
        Engine::ref_ptr<Game::CFieldItem> kept = field.GetItem(1, 0);
        // Set to false first so that a true value must come from Clear; the same is done again
        // before the destructor runs.
        host.cursorFlag = false;
        field.Clear();
        EXPECT_EQ(field.GetColumnCount(), 0);
        EXPECT_EQ(field.GetRowCount(), 0);
        EXPECT_TRUE(host.cursorFlag);
        EXPECT_EQ(kept->GetRefCount(), 1) << "the board dropped its reference";
        host.cursorFlag = false;
    }
    EXPECT_TRUE(host.cursorFlag) << "the destructor clears the board";
}

TEST(GameField, CellCentreIsArithmeticAlsoOffTheBoard)
{
    // Cells are 10 by 10. Cell (1, 0) gives 100 + 10 + 5 = 115 and 50 + 5 = 55. Column -1 and row
    // 5 go through the same sum, 100 - 10 + 5 = 95 and 50 + 50 + 5 = 105, with no range check.
    CBoardFixture board("a b\nc d\n");
    board.field.SetOrigin(100.0f, 50.0f);
    const Game::CVector2 inside = board.field.GetCellCenter(1, 0);
    EXPECT_FLOAT_EQ(inside.x, 115.0f);
    EXPECT_FLOAT_EQ(inside.y, 55.0f);
    const Game::CVector2 outside = board.field.GetCellCenter(-1, 5);
    EXPECT_FLOAT_EQ(outside.x, 95.0f);
    EXPECT_FLOAT_EQ(outside.y, 105.0f);
}

TEST(GameField, ReleasedToolSlotsAreReusedInReleaseOrder)
{
    CBoardFixture board("a\n");
    CGameField& field = board.field;
    EXPECT_EQ(field.TakeToolSlot(), 0);
    EXPECT_EQ(field.TakeToolSlot(), 1);
    EXPECT_EQ(field.TakeToolSlot(), 2);
    // Released slots queue up: 2 and then 0 come back first, and a new number, 3, is handed out
    // once the queue is empty.
    field.ReleaseToolSlot(2);
    field.ReleaseToolSlot(0);
    EXPECT_EQ(field.TakeToolSlot(), 2);
    EXPECT_EQ(field.TakeToolSlot(), 0);
    EXPECT_EQ(field.TakeToolSlot(), 3);
    field.ReleaseToolSlot(1);
    // Forgets the released 1 as well, so numbering starts again at 0.
    field.ResetToolSlots();
    EXPECT_EQ(field.TakeToolSlot(), 0);
    EXPECT_FLOAT_EQ(field.GetToolSlotPos(2).y, 30.0f);
}

TEST(GameField, BoardTextRefusesBadInput)
{
    // In turn: a row that is too short, an unknown token, a bonus kind above 15, one lock row too
    // many and a lock row that is too short.
    const char* bad[] = {"a b\nc\n", "a ?\n", "b16\n", "a\nlocks\n1\n2\n", "a b\nlocks\n1\n"};
    for (const char* text : bad) {
        // Stays null when the constructor throws, and deleting null does nothing; a board made
        // against expectation is freed.
        CBoardFixture* board = nullptr;
        const std::string message = EngineTest::ThrownMessage([&] { board = new CBoardFixture(text); });
        EXPECT_NE(message.find("board text line"), std::string::npos) << text << ": " << message;
        delete board;
    }
    CBoardFixture locks("a A\nlocks\n2 0\n");
    EXPECT_EQ(locks.field.GetOverlay(0, 0)->GetLockCount(), 2);
    EXPECT_TRUE(locks.field.GetItem(1, 0)->IsLocked());
}

TEST(GameField, HitTestsTakeTheLastRowAndTheFirstColumnThatHold)
{
    CBoardFixture board("a b\nc d\n");
    Game::CPoint cell{-1, -1};
    ASSERT_TRUE(board.field.FindItemCellAt({15.0f, 5.0f}, cell));
    EXPECT_EQ(cell, (Game::CPoint{1, 0}));
    // Edges are inclusive: the shared edge at x = 10 belongs to column 0,
    // the one at y = 10 to row 1.
    ASSERT_TRUE(board.field.FindItemCellAt({10.0f, 10.0f}, cell));
    EXPECT_EQ(cell, (Game::CPoint{0, 1}));
    // An item falling over the row below is found there.
    board.Item(0, 0).SetPosition(0.0f, 8.0f);
    // With its own item gone, cell (0, 1) no longer answers for itself. The fallen item spans y 8
    // to 18, so 17 hits it and 19 misses.
    board.field.SetItem(0, 1, nullptr);
    ASSERT_TRUE(board.field.FindItemCellAt({5.0f, 17.0f}, cell));
    EXPECT_EQ(cell, (Game::CPoint{0, 0}));
    EXPECT_FALSE(board.field.FindItemCellAt({5.0f, 19.0f}, cell));
    // Overlays stay in their cells when items move, so y = 19 still finds row 1.
    ASSERT_TRUE(board.field.FindOverlayCellAt({5.0f, 19.0f}, cell));
    EXPECT_EQ(cell, (Game::CPoint{0, 1}));
    EXPECT_FALSE(board.field.FindOverlayCellAt({25.0f, 5.0f}, cell));
}

TEST(GameField, APlayGridWrittenFromABoardReadsBackTheSame)
{
    // Every token and the three blocks the writer knows.
    const std::string grid = "a B # =\n"
                             "@ b1 ~c d\n"
                             "c a b c\n"
                             "a c a b\n"
                             "locks\n"
                             "1 0 0 0\n"
                             "0 0 2 0\n"
                             "0 0 0 0\n"
                             "0 0 0 0\n"
                             "items\n"
                             ". . . .\n"
                             ". . . stone\n"
                             ". . . .\n"
                             ". . . .\n"
                             "relic_area\n"
                             "lattice . . .\n"
                             ". . . .\n"
                             ". . . .\n"
                             ". . . .\n";
    EngineTest::CPlayFixture play;
    EXPECT_EQ(Game::WritePlayGrid(play.Load(grid)), grid);
    // A board without locks, items or areas is written as the bare grid, with no empty blocks.
    EngineTest::CPlayFixture plain;
    EXPECT_EQ(Game::WritePlayGrid(plain.Load("a b a a\nc d e c\n")), "a b a a\nc d e c\n");
}
