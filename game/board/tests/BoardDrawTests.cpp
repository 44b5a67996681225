/*
 * Checks what the board and its pieces send to a canvas that records draws and flushes instead of
 * painting. The first two tests draw a single item and a single overlay built by hand; the others
 * load a small text board through the play fixture. They pin sprite names, frames, alphas and
 * layer numbers, so a change to the drawing order or to the sprite naming shows up here.
 */
#include "testsupport/BoardFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

using EngineTest::CPlayFixture;
using EngineTest::CRecordingFieldCanvas;
using EngineTest::SBoardDraw;
using Game::CGameField;

// Runs one item through its states and expects a single sprite for each, so the states replace one
// another and do not stack. Earth wins over a lock, and a hover frame of -1 means no hover.
TEST(FieldItemDraw, FigureSpritesByState)
{
    Game::CMemoryFieldSprites sprites(true, 4);
    // This sprite source also answers for names that were not added, so only the highlight needs
    // an entry, with three frames of its own. Those three and the five counts without highlight
    // make a cycle of eight: count 2 shows frame 2, 4 shows the plain figure and 8 is frame 0
    // again.
    sprites.Add("fig0_h", 3);
    Game::CFieldItem item(nullptr, 0);
    item.LookUpSprites(sprites, "fig0");
    item.SetPosition(10.0f, 20.0f);
    struct
    {
        bool locked, earth, highlighted;
        int highlightFrame;
        int hoverFrame;
        const char* sprite;
        int frame;
    } const cases[] = {
        {false, false, false, 0, -1, "fig0", 0},
        {false, false, false, 0, 2, "fig0_v", 2},
        {true, false, false, 0, -1, "fig0_g", 0},
        {true, true, false, 0, -1, "earth", 0},
        {false, false, true, 2, -1, "fig0_h", 2},
        // Five counts past the highlight's three frames draw the figure.
        {false, false, true, 4, -1, "fig0", 0},
        {false, false, true, 8, -1, "fig0_h", 0},
    };
    for (const auto& c : cases) {
        item.SetLocked(c.locked);
        item.SetEarth(c.earth);
        item.SetHighlighted(c.highlighted);
        item.SetHighlightFrame(c.highlightFrame);
        item.SetHoverFrame(c.hoverFrame);
        CRecordingFieldCanvas canvas;
        item.Draw(canvas, 40.0f, 40.0f);
        ASSERT_EQ(canvas.draws.size(), 1u);
        EXPECT_EQ(canvas.draws[0].sprite, c.sprite) << c.sprite;
        EXPECT_EQ(canvas.draws[0].frame, c.frame) << c.sprite;
        EXPECT_EQ(canvas.draws[0].x, 10.0f);
    }
    // A missing variant is named.
    Game::CMemoryFieldSprites strict;
    // This source knows only the names added to it. "fig1" is found, so the message must name the
    // first variant missing after it.
    strict.Add("fig1", 1);
    Game::CFieldItem other(nullptr, 1);
    EXPECT_EQ(EngineTest::ThrownMessage([&] { other.LookUpSprites(strict, "fig1"); }),
              "Can't find anim sprite 'fig1_h'");
}

// The cell is drawn first and the lock over it. The lock sprite has one frame fewer than there are
// states: with all three levels left nothing is drawn over the cell, and with none left the last
// frame still shows.
TEST(FieldItemDraw, LockFramesAndAlpha)
{
    Game::CMemoryFieldSprites sprites;
    Game::CAnimSprite* lock = sprites.Add("lock3", 3);
    Game::CAnimSprite* cell = sprites.Add("cell", 1);
    Game::CFieldStaticItem overlay(lock, cell);
    overlay.SetAlpha(0.5f);
    const int expected[] = {-1, 0, 1, 2}; // at 3, 2, 1, 0 levels left
    for (int frame : expected) {
        CRecordingFieldCanvas canvas;
        overlay.Draw(canvas);
        ASSERT_EQ(canvas.draws.size(), frame < 0 ? 1u : 2u);
        EXPECT_EQ(canvas.draws[0].sprite, "cell");
        EXPECT_EQ(canvas.draws[0].color, 0x7FFFFFFFu); // 0.5 x 255.5, truncated, as colours pack
        if (frame >= 0) {
            EXPECT_EQ(canvas.draws[1].frame, frame);
        }
        // Takes one level off after each draw, so the next pass meets the next expected frame.
        overlay.RemoveLock();
    }
}

TEST(BoardDraw, OneFlushPerLayerInLayerOrder)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b b0\n= c ~a\nb a c\nlocks\n0 0 0\n0 2 0\n0 0 0\n"
                                  "items\n. . .\n. shovel .\nfire . key\n");
    // The click selects the first cell, which gives layer 4 its only draw.
    play.Click({0, 0});
    CRecordingFieldCanvas canvas;
    field.Draw(canvas);
    // A flush that is skipped or added without a change to kDrawLayers fails here, before the
    // layer numbers below could mislead.
    EXPECT_EQ(canvas.flushes, CGameField::kDrawLayers);
    // Layer 0 cells, 4 the selection, 6 blocks, 7 figures, 8 bonuses,
    // 11 hidden tools, 12 glass; a locked cell hides its tool.
    EXPECT_EQ(canvas.Layer(0).size(), 9u);
    ASSERT_EQ(canvas.Layer(4).size(), 1u);
    EXPECT_EQ(canvas.Layer(4)[0].sprite, "selection");
    ASSERT_EQ(canvas.Layer(6).size(), 1u);
    EXPECT_EQ(canvas.Layer(6)[0].sprite, "fire");
    EXPECT_TRUE(canvas.Layer(6)[0].centered);
    EXPECT_EQ(canvas.Layer(7).size(), 7u);
    EXPECT_EQ(canvas.Layer(8).size(), 1u);
    // Two tools lie on the board, but the shovel's cell has two lock levels, so only the key is
    // drawn.
    ASSERT_EQ(canvas.Layer(11).size(), 1u);
    EXPECT_EQ(canvas.Layer(11)[0].sprite, "key");
    EXPECT_EQ(canvas.Layer(12).size(), 1u);
    EXPECT_EQ(canvas.blends, (std::vector<std::pair<int, int>>{{5, 6}}));
}

TEST(BoardDraw, ScorePopUpsDrawLast)
{
    CPlayFixture play;
    CGameField& field = play.Load("a a a\nb c d\nc d b\n");
    // Matching and removal are called by hand in the order the board needs: the run of three has
    // to be found before the falling columns are built.
    field.FindMatches();
    bool removed = false;
    field.BuildFallingColumns(play.root, 0.0, false, removed);
    CRecordingFieldCanvas canvas;
    field.Draw(canvas);
    // The pop-ups belong to the last layer, so nothing on the board covers them. The run of three
    // leaves three texts.
    const auto last = canvas.Layer(CGameField::kDrawLayers - 1);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].sprite, "text:+3");
    EXPECT_EQ(last[0].x, 20.0f);
}

TEST(BoardDraw, RowAppear)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c\nb c a\n");
    // Progress 0 hides all items and overlays and 1 shows them fully, with exact values at both
    // ends.
    field.StartRowAppear(0.0f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(field.GetItem(col, row)->GetAlpha(), 0.0f);
            EXPECT_EQ(field.GetOverlay(col, row)->GetAlpha(), 0.0f);
        }
    field.StartRowAppear(0.5f);
    // Halfway, the first cell must be ahead of the last one: the board appears in a staggered way,
    // not all at once.
    EXPECT_GT(field.GetItem(0, 0)->GetAlpha(), field.GetItem(2, 1)->GetAlpha());
    field.StartRowAppear(1.0f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(field.GetItem(col, row)->GetAlpha(), 1.0f);
            EXPECT_EQ(field.GetOverlay(col, row)->GetAlpha(), 1.0f);
        }
}
