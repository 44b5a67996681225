/*
 * Checks how bonuses get onto a board, into the panel and out again. Boards are built from text
 * grids, where b0 to b3 stand for bonuses by kind, and are then driven step by step through a play
 * fixture. The sub-level's bonus descriptions are set before Load, which places the starting ones.
 * GetBonusCounts ties the tests together: for a kind, the first number counts bonuses made and the
 * second those used.
 */
#include "testsupport/BoardFixture.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using EngineTest::CPlayFixture;
using EngineTest::CRecordingFieldCanvas;
using Game::CGameField;

namespace {

// GetItem gives null for an empty cell, which is skipped. The kind is compared only once IsBonus
// holds, and the bool result adds 0 or 1.
int CountBonuses(const CGameField& field, int kind)
{
    int n = 0;
    for (int row = 0; row < field.GetRowCount(); ++row)
        for (int col = 0; col < field.GetColumnCount(); ++col)
            if (const Game::CFieldItem* item = field.GetItem(col, row))
                n += item->IsBonus() && item->GetBonusKind() == kind;
    return n;
}

} // namespace

TEST(Bonuses, StartBonusesConvertFiguresOfTheBonusArea)
{
    CPlayFixture play;
    std::vector<Game::CBonusDesc> bonuses(16);
    bonuses[1].start = 2;
    bonuses[3].start = 1;
    play.subLevel.SetBonuses(bonuses);
    CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                  "bonus_area\n. . . .\n. bonus_area bonus_area .\n. bonus_area . .\n. . . .\n");
    EXPECT_EQ(CountBonuses(field, 1), 2);
    // Only three cells are allowed: the third bonus takes the last one.
    EXPECT_EQ(CountBonuses(field, 3), 1);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (field.GetItem(col, row)->IsBonus()) {
                EXPECT_TRUE(field.GetMapLayerCellNamed("bonus_area", col, row, "bonus_area")) << col << "," << row;
            }
    EXPECT_EQ(field.GetBonusCounts()[1].first, 2);
    // A fourth finds no cell: skipped, not searched for ever.
    EXPECT_FALSE(field.AddBonus(0, false));
    // The count rises from 0 to 1 although nothing was placed: it counts bonuses made, not bonuses
    // on the board.
    EXPECT_EQ(field.GetBonusCounts()[0].first, 1);
}

TEST(Bonuses, StartBonusesPastTheBoardsCellsAreCountedNotLookedForOneByOne)
{
    // A level may ask for more starting bonuses than the board has cells
    // for, up to the largest count: once no cell is left, the rest are
    // counted as made without a search (and a line) each, and the count
    // stays within an int as more bonuses come.
    for (int start : {1000, INT32_MAX}) {
        // Opened before the board so that it catches the line written while Load places the
        // bonuses.
        EngineTest::CLogCapture log;
        CPlayFixture play;
        std::vector<Game::CBonusDesc> bonuses(16);
        bonuses[2].start = start;
        play.subLevel.SetBonuses(bonuses);
        CGameField& field = play.Load("? ? ? ?\n? ? ? ?\n? ? ? ?\n? ? ? ?\n"
                                      "bonus_area\n. . . .\n. bonus_area bonus_area .\n. bonus_area . .\n. . . .\n");
        EXPECT_EQ(CountBonuses(field, 2), 3) << start;
        EXPECT_EQ(field.GetBonusCounts()[2].first, start);
        // With 1000 asked for, three are placed, the fourth finds no cell and writes the line, and
        // the other 996 are added to the count silently.
        EXPECT_EQ(log.Count("CGameField::AddBonus : no cell for a bonus of kind 2"), 1) << start;
        // The list is indexed by kind, so this puts one bonus of kind 2 in the panel. The count
        // goes from 1000 to 1001, while INT32_MAX stays where it is.
        field.SetupBonuses({0, 0, 1});
        EXPECT_EQ(field.GetBonusPanel().size(), 1u);
        EXPECT_EQ(field.GetBonusCounts()[2].first, start == INT32_MAX ? INT32_MAX : start + 1);
    }
}

TEST(Bonuses, ABonusAtTheBottomFliesIntoItsSlot)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c\nb c a\nc b0 b\n");
    play.Step();
    ASSERT_EQ(field.GetBonusPanel().size(), 1u);
    const Game::CCollectedBonus& bonus = *field.GetBonusPanel().front();
    EXPECT_TRUE(bonus.IsFlying());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "bonus_fly"), 1);
    play.Steps(16);
    EXPECT_TRUE(bonus.HasArrived());
    EXPECT_EQ(bonus.GetItem()->GetX(), 500.0f);
    EXPECT_EQ(bonus.GetItem()->GetY(), 10.0f);
    field.SaveBonusesToProfile();
    EXPECT_EQ(play.profileBonuses[0], 1);
    EXPECT_EQ(play.profileBonuses[1], 0);
}

TEST(Bonuses, LightningLeavesRelicsAndBonusesInItsColumn)
{
    CPlayFixture play;
    // Column 1 holds a relic, a bonus of kind 3 and, at the bottom, a figure under two locks, one
    // of which the strike will take.
    CGameField& field = play.Load("a @ c\nb b3 a\nc a b\nlocks\n0 0 0\n0 0 0\n0 2 0\n");
    field.SetupBonuses({0, 1});
    ASSERT_EQ(field.GetBonusPanel().size(), 1u);
    // Pick it in the panel, then click a cell of column 1.
    play.leftClick = true;
    play.step++;
    play.root->SetTime(play.step / 30.0, 1 / 30.0);
    field.Think(play.root, play.step / 30.0, 1 / 30.0, 560, 20);
    ASSERT_NE(field.GetSelectedBonus(), nullptr);
    play.Click({1, 2});
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "bonus_lightning"), 1);
    play.Steps(16);
    EXPECT_EQ(field.GetSelectedBonus(), nullptr);
    EXPECT_TRUE(field.GetBonusPanel().empty());
    EXPECT_EQ(field.GetBonusCounts()[1].second, 1);
    EXPECT_EQ(field.GetOverlay(1, 2)->GetLockCount(), 1);
    EXPECT_TRUE(field.GetItem(1, 0)->IsRelic());
    EXPECT_TRUE(field.GetItem(1, 1)->IsBonus());
    EXPECT_FALSE(field.GetItem(1, 0)->IsDestroying() || field.GetItem(1, 1)->IsDestroying());
}

TEST(Bonuses, ALifeBonusNeverStaysInThePanel)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c\nb c a\nc b2 b\n");
    play.Steps(20);
    // The bonus turns into a life instead of a panel entry, so the profile gets none of kind 2
    // either.
    EXPECT_EQ(play.lives, 1);
    EXPECT_TRUE(field.GetBonusPanel().empty());
    EXPECT_EQ(std::count(play.sounds.begin(), play.sounds.end(), "bonus_life"), 1);
    field.SaveBonusesToProfile();
    EXPECT_EQ(play.profileBonuses[2], 0);
}

TEST(Bonuses, AStackShowsOneCountOnItsLast)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c\nb c a\nc a b\n");
    field.SetupBonuses({3, 1});
    CRecordingFieldCanvas canvas;
    field.DrawPanels(canvas);
    std::vector<std::string> texts;
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    for (const EngineTest::SBoardDraw& draw : canvas.draws)
        if (draw.sprite.rfind("text:", 0) == 0)
            texts.push_back(draw.sprite);
    EXPECT_EQ(texts, std::vector<std::string>{"text:x3"});
    // All four bonuses are drawn, three of kind 0 and one of kind 1, but the single one gets no
    // count text.
    EXPECT_EQ(canvas.Layer(0).size(), 4u);
    EXPECT_TRUE(play.cursorFlag);
}
