/*
 * Tests the hint bubbles: when one opens, what it points at and how it holds up the board. The
 * fixture records the opened dialogs in play.dialogs; a test answers one by setting its result,
 * and the board notices this on a later step or ShowHint call. Until then clicks are ignored and
 * nothing falls. The board keeps for each hint whether it was shown and a time, which can be
 * snapshotted, restored and saved to the profile.
 */
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

using EngineTest::CPlayFixture;
using Game::CGameField;

TEST(Hints, TheMatchHintOpensAtOnceAndTheBoardWaitsForItsButton)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b a\nc a b\nb c a\n", 1, true);
    play.Step();
    ASSERT_EQ(play.dialogs.size(), 1u);
    EngineTest::CRecordingHintDialog& hint = *play.dialogs[0];
    EXPECT_EQ(hint.text, "text of HINT1");
    EXPECT_TRUE(hint.tips && hint.fitted && hint.fading);
    // Marked as shown on opening, not on closing.
    EXPECT_TRUE(field.GetHint(1).shown);
    EXPECT_TRUE(field.IsHintOpen());
    // The move shown: (1, 0) down to (1, 1); the bubble is handed both
    // cells, the upper one first.
    ASSERT_EQ(hint.targets.size(), 2u);
    // Cells are 40 wide and high here, so column 1 has its centre at 60, and rows 0 and 1 have
    // theirs at 20 and 60.
    EXPECT_EQ(hint.targets[0].x, 60.0f);
    EXPECT_EQ(hint.targets[0].y, 20.0f);
    EXPECT_EQ(hint.targets[1].x, 60.0f);
    EXPECT_EQ(hint.targets[1].y, 60.0f);
    EXPECT_TRUE(field.GetItem(1, 0)->IsHighlighted());
    EXPECT_TRUE(field.GetItem(1, 1)->IsHighlighted());
    // No click is taken while it is open.
    play.Click({0, 0});
    EXPECT_FALSE(field.IsSelectionActive());
    hint.result = Game::IFieldHintDialog::kResultClosed;
    play.Step();
    EXPECT_EQ(hint.closed, 1);
    EXPECT_FALSE(field.IsHintOpen());
    EXPECT_FALSE(field.GetItem(1, 0)->IsHighlighted());
    play.Click({0, 0});
    EXPECT_TRUE(field.IsSelectionActive());
    EXPECT_EQ(play.dialogs.size(), 1u);
}

TEST(Hints, TheRemovalHintFollowsTheFirstWaveThatEmptiedACell)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b a\nc a b\nb c a\n", 1);
    // Loaded without the third argument, this board opens no match hint; hint 2 is made the one to
    // come.
    field.SetHintShown(2, false);
    // Swapping (1, 0) and (1, 1) turns the top row into a a a. The loop below relies on this match
    // to end.
    play.Click({1, 0});
    play.Click({1, 1});
    while (field.GetRemovalWaves() == 0)
        play.Step();
    ASSERT_EQ(play.dialogs.size(), 1u);
    EXPECT_EQ(play.dialogs[0]->text, "text of HINT2");
    // Placed at the first emptied cell, (0, 0).
    EXPECT_EQ(play.dialogs[0]->x, 20.0f);
    EXPECT_EQ(play.dialogs[0]->y, 20.0f);
    // Nothing falls while it is open.
    play.Steps(20);
    EXPECT_EQ(field.GetItem(0, 0), nullptr);
    play.dialogs[0]->result = Game::IFieldHintDialog::kResultClosed;
    play.Settle();
    EXPECT_NE(field.GetItem(0, 0), nullptr);
    EXPECT_EQ(play.dialogs.size(), 1u);
}

TEST(Hints, OneTimeAndRepeating)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b a\nc a b\nb c a\n", 1, true);
    // One-time: opens while the condition holds, never again once shown.
    EXPECT_FALSE(field.ShowHint(false, 5, 0, 0, 0.0, -1.0));
    EXPECT_FALSE(field.GetHint(5).shown);
    EXPECT_TRUE(field.ShowHint(true, 5, 1, 2, 0.0, -1.0));
    play.dialogs.back()->result = Game::IFieldHintDialog::kResultClosed;
    EXPECT_FALSE(field.ShowHint(true, 5, 1, 2, 3.0, -1.0));
    EXPECT_FALSE(field.ShowHint(true, 5, 1, 2, 4.0, -1.0));
    // The call at 3.0 is the first to see the closed dialog and stores its time; the one at 4.0
    // leaves it alone.
    EXPECT_EQ(field.GetHint(5).time, 3.0);
    // Repeating every 10 s: opens at once, then 10 s after each closing.
    EXPECT_TRUE(field.ShowHint(true, 16, 0, 0, 100.0, 10.0) || field.ShowHint(true, 16, 0, 0, 100.5, 10.0));
    play.dialogs.back()->result = Game::IFieldHintDialog::kResultClosed;
    // This call finds the dialog closed and starts the wait at 101.0. At 110.0 only 9 s have
    // passed; at 111.5 it is 10.5 s.
    EXPECT_FALSE(field.ShowHint(true, 16, 0, 0, 101.0, 10.0));
    EXPECT_FALSE(field.ShowHint(true, 16, 0, 0, 110.0, 10.0));
    EXPECT_TRUE(field.ShowHint(true, 16, 0, 0, 111.5, 10.0));
    EXPECT_TRUE(field.GetHint(16).repeated);
}

TEST(Hints, SnapshotRestoreProfileAndClear)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b a\nc a b\nb c a\n", 1, true);
    field.SetHintTime(9, 12.5);
    // Taken before hint 4 opens, so Restart makes that hint unshown again, while the time of hint
    // 9 survives into the profile.
    field.SnapshotHints();
    ASSERT_TRUE(field.ShowHint(true, 4, 0, 0, 0.0, -1.0));
    EXPECT_TRUE(field.GetHint(4).shown);
    // A restart gives back what the sub-level started with.
    field.Restart();
    EXPECT_FALSE(field.GetHint(4).shown);
    EXPECT_EQ(field.GetRestartCount(), 1);
    ASSERT_TRUE(field.ShowHint(true, 4, 0, 0, 0.0, -1.0));
    field.SaveHintsToProfile();
    ASSERT_EQ(play.profileHints.size(), 32u);
    EXPECT_TRUE(play.profileHints[4].shown);
    EXPECT_EQ(play.profileHints[9].time, 12.5);
    // Clearing the board closes what it opened.
    const int open = int(play.dialogs.size());
    field.Clear();
    EXPECT_FALSE(field.IsHintOpen());
    EXPECT_EQ(play.dialogs[size_t(open - 1)]->closed, 1);
}

TEST(Hints, GlassAndLockedItemsAreExplainedNearTheCentre)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c a b\nb c = a c\nc A b c a\n", 1, true);
    // Marks the match hint as done, so that it does not open in place of the glass one.
    field.SetHintShown(1, true);
    play.Step();
    ASSERT_EQ(play.dialogs.size(), 1u);
    EXPECT_EQ(play.dialogs[0]->text, "text of HINT4");
    // The glass stands in column 2: 2 * 40 + 20 = 100.
    EXPECT_EQ(play.dialogs[0]->x, 100.0f);
    play.dialogs[0]->result = Game::IFieldHintDialog::kResultClosed;
    // The first step closes the glass hint; after the second the next one is open.
    play.Step();
    play.Step();
    ASSERT_EQ(play.dialogs.size(), 2u);
    EXPECT_EQ(play.dialogs[1]->text, "text of HINT7");
}
