// The control tree, message routing and the manager's frame, on a manager
// with a recording drawing context and an input state the tests drive.
#include "ControlsFixture.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

// Each test gets its own fixture object, and with it a fresh manager, log and drawing context. The
// second base makes their members and the helpers such as Make and Frame usable by plain name in
// the test bodies.
class ControlsCoreTree : public ::testing::Test, public SControlsFixture
{};
// Same fixture under another name, so that the message and input tests can be selected as a group.
class ControlsCoreRouting : public ::testing::Test, public SControlsFixture
{};
// Used by the frame tests and also by the drawing tests near the end, which need the manager's
// drawing object and the recording context.
class ControlsCoreManager : public ::testing::Test, public SControlsFixture
{};

// --- tree and geometry ------------------------------------------------------------------------

TEST_F(ControlsCoreTree, HitTestingFollowsVisibilityTransparencyAndTopLevelChildren)
{
    // A framed dialog holding a mouse-transparent panel with a child, a
    // hidden child, and a top-level child far outside its rectangle.
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop, CRect(2, 20, 2, 2));
    auto panel = Make(dialog.get_raw(), "panel", CRect(10, 10, 110, 60), kChild | CS_MOUSETRANSPARENT);
    auto inner = Make(panel.get_raw(), "inner", CRect(5, 5, 25, 25), kChild);
    // Hidden simply because CS_VISIBLE is missing from its style.
    auto hidden = Make(dialog.get_raw(), "hidden", CRect(150, 10, 190, 50), CS_CHILD);
    // A top-level child keeps screen coordinates although the dialog is its parent: its rectangle
    // comes back unchanged from GetScreenRect below.
    auto popup = Make(dialog.get_raw(), "popup", CRect(500, 400, 560, 440), kTop);

    EXPECT_EQ(manager.GetDesktop()->GetWindowRect(), CRect(0, 0, 800, 600)); // no renderer yet
    EXPECT_EQ(dialog->GetClientOrigin(), CPoint(2, 20));
    // The four borders come off the window's 200 by 150: 200 - 2 - 2 = 196 and 150 - 20 - 2 = 128.
    EXPECT_EQ(dialog->GetClientRect(), CRect(0, 0, 196, 128));
    // Child rectangles count from the parent's client area, so the border is added on the way up:
    // 100 + 2 + 10 = 112 and 100 + 20 + 10 = 130. The panel has no border, so its child adds just
    // 5 and 5.
    EXPECT_EQ(panel->GetScreenRect(), CRect(112, 130, 212, 180));
    EXPECT_EQ(inner->GetScreenRect(), CRect(117, 135, 137, 155));
    EXPECT_EQ(popup->GetScreenRect(), CRect(500, 400, 560, 440));

    struct SCase
    {
        int x, y;
        CBaseControl* expected;
    };
    // The hidden child covers 252,130 to 292,170 on screen, so 260,140 lies inside it. The points
    // 136,154 and 137,155 are the last pixel inside the inner control and the first one past its
    // corner.
    const SCase cases[] = {
        {120, 140, inner.get_raw()},
        {150, 170, dialog.get_raw()}, // over the transparent panel only
        {260, 140, dialog.get_raw()}, // over the hidden child
        {510, 410, popup.get_raw()}, // outside the dialog's rectangle
        {136, 154, inner.get_raw()},
        {137, 155, dialog.get_raw()}, // right and bottom edges are outside
        {50, 50, manager.GetDesktop().get_raw()},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(manager.WindowFromPoint(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Hiding the dialog takes its whole subtree out of hit testing, including the top-level popup
    // that lies outside its rectangle.
    dialog->Hide();
    EXPECT_EQ(manager.WindowFromPoint(120, 140), manager.GetDesktop().get_raw());
    EXPECT_EQ(manager.WindowFromPoint(510, 410), manager.GetDesktop().get_raw());
}

TEST_F(ControlsCoreTree, ClosingADialogThatHoldsTheFocusFocusesItsParent)
{
    // A sibling that could take the focus by mistake; it has to go to the parent, here the
    // desktop.
    auto other = Make(nullptr, "other", CRect(0, 0, 50, 50), kTop);
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop);
    auto edit = Make(dialog.get_raw(), "edit", CRect(10, 10, 110, 30), kChild);
    ASSERT_TRUE(edit->SetFocus());
    EXPECT_EQ(manager.GetCaretOwner(), edit.get_raw());

    dialog->Close();
    EXPECT_EQ(manager.GetFocus(), manager.GetDesktop().get_raw());
    EXPECT_EQ(manager.GetCaretOwner(), nullptr);
    EXPECT_EQ(manager.GetDesktop()->GetChildCount(), 1);
    // Close takes the subtree apart and clears the style, but the references held by this test
    // keep both objects alive, so they can still be asked.
    EXPECT_EQ(dialog->GetChildCount(), 0);
    EXPECT_EQ(dialog->GetStyle(), 0u);
    EXPECT_FALSE(edit->GetParent());
}

// The first move shifts the window and keeps it 200 by 150, so no size call may come. The second
// widens it to 210, which gives a client area of 210 - 3 - 3 = 204 by 150 - 20 - 3 = 127.
TEST_F(ControlsCoreTree, MoveWindowCallsOnSizeOnlyWhenTheClientSizeChanges)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop, CRect(3, 20, 3, 3));
    dialog->MoveWindow(CRect(130, 90, 330, 240));
    EXPECT_EQ(dialog->sizeCalls, 0);
    // The offset is measured from where the dialog was created: 130 - 100 = 30 and 90 - 100 = -10.
    EXPECT_EQ(dialog->GetPlaceOffset(), CPoint(30, -10));
    dialog->MoveWindow(CRect(130, 90, 340, 240));
    EXPECT_EQ(dialog->sizeCalls, 1);
    EXPECT_EQ(dialog->GetClientRect(), CRect(0, 0, 204, 127));
    EXPECT_EQ(dialog->GetClientOrigin(), CPoint(3, 20));
}

TEST_F(ControlsCoreTree, StylesTextAndLookups)
{
    auto dialog = Make(nullptr, "dialog", CRect(0, 0, 100, 100), kTop | CS_INPUTLOCKED);
    auto child = Make(dialog.get_raw(), "child", CRect(0, 0, 10, 10), CS_CHILD | CS_VISIBLE);
    auto grandchild = Make(child.get_raw(), "grandchild", CRect(0, 0, 5, 5), kChild);
    auto popup = Make(dialog.get_raw(), "popup", CRect(0, 0, 5, 5), kTop);
    auto leaf = Make(popup.get_raw(), "leaf", CRect(0, 0, 5, 5), kChild);
    EXPECT_TRUE(grandchild->IsInputLocked());
    // The popup still sees the lock of its parent, the dialog, but the leaf's walk ends at the
    // popup, which has no lock of its own.
    EXPECT_TRUE(popup->IsInputLocked());
    EXPECT_FALSE(leaf->IsInputLocked()); // the walk stops at the first top-level ancestor
    dialog->UnlockInput();
    EXPECT_FALSE(grandchild->IsInputLocked());

    child->Hide();
    EXPECT_EQ(child->GetStyle(), CS_CHILD);
    // Hiding twice must leave the style alone; code that toggled the visible bit would show the
    // control again here.
    child->Hide();
    EXPECT_EQ(child->GetStyle(), CS_CHILD);
    // With true the hidden parent counts, with false only the control's own bit does.
    EXPECT_FALSE(grandchild->IsVisible(true));
    EXPECT_TRUE(grandchild->IsVisible(false));

    child->SetID(7);
    EXPECT_EQ(dialog->FindChildByID(7), child.get_raw());
    // The two lookups differ on a missing id: FindChildByID returns null, while GetChildByID
    // throws with the id in its message.
    EXPECT_EQ(dialog->FindChildByID(8), nullptr);
    try {
        dialog->GetChildByID(8);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(), "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '8'");
    }

    child->SetTextW(u"Gr\u00fc\u00dfe");
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // without the break the final "e" would be read as part of \x9f.
    EXPECT_STREQ(child->GetTextUTF8().GetChars(),
                 "Gr\xc3\xbc\xc3\x9f"
                 "e");
    child->SetText("Caf\xc3\xa9");
    EXPECT_EQ(child->GetTextW(), u"Caf\u00e9");
}

TEST_F(ControlsCoreTree, RadioCheckStaysInsideTheGroup)
{
    auto dialog = Make(nullptr, "dialog", CRect(0, 0, 100, 100), kTop);
    std::vector<ref_ptr<CLogControl>> buttons;
    // CS_GROUP starts a new group, so these are buttons 0 to 2 and buttons 3 to 4. Checking button
    // 2 has to clear button 1 but leave button 3, which is checked in the other group.
    const uint32_t styles[] = {kChild | CS_GROUP, kChild | CS_CHECKED, kChild, kChild | CS_GROUP | CS_CHECKED, kChild};
    for (uint32_t style : styles)
        buttons.push_back(Make(dialog.get_raw(), "radio", CRect(0, 0, 10, 10), style));
    dialog->CheckRadioButton(buttons[2].get_raw());
    const bool expected[] = {false, false, true, true, false};
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->IsChecked(), expected[i]) << i;
}

// --- messages and routing ---------------------------------------------------------------------

TEST_F(ControlsCoreRouting, UnhandledMessagesClimbUnlessTheControlHoldsTheCapture)
{
    auto dialog = Make(nullptr, "dialog", CRect(0, 0, 100, 100), kTop);
    auto child = Make(dialog.get_raw(), "child", CRect(10, 10, 50, 50), kChild);
    CControlMessage key;
    key.code = CM_KEYDOWN;
    key.key = 30;
    EXPECT_TRUE(SendMessage(child.get_raw(), key));
    EXPECT_EQ(log, (std::vector<std::string>{"child keydown 30", "dialog keydown 30"}));

    // Capture is what stops the climb: the same key now reaches the child alone, and SendMessage
    // still answers true.
    manager.SetCapture(child.get_raw(), false);
    log.clear();
    EXPECT_TRUE(SendMessage(child.get_raw(), key));
    EXPECT_EQ(log, (std::vector<std::string>{"child keydown 30"}));

    // The second argument says how the capture ends: true tells the old holder it was cancelled,
    // false that it was released.
    manager.SetCapture(nullptr, true);
    EXPECT_EQ(log.back(), "child capture cancelled");
}

TEST_F(ControlsCoreRouting, CharactersThreeTwentyTwoAndTwentyFourAreClipboardCommands)
{
    auto edit = Make(nullptr, "edit", CRect(200, 200, 300, 300), kTop);
    edit->SetFocus();
    const struct
    {
        char16_t character;
        const char* expected;
    } cases[] = {{3, "edit copy"}, {22, "edit paste"}, {24, "edit cut"}, {97, "edit char 97"}};
    // 3, 22 and 24 are the places of C, V and X in the alphabet, the codes that Ctrl with those
    // letters gives as characters. 97 is a plain "a" and has to arrive as text.
    for (const auto& c : cases) {
        log.clear();
        edit->handles = {CM_CHAR}; // handled: nothing climbs to the desktop
        Key(CControlKeyEvent::Character, 0, c.character);
        Frame();
        EXPECT_EQ(log, (std::vector<std::string>{c.expected})) << int(c.character);
    }
}

TEST_F(ControlsCoreRouting, ClickFocusesTheControlAndCarriesClientCoordinates)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop, CRect(2, 20, 2, 2));
    // The hit test gets window coordinates, so the top 20 rows, the height of the upper border,
    // count as caption.
    dialog->hitTest = [](int32_t, int32_t y) { return y < 20 ? HT_CAPTION : HT_CLIENT; };
    dialog->handles = {CM_NCLBUTTONDOWN}; // no drag
    MoveTo(150, 150);
    // Drops what the move logged, so that only the press is compared.
    log.clear();
    Mouse().OnButtonDown(0);
    Frame();
    EXPECT_EQ(manager.GetFocus(), dialog.get_raw());
    // A client press is reported relative to the client area: 150 - 100 - 2 = 48 and 150 - 100 -
    // 20 = 30.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog ldown 48,30 hit 1"}));

    // A press on the frame is a non-client press in window coordinates.
    Mouse().OnButtonUp(0);
    MoveTo(150, 105);
    log.clear();
    Mouse().OnButtonDown(0);
    Frame();
    // The border is not subtracted here: 150 - 100 = 50 and 105 - 100 = 5.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog ncldown 50,5 hit 2"}));
}

TEST_F(ControlsCoreRouting, PressAndReleaseInOneFrameArrivePressFirst)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop);
    dialog->handles = {CM_LBUTTONDOWN, CM_LBUTTONUP, CM_RBUTTONDOWN, CM_RBUTTONUP, CM_MOUSEMOVE};
    Mouse().OnMove(110, 120);
    // The first press gives the dialog the focus. Without it the release below would be dropped,
    // as the next test shows.
    Mouse().OnButtonDown(0);
    Frame();
    log.clear();
    Mouse().OnButtonUp(0);
    Mouse().OnButtonDown(1);
    Mouse().OnMove(111, 121);
    Frame();
    // Within one frame the move comes first, then presses, then releases, whatever order the
    // device reported: the right press is logged before the left release that preceded it.
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"dialog move 11,21 hit 1", "dialog rdown 11,21 hit 1", "dialog lup 11,21 hit 1"}));
}

TEST_F(ControlsCoreRouting, AReleaseOverAControlWithoutFocusOrCaptureIsDropped)
{
    auto first = Make(nullptr, "first", CRect(0, 0, 100, 100), kTop);
    auto second = Make(nullptr, "second", CRect(200, 0, 300, 100), kTop);
    // The first control handles the press itself, and nothing here sets a capture. The release
    // over the second control therefore goes to neither: the first is not under the mouse and the
    // second doesn't have the focus.
    first->handles = second->handles = {CM_LBUTTONDOWN, CM_LBUTTONUP, CM_MOUSEMOVE};
    Mouse().OnMove(50, 50);
    Mouse().OnButtonDown(0);
    Frame();
    Mouse().OnMove(250, 50);
    Frame();
    log.clear();
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(ControlsCoreRouting, CaptionDragMovesByTheMouseDeltaWithAFrame)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop, CRect(3, 20, 3, 3));
    dialog->hitTest = [](int32_t, int32_t y) { return y < 20 ? HT_CAPTION : HT_CLIENT; };
    Mouse().OnMove(150, 105);
    Mouse().OnButtonDown(0);
    Frame();
    // The press on the caption was not handled by the dialog, so the manager starts the drag: it
    // takes the capture for the dialog and redirects the mouse messages to CM_DRAG.
    EXPECT_EQ(manager.GetCapture(), dialog.get_raw());
    EXPECT_EQ(dialog->GetDragRedirect(), CM_DRAG);

    MoveTo(170, 117);
    // The move is the distance from the press at 150,105: 20 and 12. The next one, to 160,127,
    // gives 10 and 22 from the starting place, not from the last step. The border of 3 and 20 must
    // not enter the sum.
    EXPECT_EQ(dialog->GetWindowRect(), CRect(120, 112, 320, 262));
    MoveTo(160, 127);
    EXPECT_EQ(dialog->GetWindowRect(), CRect(110, 122, 310, 272));

    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_EQ(dialog->GetDragRedirect(), 0);
    // Gained before the redirect began; the release arrived redirected and
    // was swallowed, as were the moves.
    EXPECT_EQ(std::count(log.begin(), log.end(), "dialog capture gained"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "dialog capture released"), 0);
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("dialog move", 0) == 0; }), 0);

    // A drag whose capture is cancelled (the pointer left the window) ends
    // there: the dialog takes its clicks again.
    Mouse().OnButtonDown(0);
    Frame();
    ASSERT_EQ(dialog->GetDragRedirect(), CM_DRAG);
    // After this the redirect has to be gone as well as the capture. If it stayed, later mouse
    // messages would still be swallowed as part of a drag.
    manager.SetCapture(nullptr, true);
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(dialog->GetDragRedirect(), 0);
    log.clear();
    Click(160, 160);
    // The dialog stayed at 110,122 because the second drag never moved, so the click lands at 160
    // - 110 - 3 = 47 and 160 - 122 - 20 = 18.
    EXPECT_EQ(std::count(log.begin(), log.end(), "dialog ldown 47,18 hit 1"), 1);
}

TEST_F(ControlsCoreRouting, LeftEdgeResizeBelowTheMinimumKeepsTheNewLeftEdge)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 200), kTop | CS_THICKFRAME, CRect(4, 4, 4, 4));
    // The press at 101 is column 1 of the window, inside the four columns that count as the left
    // edge.
    dialog->hitTest = [](int32_t x, int32_t) { return x < 4 ? HT_LEFT : HT_CLIENT; };
    // The minimum is a client size, so the borders are added to it: the window can't get narrower
    // than 100 + 4 + 4 = 108.
    dialog->minimum = CPoint(100, 50);
    Mouse().OnMove(101, 150);
    Mouse().OnButtonDown(0);
    Frame();
    MoveTo(121, 150);
    EXPECT_EQ(dialog->GetWindowRect(), CRect(120, 100, 300, 200));
    MoveTo(251, 160);
    // The mouse went 150 to the right, so the left edge goes to 250 and only 50 would remain. The
    // left edge stays where the mouse put it and the right edge gives way, to 250 + 108 = 358. The
    // vertical movement has no effect on a left-edge drag.
    EXPECT_EQ(dialog->GetWindowRect(), CRect(250, 100, 358, 200));
    EXPECT_EQ(dialog->GetClientRect().GetWidth(), 100);
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_FALSE(manager.GetDragState().sizing);
    EXPECT_EQ(manager.GetCapture(), nullptr);
}

TEST_F(ControlsCoreRouting, CaptionButtonShowsPressedOnlyWhileTheMouseIsOverIt)
{
    auto dialog = Make(nullptr, "dialog", CRect(100, 100, 300, 250), kTop, CRect(3, 20, 3, 3));
    // Within the caption rows the columns from 180 on belong to the button. On screen these begin
    // at x = 280, so 290 and 285 are on it and 200 is not.
    dialog->hitTest = [](int32_t x, int32_t y) {
        return y >= 20 ? HT_CLIENT : x >= 180 ? HT_CAPTIONBUTTON1 : HT_CAPTION;
    };
    Mouse().OnMove(290, 105);
    Mouse().OnButtonDown(0);
    Frame();
    EXPECT_EQ(dialog->GetPressedCaptionButton(), 1);
    MoveTo(200, 105);
    EXPECT_EQ(dialog->GetPressedCaptionButton(), 0);
    MoveTo(285, 106);
    EXPECT_EQ(dialog->GetPressedCaptionButton(), 1);
    // Dragging from a caption button must not move the window, although the mouse crossed the
    // caption.
    EXPECT_EQ(dialog->GetWindowRect(), CRect(100, 100, 300, 250));
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(dialog->GetPressedCaptionButton(), 0);
    // The release over the button ends the pressed state and leaves no line with "command" in the
    // log.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.find("command") != s.npos; }),
              0);
}

// Answers the focus-gained message by naming another control, or refuses
// to lose the focus.
class CFocusControl : public CBaseControl
{
public:
    CBaseControl* redirect = nullptr;
    bool refuseLoss = false;
    bool OnMessage(CControlMessage& message) override
    {
        // The message is passed by reference, so the control written here is read back by the
        // manager as the one that is to have the focus instead.
        if (message.code == CM_SETFOCUS && redirect)
            message.control = redirect;
        // Returning false vetoes the change before the base class sees the message.
        if (message.code == CM_KILLFOCUS && refuseLoss)
            return false;
        return CBaseControl::OnMessage(message);
    }
};

// With a redirect SetFocus still answers true, although the focus ends at another control than the
// one asked for. A refused loss answers false and leaves the holder as it was. A null target
// clears the focus.
TEST_F(ControlsCoreRouting, FocusExchangeHonoursRedirectAndRefusal)
{
    ref_ptr<CFocusControl> a(new CFocusControl), b(new CFocusControl);
    a->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 10, 10, "", kTop, 1);
    b->Create(&manager, manager.GetDesktop().get_raw(), 20, 0, 10, 10, "", kTop, 2);
    a->redirect = b.get_raw();
    EXPECT_TRUE(manager.SetFocus(a.get_raw()));
    EXPECT_EQ(manager.GetFocus(), b.get_raw());

    b->refuseLoss = true;
    EXPECT_FALSE(manager.SetFocus(manager.GetDesktop().get_raw()));
    EXPECT_EQ(manager.GetFocus(), b.get_raw());
    b->refuseLoss = false;
    EXPECT_TRUE(manager.SetFocus(nullptr));
    EXPECT_EQ(manager.GetFocus(), nullptr);
}

// Closes a control when it receives a key.
class CClosingControl : public CBaseControl
{
public:
    CBaseControl* victim = nullptr;
    bool OnKeyDown(int32_t, int32_t) override
    {
        // May destroy the control if the tree holds the last reference to it, which is the case
        // this class is used for.
        if (victim)
            victim->Close();
        return true;
    }
};

TEST_F(ControlsCoreRouting, APostedMessageToAControlClosedEarlierInTheBatchIsDropped)
{
    ref_ptr<CClosingControl> closer(new CClosingControl);
    closer->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 10, 10, "", kTop, 1);
    auto victim = Make(nullptr, "victim", CRect(20, 0, 30, 10), kTop);
    victim->handles = {CM_KEYDOWN};
    closer->victim = victim.get_raw();
    // A weak reference doesn't keep the victim alive, so it can show whether the object is really
    // gone.
    weak_ref_ptr<CBaseControl> watch(victim.get_raw());
    CControlMessage key;
    key.code = CM_KEYDOWN;
    // The batch is sent from the last posted message to the first, so the order of these two calls
    // matters: reversed, the victim would get its key before it was closed.
    manager.PostMessage(victim.get_raw(), key); // sent last
    manager.PostMessage(closer.get_raw(), key); // sent first: closes the victim
    // Gives up the test's own reference, so that closing the victim during the batch can end its
    // life while a message for it is still waiting.
    victim = nullptr;
    manager.DispatchPostedMessages();
    EXPECT_FALSE(watch.IsValid());
    EXPECT_TRUE(log.empty()) << log.front();
}

// Runs a hook when it is told it loses the focus or the capture, as a
// drop-down list closes itself when the focus leaves it.
class CHookOnLoss : public CBaseControl
{
public:
    std::function<void()> onLoss;
    bool OnMessage(CControlMessage& message) override
    {
        // The focus loss and both ways of losing the capture run the same hook, so one class
        // serves the focus and the capture tests.
        if ((message.code == CM_KILLFOCUS || message.code == CM_CAPTURERELEASED ||
             message.code == CM_CAPTURECANCELLED) &&
            onLoss) {
            const std::function<void()> hook = onLoss; // it may clear itself
            hook();
        }
        return CBaseControl::OnMessage(message);
    }
};

// Hands the capture on when told it gained it.
class CHookOnGain : public CBaseControl
{
public:
    std::function<void()> onGain;
    bool OnMessage(CControlMessage& message) override
    {
        if (message.code == CM_CAPTUREGAINED && onGain) {
            const std::function<void()> hook = onGain;
            // Cleared before the call, so a hook that moves the capture about can't be run again
            // by a later gain.
            onGain = nullptr;
            hook();
        }
        return CBaseControl::OnMessage(message);
    }
};

TEST_F(ControlsCoreRouting, ATargetThatTheOldHolderTakesOutOfTheTreeNeverGetsTheFocusOrCapture)
{
    ref_ptr<CHookOnLoss> old(new CHookOnLoss);
    old->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 10, 10, "", kTop, 1);
    auto popup = Make(nullptr, "popup", CRect(100, 100, 200, 200), kTop);
    auto part = Make(popup.get_raw(), "part", CRect(0, 0, 10, 10), kChild);
    auto elsewhere = Make(nullptr, "elsewhere", CRect(300, 0, 310, 10), kTop);

    // Losing the focus closes the pop-up with the part that was to take it
    // and hands the focus on: it stays there.
    ASSERT_TRUE(old->SetFocus());
    // The hook removes itself first, because the focus changes it makes may tell this control of a
    // loss again.
    old->onLoss = [&] {
        old->onLoss = nullptr;
        popup->Close();
        elsewhere->SetFocus();
    };
    // The target was in the tree when the call began and is out of it once the old holder has been
    // told. The manager has to look again after that message, answer false, and leave the focus
    // where the hook put it.
    EXPECT_FALSE(manager.SetFocus(part.get_raw()));
    EXPECT_EQ(manager.GetFocus(), elsewhere.get_raw());
    EXPECT_FALSE(manager.SetFocus(part.get_raw())) << "a control out of the tree";

    // The same for the capture.
    popup = Make(nullptr, "popup", CRect(100, 100, 200, 200), kTop);
    part = Make(popup.get_raw(), "part", CRect(0, 0, 10, 10), kChild);
    manager.SetCapture(old.get_raw(), false);
    old->onLoss = [&] { popup->Close(); };
    manager.SetCapture(part.get_raw(), false);
    // Here the hook hands nothing on, so with the target gone the capture ends up with no one.
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_TRUE(log.empty()) << log.front(); // the part heard nothing
}

// The old holder, told it lost the capture, hands it on (a menu closed by
// the cancel whose owner opens another): the control it went to holds it,
// having heard so, whatever the move that told the old holder asked for.
// So does a control that hands it on when told it gained it.
TEST_F(ControlsCoreRouting, ACaptureHandedOnWhileItMovesStaysWhereItWent)
{
    // Three ways to take the capture away: release it, cancel it, or give it to a third control.
    // In each of them the hook's choice has to win.
    struct SCase
    {
        const char* what;
        bool toThird; // the move asks for the third control, else for none
        bool cancelled;
    };
    for (const SCase c :
         {SCase{"released", false, false}, SCase{"cancelled", false, true}, SCase{"to another", true, false}}) {
        ref_ptr<CHookOnLoss> old(new CHookOnLoss);
        old->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 10, 10, "", kTop, 1);
        auto next = Make(nullptr, "next", CRect(100, 0, 110, 10), kTop);
        auto third = Make(nullptr, "third", CRect(200, 0, 210, 10), kTop);
        manager.SetCapture(old.get_raw(), false);
        old->onLoss = [&] {
            old->onLoss = nullptr;
            manager.ReleaseCapture(); // as a menu's Close lets go first
            manager.SetCapture(next.get_raw(), false);
        };
        log.clear();
        // The hook runs inside this call and changes the capture itself. When control comes back,
        // the outer call must not overwrite that newer result with its own target.
        manager.SetCapture(c.toThird ? third.get_raw() : nullptr, c.cancelled);
        EXPECT_EQ(manager.GetCapture(), next.get_raw()) << c.what;
        // The new holder is told once, and the third control hears nothing, not even a gain
        // followed by a loss.
        EXPECT_EQ(log, std::vector<std::string>{"next capture gained"}) << c.what;
        old->Close();
        next->Close();
        third->Close();
    }

    auto taker = Make(nullptr, "taker", CRect(100, 0, 110, 10), kTop);
    ref_ptr<CHookOnGain> gains(new CHookOnGain);
    gains->Create(&manager, manager.GetDesktop().get_raw(), 200, 0, 10, 10, "", kTop, 1);
    // The hand-over happens while the first gain is still being reported, so the outer SetCapture
    // has to leave the newer holder in place.
    gains->onGain = [&] { manager.SetCapture(taker.get_raw(), false); };
    manager.SetCapture(gains.get_raw(), false);
    EXPECT_EQ(manager.GetCapture(), taker.get_raw());
    EXPECT_EQ(log, std::vector<std::string>{"taker capture gained"});
    gains->Close();
}

TEST_F(ControlsCoreRouting, WhatAHiddenControlHeldIsLetGoOfBeforeTheNextFrameRoutes)
{
    auto dialog = Make(nullptr, "dialog", CRect(0, 0, 400, 400), kTop);
    auto panel = Make(dialog.get_raw(), "panel", CRect(10, 10, 200, 200), kChild);
    auto field = Make(panel.get_raw(), "field", CRect(10, 10, 100, 30), kChild);
    field->handles = {CM_CHAR};
    // The point 30,30 lies in the field, which begins at 20,20 on screen, so the click gives it
    // both focus and hover.
    Click(30, 30);
    manager.SetCapture(field.get_raw(), false);
    ASSERT_EQ(manager.GetFocus(), field.get_raw());
    ASSERT_EQ(manager.GetHover(), field.get_raw());
    log.clear();

    // The panel is hidden, not the field itself, so the field's own visible bit stays set and the
    // check has to look at its ancestors.
    panel->Hide();
    Key(CControlKeyEvent::Character, 0, u'x');
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_EQ(manager.GetHover(), dialog.get_raw()); // now under the mouse
    EXPECT_EQ(manager.GetFocus(), dialog.get_raw()); // the nearest shown ancestor
    EXPECT_EQ(std::count(log.begin(), log.end(), "field capture cancelled"), 1);
    // 120 is the code of "x". The key was queued while the field still had the focus, and must not
    // be delivered to it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "field char 120"), 0);
}

TEST_F(ControlsCoreRouting, AControlOutOfTheTreeHasNoTimersNoMessagesAndIsNoModalWindow)
{
    auto closed = Make(nullptr, "closed", CRect(0, 0, 10, 10), kTop);
    auto other = Make(nullptr, "other", CRect(100, 100, 200, 200), kTop);
    other->handles = {CM_LBUTTONDOWN};
    manager.Update(1.0, 0.1);
    // The timer exists while the control is in the tree, so closing the control has to remove it
    // at once, before another update.
    manager.CreateTimer(closed.get_raw(), 0.5);
    closed->Close(); // still referenced here, out of the tree
    EXPECT_TRUE(manager.GetTimers().empty());
    manager.CreateTimer(closed.get_raw(), 0.5); // made afterwards: never ticks
    // Two updates, since the first one that sees a timer only starts its interval; a tick could
    // come with the second at the earliest.
    manager.Update(2.0, 0.1);
    manager.Update(3.0, 0.1);
    EXPECT_TRUE(manager.GetTimers().empty());

    CControlMessage key;
    key.code = CM_KEYDOWN;
    // Accepted into the queue, but it must be dropped on dispatch; the log compared at the end has
    // no line of the closed control.
    manager.PostMessage(closed.get_raw(), key);
    manager.DispatchPostedMessages();

    manager.SetModalWindow(closed.get_raw()); // would shut out all input
    Click(150, 150);
    // The dead modal window was let go of by the time the click was routed, so the other control
    // got its full set of messages.
    EXPECT_EQ(manager.GetModalWindow(), nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"other enter", "other move 50,50 hit 1", "other ldown 50,50 hit 1",
                                        "other lup 50,50 hit 1"}));
}

// --- the manager's frame ----------------------------------------------------------------------

TEST_F(ControlsCoreManager, KeysBeyondAFramesShareWaitInOrderWithTheModifiersOfTheirMoment)
{
    auto edit = Make(nullptr, "edit", CRect(200, 200, 300, 300), kTop);
    edit->handles = {CM_KEYDOWN, CM_KEYUP};
    edit->SetFocus();
    // Forty-one events typed within one frame: Shift held around nineteen
    // taps, then one more key without it.
    constexpr int kShift = 0x2A;
    KeyDown(kShift);
    std::vector<std::string> expected{"edit keydown 42 flags 1"};
    // Nineteen taps make 38 events; with Shift down and up and the press of key 21 that is 41.
    for (int key = 2; key <= 20; ++key) {
        KeyDown(key);
        KeyUp(key);
        expected.push_back("edit keydown " + std::to_string(key) + " flags 1");
        expected.push_back("edit keyup " + std::to_string(key) + " flags 1");
    }
    KeyUp(kShift);
    KeyDown(21);
    // Modifiers are fixed when a key is queued, not when it is sent. Shift's own release and key
    // 21 therefore carry no flags, although the keys before them are sent in later frames than
    // they were typed.
    expected.push_back("edit keyup 42");
    expected.push_back("edit keydown 21");

    Frame();
    // One frame takes at most kMaxKeyEvents from the queue and leaves the rest, in order, for the
    // next ones.
    EXPECT_EQ(log.size(), CControlsManager::kMaxKeyEvents);
    EXPECT_EQ(manager.GetKeyQueue().size(), 41u - CControlsManager::kMaxKeyEvents);
    Frame();
    Frame();
    EXPECT_TRUE(manager.GetKeyQueue().empty());
    EXPECT_EQ(log, expected);
}

TEST_F(ControlsCoreManager, AFloodOfKeysStaysBoundedAndNoKeyIsLeftHalfPressed)
{
    auto edit = Make(nullptr, "edit", CRect(200, 200, 300, 300), kTop);
    edit->handles = {CM_KEYDOWN, CM_KEYUP, CM_CHAR};
    edit->SetFocus();
    // A stuck Backspace repeating thousands of times within one frame: the
    // backlog of repeats is not kept, so the deleting stops with the key.
    KeyDown(14);
    for (int i = 0; i < 5000; ++i) {
        KeyDown(14);
        Key(CControlKeyEvent::Character, 0, 8);
    }
    KeyUp(14);
    EXPECT_LE(manager.GetKeyQueue().size(), CControlsManager::kMaxKeyEvents + 2); // a repeat and its character
    // The release has to be kept even when repeats are thrown away, or the key would count as held
    // for good.
    EXPECT_EQ(manager.GetKeyQueue().back().kind, CControlKeyEvent::KeyUp);

    // A flood of taps far beyond the bound: the queue stops growing, and
    // every press that was kept keeps its release.
    while (!manager.GetKeyQueue().empty())
        Frame();
    log.clear();
    // Three times the bound in taps, and each tap is three events, spread over the twenty keys 16
    // to 35.
    for (int i = 0; i < 3 * int(CControlsManager::kMaxQueuedKeyEvents); ++i) {
        KeyDown(16 + i % 20);
        Key(CControlKeyEvent::Character, 0, u'a');
        KeyUp(16 + i % 20);
    }
    // The queue may pass its bound by no more than 256, which is also the number of key codes
    // counted below.
    EXPECT_LE(manager.GetKeyQueue().size(), CControlsManager::kMaxQueuedKeyEvents + 256);
    while (!manager.GetKeyQueue().empty())
        Frame();
    // Counts each key up on a press and down on a release. Zero at the end means that a dropped
    // press took its release with it and a kept one still had its own.
    int balance[256] = {};
    for (const std::string& line : log) {
        // 13 and 11 are the lengths of the two prefixes, so stoi starts at the key code. It stops
        // at the first character that is no digit, so a line that goes on with flags is read
        // correctly too.
        if (line.rfind("edit keydown ", 0) == 0)
            ++balance[std::stoi(line.substr(13))];
        else if (line.rfind("edit keyup ", 0) == 0)
            --balance[std::stoi(line.substr(11))];
    }
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(balance[key], 0) << key;
}

TEST_F(ControlsCoreManager, AModalWindowIgnoresOutsideClicksAndKeepsKeysWaiting)
{
    auto modal = Make(nullptr, "modal", CRect(0, 0, 100, 100), kTop);
    auto other = Make(nullptr, "other", CRect(200, 200, 300, 300), kTop);
    other->handles = {CM_LBUTTONDOWN, CM_LBUTTONUP, CM_KEYDOWN, CM_MOUSEMOVE};
    // Gives the other control focus and hover before the modal window is set, so that it would be
    // the natural receiver of what follows.
    Click(250, 250);
    ASSERT_EQ(manager.GetFocus(), other.get_raw());
    ASSERT_EQ(manager.GetHover(), other.get_raw());
    manager.SetModalWindow(modal.get_raw());
    log.clear();
    Mouse().OnMove(260, 260);
    Click(260, 260);
    Key(CControlKeyEvent::KeyDown, 30);
    Frame();
    EXPECT_TRUE(log.empty()) << log.front();
    // The manager doesn't touch the hover while the mouse is outside the modal window, so no leave
    // message is sent either.
    EXPECT_EQ(manager.GetHover(), other.get_raw());
    // Mouse input outside the modal window is lost, but the key stays queued because the focus
    // lies outside as well. Once the modal window is lifted, the next frame delivers it.
    EXPECT_EQ(manager.GetKeyQueue().size(), 1u);

    manager.SetModalWindow(nullptr);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"other keydown 30"}));
}

TEST_F(ControlsCoreManager, HoverAndCursorShapeFollowTheMouse)
{
    auto button = Make(nullptr, "button", CRect(0, 0, 100, 100), kTop);
    struct SShape : CControlEventHandler
    {
        bool Handle(ref_ptr<CBaseControl> sender, CEventControlParams&) override
        {
            // The shape is set through the sender's manager while the event is being handled, as a
            // control's owner would do it.
            sender->GetManager()->SetCursorShape(12);
            return true;
        }
    };
    button->GetEvent(EVENT_SETCURSOR).Add(std::make_unique<SShape>());
    MoveTo(50, 50);
    EXPECT_EQ(manager.GetCursorShape(), 12);
    EXPECT_EQ(manager.GetHover(), button.get_raw());
    MoveTo(150, 50);
    // Over the desktop no handler sets a shape, so it goes back to 1 instead of keeping the
    // button's 12.
    EXPECT_EQ(manager.GetCursorShape(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"button enter", "button move 50,50 hit 1", "button leave"}));
}

TEST_F(ControlsCoreManager, ATimerTicksOneIntervalAfterTheFirstUpdateThatSeesIt)
{
    auto owner = Make(nullptr, "owner", CRect(0, 0, 10, 10), kTop);
    manager.Update(0.5, 0.1);
    ref_ptr<CTimer> timer = manager.CreateTimer(owner.get_raw(), 0.5);
    // The timer was made after the update at 0.5, but the first update that sees it is the one at
    // 1.0. Its interval starts there, so it is due at 1.5 and again at 2.0, and doesn't tick at
    // 1.0.
    const struct
    {
        double time;
        size_t ticks;
    } steps[] = {{1.0, 0}, {1.4, 0}, {1.5, 1}, {1.9, 1}, {2.0, 2}};
    for (const auto& step : steps) {
        manager.Update(step.time, 0.1);
        EXPECT_EQ(size_t(std::count(log.begin(), log.end(), "owner timer")), step.ticks) << step.time;
    }
    manager.KillTimer(timer.get_raw());
    manager.Update(3.0, 0.1);
    // Still two: the update at 3.0 would have been due for another tick, had the timer not been
    // killed.
    EXPECT_EQ(std::count(log.begin(), log.end(), "owner timer"), 2);
}

TEST_F(ControlsCoreManager, TheCaretShowsForTheFirstTwoThirdsOfItsPeriod)
{
    auto edit = Make(nullptr, "edit", CRect(0, 0, 10, 10), kTop);
    edit->SetFocus();
    ASSERT_EQ(manager.GetCaretOwner(), edit.get_raw());
    // The times fit a period of 0.4 counted from the first update at 10.0, shown for about 0.267
    // of it: 10.26 is still shown and 10.27 is not. 10.41 is in the second period, and 10.85 is
    // 0.05 into the third.
    const struct
    {
        double time;
        bool visible;
    } steps[] = {{10.0, true}, {10.26, true}, {10.27, false}, {10.39, false}, {10.41, true}, {10.85, true}};
    for (const auto& step : steps) {
        manager.Update(step.time, 0.01);
        EXPECT_EQ(manager.IsCaretVisible(), step.visible) << step.time;
    }
}

// --- event lists ------------------------------------------------------------------------------

struct SCounting : CControlEventHandler
{
    SCounting(int* calls, bool answer) : calls(calls), answer(answer) {}
    bool Handle(ref_ptr<CBaseControl> sender, CEventControlParams& params) override
    {
        ++*calls;
        // Taken inside the call, so the test can compare the sender's count during the firing with
        // the one before and after.
        refsDuringCall = sender->GetRefCount();
        // Only mouse events carry a point; for other parameters the cast gives null and the point
        // keeps its value.
        if (auto* mouse = dynamic_cast<CMouseEventControlParams*>(&params))
            point = mouse->GetPoint();
        return answer;
    }
    // Points at a counter of the test, which several handlers can share and which has to outlive
    // them.
    int* calls;
    bool answer;
    int refsDuringCall = 0;
    CPoint point;
};

TEST(ControlsCoreEvents, FireCallsEveryHandlerAndLeavesTheSendersCountAsItWas)
{
    ref_ptr<CBaseControl> control(new CBaseControl);
    int calls = 0;
    auto first = std::make_unique<SCounting>(&calls, true);
    // The list takes over the handler, so this pointer is only good while the handler stays in the
    // list.
    SCounting* firstRaw = first.get();
    control->GetEvent(EVENT_LBUTTONDOWN).Add(std::move(first));
    control->GetEvent(EVENT_LBUTTONDOWN).Add(std::make_unique<SCounting>(&calls, false));
    const int before = control->GetRefCount();
    // The first handler answers true and the second false. Both are called, and one true is enough
    // for the result.
    EXPECT_TRUE(control->OnLButtonDown(CPoint(3, 4), 0, HT_CLIENT));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(control->GetRefCount(), before);
    // The handler gets the sender as a counted reference, so the count is higher during the call
    // and has to fall back afterwards.
    EXPECT_GT(firstRaw->refsDuringCall, before);
    EXPECT_EQ(firstRaw->point, CPoint(3, 4));
    firstRaw->answer = false;
    EXPECT_FALSE(control->OnLButtonDown(CPoint(), 0, HT_CLIENT));
    EXPECT_FALSE(control->OnRButtonDown(CPoint(), 0, HT_CLIENT)); // an empty list
}

// The first handler adds one handler and removes itself in the middle of the firing. The second
// must still be called, exactly once, and its true is the result.
TEST(ControlsCoreEvents, AHandlerMayChangeItsListWhileItFires)
{
    ref_ptr<CBaseControl> control(new CBaseControl);
    int calls = 0;
    struct SSelfRemoving : CControlEventHandler
    {
        CControlEvent* list = nullptr;
        int* calls = nullptr;
        bool Handle(ref_ptr<CBaseControl>, CEventControlParams&) override
        {
            ++*calls;
            list->Add(std::make_unique<SCounting>(calls, false));
            // After this the handler may no longer belong to anyone, so nothing below reads its
            // members.
            list->Remove(this);
            return false;
        }
    };
    CControlEvent& list = control->GetEvent(EVENT_SETCURSOR);
    auto handler = std::make_unique<SSelfRemoving>();
    handler->list = &list;
    handler->calls = &calls;
    list.Add(std::move(handler));
    list.Add(std::make_unique<SCounting>(&calls, true));
    EXPECT_TRUE(control->OnSetCursor());
    EXPECT_EQ(calls, 2); // the one added during the firing waits for the next
    // Two at the start, one added and one removed.
    EXPECT_EQ(list.GetCount(), 2u);
}

// --- drawing ----------------------------------------------------------------------------------

std::vector<std::string> Lines(const CRecordingDrawContext& context)
{
    std::vector<std::string> lines;
    for (const SRecordedSprite& s : context.sprites) {
        char line[64];
        // %g prints whole numbers without decimals, which keeps the expected lines short. Only the
        // first colour of a sprite is printed.
        std::snprintf(line, sizeof(line), "%g %g %g %g %08x", s.x, s.y, s.scaleX, s.scaleY, unsigned(s.colors[0]));
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ControlsCoreManager, DrawEdgeLinesAndFill)
{
    // The rectangle 10,10 to 50,30 is 40 by 20. Four outer lines come first, in the order top,
    // left, bottom, right, then four inner ones a pixel further in, 38 by 18. The bottom lines
    // start one pixel to the left of the top ones.
    const std::vector<std::string> raised = {"10 10 40 1 ffc8d0d4", "10 10 1 20 ffc8d0d4", "9 29 40 1 ff404040",
                                             "49 10 1 20 ff404040", "11 11 38 1 ffffffff", "11 11 1 18 ffffffff",
                                             "10 28 38 1 ff808080", "48 11 1 18 ff808080"};
    struct SCase
    {
        int edge, flags;
        std::vector<std::string> expected;
    };
    // The second row takes the first four lines of the raised edge, the outer ones alone. The
    // third swaps light and dark and adds a fill of 36 by 16, what two lines on each side leave of
    // the rectangle.
    const SCase cases[] = {
        {5, 0xF, raised},
        {1, 0xF, {raised.begin(), raised.begin() + 4}},
        {10,
         0x80F,
         {"10 10 40 1 ff808080", "10 10 1 20 ff808080", "9 29 40 1 ffffffff", "49 10 1 20 ffffffff",
          "11 11 38 1 ff404040", "11 11 1 18 ff404040", "10 28 38 1 ffc8d0d4", "48 11 1 18 ffc8d0d4",
          "12 12 36 16 ffc8d0d4"}},
        // Only the top and left: no corner adjustment on the right.
        {5, 0x3, {"10 10 40 1 ffc8d0d4", "10 10 1 20 ffc8d0d4", "11 11 39 1 ffffffff", "11 11 1 19 ffffffff"}},
        // Both outer bits: not fillable, nothing drawn for an empty type.
        {3, 0x80F, {}},
    };
    for (const SCase& c : cases) {
        // The recording context is shared by the rows, so sprites and flush count start anew for
        // each.
        drawing->sprites.clear();
        drawing->flushes = 0;
        manager.GetDrawing()->DrawEdge(*drawing, CRect(10, 10, 50, 30), c.edge, c.flags);
        EXPECT_EQ(Lines(*drawing), c.expected) << c.edge << " " << c.flags;
        // One flush for each call, even when no line was drawn.
        EXPECT_EQ(drawing->flushes, 1);
    }
}

TEST_F(ControlsCoreManager, FrameControlsWithoutASymbolFontMeasureTenByTen)
{
    CRect box(0, 0, 0, 0);
    manager.GetDrawing()->DrawFrameControl(*drawing, box, CControlsDrawing::C_DFC_CAPTION,
                                           CControlsDrawing::C_DFCS_ADJUSTRECT);
    // Without a font the symbol counts as 10 by 10, and the button around it adds 6 to the width
    // and 3 to the height. This call only adjusts the rectangle and draws nothing.
    EXPECT_EQ(box, CRect(0, 0, 16, 13));
    EXPECT_TRUE(drawing->sprites.empty());

    // Pushed: drawn sunken, so the top outer line is the shadow.
    CRect button(0, 0, 16, 14);
    manager.GetDrawing()->DrawFrameControl(*drawing, button, CControlsDrawing::C_DFC_CAPTION,
                                           CControlsDrawing::C_DFCS_PUSHED);
    // Stops the test here if nothing was drawn, since the next line reads the first sprite.
    ASSERT_FALSE(drawing->sprites.empty());
    EXPECT_EQ(drawing->sprites[0].colors[0], 0xff808080u);
}

TEST_F(ControlsCoreManager, TheClipStackMovesTheOriginAndClipsToTheParent)
{
    CDrawContext& context = *drawing;
    context.SetClipEnabled(true);
    context.SetClipRect(CRect(0, 0, 100, 50));
    // With nothing pushed, popping answers false and leaves the clip rectangle as it was.
    EXPECT_FALSE(context.PopClipRect());
    EXPECT_EQ(context.GetClipRect(), CRect(0, 0, 100, 50));

    // The new rectangle is given relative to the new origin 80,30. It would reach 120,70, but the
    // parent ends at 100,50, so 100 - 80 = 20 and 50 - 30 = 20 remain.
    context.PushClipRect(80, 30, CRect(0, 0, 40, 40));
    EXPECT_EQ(context.GetOrigin(), CPoint(80, 30));
    EXPECT_EQ(context.GetClipRect(), CRect(0, 0, 20, 20));
    DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 1, 2, 3, 4, 0xff0000ffu);
    ASSERT_EQ(drawing->sprites.size(), 1u);
    const SRecordedSprite& s = drawing->sprites[0];
    // The sprite is recorded with the origin as a separate offset, and with the clip rectangle in
    // coordinates of that origin, not of the screen.
    EXPECT_EQ(s.offsetX, 80);
    EXPECT_EQ(s.offsetY, 30);
    EXPECT_TRUE(s.clipEnabled);
    EXPECT_EQ(s.clip[2], 20);
    EXPECT_EQ(s.clip[3], 20);

    EXPECT_TRUE(context.PopClipRect());
    EXPECT_EQ(context.GetOrigin(), CPoint(0, 0));
    EXPECT_EQ(context.GetClipRect(), CRect(0, 0, 100, 50));
    // The one pushed entry is used up, so the stack is empty again and a second pop is refused.
    EXPECT_FALSE(context.PopClipRect());
}

} // namespace
