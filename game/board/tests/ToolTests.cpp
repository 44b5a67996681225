/*
 * Checks what each collected tool does to its target and what becomes of its place in the panel
 * afterwards. The tests load a board with one kind of obstacle, obtain a tool through TakeTool,
 * and then step with the pointer over the target cell. Picking a tool needs a click, but using it
 * needs only the pointer: one step finds the target and later steps apply the tool. A tool that
 * did its work leaves the panel, while one whose target disappeared stays there and can be picked
 * again.
 */
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using EngineTest::CPlayFixture;
using Game::CGameField;
using Game::CPoint;

namespace {

// Hides a tool in a cell, lets a walker's pick-up send it to the panel and
// waits for it there, then picks it (a click on its slot).
Game::CCollectedTool& TakeTool(CPlayFixture& play, int kind, CPoint cell)
{
    CGameField& field = *play.field;
    field.GetOverlay(cell.x, cell.y)->SetHiddenTool(kind);
    field.PickUpTool(cell);
    // The tool has to reach the panel before it can be clicked; 20 steps, two thirds of a second,
    // cover the flight.
    play.Steps(20);
    Game::CCollectedTool& tool = *field.GetToolPanel().back();
    EXPECT_TRUE(tool.HasArrived());
    EXPECT_EQ(tool.GetPos().x, 600.0f);
    // The click has to be set before the step that is to read it.
    play.leftClick = true;
    play.StepAt(tool.GetPos().x + 5.0f, tool.GetPos().y + 5.0f);
    EXPECT_EQ(field.GetSelectedTool(), &tool);
    // The reference is to the tool held in the panel. Use it only while the tool is still there,
    // as a tool that has been used up is removed.
    return tool;
}

} // namespace

TEST(Tools, APickaxBreaksTheConnectedBlockNotADiagonalOne)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                  "items\n. stone . .\nstone stone stone .\n. stone . stone\n. . . .\n");
    TakeTool(play, Game::kToolPickax, {0, 3});
    // The pickax is held at the pointer in place of the cursor.
    EngineTest::CRecordingFieldCanvas canvas;
    field.DrawPanels(canvas);
    EXPECT_FALSE(play.cursorFlag);
    ASSERT_FALSE(canvas.draws.empty());
    EXPECT_EQ(canvas.draws.back().sprite, "pickax");
    // The first step finds the target under the pointer and the second applies the pickax.
    play.Step({1, 1});
    play.Step();
    for (CPoint cell : {CPoint{1, 0}, CPoint{0, 1}, CPoint{1, 1}, CPoint{2, 1}, CPoint{1, 2}})
        EXPECT_FALSE(field.GetOverlay(cell.x, cell.y)->HasStoneBlock()) << cell.x << "," << cell.y;
    // This block touches the one at 2,1 only at a corner, so it is not part of the group of five
    // around 1,1.
    EXPECT_TRUE(field.GetOverlay(3, 2)->HasStoneBlock());
    EXPECT_TRUE(field.GetToolPanel().empty());
    EXPECT_EQ(field.GetSelectedTool(), nullptr);
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "pickax"), 1);
}

TEST(Tools, DynamiteOpensAHoleAndBaresARelicPiece)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ?\n# ? @ ?\n? ? ? ?\n? ? ? ?\n"
                                  "items\n. . . .\n. dynamite . .\n. . . .\n. . . .\n");
    // The earth gives the blast something to take from the relic cell, so the test can tell baring
    // the piece from destroying it.
    field.GetItem(2, 1)->SetEarth(true);
    Game::CCollectedTool& stick = TakeTool(play, Game::kToolMatchStick, {3, 3});
    EXPECT_TRUE(stick.HasFlame());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "match_stick"), 1);
    play.Step({1, 1});
    play.Step();
    EXPECT_FALSE(field.GetOverlay(1, 1)->HasDynamite());
    EXPECT_FALSE(field.GetOverlay(0, 1)->IsHole());
    const Game::CFieldItem& relic = *field.GetItem(2, 1);
    EXPECT_FALSE(relic.HasEarth());
    EXPECT_FALSE(relic.IsDestroying());
    EXPECT_TRUE(field.GetItem(1, 0)->IsDestroying());
    // The blast at 1,1 reaches the neighbouring cells, but this item is two columns away.
    EXPECT_FALSE(field.GetItem(3, 1)->IsDestroying());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "dynamite_explosion"), 1);
}

TEST(Tools, AOneCellShovelPatchEndsAfterASecond)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                  "items\n. . . .\n. earth . .\n. . . .\n. . . .\n");
    TakeTool(play, Game::kToolShovel, {3, 3});
    play.Step({1, 1});
    // With the step before it this makes 26 steps, about 0.87 s, so the digging is still going on
    // and the shovel keeps its place in the panel. Ten more steps make 1.2 s, past the end of the
    // work.
    play.Steps(25);
    EXPECT_TRUE(field.GetItem(1, 1)->HasEarth());
    EXPECT_FALSE(field.GetToolPanel().empty());
    play.Steps(10);
    EXPECT_FALSE(field.GetItem(1, 1)->HasEarth());
    EXPECT_TRUE(field.GetToolPanel().empty());
    EXPECT_EQ(field.GetSelectedTool(), nullptr);
}

TEST(Tools, AKeyOpensItsDoorOverASecondAndFreesTheSlot)
{
    CPlayFixture play;
    CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                  "items\n. . . .\n. door . .\n. . . .\n. . . .\n");
    Game::CCollectedTool& key = TakeTool(play, Game::kToolKey, {3, 3});
    EXPECT_EQ(key.GetSlot(), 0);
    play.Step({1, 1});
    // After 17 steps, about 0.57 s, the door is more than 0.4 open yet still counts as closed. It
    // stops being closed only when the opening is complete, which the 37 steps reached below allow
    // for.
    play.Steps(16);
    EXPECT_TRUE(field.GetOverlay(1, 1)->IsDoorClosed());
    EXPECT_GT(field.GetOverlay(1, 1)->GetDoorOpening(), 0.4f);
    play.Steps(20);
    EXPECT_FALSE(field.GetOverlay(1, 1)->IsDoorClosed());
    EXPECT_TRUE(field.GetToolPanel().empty());
    // The freed slot is the next tool's.
    field.GetOverlay(2, 2)->SetHiddenTool(Game::kToolPickax);
    field.PickUpTool({2, 2});
    // The slot is given at the pick-up itself, so no step is needed before this check.
    EXPECT_EQ(field.GetToolPanel().back()->GetSlot(), 0);
}

TEST(Tools, AToolWhoseTargetVanishedGoesBackToThePanelUnused)
{
    // A stone's crush pass (or dynamite) can take the earth or the stone
    // block away between the step that finds the target and the one that
    // applies the tool.
    struct
    {
        int kind;
        const char* item;
        // A plain function pointer is enough here because the lambdas below capture nothing.
        void (*vanish)(CGameField&, CPoint);
    } cases[] = {
        {Game::kToolShovel, "earth", [](CGameField& f, CPoint c) { f.GetItem(c.x, c.y)->SetEarth(false); }},
        {Game::kToolPickax, "stone", [](CGameField& f, CPoint c) { f.GetOverlay(c.x, c.y)->SetStoneBlock(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        CPlayFixture play;
        CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                      "items\n. . . .\n. " +
                                      std::string(c.item) + " . .\n. . . .\n. . . .\n");
        Game::CCollectedTool& tool = TakeTool(play, c.kind, {3, 3});
        play.Step({1, 1});
        // The tool must have found its target but not yet been applied; otherwise removing the
        // target now would not test the gap between the two steps.
        ASSERT_TRUE(tool.IsBusy());
        c.vanish(field, {1, 1});
        play.Steps(3);
        EXPECT_FALSE(tool.IsBusy());
        EXPECT_EQ(field.GetSelectedTool(), nullptr);
        ASSERT_EQ(field.GetToolPanel().size(), 1u);
        EXPECT_EQ(field.GetToolPanel().front().get_raw(), &tool);
        EXPECT_TRUE(field.IsLevelIdle());
        // The board takes input again: the tool can be picked once more.
        play.leftClick = true;
        play.StepAt(tool.GetPos().x + 5.0f, tool.GetPos().y + 5.0f);
        EXPECT_EQ(field.GetSelectedTool(), &tool);
    }
}
