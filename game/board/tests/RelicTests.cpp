#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

using EngineTest::CPlayFixture;
using EngineTest::ThrownMessage;
using Game::CGameField;

TEST(Relics, APieceGoesOnAFreeCellOfTheRelicAreaAndIsCollectedAtTheBottom)
{
    CPlayFixture play;
    play.subLevel.SetRelics(1);
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\nrelic_area\n. . .\n. . .\n. relic_area .\n");
    field.PlaceRelicPieces();
    EXPECT_EQ(field.GetRelicsPlaced(), 1);
    EXPECT_EQ(field.GetRemainingRelicTiles(), 0);
    EXPECT_EQ(field.GetLastRelicCell(), (Game::CPoint{1, 2}));
    ASSERT_TRUE(field.GetItem(1, 2)->IsRelic());
    // On the last row it is picked up as soon as nothing falls.
    play.Step();
    EXPECT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_EQ(field.GetItem(1, 2), nullptr);
    // The tile is gone: a second piece has none.
    EXPECT_EQ(ThrownMessage([&] { field.PlaceRelic(0, true, false); }),
              "Place file 'place/level.place': no relic tile left for a piece");
}

TEST(Relics, ABoardToClearPlacesNoPieceAndABoardWithoutRoomRefusesOne)
{
    {
        CPlayFixture play;
        play.subLevel.SetRelics(1);
        play.subLevel.SetNeedClear(true);
        CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n");
        field.PlaceRelicPieces();
        EXPECT_EQ(field.GetRelicsPlaced(), 0);
    }
    {
        CPlayFixture play;
        play.subLevel.SetRelics(1);
        CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\nrelic_area\n. . .\n. . .\n. . .\n");
        EXPECT_EQ(ThrownMessage([&] { field.PlaceRelicPieces(); }), "Map file 'level1.map': no cell for a relic piece");
    }
}
