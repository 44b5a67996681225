// The statistics of a won sub-level: what it shows while it counts, what it
// ends at, the ticks, and its button.
#include "game/dialogs/GameStatDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>

using Game::CGameStatDlg;

namespace {

// Builds the statistics dialog from a small document and keeps it in a member, so the reference
// that Open returns stays good for the whole test. Text reads through the same member and needs
// Open first.
class Statistics : public GameTest::CDialogsFixture
{
protected:
    // Passing false leaves out the text with id 1002, which gives a dialog that lacks one of its
    // controls.
    CGameStatDlg& Open(bool withTimeUsed = true)
    {
        std::vector<GameTest::SDialogObject> objects = {{"stat", "CGameStatDlg", 200, 150, 400, 300, 0, 1}};
        for (int id : {1001, 1002, 1003, 1004})
            if (id != 1002 || withTimeUsed)
                objects.push_back({"text" + std::to_string(id), "Engine::Controls::CButton", 220,
                                   160.0f + 30.0f * float(id - 1000), 100, 20, id, 0});
        // The button covers 300 to 400 across and 400 to 440 down, so the click at 350, 420 in
        // OnlyItsButtonEndsIt lands on it.
        objects.push_back({"done", "CPuzzleButton", 300, 400, 100, 40, 1010, 4, {}, {}, {{"visible", true}}});
        dialog = Build(objects);
        auto* stat = dynamic_cast<CGameStatDlg*>(dialog.get_raw());
        EXPECT_TRUE(stat);
        return *stat;
    }
    std::string Text(int id) { return dialog->GetChildByID(id)->GetTextUTF8().c_str(); }

    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
};

} // namespace

TEST_F(Statistics, CountsUpToTheTotalAndShowsTheTimeUsed)
{
    CGameStatDlg& stat = Open();
    stat.SetMatchCount(7);
    stat.SetTimeUsed(125);
    stat.SetTimeLeft(30);
    stat.SetTimeLeftExact(30.4);
    stat.SetScore(400);
    // Ten points a match, one for each second left, and the score: 70 + 30 + 400 = 500, the number
    // text 1004 ends at.
    EXPECT_EQ(stat.GetTotal(), 10 * 7 + 30 + 400);
    EXPECT_EQ(stat.GetShownTotal(), 400);

    const double t0 = 100.0, step = 1.0 / 30;
    int previous = 400;
    for (int i = 0; i <= 90; ++i) { // 3 s: both counts are over
        UpdateAt(t0 + i * step, step);
        stat.WriteTexts();
        const int shown = stat.GetShownTotal();
        EXPECT_GE(shown, previous) << i;
        // Holds at each step of the count, not just at its end: the shown total is always the sum
        // of the parts shown beside it.
        EXPECT_EQ(shown, 400 + 10 * stat.GetShownMatchCount() + stat.GetShownTimeBonus()) << i;
        if (i * step < 0.99) {
            EXPECT_EQ(stat.GetShownTimeBonus(), 0) << i; // the time bonus waits a second
        }
        previous = shown;
    }
    EXPECT_EQ(stat.GetShownMatchCount(), 7);
    EXPECT_EQ(stat.GetShownTimeBonus(), 30);
    EXPECT_EQ(stat.GetShownTotal(), stat.GetTotal());
    // 125 seconds are two minutes and five seconds, with the seconds padded to two digits.
    EXPECT_EQ(Text(1002), "2:05");
    EXPECT_EQ(Text(1001), "7");
    EXPECT_EQ(Text(1003), "30");
    EXPECT_EQ(Text(1004), "500");
    // A tick every 0.1 s while a count runs: the time bonus runs 0.6 s.
    EXPECT_GE(Played().size(), 10u);
    EXPECT_LE(Played().size(), 17u);
    EXPECT_EQ(Played().front(), "scores");
}

TEST_F(Statistics, WithNoTimeLeftTheBonusEndsAtOnceAndTheTicksStop)
{
    CGameStatDlg& stat = Open();
    stat.SetMatchCount(0);
    stat.SetTimeUsed(59);
    stat.SetScore(50);
    UpdateAt(0.0);
    UpdateAt(1.0);
    EXPECT_EQ(stat.GetTimeBonusProgress(), 1.0f); // no division by its zero length
    EXPECT_EQ(stat.GetShownTotal(), 50);
    const size_t ticks = Played().size();
    // Two more seconds of updates, up to time 3.0, must not add a single tick.
    for (int i = 1; i <= 20; ++i)
        UpdateAt(1.0 + 0.1 * i);
    EXPECT_EQ(Played().size(), ticks);
    stat.WriteTexts();
    EXPECT_EQ(Text(1002), "0:59");
    EXPECT_EQ(Text(1001), "0");
}

TEST_F(Statistics, AHiddenDialogCountsSilently)
{
    CGameStatDlg& stat = Open();
    stat.SetMatchCount(20);
    stat.SetTimeLeftExact(50);
    stat.SetTimeLeft(50);
    stat.Hide();
    // Hiding mutes the ticks but does not stop the counts: after three seconds the full total is
    // reached all the same.
    for (int i = 0; i <= 30; ++i)
        UpdateAt(0.1 * i, 0.1);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(stat.GetShownTotal(), stat.GetTotal());
}

TEST_F(Statistics, OnlyItsButtonEndsIt)
{
    CGameStatDlg& stat = Open();
    // A command from one of the texts is refused and leaves the dialog open.
    EXPECT_FALSE(stat.OnCommand(1001, 0));
    EXPECT_FALSE(stat.IsDone());
    MoveTo(350, 420);
    Press();
    Release();
    EXPECT_TRUE(stat.IsDone());
}

TEST_F(Statistics, AMissingTextFailsLikeTheChildLookUp)
{
    CGameStatDlg& stat = Open(false);
    UpdateAt(0.0);
    // The update runs outside the capture, so the error has to come from WriteTexts; its wording
    // is left open.
    EXPECT_NE(EngineTest::ThrownMessage([&] { stat.WriteTexts(); }), "");
}
