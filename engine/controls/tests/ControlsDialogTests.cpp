// Dialog navigation, the tree drawing, the button, and the registrations.
#include "ControlsFixture.h"

#include "engine/controls/Button.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Conversion.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

// A dialog that records the commands its children send.
class CProbeDialog : public CDialog
{
public:
    std::function<void(int32_t id)> onCommand;
    bool OnCommand(int32_t id, int32_t) override
    {
        if (onCommand)
            onCommand(id);
        return true;
    }
};

class ControlsDialog : public ::testing::Test, public SControlsFixture
{
protected:
    ref_ptr<CProbeDialog> MakeDialog(CRect rect, uint32_t style = kTop)
    {
        ref_ptr<CProbeDialog> dialog(new CProbeDialog);
        dialog->Create(&manager, manager.GetDesktop().get_raw(), rect.left, rect.top, rect.GetWidth(), rect.GetHeight(),
                       "", style, 0);
        return dialog;
    }
    ref_ptr<CButton> MakeButton(CBaseControl* parent, CRect rect, uint32_t style, int32_t id)
    {
        ref_ptr<CButton> button(new CButton);
        button->Create(&manager, parent, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), "OK", style, id);
        return button;
    }
    void KeyFrame(int key, int flags = 0)
    {
        if (flags & MOD_SHIFT)
            KeyDown(0x2A);
        Key(CControlKeyEvent::KeyDown, key);
        Frame();
        Key(CControlKeyEvent::KeyUp, key);
        Frame();
        if (flags & MOD_SHIFT)
            KeyUp(0x2A);
    }
};

// --- navigation ---------------------------------------------------------------------------------

TEST_F(ControlsDialog, TheFirstTabstopChildTakesTheFocusAndTabWraps)
{
    auto dialog = MakeDialog(CRect(100, 100, 400, 300));
    auto label = Make(dialog.get_raw(), "label", CRect(0, 0, 50, 20), kChild);
    auto edit = Make(dialog.get_raw(), "edit", CRect(0, 30, 50, 50), kTab);
    auto ok = Make(dialog.get_raw(), "ok", CRect(0, 60, 50, 80), kTab);
    EXPECT_EQ(manager.GetFocus(), edit.get_raw());

    KeyFrame(kTabKey);
    EXPECT_EQ(manager.GetFocus(), ok.get_raw());
    KeyFrame(kTabKey);
    EXPECT_EQ(manager.GetFocus(), edit.get_raw());
    KeyFrame(kTabKey, MOD_SHIFT);
    EXPECT_EQ(manager.GetFocus(), ok.get_raw());
}

// A click on the dialog's background, or on the desktop around it, leaves
// the keys with the dialog's control: the arrows still move from it, Enter
// still presses the default button. With no control focused, the dialog
// and the desktop take the focus as any control does.
TEST_F(ControlsDialog, AClickBesideTheControlsKeepsTheFocusWhereTheKeysAct)
{
    auto dialog = MakeDialog(CRect(100, 100, 400, 300));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto first = Make(dialog.get_raw(), "first", CRect(0, 0, 50, 20), kTab);
    auto ok = MakeButton(dialog.get_raw(), CRect(0, 100, 50, 120), kTab | BS_DEFAULT, 9);
    ASSERT_EQ(manager.GetFocus(), first.get_raw());
    for (const CPoint at : {CPoint(300, 250), CPoint(600, 500)}) {
        Click(at.x, at.y);
        EXPECT_EQ(manager.GetFocus(), first.get_raw()) << at.x;
    }
    KeyFrame(kDown);
    EXPECT_EQ(manager.GetFocus(), ok.get_raw());
    Click(600, 500);
    KeyFrame(kEnter);
    EXPECT_EQ(commands, 1);

    ASSERT_TRUE(manager.SetFocus(nullptr));
    Click(600, 500);
    EXPECT_EQ(manager.GetFocus(), manager.GetDesktop().get_raw());
    Click(300, 250);
    EXPECT_EQ(manager.GetFocus(), dialog.get_raw());
}

// While the screen's surface is in play (a level's board), a click beside
// the controls is the player acting there: the keys leave the button, so
// Enter and Space press nothing; a click on the button still gives them
// back. Idle again, such a click leaves them where they act.
TEST_F(ControlsDialog, AClickOnASurfaceInPlayTakesTheKeysFromTheControls)
{
    auto bar = MakeDialog(CRect(0, 0, 800, 60));
    int commands = 0;
    bar->onCommand = [&commands](int32_t) { ++commands; };
    auto menu = MakeButton(bar.get_raw(), CRect(700, 10, 780, 50), kTab, 1001);
    ASSERT_EQ(manager.GetFocus(), menu.get_raw());
    manager.GetDesktop()->SetInPlay(true);
    Click(400, 300);
    EXPECT_EQ(manager.GetFocus(), manager.GetDesktop().get_raw());
    KeyFrame(kEnter);
    KeyFrame(kSpace);
    EXPECT_EQ(commands, 0);
    Click(740, 30);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(manager.GetFocus(), menu.get_raw());

    manager.GetDesktop()->SetInPlay(false);
    Click(400, 300);
    EXPECT_EQ(manager.GetFocus(), menu.get_raw());
    KeyFrame(kSpace);
    EXPECT_EQ(commands, 2);
}

TEST_F(ControlsDialog, TabArrowsAndEnterPassOverHiddenControls)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto first = Make(dialog.get_raw(), "first", CRect(0, 0, 50, 20), kTab);
    auto hidden = Make(dialog.get_raw(), "hidden", CRect(100, 0, 150, 20), CS_CHILD | CS_TABSTOP);
    auto last = Make(dialog.get_raw(), "last", CRect(200, 0, 250, 20), kTab);
    auto ok = MakeButton(dialog.get_raw(), CRect(0, 100, 50, 120), CS_CHILD | CS_TABSTOP | BS_DEFAULT, 9);
    ASSERT_EQ(manager.GetFocus(), first.get_raw());
    KeyFrame(kTabKey);
    EXPECT_EQ(manager.GetFocus(), last.get_raw());
    KeyFrame(kTabKey); // the hidden default button too
    EXPECT_EQ(manager.GetFocus(), first.get_raw());
    KeyFrame(kTabKey, MOD_SHIFT);
    EXPECT_EQ(manager.GetFocus(), last.get_raw());
    ASSERT_TRUE(first->SetFocus());
    KeyFrame(kRight);
    EXPECT_EQ(manager.GetFocus(), last.get_raw());
    KeyFrame(kEnter);
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(manager.GetCapture(), nullptr);
}

TEST_F(ControlsDialog, RightArrowTiesGoToTheVerticallyNearerThenTheUpperCandidate)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    auto from = Make(dialog.get_raw(), "from", CRect(0, 100, 20, 120), kTab); // centre (10, 110)
    auto farBelow = Make(dialog.get_raw(), "far", CRect(100, 150, 120, 170), kTab); // 100 right, 50 below
    auto nearBelow = Make(dialog.get_raw(), "near", CRect(100, 120, 120, 140), kTab); // 100 right, 20 below
    auto above = Make(dialog.get_raw(), "above", CRect(100, 80, 120, 100), kTab); // 100 right, 20 above
    auto left = Make(dialog.get_raw(), "left", CRect(-50, 100, -30, 120), kTab); // behind: skipped
    ASSERT_TRUE(from->SetFocus());
    KeyFrame(kRight);
    EXPECT_EQ(manager.GetFocus(), above.get_raw());

    ASSERT_TRUE(from->SetFocus());
    above->SetStyleBits(CS_TABSTOP, 0);
    KeyFrame(kRight);
    EXPECT_EQ(manager.GetFocus(), nearBelow.get_raw());

    // The distance across counts before the distance along: a candidate
    // farther to the right but nearer across wins.
    ASSERT_TRUE(from->SetFocus());
    nearBelow->SetStyleBits(CS_TABSTOP, 0);
    auto closer = Make(dialog.get_raw(), "closer", CRect(40, 160, 60, 180), kTab); // 40 right, 60 below
    KeyFrame(kRight);
    EXPECT_EQ(manager.GetFocus(), farBelow.get_raw());
}

TEST_F(ControlsDialog, EnterPressesTheDefaultButtonUnlessItIsDisabled)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t id) { commands += id == 3 ? 1 : 100; };
    auto edit = Make(dialog.get_raw(), "edit", CRect(0, 0, 50, 20), kTab);
    auto button = MakeButton(dialog.get_raw(), CRect(0, 30, 50, 50), kTab | BS_DEFAULT, 3);
    ASSERT_EQ(manager.GetFocus(), edit.get_raw());
    // The edit does not handle Enter: it climbs to the dialog.
    KeyFrame(kEnter);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // A quick tap within one frame: the release follows the press to the
    // button that took the capture.
    Key(CControlKeyEvent::KeyDown, kEnter);
    Key(CControlKeyEvent::Character, 0, 13);
    Key(CControlKeyEvent::KeyUp, kEnter);
    Frame();
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_FALSE(button->IsPressedLook());

    button->SetStyleBits(CS_DISABLED, CS_DISABLED);
    CControlMessage enter;
    enter.code = CM_KEYDOWN;
    enter.key = kEnter;
    EXPECT_TRUE(SendMessage(dialog.get_raw(), enter));
    EXPECT_EQ(commands, 2);
    EXPECT_FALSE(button->IsPressedLook());
}

// --- tree drawing -----------------------------------------------------------------------------

// Fills its client area with its colour, then draws its children.
class CPaintControl : public CBaseControl
{
public:
    explicit CPaintControl(uint32_t color) : m_color(color) {}
    void Draw(CDrawContext& context) override
    {
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 0, 0, float(GetClientRect().GetWidth()),
                               float(GetClientRect().GetHeight()), m_color);
        CBaseControl::Draw(context);
    }

private:
    uint32_t m_color;
};

class ControlsDialogDrawing : public ControlsDialog
{
protected:
    ref_ptr<CPaintControl> Paint(CBaseControl* parent, CRect rect, uint32_t style, uint32_t color)
    {
        ref_ptr<CPaintControl> control(new CPaintControl(color));
        control->Create(&manager, parent ? parent : manager.GetDesktop().get_raw(), rect.left, rect.top,
                        rect.GetWidth(), rect.GetHeight(), "", style, 0);
        return control;
    }
    // The fills by colour: screen position, clip flag and clip size.
    const SRecordedSprite* Find(uint32_t color) const
    {
        for (const SRecordedSprite& s : drawing->sprites)
            if (s.colors[0] == color)
                return &s;
        return nullptr;
    }
};

TEST_F(ControlsDialogDrawing, ATopDialogHidesItsSiblingsAndTheExcludedControlIsNotDrawn)
{
    auto back = Paint(nullptr, CRect(0, 0, 100, 100), kTop, 1);
    auto front = Paint(nullptr, CRect(200, 100, 300, 200), kTop | CS_BORDER, 2);
    auto kept = Paint(front.get_raw(), CRect(10, 10, 30, 30), kChild, 3);
    auto left = Paint(front.get_raw(), CRect(40, 10, 60, 30), kChild, 4);
    manager.Draw(front.get_raw(), left.get_raw());
    EXPECT_EQ(Find(1), nullptr);
    EXPECT_EQ(Find(4), nullptr);
    ASSERT_NE(Find(2), nullptr);
    ASSERT_NE(Find(3), nullptr);
    // The child sits inside the border: the client origin moves it by 1.
    EXPECT_EQ(Find(3)->offsetX, 211);
    EXPECT_EQ(Find(3)->offsetY, 111);
    // The border's top line: black, at the window's corner.
    ASSERT_NE(Find(0xFF000000), nullptr);
    EXPECT_EQ(Find(0xFF000000)->offsetX, 200);

    drawing->sprites.clear();
    manager.Draw(nullptr, nullptr);
    EXPECT_NE(Find(1), nullptr);
    EXPECT_NE(Find(4), nullptr);
}

TEST_F(ControlsDialogDrawing, ChildrenAreClippedToTheParentUnlessTheyHaveNoClip)
{
    auto dialog = Paint(nullptr, CRect(100, 100, 200, 200), kTop, 1);
    auto overlapping = Paint(dialog.get_raw(), CRect(80, 80, 140, 140), kChild, 2);
    auto outside = Paint(dialog.get_raw(), CRect(150, 10, 170, 30), kChild, 3);
    auto free = Paint(dialog.get_raw(), CRect(150, 40, 170, 60), kChild, 4);
    free->SetNoClip(true);
    manager.Draw(nullptr, nullptr);
    const SRecordedSprite* clipped = Find(2);
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(clipped->clipEnabled);
    EXPECT_EQ(clipped->clip[2], 20); // the 20 pixels left inside the dialog
    EXPECT_EQ(clipped->clip[3], 20);
    EXPECT_EQ(Find(3), nullptr);
    const SRecordedSprite* unclipped = Find(4);
    ASSERT_NE(unclipped, nullptr);
    EXPECT_FALSE(unclipped->clipEnabled);
    EXPECT_EQ(unclipped->offsetX, 250);
    EXPECT_EQ(unclipped->offsetY, 140);
}

TEST_F(ControlsDialogDrawing, TheFocusedControlsCaretBlinksInItsClientArea)
{
    auto dialog = Paint(nullptr, CRect(100, 100, 200, 200), kTop, 1);
    auto edit = Paint(dialog.get_raw(), CRect(10, 10, 90, 30), kChild, 2);
    edit->SetCaretRect(CRect(5, 2, 6, 16));
    edit->SetFocus();
    manager.Update(1.0, 0.01);
    manager.Draw(nullptr, nullptr);
    const SRecordedSprite* caret = Find(0xFF000000);
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->offsetX, 110);
    EXPECT_EQ(caret->x, 5);
    EXPECT_EQ(caret->scaleY, 14);
    drawing->sprites.clear();
    manager.Update(1.3, 0.01);
    manager.Draw(nullptr, nullptr);
    EXPECT_EQ(Find(0xFF000000), nullptr);
}

// --- button -----------------------------------------------------------------------------------

TEST_F(ControlsDialog, PressDragOffAndReleaseDoesNotClick)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto button = MakeButton(dialog.get_raw(), CRect(100, 100, 200, 130), kTab, 7);
    Mouse().OnMove(150, 110);
    Mouse().OnButtonDown(0);
    Frame();
    EXPECT_TRUE(button->IsPressedLook());
    EXPECT_EQ(manager.GetCapture(), button.get_raw());
    MoveTo(300, 300);
    EXPECT_FALSE(button->IsPressedLook());
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(manager.GetCapture(), nullptr);

    // Off and back on: the pressed look returns and the release clicks once.
    Mouse().OnMove(150, 110);
    Mouse().OnButtonDown(0);
    Frame();
    MoveTo(300, 300);
    MoveTo(150, 115);
    EXPECT_TRUE(button->IsPressedLook());
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(commands, 1);
}

TEST_F(ControlsDialog, AutoRepeatClicksAtOnceAfterTheDelayThenEveryIntervalWhileOverTheButton)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int clicks = 0;
    dialog->onCommand = [&clicks](int32_t) { ++clicks; };
    auto button = MakeButton(dialog.get_raw(), CRect(100, 100, 200, 130), kTab | BS_AUTOREPEAT, 7);
    Mouse().OnMove(150, 110);
    Mouse().OnButtonDown(0);
    Frame();
    const struct
    {
        double time;
        int clicks;
    } steps[] = {{10.0, 1}, {10.49, 1}, {10.5, 2}, {10.52, 2}, {10.545, 3}, {10.59, 4}};
    for (const auto& step : steps) {
        manager.Update(step.time, 0.01);
        EXPECT_EQ(clicks, step.clicks) << step.time;
    }
    MoveTo(300, 300);
    manager.Update(10.7, 0.01);
    manager.Update(10.8, 0.01);
    EXPECT_EQ(clicks, 4); // none while off the button
    MoveTo(150, 110); // back on: a click, and the interval starts over
    EXPECT_EQ(clicks, 5);
    manager.Update(10.9, 0.01);
    EXPECT_EQ(clicks, 5);
    manager.Update(10.945, 0.01);
    EXPECT_EQ(clicks, 6);
    Mouse().OnButtonUp(0);
    Frame();
    manager.Update(11.5, 0.01);
    EXPECT_EQ(clicks, 6);
    EXPECT_EQ(button->GetRepeatTimer(), nullptr);
    EXPECT_TRUE(manager.GetTimers().empty());
}

TEST_F(ControlsDialog, ACheckBoxTogglesBeforeTheCommandAndARadioButtonUnchecksItsGroup)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    auto check = MakeButton(dialog.get_raw(), CRect(0, 0, 50, 20), kTab | BS_CHECK, 1);
    auto first = MakeButton(dialog.get_raw(), CRect(0, 30, 50, 50), kTab | CS_GROUP | BS_RADIO | CS_CHECKED, 2);
    auto second = MakeButton(dialog.get_raw(), CRect(0, 60, 50, 80), kTab | BS_RADIO, 3);
    auto other = MakeButton(dialog.get_raw(), CRect(0, 90, 50, 110), kTab | CS_GROUP | BS_RADIO | CS_CHECKED, 4);
    std::vector<std::string> seen;
    dialog->onCommand = [&](int32_t id) {
        seen.push_back(std::to_string(id) + (dialog->FindChildByID(id)->IsChecked() ? " checked" : " clear"));
    };
    Click(10, 10);
    Click(10, 10);
    Click(10, 70);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 checked", "1 clear", "3 checked"}));
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(other->IsChecked());
}

// Until an update sees it shown again, a button that was hidden lets go of
// its key press without a click; from then on its keys click it again.
TEST_F(ControlsDialog, AButtonHiddenReleasesTheCaptureOnKeyUpWithoutClickingUntilSeenShown)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto button = MakeButton(dialog.get_raw(), CRect(0, 0, 50, 20), kTab, 1);
    ASSERT_EQ(manager.GetFocus(), button.get_raw());
    KeyFrame(kSpace);
    EXPECT_EQ(commands, 1);

    button->Hide();
    manager.Update(1.0, 0.01);
    button->Show();
    EXPECT_FALSE(button->IsKeyboardActive());
    Key(CControlKeyEvent::KeyDown, kSpace);
    Frame();
    EXPECT_EQ(manager.GetCapture(), button.get_raw());
    Key(CControlKeyEvent::KeyUp, kSpace);
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_FALSE(button->IsPressedLook());
    EXPECT_EQ(commands, 1);

    manager.Update(2.0, 0.01);
    EXPECT_TRUE(button->IsKeyboardActive());
    KeyFrame(kSpace);
    EXPECT_EQ(commands, 2);
}

TEST_F(ControlsDialog, AButtonHiddenWhileItsKeyIsHeldLetsGoOfTheCaptureAndTypingGoesOn)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto button = MakeButton(dialog.get_raw(), CRect(0, 0, 50, 20), kTab, 1);
    auto field = Make(dialog.get_raw(), "field", CRect(0, 40, 100, 60), kTab);
    field->handles = {CM_CHAR};
    ASSERT_EQ(manager.GetFocus(), button.get_raw());
    Key(CControlKeyEvent::KeyDown, kSpace);
    Frame();
    ASSERT_EQ(manager.GetCapture(), button.get_raw());

    button->Hide();
    manager.Update(1.0, 0.01); // the button sees itself hidden
    Key(CControlKeyEvent::KeyUp, kSpace);
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_FALSE(button->IsPressedLook());
    EXPECT_EQ(commands, 0);

    field->SetFocus();
    log.clear();
    Key(CControlKeyEvent::Character, 0, u'a');
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"field char 97"});
}

// A press a full key queue refused has its release dropped too, as the
// controls never saw the key go down. When the window loses the focus that
// release goes to another window: the next press of the key, after the
// focus came back, must keep its own release.
TEST_F(ControlsDialog, APressAFullQueueRefusedIsForgottenWhenTheWindowLosesTheFocus)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 400));
    int commands = 0;
    dialog->onCommand = [&commands](int32_t) { ++commands; };
    auto button = MakeButton(dialog.get_raw(), CRect(0, 0, 50, 20), kTab, 1);
    ASSERT_EQ(manager.GetFocus(), button.get_raw());
    constexpr int kF1 = 0x3B; // nothing here acts on it
    while (manager.GetKeyQueue().size() < CControlsManager::kMaxQueuedKeyEvents) {
        KeyDown(kF1);
        KeyUp(kF1);
    }
    KeyDown(kSpace);
    ASSERT_EQ(manager.GetKeyQueue().size(), CControlsManager::kMaxQueuedKeyEvents) << "Space was not refused";
    // The window loses the focus, as the application tells it: every key is
    // let go of, and Space's release reaches another window.
    for (int key = 0; key < 256; ++key)
        Keyboard().OnKeyUp(key);
    manager.CancelCapture(ECaptureCancel::Deactivated);
    while (!manager.GetKeyQueue().empty())
        Frame();
    ASSERT_EQ(commands, 0);

    // Back in the window, a press of Space clicks the button.
    KeyDown(kSpace);
    Frame();
    EXPECT_EQ(manager.GetCapture(), button.get_raw());
    KeyUp(kSpace);
    Frame();
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(manager.GetCapture(), nullptr) << "the button still waits for Space's release";
    EXPECT_FALSE(button->IsPressedLook());
}

TEST_F(ControlsDialog, AMessageBoxThatClosesGivesTheFocusBackToTheControlThatHadIt)
{
    auto form = MakeDialog(CRect(0, 0, 400, 400));
    auto field = Make(form.get_raw(), "field", CRect(0, 0, 100, 20), kTab);
    auto other = Make(form.get_raw(), "other", CRect(0, 40, 100, 60), kTab);
    ASSERT_TRUE(field->SetFocus());
    struct SCase
    {
        bool closeOther; // the control that had the focus left the tree meanwhile
        CBaseControl* expected;
    };
    const SCase cases[] = {{false, field.get_raw()}, {true, manager.GetDesktop().get_raw()}};
    for (const SCase& c : cases) {
        auto box = MakeDialog(CRect(100, 100, 300, 200));
        auto ok = MakeButton(box.get_raw(), CRect(10, 10, 60, 30), kTab, 1);
        EXPECT_EQ(manager.GetFocus(), ok.get_raw());
        if (c.closeOther)
            field->Close();
        box->Close();
        EXPECT_EQ(manager.GetFocus(), c.expected) << c.closeOther;
    }
}

// --- registrations ------------------------------------------------------------------------------

class CGameButton : public CButton
{};
class CGameDialog : public CDialog
{};

TEST(ControlsDialogRegistration, DerivedClassesInheritTheDefaultStyleAndPointersConvertByClass)
{
    using namespace Engine::Reflection;
    Reflect<CGameButton>("ControlsTest::CGameButton").WithRefPtr().Base<CButton>().Ctor<>();
    Reflect<CGameDialog>("ControlsTest::CGameDialog").WithRefPtr().Base<CDialog>().Ctor<>();
    CTypeRegistry& registry = GetTypeRegistry();
    CTypeInfo* base = registry.FindType("Engine::Controls::CBaseControl");
    ASSERT_NE(base, nullptr);
    const struct
    {
        const char* name;
        bool derived;
        uint32_t style;
    } cases[] = {
        {"ControlsTest::CGameButton", true, 0x68000008},
        {"ControlsTest::CGameDialog", true, 0},
        {"Engine::Controls::CDesktop", true, 0},
        {"Engine::Controls::CBaseControl", false, 0},
        {"Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags", false, 0},
    };
    for (const auto& c : cases) {
        CTypeInfo* type = registry.FindType(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->IsDerivedFrom(base), c.derived) << c.name;
        const auto* style = type->GetCustomAttribute<CDefaultStyleAttribute>();
        if (c.derived) {
            ASSERT_NE(style, nullptr) << c.name;
            EXPECT_EQ(style->GetStyle(), c.style) << c.name;
        }
    }

    ref_ptr<CButton> button(new CButton);
    const CValue asBase(static_cast<CBaseControl*>(button.get_raw()));
    EXPECT_EQ(CastValue<CDialog*>(ConvertValue(GetType<CDialog*>(), asBase)), nullptr);
    EXPECT_EQ(CastValue<CButton*>(ConvertValue(GetType<CButton*>(), asBase)), button.get_raw());
}

} // namespace
