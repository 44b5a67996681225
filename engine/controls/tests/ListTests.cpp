// The list: layout and scroll range, the tree, hit tests, keys, the
// notifications and the drawing.
#include "ControlsFixture.h"

#include "engine/controls/List.h"
#include "engine/controls/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

// MakeList joins this with the style bits of each test, and the focus test gives it to its second
// control as well.
constexpr uint32_t kListStyle = CS_CHILD | CS_VISIBLE | CS_TABSTOP;

// Cells of a fixed size, so the layout does not need a font.
class CSizedItem : public CList::CListItem
{
public:
    // In the initializer the inner size is the parameter and the outer one the member, so the item
    // keeps its own copy.
    CSizedItem(CList* list, CPoint size) : CListItem(list), size(size) {}
    CPoint GetSize() override { return size; }
    CPoint size;
};

class CSizedCell : public CList::CListSubItem
{
public:
    CSizedCell(CList* list, CPoint size) : CListSubItem(list), size(size) {}
    CPoint GetSize() override { return size; }
    CPoint size;
};

class CSizedFactory : public CList::CListItemFactory
{
public:
    explicit CSizedFactory(CPoint size) : size(size) {}
    CList::CListItem* CreateItem(CList* list) override { return new CSizedItem(list, size); }
    // The factory is handed the row here, not the list, so the cell's list is taken from the row's
    // owner.
    CList::CListSubItem* CreateSubItem(CList::CListItem* row) override { return new CSizedCell(row->GetOwner(), size); }
    // Read when an item is made and copied into it. It must be set before AddItem, and a later
    // change leaves the existing rows as they are, so one factory can serve lists of different row
    // heights.
    CPoint size;
};

// A parent that keeps the notifications it hears.
class CListParent : public CBaseControl
{
public:
    struct SNote
    {
        CBaseControl* sender;
        int32_t code;
        CBaseControl* second;
    };
    // In order of arrival. The tests index into it, so an unexpected extra notification shows up
    // in the size checks.
    std::vector<SNote> notes;
    bool OnMessage(CControlMessage& message) override
    {
        if (message.code == CM_NOTIFY) {
            notes.push_back({message.control, message.notifyCode, message.secondControl});
            // Notifications end here and do not reach the base class; other messages go on to it.
            return true;
        }
        return CBaseControl::OnMessage(message);
    }
};

class ControlsWidgetsList : public ::testing::Test, public SControlsFixture
{
protected:
    ControlsWidgetsList()
    {
        // The parent fills 800 x 600 from the desktop's origin, so a list position inside it is
        // also the position that Click and MoveTo need.
        parent = new CListParent;
        parent->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 800, 600, "", CS_VISIBLE, 1);
    }

    // A list at (100, 50) of the given client size with rows of the given height.
    ref_ptr<CList> MakeList(int rows, int rowHeight, int height, uint32_t style = 0, int width = 200)
    {
        factory.size = CPoint(60, rowHeight);
        ref_ptr<CList> list(new CList);
        // The factory has to be in place before the AddItem loop below, because it supplies the
        // rows with the fixed size.
        list->SetItemFactory(&factory);
        list->Create(&manager, parent.get_raw(), 100, 50, width, height, "", kListStyle | style, 7);
        for (int i = 0; i < rows; ++i)
            list->AddItem(("row " + std::to_string(i)).c_str(), i, 0);
        return list;
    }

    // Sent straight to the list, past the manager's focus, so a test can drive a list that was
    // never clicked.
    static void KeyDown(CList* list, int key)
    {
        CControlMessage message;
        message.code = CM_KEYDOWN;
        message.key = key;
        SendMessage(list, message);
    }
    // Also sent directly, with x and y relative to the list. Click and MoveTo take screen
    // positions instead: the list's (10, 25) is (110, 75) there.
    static void LeftDown(CList* list, int x, int y)
    {
        CControlMessage message;
        message.code = CM_LBUTTONDOWN;
        message.x = x;
        message.y = y;
        SendMessage(list, message);
    }
    static int Selected(const CList& list) { return list.FindItem(list.GetSelectedItem()); }

    // Declared before parent, so it is destroyed after it. The lists hold only its address.
    CSizedFactory factory{CPoint(60, 20)};
    ref_ptr<CListParent> parent;
};

// --- layout --------------------------------------------------------------------------------------

TEST_F(ControlsWidgetsList, TheScrollRangeCountsTheRowsThatEndAboveTheBottom)
{
    // The maximum is the row count less the rows whose bottom lies strictly above the list's
    // bottom. Of ten rows, those ending at 20, 40, 60 and 80 count, so 10 - 4 = 6. With height 101
    // the fifth row, ending at 100, counts too, nothing is left to scroll and the bar goes away.
    const struct
    {
        int rows, rowHeight, height;
        bool shown;
        int maximum;
    } cases[] = {
        {10, 20, 100, true, 6}, // the fifth row ends exactly at 100 and does not count
        {3, 20, 100, false, 0}, {5, 20, 101, false, 0}, {5, 20, 100, true, 1},
        {0, 20, 100, false, 0}, {1, 150, 100, true, 1}, // a row taller than the list never fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.rowHeight) + " in " + std::to_string(c.height));
        auto list = MakeList(c.rows, c.rowHeight, c.height);
        EXPECT_EQ(list->IsScrollBarShown(), c.shown);
        // For a hidden bar the table's maximum is only a filler and is not compared.
        if (c.shown) {
            EXPECT_EQ(list->GetScrollMax(), c.maximum);
        }
        list->Close();
    }
}

TEST_F(ControlsWidgetsList, GridLinesSpreadRowsAndCellsByOnePixel)
{
    // Starts without rows so that the column widths are set first and each row can be given two
    // cells by hand.
    auto list = MakeList(0, 20, 100, LS_GRIDLINES);
    list->GetColumn(0).width = 80;
    list->GetColumn(1).width = 50;
    for (int i = 0; i < 2; ++i) {
        CList::CListItem* row = list->AddItem("row", i, 0);
        list->AddSubItem(row, "a");
        list->AddSubItem(row, "b");
    }
    list->RecalcLayout();
    CList::CListItem* second = list->GetItem(1);
    // A row takes its height plus one pixel for the line, so row 1 starts at 1 * (20 + 1) = 21.
    // Across, the column edges stay at 80 and 130, and a cell gives up its first pixel instead: a
    // covers 81 to 130, one less than its width of 50.
    EXPECT_EQ(second->GetRect(), CRect(0, 21, 80, 41));
    CList::CListSubItem* a = second->GetFirstSubItem();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRect(), CRect(81, 21, 130, 41));
    ASSERT_NE(a->GetNext(), nullptr);
    // The third column is made on demand with the wide default.
    EXPECT_EQ(a->GetNext()->GetRect(), CRect(131, 21, 10130, 41));
    EXPECT_EQ(a->GetRowItem(), second);
}

TEST_F(ControlsWidgetsList, ACellSpanningColumnsCoversTheirWidths)
{
    // Without grid lines no pixel is set aside. The row's own cell spans columns 0 and 1, 30 + 40
    // = 70, and the first subitem then lands in column 2, from 70 to 120.
    auto list = MakeList(1, 20, 100);
    list->GetColumn(0).width = 30;
    list->GetColumn(1).width = 40;
    list->GetColumn(2).width = 50;
    list->GetItem(0)->SetColumnSpan(2);
    list->AddSubItem(list->GetItem(0), "x");
    list->RecalcLayout();
    EXPECT_EQ(list->GetItem(0)->GetRect(), CRect(0, 0, 70, 20));
    EXPECT_EQ(list->GetItem(0)->GetFirstSubItem()->GetRect(), CRect(70, 0, 120, 20));
}

TEST_F(ControlsWidgetsList, TheScrollBarScrollsQuietlyAndFollowsAShrinkingRange)
{
    auto list = MakeList(10, 20, 100); // at (100, 50), 200 x 100
    ASSERT_NE(list->GetScrollBar(), nullptr);
    // The rectangle is relative to the list, not to the screen: a bar 16 wide at the right edge,
    // 200 - 16 = 184.
    EXPECT_EQ(list->GetScrollBar()->GetWindowRect(), CRect(184, 0, 200, 100));
    // The lower arrow button of the scroll bar.
    Click(100 + 190, 50 + 95);
    EXPECT_EQ(list->GetScrollPos(), 1);
    EXPECT_EQ(list->GetFirstVisibleItem(), 1);
    // Scrolling with the bar changes neither the selection nor anything else the parent is told
    // about.
    EXPECT_TRUE(parent->notes.empty());

    // Row 9 cannot become the top row, since the range ends at 6, so the position is held there.
    list->ScrollToItem(9);
    EXPECT_EQ(list->GetScrollPos(), 6);
    // Index 0 is deleted each time because the rows behind it move down. Three rows remain, 60
    // pixels in a list of 100, so the bar disappears and the old position 6 must fall back to 0.
    for (int i = 0; i < 7; ++i)
        list->DeleteItem(0);
    list->RecalcLayout();
    EXPECT_FALSE(list->IsScrollBarShown());
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_EQ(list->GetFirstVisibleItem(), 0);
}

// --- the tree ------------------------------------------------------------------------------------

class ControlsWidgetsListTree : public ControlsWidgetsList
{
protected:
    // 0 root (children 1 and 3), 1 child (child 2), 2 grandchild, 3 child, 4 second root.
    ref_ptr<CList> MakeTree(int height = 200)
    {
        // The default height of 200 holds the five rows, 100 pixels, without scrolling.
        // AScrolledTreeHitsTheBoxWhereItIsDrawn passes a smaller height to get a scroll bar.
        auto list = MakeList(5, 20, height, LS_TREE);
        auto items = [&](int i) { return list->GetItem(i); };
        // The flag marks a row as expandable and is set separately from the parent links below; a
        // tree built here needs both.
        items(0)->SetFlags(CList::CListItem::kHasChildren);
        items(1)->SetFlags(CList::CListItem::kHasChildren);
        items(1)->SetParentItem(items(0));
        items(2)->SetParentItem(items(1));
        items(3)->SetParentItem(items(0));
        list->RecalcLayout();
        return list;
    }
};

TEST_F(ControlsWidgetsListTree, CollapsingARowMapsItsDescendantsToTheNextVisibleRow)
{
    auto list = MakeTree();
    EXPECT_EQ(list->GetItemToRowTable(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    list->GetItem(1)->SetCollapsed(true);
    list->RecalcLayout();
    // The row table gives the item shown in each row; the other table goes from item to row.
    // Hidden item 2 maps to row 2, where item 3 now stands, so item 3 has its top at 2 * 20 = 40.
    EXPECT_EQ(list->GetRowTable(), (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(list->GetItemToRowTable(), (std::vector<int32_t>{0, 1, 2, 2, 3}));
    EXPECT_EQ(list->GetItem(3)->GetRect().top, 40);

    // Item 1 is still collapsed inside item 0. Items 1, 2 and 3 are all hidden now and share row
    // 1, the row of item 4, the next one visible.
    list->GetItem(0)->SetCollapsed(true);
    list->RecalcLayout();
    EXPECT_EQ(list->GetRowTable(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(list->GetItemToRowTable(), (std::vector<int32_t>{0, 1, 1, 1, 1}));
    EXPECT_TRUE(list->GetItem(2)->IsHidden());
}

TEST_F(ControlsWidgetsListTree, AnExpandBoxClickTogglesTheRowWithoutSelectingOrNotifying)
{
    auto list = MakeTree();
    // Selecting a row far from the click tells an untouched selection apart from one that was
    // cleared or moved to row 1.
    list->SetSelectedItem(list->GetItem(4));
    // Row 1 is one level deep: its box spans x 14..22 around its middle at y 30.
    LeftDown(list.get_raw(), 15, 27);
    EXPECT_TRUE(list->GetItem(1)->IsCollapsed());
    EXPECT_EQ(Selected(*list), 4);
    EXPECT_TRUE(parent->notes.empty());
    // The same point works again without a new layout, because collapsing row 1 only affects the
    // rows below it.
    LeftDown(list.get_raw(), 15, 27);
    EXPECT_FALSE(list->GetItem(1)->IsCollapsed());

    // Beside the box the click selects the row and tells the parent.
    LeftDown(list.get_raw(), 40, 27);
    EXPECT_EQ(Selected(*list), 1);
    ASSERT_EQ(parent->notes.size(), 1u);
    EXPECT_EQ(parent->notes[0].sender, list.get_raw());
    EXPECT_EQ(parent->notes[0].code, 0);
}

TEST_F(ControlsWidgetsListTree, AScrolledTreeHitsTheBoxWhereItIsDrawn)
{
    // In a height of 50 only the rows ending at 20 and 40 count as fitting, so the range is 5 - 2
    // = 3 and scrolling to row 1 is possible.
    auto list = MakeTree(50);
    ASSERT_TRUE(list->IsScrollBarShown());
    list->ScrollToItem(1);
    ASSERT_EQ(list->GetFirstVisibleItem(), 1);
    // Row 1 is now at the top: its box is around y 10.
    EXPECT_EQ(list->ExpandBoxFromPoint(15, 7), list->GetItem(1));
    // After scrolling, y 27 falls in item 2, which has no children and therefore no box to hit.
    // The same height further right still finds the item itself.
    EXPECT_EQ(list->ExpandBoxFromPoint(15, 27), nullptr);
    EXPECT_EQ(list->ItemFromPoint(40, 27), list->GetItem(2));
}

TEST_F(ControlsWidgetsListTree, DeletingARowMovesItsChildrenUpAndClearsItsSelection)
{
    auto list = MakeTree();
    list->SetSelectedItem(list->GetItem(1));
    // Held by pointer because its index changes from 2 to 1 once the row before it is deleted.
    CList::CListItem* grandchild = list->GetItem(2);
    list->DeleteItem(1);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(grandchild->GetParentItem(), list->GetItem(0));
    // Collapsing the root shows that the new parent link takes part in the layout: the moved
    // grandchild is hidden along with the root's other children.
    list->GetItem(0)->SetCollapsed(true);
    list->RecalcLayout();
    EXPECT_TRUE(grandchild->IsHidden());
    // An index past the end is ignored and the count stays at 4.
    list->DeleteItem(99);
    EXPECT_EQ(list->GetItemCount(), 4);
}

// --- keys ----------------------------------------------------------------------------------------

TEST_F(ControlsWidgetsList, ArrowKeysStopAtTheEndsAndScrollTheSelectionIntoView)
{
    auto list = MakeList(10, 20, 100); // four rows fit, range 0..6
    KeyDown(list.get_raw(), kDown);
    EXPECT_EQ(list->GetSelectedItem(), nullptr); // nothing selected: no effect

    list->SetSelectedItem(list->GetItem(0));
    KeyDown(list.get_raw(), kUp);
    EXPECT_EQ(Selected(*list), 0);
    // Row 4 ends exactly at the bottom and is still wholly visible.
    for (int i = 0; i < 4; ++i)
        KeyDown(list.get_raw(), kDown);
    EXPECT_EQ(list->GetScrollPos(), 0);
    // Row 5 ends at 120, 20 pixels below the list, so one step of scrolling is enough to show it
    // whole.
    KeyDown(list.get_raw(), kDown);
    EXPECT_EQ(Selected(*list), 5);
    EXPECT_EQ(list->GetScrollPos(), 1);

    KeyDown(list.get_raw(), kEnd);
    EXPECT_EQ(Selected(*list), 9);
    // The key scrolls only as far as the selection needs: row 9 ends at 200, and 200 - 100 is five
    // rows. The range itself would allow 6.
    EXPECT_EQ(list->GetScrollPos(), 5);
    KeyDown(list.get_raw(), kDown);
    EXPECT_EQ(Selected(*list), 9);

    KeyDown(list.get_raw(), kHome);
    EXPECT_EQ(Selected(*list), 0);
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_TRUE(parent->notes.empty());
}

TEST_F(ControlsWidgetsList, PagingMovesBySightedRowsAndStaysInsideTheList)
{
    auto list = MakeList(10, 20, 100);
    list->SetSelectedItem(list->GetItem(0));
    // Five rows are wholly visible: a page is four.
    KeyDown(list.get_raw(), kPageDown);
    EXPECT_EQ(Selected(*list), 4);
    // The view moves by the same page as the selection. The next page would put it at 8, beyond
    // the range, so it stops at 6.
    EXPECT_EQ(list->GetScrollPos(), 4);
    KeyDown(list.get_raw(), kPageDown);
    EXPECT_EQ(Selected(*list), 8);
    EXPECT_EQ(list->GetScrollPos(), 6);
    // The end is on screen: the selection moves, the view stays.
    KeyDown(list.get_raw(), kPageDown);
    EXPECT_EQ(Selected(*list), 9);
    EXPECT_EQ(list->GetScrollPos(), 6);

    list->ScrollToItem(1);
    list->SetSelectedItem(list->GetItem(1));
    // Four rows up from row 1 would be before the start, so both the selection and the view stop
    // at 0.
    KeyDown(list.get_raw(), kPageUp);
    EXPECT_EQ(Selected(*list), 0);
    EXPECT_EQ(list->GetScrollPos(), 0);
}

TEST_F(ControlsWidgetsList, ScrollingEndsWhereItCannotRevealTheSelection)
{
    // The selection hidden under a collapsed row, and a row taller than the
    // list: the loops stop at the ends of the scroll range.
    auto list = MakeList(10, 20, 100, LS_TREE);
    list->GetItem(9)->SetParentItem(list->GetItem(8));
    list->GetItem(8)->SetFlags(CList::CListItem::kHasChildren | CList::CListItem::kCollapsed);
    list->RecalcLayout();
    list->SetSelectedItem(list->GetItem(8));
    // The key goes by item, not by visible row, so it selects item 9 although its collapsed parent
    // hides it. No scroll position can show it, and scrolling has to end at the maximum instead of
    // looping on.
    KeyDown(list.get_raw(), kEnd);
    EXPECT_EQ(Selected(*list), 9);
    EXPECT_EQ(list->GetScrollPos(), list->GetScrollMax());
    KeyDown(list.get_raw(), kHome);
    EXPECT_EQ(list->GetScrollPos(), 0);

    auto tall = MakeList(3, 150, 100);
    tall->SetSelectedItem(tall->GetItem(0));
    KeyDown(tall.get_raw(), kEnd);
    EXPECT_EQ(Selected(*tall), 2);
    EXPECT_EQ(tall->GetScrollPos(), tall->GetScrollMax());
    // Together the two keys move the selection by just one row, from 2 to 1. A row of 150 is never
    // wholly visible in 100, so scrolling up runs to the start of the range.
    KeyDown(tall.get_raw(), kPageUp);
    KeyDown(tall.get_raw(), kUp);
    EXPECT_EQ(Selected(*tall), 1);
    EXPECT_EQ(tall->GetScrollPos(), 0);
}

// --- notifications -------------------------------------------------------------------------------

TEST_F(ControlsWidgetsList, ClicksEnterAndTheLostFocusNotifyTheParent)
{
    auto list = MakeList(3, 20, 100);
    auto other = Make(parent.get_raw(), "other", CRect(400, 50, 450, 70), kListStyle);
    Click(100 + 10, 50 + 25); // the second row
    EXPECT_EQ(Selected(*list), 1);
    EXPECT_EQ(manager.GetFocus(), list.get_raw());
    ASSERT_EQ(parent->notes.size(), 1u);
    EXPECT_EQ(parent->notes[0].code, 0);

    // Below the last row: nothing is hit.
    Click(110, 50 + 90);
    EXPECT_EQ(Selected(*list), 1);
    EXPECT_EQ(parent->notes.size(), 1u);

    KeyDown(list.get_raw(), kEnter);
    ASSERT_EQ(parent->notes.size(), 2u);
    EXPECT_EQ(parent->notes[1].sender, list.get_raw());
    EXPECT_EQ(parent->notes[1].code, 0);

    // The click lands in the other control and takes the focus from the list. The notification has
    // code 2, and its second control is the one that received the focus.
    Click(410, 60);
    ASSERT_EQ(parent->notes.size(), 3u);
    EXPECT_EQ(parent->notes[2].code, 2);
    EXPECT_EQ(parent->notes[2].second, other.get_raw());
}

TEST_F(ControlsWidgetsList, HoverSelectsOnlyWithItsStyleBit)
{
    auto plain = MakeList(3, 20, 100);
    MoveTo(110, 75);
    EXPECT_EQ(plain->GetSelectedItem(), nullptr);
    // The next list is made at the same place, so this one is closed first to leave the mouse to
    // the new one.
    plain->Close();
    auto hover = MakeList(3, 20, 100, LS_SELECTONHOVER);
    // At (11, 45) in the list, inside row 2, which spans y 40 to 60. Selecting by hover does not
    // notify the parent.
    MoveTo(111, 95);
    EXPECT_EQ(Selected(*hover), 2);
    EXPECT_TRUE(parent->notes.empty());
}

TEST_F(ControlsWidgetsList, AClickedCellRunsAHandlerFromItsFactory)
{
    struct CCounting : CList::CListClickHandler
    {
        explicit CCounting(std::vector<std::string>* log) : log(log) {}
        void OnClick(CList::CListItemBase* item) override { log->push_back(item->GetText().c_str()); }
        std::vector<std::string>* log;
    };
    struct CMaker : CList::CListClickHandlerFactory
    {
        // Must be set before the click, as each handler is created with this pointer and writes
        // through it.
        std::vector<std::string>* log;
        std::unique_ptr<CList::CListClickHandler> CreateHandler() override { return std::make_unique<CCounting>(log); }
    } maker;
    std::vector<std::string> clicks;
    maker.log = &clicks;
    auto list = MakeList(2, 20, 100);
    list->GetColumn(0).width = 70;
    CList::CListSubItem* cell = list->AddSubItem(list->GetItem(1), "cell");
    cell->SetClickHandlerFactory(&maker);
    list->RecalcLayout();
    // Column 0 ends at 70, so x 80 is in the cell, and y 25 is in row 1. The click both runs the
    // cell's handler and selects the row.
    LeftDown(list.get_raw(), 80, 25);
    EXPECT_EQ(clicks, std::vector<std::string>{"cell"});
    EXPECT_EQ(Selected(*list), 1);
    EXPECT_NE(cell->GetClickHandler(), nullptr);
    // The cell keeps its handler after the click until it is released here; asking for it
    // afterwards does not make a new one.
    cell->ReleaseClickHandler();
    EXPECT_EQ(cell->GetClickHandler(), nullptr);
}

// --- drawing -------------------------------------------------------------------------------------

TEST_F(ControlsWidgetsList, AnEmptyListDrawsOnlyItsBackground)
{
    auto list = MakeList(0, 20, 100);
    EXPECT_FALSE(list->IsScrollBarShown());
    // Drops whatever was recorded before, so that only the sprites of the next Draw are counted.
    drawing->sprites.clear();
    list->Draw(*drawing);
    ASSERT_EQ(drawing->sprites.size(), 1u);
    const SRecordedSprite& fill = drawing->sprites[0];
    // A fill is one sprite whose scale is its size in pixels, here the whole 200 x 100 of the
    // list.
    EXPECT_EQ(fill.scaleX, 200);
    EXPECT_EQ(fill.scaleY, 100);
    EXPECT_EQ(fill.colors[0], manager.GetSysColor(COLOR_WINDOW));
}

TEST_F(ControlsWidgetsList, TheSelectedRowIsHighlightedAndGridLinesFollowTheRows)
{
    auto list = MakeList(6, 20, 50, LS_GRIDLINES);
    list->SetSelectedItem(list->GetItem(1));
    drawing->sprites.clear();
    list->Draw(*drawing);
    std::vector<std::string> quads;
    for (const SRecordedSprite& s : drawing->sprites) {
        // The place of a quad is its position plus its offset. Turning the values into text lets
        // one comparison check place, size, color and order together.
        quads.push_back(std::to_string(int(s.x + s.offsetX)) + "," + std::to_string(int(s.y + s.offsetY)) + " " +
                        std::to_string(int(s.scaleX)) + "x" + std::to_string(int(s.scaleY)) + " " +
                        (s.colors[0] == manager.GetSysColor(COLOR_HIGHLIGHT) ? "sel" : "other"));
    }
    // Background; the highlight of row 1 in its own clip at y 21; then the
    // grid: a vertical line and a row line per drawn row, until y reaches 50.
    const std::vector<std::string> expected = {
        "0,0 200x50 other", "0,21 10000x20 sel", "-1,0 1x20 other",  "0,20 200x1 other",
        "-1,21 1x20 other", "0,41 200x1 other",  "-1,42 1x20 other", "0,62 200x1 other",
    };
    // Row lines lie at 21 * row + 20, that is 20, 41 and 62. Row 2 starts at 42, still inside the
    // height of 50, so it is drawn with its line beyond the edge; row 3 would start at 63 and is
    // left out.
    EXPECT_EQ(quads, expected);
}

} // namespace
