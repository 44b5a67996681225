// The pop-up menu: its layout on the screen, the hot item, submenus by
// mouse, keys and timer, and the one result its owner hears.
#include "ControlsFixture.h"

#include "engine/controls/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

// Gives menu items a fixed size, so the layout needs no font. The size is copied into an item when
// it is made, and a test that wants another size must set it before AddItem.
class CSizedItems : public CMenu::CMenuItemFactory
{
public:
    class CItem : public CMenu::CMenuItem
    {
    public:
        CItem(CMenu* menu, CPoint size) : CMenuItem(menu), size(size) {}
        CPoint GetSize() override { return size; }
        CPoint size;
    };
    CMenu::CMenuItem* CreateItem(CMenu* menu) override { return new CItem(menu, size); }
    CPoint size{100, 20};
};

// Hears the menu's result.
class COwner : public CBaseControl
{
public:
    // One text per result in order of arrival, so a comparison with the whole vector also catches
    // a result sent twice.
    std::vector<std::string> results;
    std::function<void()> onCancelled; // runs once
    bool OnMessage(CControlMessage& message) override
    {
        if (message.code == CM_COMMAND) {
            results.push_back("command " + std::to_string(message.commandId));
            return true;
        }
        if (message.code == CM_MENUCANCELLED) {
            results.push_back("cancelled");
            // The reply is moved into a local before it runs, so the callable stays alive during
            // the call while the member is free. An empty one tests false and nothing is called.
            if (const std::function<void()> reply = std::move(onCancelled))
                reply();
            return true;
        }
        return CBaseControl::OnMessage(message);
    }
};

class ControlsWidgetsMenu : public ::testing::Test, public SControlsFixture
{
protected:
    ControlsWidgetsMenu()
    {
        owner = new COwner;
        owner->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 800, 600, "", CS_VISIBLE, 1);
        menu = MakeMenu();
        // Taken while the menu exists but has not been shown, since showing it moves the focus.
        // ExpectClosed compares with this value.
        focusBefore = manager.GetFocus();
    }

    ref_ptr<CMenu> MakeMenu()
    {
        ref_ptr<CMenu> made(new CMenu);
        made->SetItemFactory(&items);
        made->CreatePopup(&manager, owner.get_raw());
        return made;
    }

    // File (10) with the submenu Open (11), Save (12); Quit (13). Shown at
    // (100, 100): File at y 104..124, Quit at 124..144, x 104..204; the
    // submenu opens at (204, 100), its items at x 208..308.
    CMenu* MakeFileMenu()
    {
        CMenu::CMenuItem* file = menu->AddItem("File", 10);
        menu->AddItem("Quit", 13);
        CMenu* submenu = menu->AddSubmenu(file);
        // The submenu is given the factory explicitly before its items are added; the positions in
        // the comment above depend on the 100 x 20 items it makes. The submenu starts at File's
        // right edge, 104 + 100 = 204, and four pixels above File, which puts Open level with it.
        submenu->SetItemFactory(&items);
        submenu->AddItem("Open", 11);
        submenu->AddItem("Save", 12);
        menu->ShowAt(nullptr, 100, 100);
        return submenu;
    }

    // Press and release each get a frame of their own, so the menu has dealt with the press before
    // the release comes.
    void KeyFrame(int key)
    {
        Key(CControlKeyEvent::KeyDown, key);
        Frame();
        Key(CControlKeyEvent::KeyUp, key);
        Frame();
    }

    // An open menu is visible, modal, and holds both capture and focus. Closing has to undo all
    // four, or later input would still go to a menu nobody sees.
    void ExpectClosed()
    {
        EXPECT_FALSE(menu->IsVisible(false));
        EXPECT_EQ(manager.GetModalWindow(), nullptr);
        EXPECT_EQ(manager.GetCapture(), nullptr);
        EXPECT_EQ(manager.GetFocus(), focusBefore) << "the focus is back where it was";
    }

    CSizedItems items;
    ref_ptr<COwner> owner;
    ref_ptr<CMenu> menu;
    CBaseControl* focusBefore = nullptr; // before any menu opened
};

TEST_F(ControlsWidgetsMenu, TheBoxStaysOnTheScreen)
{
    // The box is the items plus a border of 4 on each side: 142 + 8 = 150 wide and 2 * 20 + 8 = 48
    // high. From x 700 it would end at 850, past the 800 of the screen, so it runs from 550 to
    // 700. Three items are 68 high and from y 590 go up to 522. Without items only the width of 8
    // remains and the height is 0.
    const struct
    {
        int x, y, itemWidth, count;
        CRect box;
    } cases[] = {
        {100, 100, 142, 2, CRect(100, 100, 250, 148)},
        {700, 100, 142, 2, CRect(550, 100, 700, 148)}, // opens to the left
        {100, 590, 142, 3, CRect(100, 522, 250, 590)}, // opens upwards
        {10, 10, 900, 1, CRect(0, 10, 908, 38)}, // wider than the screen: at 0
        {100, 100, 142, 0, CRect(100, 100, 108, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        items.size = CPoint(c.itemWidth, 20);
        ref_ptr<CMenu> shown = MakeMenu();
        for (int i = 0; i < c.count; ++i)
            shown->AddItem("item", i);
        shown->ShowAt(nullptr, c.x, c.y);
        EXPECT_EQ(shown->GetBoxRect(), c.box);
        if (c.count > 0) {
            EXPECT_EQ(shown->GetItem(0)->GetRect().GetTopLeft(), c.box.GetTopLeft() + CPoint(4, 4));
        }
        EXPECT_EQ(manager.GetModalWindow(), shown.get_raw());
        // Closed before the next case, which expects its own menu to be the modal window.
        shown->Close(false);
    }
}

TEST_F(ControlsWidgetsMenu, AColumnBreaksAfterTheItemThatPassesTheLimit)
{
    items.size = CPoint(100, 24);
    for (int i = 0; i < 30; ++i)
        menu->AddItem("item", i);
    menu->ShowAt(nullptr, 0, 0);
    EXPECT_EQ(menu->GetColumnCount(), 2);
    EXPECT_EQ(menu->GetBoxRect(), CRect(0, 0, 116, 584));
    // Item 24 starts at 4 + 24 * 24 = 580 and ends at 604. It is the one that passes the limit,
    // yet it stays in the first column; item 25 starts again at y 4, eight pixels right of the
    // first column's edge at 104.
    EXPECT_EQ(menu->GetItem(24)->GetRect(), CRect(4, 580, 104, 604)); // the first column's last
    EXPECT_EQ(menu->GetItem(25)->GetRect(), CRect(112, 4, 212, 28));
}

TEST_F(ControlsWidgetsMenu, ArrowKeysWrapAndEnterChoosesTheHotItem)
{
    MakeFileMenu();
    EXPECT_EQ(manager.GetModalWindow(), menu.get_raw());
    EXPECT_EQ(manager.GetCapture(), menu.get_raw());
    KeyFrame(kUp); // from none: the last
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(1));
    KeyFrame(kDown);
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(0));
    KeyFrame(kUp);
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(1));
    KeyFrame(kEnter);
    EXPECT_EQ(owner->results, std::vector<std::string>{"command 13"});
    ExpectClosed();
}

TEST_F(ControlsWidgetsMenu, EnterOrEscapeWithoutAHotItemCancels)
{
    // Both passes show the same menu, so the second one also checks that a cancelled menu can be
    // opened again.
    for (int key : {kEnter, kEscape}) {
        MakeFileMenu();
        ASSERT_EQ(menu->GetHotItem(), nullptr);
        KeyFrame(key);
        ExpectClosed();
    }
    EXPECT_EQ(owner->results, (std::vector<std::string>{"cancelled", "cancelled"}));
}

TEST_F(ControlsWidgetsMenu, AClickOutsideEveryItemCancels)
{
    MakeFileMenu();
    Click(500, 400);
    EXPECT_EQ(owner->results, std::vector<std::string>{"cancelled"});
    ExpectClosed();
}

// The window losing the focus closes the menu; its owner opens another in
// reply: that one holds the capture, so a click outside its items still
// reaches it and cancels it.
TEST_F(ControlsWidgetsMenu, AMenuOpenedInReplyToACancelByDeactivationHoldsTheCapture)
{
    MakeFileMenu();
    ref_ptr<CMenu> next = MakeMenu();
    next->AddItem("Again", 21);
    // The reply shows a menu prepared beforehand, and it runs inside the CancelCapture call below.
    // The first menu must therefore be finished with the capture, the modal state and the focus
    // before its owner hears of the cancel, or it would take them from the new menu.
    owner->onCancelled = [&] { next->ShowAt(nullptr, 300, 300); };
    manager.CancelCapture(ECaptureCancel::Deactivated);
    EXPECT_FALSE(menu->IsVisible(false));
    ASSERT_TRUE(next->IsVisible(false));
    EXPECT_EQ(manager.GetModalWindow(), next.get_raw());
    EXPECT_EQ(manager.GetFocus(), next.get_raw());
    EXPECT_EQ(manager.GetCapture(), next.get_raw());
    // Outside the new menu, which opened at (300, 300). The second "cancelled" is that menu's own,
    // and as the reply has been used up, nothing opens again.
    Click(100, 100);
    EXPECT_EQ(owner->results, (std::vector<std::string>{"cancelled", "cancelled"}));
    EXPECT_FALSE(next->IsVisible(false));
}

// The keys go back where they acted before the menu opened when it closes
// by itself (the window's deactivation, Escape); a click elsewhere takes
// them where it lands.
TEST_F(ControlsWidgetsMenu, AClosedMenuGivesTheFocusBackWhereItWas)
{
    // Puts the focus on a known control first, so that getting it back can be told from it merely
    // being somewhere else.
    ASSERT_TRUE(manager.SetFocus(owner.get_raw()));
    MakeFileMenu();
    EXPECT_EQ(manager.GetFocus(), menu.get_raw());
    manager.CancelCapture(ECaptureCancel::Deactivated);
    EXPECT_EQ(owner->results, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(manager.GetFocus(), owner.get_raw()) << "the deactivation";

    menu->ShowAt(nullptr, 100, 100);
    KeyFrame(kEscape);
    EXPECT_FALSE(menu->IsVisible(false));
    EXPECT_EQ(manager.GetFocus(), owner.get_raw()) << "Escape";

    ref_ptr<CBaseControl> other(new CBaseControl);
    other->Create(&manager, manager.GetDesktop().get_raw(), 700, 500, 800, 600, "", CS_VISIBLE, 2);
    menu->ShowAt(nullptr, 100, 100);
    // Moving the focus away closes the menu as well, but here it must not be handed back to the
    // owner, as that would undo the move.
    ASSERT_TRUE(manager.SetFocus(other.get_raw()));
    EXPECT_FALSE(menu->IsVisible(false));
    EXPECT_EQ(manager.GetFocus(), other.get_raw()) << "the focus moved elsewhere";
}

TEST_F(ControlsWidgetsMenu, ASubmenuItemClickedSendsItsCommandToTheRootsOwner)
{
    CMenu* submenu = MakeFileMenu();
    // An item with a submenu opens it and sends no command of its own; the focus goes along to the
    // submenu.
    Click(150, 110); // File
    EXPECT_TRUE(submenu->IsVisible(false));
    EXPECT_EQ(submenu->GetBoxRect().GetTopLeft(), CPoint(204, 100));
    EXPECT_EQ(manager.GetFocus(), submenu);
    EXPECT_TRUE(owner->results.empty());

    // The mouse over the submenu makes its item hot, not the root's.
    MoveTo(250, 110);
    EXPECT_EQ(submenu->GetHotItem(), submenu->GetItem(0));
    // File stays hot in the root while the mouse is over its submenu.
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(0));

    Click(250, 130); // Save
    EXPECT_EQ(owner->results, std::vector<std::string>{"command 12"});
    ExpectClosed();
}

TEST_F(ControlsWidgetsMenu, KeysReachTheOpenSubmenu)
{
    CMenu* submenu = MakeFileMenu();
    KeyFrame(kDown);
    KeyFrame(kRight);
    ASSERT_TRUE(submenu->IsVisible(false));
    EXPECT_EQ(submenu->GetHotItem(), submenu->GetItem(0));
    KeyFrame(kDown);
    EXPECT_EQ(submenu->GetHotItem(), submenu->GetItem(1));
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(0));

    // Left closes only the submenu. The root stays open with File still hot, which is why Right
    // can open the submenu again below.
    KeyFrame(kLeft);
    EXPECT_FALSE(submenu->IsVisible(false));
    EXPECT_EQ(manager.GetFocus(), menu.get_raw());
    // Where the closed submenu was, no item answers.
    EXPECT_EQ(menu->ItemFromPoint(250, 130), nullptr);

    KeyFrame(kRight);
    KeyFrame(kDown);
    KeyFrame(kEnter);
    EXPECT_EQ(owner->results, std::vector<std::string>{"command 12"});
    ExpectClosed();
}

TEST_F(ControlsWidgetsMenu, TheSubmenuTimerWaitsFiveHundredSeconds)
{
    CMenu* submenu = MakeFileMenu();
    MoveTo(150, 110);
    EXPECT_EQ(menu->GetHotItem(), menu->GetItem(0));
    ASSERT_NE(menu->GetSubmenuTimer(), nullptr);
    EXPECT_EQ(menu->GetSubmenuTimer()->GetInterval(), 500.0);
    // Counted from this update at 1.0, the one at 400 is 399 later and too early, while the one at
    // 501 is exactly 500 later and opens the submenu.
    manager.Update(1.0, 0.01);
    manager.Update(400.0, 0.01);
    EXPECT_FALSE(submenu->IsVisible(false));
    manager.Update(501.0, 0.01);
    EXPECT_TRUE(submenu->IsVisible(false));
    EXPECT_EQ(menu->GetOpenItem(), menu->GetItem(0));
    // The timer is dropped once it has opened the submenu, so it cannot fire a second time.
    EXPECT_EQ(menu->GetSubmenuTimer(), nullptr);
}

} // namespace
