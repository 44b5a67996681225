/*
 * Follows relic pieces from their placing on the board, through the flight into the picture, to
 * the finished relic. Tiles are handed out in order and used up, a restart gives back those of the
 * current sub-level, and a board that must be cleared gets its piece through a portal instead.
 * Time passes in fixture steps, 30 to a second, so durations are checked as step counts with a
 * little slack. Tile counts and relic numbers are set before the load or the set-up that uses
 * them.
 */
#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

using EngineTest::CPlayFixture;
using EngineTest::ThrownMessage;
using Game::CGameField;

TEST(Relics, APieceOnTheLastRowFliesIntoItsPlaceInThePicture)
{
    CPlayFixture play;
    play.subLevel.SetRelics(1);
    // The relic_area layer names the cells that may take a piece; here it is just 1,2, on the last
    // row.
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\nrelic_area\n. . .\n. . .\n. relic_area .\n");
    field.PlaceRelicPieces();
    EXPECT_EQ(field.GetRelicsPlaced(), 1);
    EXPECT_EQ(field.GetRemainingRelicTiles(), 0);
    EXPECT_EQ(field.GetLastRelicCell(), (Game::CPoint{1, 2}));
    ASSERT_TRUE(field.GetItem(1, 2)->IsRelic());
    // On the last row it is picked up as soon as nothing falls; the last
    // piece the sub-level needs fades the music out once.
    play.Step();
    EXPECT_EQ(field.GetItem(1, 2), nullptr);
    ASSERT_EQ(field.GetCollectedRelics().size(), 1u);
    const Game::CCollectedRelic& relic = *field.GetCollectedRelics().front();
    EXPECT_TRUE(relic.IsFlying());
    EXPECT_EQ(field.GetCollectedRelicCount(), 0);
    EXPECT_EQ(play.musicFades, 1);
    EXPECT_EQ(play.sounds.back(), "amulet_piece_fly");
    // "relic_flying_time" 1 s: it grows to 1.3 over 0.9 s while it moves,
    // then holds its place and shrinks back.
    float largest = 0.0f;
    int landed = 0;
    // The limit of 60 steps ends the loop if the piece never lands; landed then stays 0 and the
    // checks below fail.
    while (landed == 0 && play.step < 60) {
        play.Step();
        largest = std::max(largest, relic.GetScale());
        if (relic.IsCollected())
            landed = play.step;
        // The move takes 0.9 s, or 27 steps, so by step 29 the piece is at its final x although it
        // has not landed yet.
        if (play.step == 29) {
            EXPECT_EQ(relic.GetItem()->GetX(), 600.0f);
        }
    }
    // Picked up in step 1 and in flight for 30 steps, it lands at step 31; one more is allowed for
    // rounding.
    EXPECT_GE(landed, 31);
    EXPECT_LE(landed, 32);
    // The scale is read once per step and may miss the exact peak of 1.3, hence the slightly lower
    // bound.
    EXPECT_GT(largest, 1.28f);
    EXPECT_LE(largest, 1.3f);
    EXPECT_FLOAT_EQ(relic.GetScale(), 1.0f);
    EXPECT_EQ(relic.GetItem()->GetX(), 600.0f);
    EXPECT_EQ(relic.GetItem()->GetY(), 100.0f);
    EXPECT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_EQ(play.sounds.back(), "amulet_piece_use");
    EXPECT_EQ(play.musicFades, 1);
    // The tile is gone: a second piece has none.
    EXPECT_EQ(ThrownMessage([&] { field.PlaceRelic(0, true, false); }),
              "Place file 'place/level.place': no relic tile left for a piece");
}

TEST(Relics, ARestartGivesBackTheTilesOfTheSubLevelInOrder)
{
    CPlayFixture play;
    // Three tiles: one for the carried piece and two for the pieces this sub-level places.
    play.relicTiles = 3;
    play.subLevel.SetRelics(2);
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\nrelic_area\nrelic_area . .\n. . .\n. . relic_area\n");
    // One piece won in an earlier sub-level goes straight into the picture.
    field.SetupRelics(1);
    ASSERT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_EQ(field.GetCollectedRelics().front()->GetItem()->GetX(), 600.0f);
    EXPECT_EQ(field.GetRelicsCarried(), 1);
    field.PlaceRelicPieces();
    // The carried piece counts as placed: one carried and two on the board make three.
    EXPECT_EQ(field.GetRelicsPlaced(), 3);
    EXPECT_EQ(field.GetRemainingRelicTiles(), 0);
    // Cleared here so that the check after the reset shows that a restart marks this hint as shown
    // again.
    field.SetHintShown(5, false);
    // The piece on the last row is won, the other one waits.
    for (int i = 0; i < 40; ++i)
        play.Step();
    // Forty steps are more than a flight needs. The carried piece and the one won make two, and
    // the music is not faded because a piece is still missing.
    ASSERT_EQ(field.GetCollectedRelicCount(), 2);
    EXPECT_EQ(play.musicFades, 0);

    field.ResetRelicTiles();
    EXPECT_EQ(field.GetRestartCount(), 1);
    // The reset goes back to what the sub-level began with: the piece won since then is dropped
    // and the carried one stays.
    EXPECT_EQ(field.GetRelicsPlaced(), 1);
    EXPECT_EQ(field.GetCollectedRelicCount(), 1);
    EXPECT_TRUE(field.GetHint(5).shown);
    // Both tiles come back in their order and are placed anew.
    field.Clear();
    field.LoadFromMap(&play.level, &play.subLevel, 0.0f, 0.0f, &play.map);
    EXPECT_EQ(field.GetRemainingRelicTiles(), 2);
    Game::CPoint first;
    // "tile0" belongs to the carried piece, so the tiles given back start at "tile1".
    EXPECT_STREQ(field.PlaceRelic(0, true, false, &first)->GetSprite()->GetName(), "tile1");
    EXPECT_STREQ(field.PlaceRelic(0, true, false)->GetSprite()->GetName(), "tile2");
}

TEST(Relics, ABoardToClearOpensAPortalForItsPieceOnceEveryCellIsCleared)
{
    CPlayFixture play;
    play.subLevel.SetRelics(1);
    play.subLevel.SetNeedClear(true);
    CGameField& field =
        play.Load("? # ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\nrelic_area\n. portal . .\n. . . .\n. . . .\n. . . "
                  ".\n",
                  1, true);
    // Hint 3 is left as the only one not yet shown, so no other hint can open a dialog in its
    // place.
    for (int i = 0; i < Game::kHintCount; ++i)
        field.SetHintShown(i, i != 3);
    field.PlaceRelicPieces();
    EXPECT_EQ(field.GetRelicsPlaced(), 0);
    // A removal wave ends on a board with no lock left: the portal opens.
    play.key = Game::kKeyF2;
    play.Step({3, 3});
    int opened = 0;
    while (!opened && play.step < 30) {
        play.Step();
        if (field.IsPortalOpening())
            opened = play.step;
    }
    ASSERT_GT(opened, 0);
    EXPECT_EQ(field.GetPortalCell(), (Game::CPoint{1, 0}));
    // The portal has turned the hole into an ordinary cell, which stays empty until the piece
    // arrives.
    EXPECT_FALSE(field.GetOverlay(1, 0)->IsHole());
    EXPECT_EQ(field.GetItem(1, 0), nullptr);
    EXPECT_NE(std::find(play.sounds.begin(), play.sounds.end(), "amulet_portal"), play.sounds.end());
    // The tile's picture shrinks from three times its size onto the cell.
    EngineTest::CRecordingFieldCanvas canvas;
    field.Draw(canvas);
    const std::vector<EngineTest::SBoardDraw> portal = canvas.Layer(13);
    ASSERT_EQ(portal.size(), 1u);
    EXPECT_EQ(portal[0].sprite, "tile0");
    // Drawing uses the middle of the cell: column 1 starts at x 40 and row 0 at y 0, and half a
    // cell of 20 is added to both.
    EXPECT_EQ(portal[0].x, 60.0f);
    EXPECT_EQ(portal[0].y, 20.0f);
    EXPECT_GT(portal[0].scale, 2.9f);
    // The board is frozen for 2.4 s: the emptied cell is not refilled.
    int ended = 0;
    while (!ended && play.step < opened + 100) {
        play.Step();
        if (!field.IsPortalOpening())
            ended = play.step;
        else
            EXPECT_EQ(field.GetItem(3, 3), nullptr);
    }
    // 2.4 s at 30 steps a second are 72 steps, with two more allowed.
    EXPECT_GE(ended - opened, 72);
    EXPECT_LE(ended - opened, 74);
    ASSERT_NE(field.GetItem(1, 0), nullptr);
    EXPECT_TRUE(field.GetItem(1, 0)->IsRelic());
    EXPECT_EQ(field.GetRelicsPlaced(), 1);
    // The hint about the piece opens in the same step, at the portal cell.
    ASSERT_TRUE(field.GetHint(3).dialog);
    EXPECT_EQ(play.dialogs.back()->x, 60.0f);
    EXPECT_EQ(play.dialogs.back()->y, 20.0f);
}

TEST(Relics, TheFinishedRelicCoversThePiecesOnItsWayHome)
{
    CPlayFixture play;
    play.relicTiles = 2;
    CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n");
    field.SetupRelics(2);
    play.relicOffset = -5.0f;
    // Keeps the first piece and the finished relic and drops all other draws, so one entry is
    // expected although two pieces lie in the picture.
    auto draws = [&](bool overlay) {
        EngineTest::CRecordingFieldCanvas canvas;
        if (overlay)
            field.DrawFadeOverlay(canvas);
        else
            field.Draw(canvas);
        std::vector<EngineTest::SBoardDraw> result;
        for (const auto& d : canvas.draws)
            if (d.sprite == "tile0" || d.sprite == "relic_done")
                result.push_back(d);
        return result;
    };
    play.Step();
    EXPECT_TRUE(draws(true).empty());
    std::vector<EngineTest::SBoardDraw> pieces = draws(false);
    ASSERT_EQ(pieces.size(), 1u);
    // The piece lies at 600, 100; half a cell of 20 is added to both and the offset of -5 to x,
    // which gives 615, 120.
    EXPECT_EQ(pieces[0].x, 615.0f);
    EXPECT_EQ(pieces[0].y, 120.0f);
    EXPECT_EQ(pieces[0].color, 0xFFFFFFFFu);

    field.StartRelicDone(play.root);
    // Half a second in, the finished relic is at its large size, on its way to its place at 700,
    // 120.
    for (int i = 0; i < 15; ++i)
        play.Step();
    std::vector<EngineTest::SBoardDraw> done = draws(true);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].x, 400.0f);
    EXPECT_EQ(done[0].y, 300.0f);
    EXPECT_FLOAT_EQ(done[0].scale, 1.5f);
    for (int i = 0; i < 40; ++i)
        play.Step();
    done = draws(true);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].x, 700.0f);
    EXPECT_EQ(done[0].y, 120.0f);
    EXPECT_FLOAT_EQ(done[0].scale, 1.0f);
    EXPECT_EQ(done[0].color, 0xFFFFFFFFu);
    // The pieces are still drawn, but the top byte of their colour, the alpha, has gone down to 0
    // under the finished relic.
    EXPECT_EQ(draws(false)[0].color >> 24, 0u);
}

TEST(Relics, ABoardToClearPlacesNoPieceAndABoardWithoutRoomRefusesOne)
{
    {
        CPlayFixture play;
        play.subLevel.SetRelics(1);
        play.subLevel.SetNeedClear(true);
        // This map has no relic_area layer at all, yet nothing is thrown: a board to clear asks
        // for no cell.
        CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\n");
        field.PlaceRelicPieces();
        EXPECT_EQ(field.GetRelicsPlaced(), 0);
    }
    {
        CPlayFixture play;
        play.subLevel.SetRelics(1);
        // Here the layer exists but names no cell, so a needed piece has nowhere to go and the
        // call throws.
        CGameField& field = play.Load("? ? ?\n? ? ?\n? ? ?\nrelic_area\n. . .\n. . .\n. . .\n");
        EXPECT_EQ(ThrownMessage([&] { field.PlaceRelicPieces(); }), "Map file 'level1.map': no cell for a relic piece");
    }
}
