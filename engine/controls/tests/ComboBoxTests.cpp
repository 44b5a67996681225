// The combo box: its height, opening the drop-down list, choosing a row,
// the notifications and the entries it owns.
#include "ControlsFixture.h"

#include "engine/controls/ComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

constexpr uint32_t kChildStyle = CS_CHILD | CS_VISIBLE | CS_TABSTOP;

// Drop-down rows 20 pixels high, so the list needs no font.
class CSizedRows : public CList::CListItemFactory
{
public:
    class CRow : public CComboBox::CComboBoxList::CComboBoxListItem
    {
    public:
        using CComboBoxListItem::CComboBoxListItem;
        CPoint GetSize() override { return CPoint(80, 20); }
    };
    CList::CListItem* CreateItem(CList* list) override { return new CRow(list); }
    CList::CListSubItem* CreateSubItem(CList::CListItem* row) override
    {
        return new CList::CListSubItem(row->GetOwner());
    }
};

class CNotifyParent : public CBaseControl
{
public:
    std::vector<std::string> notes;
    bool OnMessage(CControlMessage& message) override
    {
        if (message.code == CM_NOTIFY) {
            notes.push_back(std::to_string(message.senderId) + ":" + std::to_string(message.notifyCode));
            return true;
        }
        return CBaseControl::OnMessage(message);
    }
};

class ControlsWidgetsComboBox : public ::testing::Test, public SControlsFixture
{
protected:
    ControlsWidgetsComboBox()
    {
        parent = new CNotifyParent;
        parent->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 800, 600, "", CS_VISIBLE, 1);
        combo = new CComboBox;
        combo->GetList()->SetItemFactory(&rows);
        // At (100, 100), 150 wide; the list opens 100 high below it.
        combo->Create(&manager, parent.get_raw(), 100, 100, 150, 100, "", kChildStyle, 5);
        for (const char* text : {"red", "green", "blue"})
            combo->AddItem(text);
        other = Make(parent.get_raw(), "other", CRect(400, 100, 450, 120), kChildStyle);
    }

    CSizedRows rows;
    ref_ptr<CNotifyParent> parent;
    ref_ptr<CComboBox> combo;
    ref_ptr<CLogControl> other;
};

TEST_F(ControlsWidgetsComboBox, TheBoxIsOneArrowHighAndOnlyItsArrowOpensTheList)
{
    EXPECT_EQ(combo->GetWindowRect(), CRect(100, 100, 250, 116));
    EXPECT_EQ(combo->GetDropDownHeight(), 100);

    Click(200, 105); // left of the arrow
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(manager.GetFocus(), combo.get_raw());

    combo->SetSelectedItem(combo->GetItem(2));
    Mouse().OnMove(240, 105);
    Mouse().OnButtonDown(0);
    Frame();
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_TRUE(combo->IsPressed());
    CList* list = combo->GetList();
    EXPECT_EQ(list->GetParent().get_raw(), combo.get_raw());
    EXPECT_EQ(list->GetWindowRect(), CRect(100, 116, 250, 216));
    EXPECT_EQ(manager.GetFocus(), list);
    EXPECT_EQ(list->GetSelectedItem(), combo->GetItem(2)->GetRow());
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_FALSE(combo->IsPressed());
    EXPECT_EQ(manager.GetCapture(), nullptr);

    combo->DropDown(); // already open: nothing more
    EXPECT_EQ(combo->GetChildCount(), 1);
    EXPECT_TRUE(parent->notes.empty());
}

TEST_F(ControlsWidgetsComboBox, ChoosingARowSelectsItsEntryAndClosesTheList)
{
    Click(240, 105);
    ASSERT_TRUE(combo->IsOpen());
    // Hovering selects in the list; the click chooses. The list has a
    // one-pixel border: row 1 lies at y 137..157 on screen.
    MoveTo(120, 140);
    EXPECT_EQ(combo->GetList()->GetSelectedItem(), combo->GetItem(1)->GetRow());
    Click(120, 145);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedItem(), combo->GetItem(1));
    EXPECT_EQ(combo->GetChildCount(), 0);
    EXPECT_EQ(manager.GetFocus(), combo.get_raw());
    EXPECT_EQ(parent->notes, std::vector<std::string>{"5:0"});

    // By keyboard.
    Click(240, 105);
    Key(CControlKeyEvent::KeyDown, kDown);
    Frame();
    Key(CControlKeyEvent::KeyDown, kEnter);
    Frame();
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedItem(), combo->GetItem(2));
}

TEST_F(ControlsWidgetsComboBox, LosingTheFocusElsewhereClosesTheListAndNotifies)
{
    Click(240, 105);
    ASSERT_TRUE(combo->IsOpen());
    Click(410, 110);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(manager.GetFocus(), other.get_raw());
    EXPECT_EQ(parent->notes, std::vector<std::string>{"5:0"});
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);

    // The combo box alone losing the focus notifies too.
    Click(200, 105);
    Click(410, 110);
    EXPECT_EQ(parent->notes.size(), 2u);
}

TEST_F(ControlsWidgetsComboBox, TheOpenListsScrollBarScrollsItAndLeavesItOpenWithTheFocus)
{
    for (const char* text : {"c", "d", "e", "f", "g", "h", "i"})
        combo->AddItem(text); // ten rows of 20 in a list 100 high: it scrolls
    combo->SetSelectedItem(combo->GetItem(0));
    Click(240, 105);
    CList* list = combo->GetList();
    ASSERT_TRUE(combo->IsOpen());
    ASSERT_TRUE(list->IsScrollBarShown());
    EXPECT_EQ(list->GetFirstVisibleItem(), 0);

    // The scroll bar's lower arrow lies at the list's bottom right, inside
    // its one-pixel border.
    Click(241, 207);
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_EQ(list->GetFirstVisibleItem(), 1);
    EXPECT_EQ(manager.GetFocus(), list);
    EXPECT_TRUE(parent->notes.empty());
    Key(CControlKeyEvent::KeyDown, kDown); // the keys still reach the list
    Frame();
    EXPECT_EQ(list->GetSelectedItem(), combo->GetItem(1)->GetRow());

    // A click elsewhere still closes it.
    Click(410, 110);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(manager.GetFocus(), other.get_raw());
}

TEST_F(ControlsWidgetsComboBox, DeletingAnEntryTakesItsRowAndSelectionWithIt)
{
    combo->SetSelectedItem(combo->GetItem(0));
    CList::CListItem* row = combo->GetItem(1)->GetRow();
    combo->DeleteItem(0);
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);
    EXPECT_EQ(combo->GetItemCount(), 2);
    EXPECT_EQ(combo->GetList()->GetItemCount(), 2);
    EXPECT_EQ(combo->GetList()->GetItem(0), row);
    EXPECT_STREQ(combo->GetItem(0)->GetText(), "green");
    combo->GetList()->SetSelectedItem(row);
    EXPECT_EQ(combo->FindItemForRow(), combo->GetItem(0));
}

} // namespace
