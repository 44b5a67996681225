// The game dialog's fades and the game button inside it: sounds, stored
// commands, locked input while fading, and the frame each state shows.
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"

#include "engine/reflection/Color.h"
#include "engine/reflection/Reflector.h"

#include <gtest/gtest.h>

using Game::CPuzzleButton;
using Game::CPuzzleDlg;

namespace {

// A dialog whose command handler stores the pressed control's id, known to
// the builder by name as the game's dialogs are.
class CCommandDlg : public Game::CPuzzleCommandDlg<CPuzzleDlg>
{};

const bool s_registered =
    (Engine::Reflection::Reflect<CCommandDlg>("CTestCommandDlg").WithRefPtr().Base<CPuzzleDlg>().Ctor<>(), true);

class PuzzleDialogs : public GameTest::CDialogsFixture
{
protected:
    // "dialog" at (100, 100) 300 x 200 with a button 1001 at (150, 150) 100 x 40.
    CPuzzleDlg& BuildDialog(int buttonFrames = 4, const char* dialogClass = "CPuzzleDlg")
    {
        // Game controls are hidden by default: documents show them.
        dialog = Build({{"dialog", dialogClass, 100, 100, 300, 200, 0, 1},
                        {"ok", "CPuzzleButton", 150, 150, 100, 40, 1001, buttonFrames, {}, {}, {{"visible", true}}}});
        auto* puzzle = dynamic_cast<CPuzzleDlg*>(dialog.get_raw());
        EXPECT_TRUE(puzzle);
        button = dynamic_cast<CPuzzleButton*>(dialog->FindChildByID(1001));
        EXPECT_TRUE(button);
        return *puzzle;
    }
    void ClickButton()
    {
        MoveTo(200, 170);
        Press();
        Release();
    }

    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
    CPuzzleButton* button = nullptr;
};

} // namespace

TEST_F(PuzzleDialogs, TheButtonSoundsOnEnterAndPressAndItsCommandIsStored)
{
    BuildDialog(4, "CTestCommandDlg");
    auto& owner = static_cast<CCommandDlg&>(*dialog);
    MoveTo(200, 170);
    EXPECT_EQ(Played(), (std::vector<std::string>{"button1"}));
    Press();
    EXPECT_EQ(Played(), (std::vector<std::string>{"button1", "button2"}));
    EXPECT_EQ(owner.GetCommand(), 0);
    Release();
    EXPECT_EQ(owner.GetCommand(), 1001);
    owner.ClearCommand();
    EXPECT_EQ(owner.GetCommand(), 0);
    MoveTo(10, 10); // leaving plays nothing
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(PuzzleDialogs, AFadingDialogLocksItsButtons)
{
    BuildDialog(4, "CTestCommandDlg");
    auto& dlg = static_cast<CCommandDlg&>(*dialog);
    dlg.StartFadeIn();
    ClickButton();
    EXPECT_TRUE(Played().empty());
    EXPECT_FALSE(button->IsPressedLook());
    EXPECT_EQ(dlg.GetCommand(), 0);
    dlg.StartFadeOut();
    UpdateAt(10.0);
    ClickButton();
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(dlg.GetCommand(), 0);
}

TEST_F(PuzzleDialogs, FadeInRunsHalfASecondAndEndsOneStepLaterExactlyOpaque)
{
    CPuzzleDlg& dlg = BuildDialog();
    EXPECT_EQ(dlg.GetAlpha(), 1.0f); // shown without a fade: opaque
    dlg.StartFadeIn();
    EXPECT_EQ(dlg.GetAlpha(), 0.0f);
    EXPECT_TRUE(dlg.IsInputLocked());

    const double t0 = 20.0, step = 0.1;
    UpdateAt(t0, step); // the curve starts here
    EXPECT_EQ(dlg.GetAlpha(), 0.0f);
    UpdateAt(t0 + 0.25, step);
    // Full speed at the start, slowing to the end: past the straight line.
    EXPECT_GT(dlg.GetAlpha(), 0.5f);
    EXPECT_LT(dlg.GetAlpha(), 1.0f);
    UpdateAt(t0 + 0.6, step); // past the end: the curve's end value
    EXPECT_FALSE(dlg.IsFadedIn());
    EXPECT_TRUE(dlg.IsInputLocked());
    UpdateAt(t0 + 0.7, step); // the step after: finished
    EXPECT_TRUE(dlg.IsFadedIn());
    EXPECT_FALSE(dlg.IsFadedOut());
    EXPECT_EQ(dlg.GetAlpha(), 1.0f);
    EXPECT_FALSE(dlg.IsInputLocked());

    dlg.StartFadeOut();
    EXPECT_FALSE(dlg.IsFadedIn());
    EXPECT_TRUE(dlg.IsFadingOut());
    UpdateAt(t0 + 1.0, step);
    UpdateAt(t0 + 1.25, step);
    EXPECT_GT(dlg.GetAlpha(), 0.5f); // a slow start: still above the straight line
    UpdateAt(t0 + 1.6, step);
    UpdateAt(t0 + 1.7, step);
    EXPECT_TRUE(dlg.IsFadedOut());
    EXPECT_FALSE(dlg.IsFadingOut());
    EXPECT_EQ(dlg.GetAlpha(), 0.0f);
    EXPECT_FALSE(dlg.IsInputLocked()); // unlocked after a fade-out too
}

TEST_F(PuzzleDialogs, AFadeAskedDuringTheOtherEndsWithBothFlagsOnTheRunningCurve)
{
    CPuzzleDlg& dlg = BuildDialog();
    dlg.StartFadeIn();
    UpdateAt(0.0);
    UpdateAt(0.2);
    dlg.StartFadeOut(); // no curve of its own: the fade-in carries on
    UpdateAt(0.6);
    UpdateAt(0.7);
    EXPECT_TRUE(dlg.IsFadedIn());
    EXPECT_TRUE(dlg.IsFadedOut());
    EXPECT_EQ(dlg.GetAlpha(), 1.0f);
    EXPECT_FALSE(dlg.IsInputLocked());

    CPuzzleDlg& other = BuildDialog();
    other.StartFadeOut();
    UpdateAt(1.0);
    UpdateAt(1.2);
    other.StartFadeIn();
    EXPECT_EQ(other.GetAlpha(), 0.0f); // at once
    UpdateAt(1.3);
    EXPECT_GT(other.GetAlpha(), 0.0f); // the fade-out curve still drives it
    UpdateAt(1.6);
    UpdateAt(1.7);
    EXPECT_TRUE(other.IsFadedIn());
    EXPECT_TRUE(other.IsFadedOut());
    EXPECT_EQ(other.GetAlpha(), 0.0f);
}

TEST_F(PuzzleDialogs, TheBackgroundIsTintedWithTheFadeAlphaAlsoWhenHidden)
{
    CPuzzleDlg& dlg = BuildDialog();
    dlg.StartFadeIn();
    UpdateAt(0.0, 0.1);
    UpdateAt(0.25, 0.1);
    const float alpha = dlg.GetAlpha();
    TakeDraws();
    manager.Draw(nullptr, nullptr);
    auto draws = TakeDraws();
    ASSERT_FALSE(draws.empty());
    ASSERT_FALSE(draws[0].vertices.empty());
    EXPECT_EQ(draws[0].vertices[0].color, Engine::CColor(1, 1, 1, alpha).GetPacked());

    dlg.Hide();
    dialog->Draw(*drawing);
    EXPECT_FALSE(TakeDraws().empty());
}

TEST_F(PuzzleDialogs, TheButtonFrameFollowsItsStateAndFallsBackToFrameZero)
{
    const struct
    {
        int frames;
        const char* state;
        int frame;
    } cases[] = {
        {4, "normal", 0}, {4, "hover", 1},   {4, "pressed", 2},  {4, "disabled", 3},
        {2, "hover", 1},  {2, "pressed", 0}, {2, "disabled", 0}, {1, "hover", 0},
    };
    for (const auto& c : cases) {
        BuildDialog(c.frames);
        const std::string state = c.state;
        if (state == "hover" || state == "pressed")
            MoveTo(200, 170);
        else
            MoveTo(10, 10);
        if (state == "pressed")
            Press();
        if (state == "disabled")
            button->SetStyleBits(Engine::Controls::CS_DISABLED, Engine::Controls::CS_DISABLED);
        EXPECT_EQ(button->GetFrameToDraw(c.frames), c.frame) << c.frames << " " << c.state;
        if (state == "pressed")
            Release();
        dialog->Close();
    }
}

TEST_F(PuzzleDialogs, ACheckBoxShowsFrameZeroOnlyWhileChecked)
{
    BuildDialog(4);
    button->SetStyleBits(Engine::Controls::BS_CHECK, Engine::Controls::BS_CHECK);
    MoveTo(200, 170); // hovering does not pick frame 1 for a check box
    TakeDraws();
    button->Draw(*drawing);
    EXPECT_TRUE(TakeDraws().empty());
    button->SetCheck(true);
    button->Draw(*drawing);
    EXPECT_EQ(TakeDraws().size(), 1u);
    EXPECT_EQ(button->GetFrameToDraw(4), 0);
}

TEST_F(PuzzleDialogs, LeavingAHeldButtonKeepsItPressed)
{
    BuildDialog(4);
    MoveTo(200, 170);
    Press();
    MoveTo(10, 10);
    EXPECT_TRUE(button->IsPressedLook());
    Release();
}

TEST_F(PuzzleDialogs, AnInvisibleButtonPlaysNothing)
{
    BuildDialog(4);
    button->Hide();
    EXPECT_FALSE(button->OnMouseEnter());
    EXPECT_FALSE(button->OnLButtonDown({200, 170}, 0, 1));
    EXPECT_TRUE(Played().empty());
}
