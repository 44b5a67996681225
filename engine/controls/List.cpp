/*
 * Shows rows of text cells in columns, optionally as a tree, with a vertical scroll bar that
 * counts rows. RecalcLayout leaves out rows under a collapsed parent, gives cells rectangles
 * measured from the top of the whole list, and builds the tables between item index and visible
 * row. Drawing and hit tests subtract FirstRowTop to get client positions. Mouse and key messages
 * become selection, scrolling and notifications. Adding a row lays out at once, but deleting a row
 * or adding a cell does not, so positions can be out of date until the next layout, which Draw
 * runs first.
 */
#include "engine/controls/List.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/Slider.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/platform/Keys.h"

#include <algorithm>

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

namespace Key = Platform::Key;
// The width of one tree level and also of the space an expand box takes, in drawing and in hit
// tests alike.
constexpr int32_t kIndent = 12;
constexpr uint32_t kSelectedCellColor = 0xff6a240a;

uint32_t SysColor(const CList* list, int index)
{
    // Falls back to black when there is no list or the list has no manager to ask.
    return list && list->GetManager() ? list->GetManager()->GetSysColor(index) : kBlack;
}

} // namespace

// --- cells --------------------------------------------------------------------------------

CList::CListItemBase::~CListItemBase() = default;

// The size comes from the text and the owner's font; RecalcLayout keeps the height but replaces
// the width with that of the columns. Without a font the cell is empty and its row takes no
// height.
CPoint CList::CListItemBase::GetSize()
{
    Graphics::CFont* font = m_owner ? m_owner->GetFont() : nullptr;
    if (!font)
        return CPoint(0, 0);
    return CPoint(int32_t(font->GetTextWidth(m_text.c_str())), font->GetHeight());
}

void CList::CListItemBase::OnClick()
{
    if (!m_clickHandlerFactory)
        return;
    // The handler is kept in the member, so it outlives the click. It stays until the next click
    // replaces it or ReleaseClickHandler drops it.
    m_clickHandler = m_clickHandlerFactory->CreateHandler();
    if (m_clickHandler)
        m_clickHandler->OnClick(this);
}

void CList::CListItemBase::ReleaseClickHandler()
{
    m_clickHandler.reset();
}

// Draws in the cell's own coordinates, with x as the left inset. The highlight starts at the
// inset, so a tree row's indent stays uncoloured: width 100 and x 24 fill 24 to 100.
void CList::CListItemBase::DrawCell(CDrawContext& context, int32_t x, bool selected, uint32_t selectedColor)
{
    const int32_t W = m_rect.GetWidth(), H = m_rect.GetHeight();
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    if (selected)
        FillQuad(context, x, 0, W - x, H, selectedColor);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(m_owner ? m_owner->GetFont() : nullptr);
    text->SetCollect(false);
    text->SetColor(selected ? kWhite : kBlack);
    text->DrawText(float(x), 0, m_text.c_str());
    // Has to come before blending is switched off, or the queued highlight would be drawn without
    // it.
    context.FlushSprites();
    context.DisableFeature(Graphics::Switch_AlphaBlend);
}

void CList::CListItemBase::Draw(CDrawContext& context)
{
    const bool selected = m_owner && static_cast<CListItemBase*>(m_owner->GetSelectedItem()) == this;
    DrawCell(context, 0, selected, kSelectedCellColor);
}

// --- rows ---------------------------------------------------------------------------------

CList::CListItem::~CListItem()
{
    // A row owns its chain of cells. The next pointer is read before the delete, as it lies inside
    // the cell being freed.
    for (CListSubItem* cell = m_firstSubItem; cell;) {
        CListSubItem* next = cell->m_next;
        delete cell;
        cell = next;
    }
}

// Takes ownership of the cell and puts it at the end of the chain. The order matters, because
// RecalcLayout hands out columns along the chain. Walking the links themselves lets an empty chain
// and a filled one share the same code.
void CList::CListItem::AppendSubItem(CListSubItem* cell)
{
    if (!cell)
        return;
    cell->m_next = nullptr;
    cell->SetRowItem(this);
    CListSubItem** link = &m_firstSubItem;
    while (*link)
        link = &(*link)->m_next;
    *link = cell;
}

// The number of ancestors, 0 for a top row. In a list of 3 items a parent chain that loops stops
// counting at 4, one more than the limit.
int CList::CListItem::GetDepth() const
{
    // A parent chain that loops back is owner error; it must not hang the list.
    const int limit = GetOwner() ? GetOwner()->GetItemCount() : 0;
    int depth = 0;
    for (const CListItem* p = m_parent; p && depth <= limit; p = p->m_parent)
        ++depth;
    return depth;
}

// Looks only at the ancestors: a collapsed row stays visible itself while everything below it is
// hidden. The step limit ends a looping chain, as in GetDepth.
bool CList::CListItem::IsHidden() const
{
    const int limit = GetOwner() ? GetOwner()->GetItemCount() : 0;
    int steps = 0;
    for (const CListItem* p = m_parent; p && steps <= limit; p = p->m_parent, ++steps) {
        if (p->IsCollapsed())
            return true;
    }
    return false;
}

// Joins the left and top of the row's own cell with the right and bottom of its last one. This
// relies on RecalcLayout placing cells from left to right: cells at 0 to 50 and 50 to 80 give 0 to
// 80.
CRect CList::CListItem::GetRowRect() const
{
    CRect row = GetRect();
    const CListItemBase* last = this;
    for (const CListSubItem* cell = m_firstSubItem; cell; cell = cell->GetNext())
        last = cell;
    row.right = last->GetRect().right;
    row.bottom = last->GetRect().bottom;
    return row;
}

void CList::CListItem::Draw(CDrawContext& context)
{
    CList* list = GetOwner();
    const int32_t H = GetRect().GetHeight();
    int32_t d = 0;
    context.DisableFeature(Graphics::Switch_AlphaBlend);
    if (list && (list->GetStyle() & LS_TREE)) {
        d = kIndent * GetDepth();
        if (d > 0) {
            FillQuad(context, 0, 0, d, H, SysColor(list, COLOR_BTNFACE));
            // Flushed here because DrawCell turns blending on, and this strip belongs to the part
            // drawn without it.
            context.FlushSprites();
        }
        if (GetFlags() & kHasChildren) {
            Graphics::CGraphics* graphics = context.GetGraphics();
            Graphics::CLineRenderer* lines = graphics ? graphics->GetLineRenderer() : nullptr;
            if (lines) {
                const Graphics::SLineContext& lc = context.GetLineContext();
                // The box must match the one ExpandBoxFromPoint tests. At depth 1 and height 16, x
                // is 12 and m is 8, so the box spans 14 to 22 across and 4 to 12 down.
                const float m = float(H / 2), x = float(d);
                Graphics::CLineRenderer::SetMode(Graphics::LineMode_Loop);
                lines->AddVertex(lc, x + 2, m - 4);
                lines->AddVertex(lc, x + 10, m - 4);
                lines->AddVertex(lc, x + 10, m + 4);
                lines->AddVertex(lc, x + 2, m + 4);
                lines->End(lc);
                Graphics::CLineRenderer::SetMode(Graphics::LineMode_Lines);
                lines->AddVertex(lc, x + 4, m);
                lines->AddVertex(lc, x + 9, m);
                // The upright stroke turns the minus of an open row into the plus of a collapsed
                // one.
                if (IsCollapsed()) {
                    lines->AddVertex(lc, x + 6, m - 2);
                    lines->AddVertex(lc, x + 6, m + 3);
                }
                lines->End(lc);
                lines->Flush(lc);
            }
            // Moves the text past the box, even when there was no line renderer to draw it. A row
            // without children gets no such space, so at the same depth its text starts 12 further
            // left.
            d += kIndent;
        }
    }
    const bool selected = list && list->GetSelectedItem() == this;
    DrawCell(context, d, selected, SysColor(list, COLOR_HIGHLIGHT));
}

// --- the list -------------------------------------------------------------------------------

CList::CList() : m_scrollBar(new CSlider)
{
    // The list starts with one column; GetColumn adds others when they are first asked for.
    m_columns.emplace_back();
    m_scrollBar->CreateButtons();
}

CList::~CList() = default;

CList::CListItem* CList::CreateItem()
{
    // The factory may return null, which AddItem passes on as a failed add. The caller owns the
    // new row.
    if (m_itemFactory)
        return m_itemFactory->CreateItem(this);
    return new CListItem(this);
}

CList::CListSubItem* CList::CreateSubItem(CListItem* row)
{
    if (m_itemFactory)
        return m_itemFactory->CreateSubItem(row);
    return new CListSubItem(row ? row->GetOwner() : this);
}

// The list owns the row and the returned pointer is only borrowed; it dangles once DeleteItem
// removes the row.
CList::CListItem* CList::AddItem(const char* text, int32_t userValue, int32_t flags)
{
    std::unique_ptr<CListItem> item(CreateItem());
    if (!item)
        return nullptr;
    item->SetText(text);
    item->SetUserValue(userValue);
    item->SetFlags(flags);
    // A row is its own row item, so GetRowItem gives the row for whichever cell was hit.
    item->SetRowItem(item.get());
    m_items.push_back(std::move(item));
    CListItem* added = m_items.back().get();
    RecalcLayout();
    return added;
}

// The row takes ownership of the cell. No layout runs here, so the cell has no place in the
// columns until the next RecalcLayout.
CList::CListSubItem* CList::AddSubItem(CListItem* row, const char* text)
{
    if (!row)
        return nullptr;
    CListSubItem* cell = CreateSubItem(row);
    if (!cell)
        return nullptr;
    cell->SetText(text);
    row->AppendSubItem(cell);
    return cell;
}

// An index out of range is ignored. Children move up to the deleted row's parent: with C under B
// under A, deleting B leaves C under A.
void CList::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    CListItem* item = m_items[size_t(index)].get();
    // Cleared before the erase, so that the selection does not point at a freed row.
    if (m_selected == item)
        m_selected = nullptr;
    // Its child rows would keep pointing at the freed row.
    for (const auto& other : m_items) {
        if (other->GetParentItem() == item)
            other->SetParentItem(item->GetParentItem());
    }
    m_items.erase(m_items.begin() + index);
}

CList::CListItem* CList::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

// Null clears the selection; a row that is not in this list leaves it as it was.
void CList::SetSelectedItem(CListItem* item)
{
    if (!item || FindItem(item) >= 0)
        m_selected = item;
}

// Compares addresses and does not look inside the item, so it can also be asked about a row that
// may have been deleted.
int CList::FindItem(const CListItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return int(i);
    }
    return -1;
}

// The last row returns itself, so Down stops at the end. Null means an empty list or an item that
// is not in it. Hidden rows are counted too.
CList::CListItem* CList::GetNextItem(CListItem* item) const
{
    if (m_items.empty())
        return nullptr;
    const int i = FindItem(item);
    if (i < 0)
        return nullptr;
    return i + 1 < GetItemCount() ? m_items[size_t(i) + 1].get() : item;
}

CList::CListItem* CList::GetPrevItem(CListItem* item) const
{
    if (m_items.empty())
        return nullptr;
    const int i = FindItem(item);
    if (i < 0)
        return nullptr;
    return i > 0 ? m_items[size_t(i) - 1].get() : item;
}

// Turns the scroll position, a number of visible rows, into an item index. With items 1 and 2
// hidden, m_rows begins 0, 3, so position 1 gives item 3.
int CList::GetFirstVisibleItem() const
{
    if (m_rows.empty())
        return 0;
    // The tables wait for the next layout after a deletion; a stale entry
    // must not index past the items.
    const int32_t row = std::clamp(GetScrollPos(), int32_t(0), int32_t(m_rows.size()) - 1);
    const int32_t index = m_rows[size_t(row)];
    return index < GetItemCount() ? index : 0;
}

// The offset between list and client coordinates: a row at 60 is drawn at 20 when the first row
// shown starts at 40.
int32_t CList::FirstRowTop() const
{
    const CListItem* first = GetItem(GetFirstVisibleItem());
    return first ? first->GetRect().top : 0;
}

void CList::ScrollToItem(int index)
{
    if (m_itemToRow.empty())
        return;
    index = std::clamp(index, 0, int(m_itemToRow.size()) - 1);
    // For a hidden item the table holds the number of the visible row that follows it.
    SetScrollPos(m_itemToRow[size_t(index)]);
}

// The whole height must fit: with a client height of 100 and the first row at 40, a row from 130
// to 145 ends at 105 and does not count. A hidden row keeps the rectangle of an earlier layout, so
// code that walks the rows tests IsHidden first.
bool CList::IsItemVisible(const CListItem* item) const
{
    if (!item)
        return false;
    const int32_t top0 = FirstRowTop();
    const CRect& r = item->GetRect();
    return r.top - top0 >= 0 && r.bottom - top0 <= GetClientRect().GetHeight();
}

// Takes client coordinates and returns the row itself for its first cell, or the sub item that was
// hit. A row cut off at the bottom edge cannot be hit, because IsItemVisible rejects it.
CList::CListItemBase* CList::ItemFromPoint(int32_t x, int32_t y) const
{
    if (m_items.empty())
        return nullptr;
    const int32_t top0 = FirstRowTop();
    for (size_t i = size_t(GetFirstVisibleItem()); i < m_items.size(); ++i) {
        CListItem* item = m_items[i].get();
        if (item->IsHidden() || !IsItemVisible(item))
            continue;
        CRect row = item->GetRowRect();
        row.Offset(CPoint(0, -top0));
        if (!row.Contains(x, y))
            continue;
        CRect r = item->GetRect();
        r.Offset(CPoint(0, -top0));
        if (r.Contains(x, y))
            return item;
        for (CListSubItem* cell = item->GetFirstSubItem(); cell; cell = cell->GetNext()) {
            r = cell->GetRect();
            r.Offset(CPoint(0, -top0));
            if (r.Contains(x, y))
                return cell;
        }
        // The point is inside this row but in none of its cells, so later rows need no look.
        return nullptr;
    }
    return nullptr;
}

CList::CListItem* CList::ExpandBoxFromPoint(int32_t x, int32_t y) const
{
    if (m_items.empty() || !(GetStyle() & LS_TREE))
        return nullptr;
    const int32_t top0 = FirstRowTop();
    const int32_t grid = (GetStyle() & LS_GRIDLINES) ? 1 : 0;
    for (const auto& owned : m_items) {
        CListItem* item = owned.get();
        if (item->IsHidden() || !(item->GetFlags() & CListItem::kHasChildren))
            continue;
        // The same box as in CListItem::Draw, moved to the row's place in the client area. A row
        // at 40 with height 16, when the first shown starts at 20, has its middle at 28 and its
        // box from 24 to 32.
        const int32_t left = item->GetDepth() * kIndent + 2;
        const CRect& r = item->GetRect();
        const int32_t m = r.top - top0 + (r.GetHeight() + grid) / 2;
        if (CRect(left, m - 4, left + 8, m + 4).Contains(x, y))
            return item;
    }
    return nullptr;
}

// Creates columns up to the index, so asking for one is enough to make it exist; a negative index
// means the first. Growing may move the columns, so do not hold the reference across a call with a
// higher index.
CList::SColumn& CList::GetColumn(int index)
{
    if (index < 0)
        index = 0;
    while (int(m_columns.size()) <= index)
        m_columns.emplace_back();
    return m_columns[size_t(index)];
}

void CList::RecalcLayout()
{
    const size_t count = m_items.size();
    // Makes room for every item to be visible; the unused tail is cut off once the visible rows
    // are counted.
    if (m_rows.size() < count)
        m_rows.resize(count, 0);
    if (m_itemToRow.size() < count)
        m_itemToRow.resize(count, 0);

    // Puts the rectangles back at the origin first. The second loop adds y to the top it finds, so
    // without this rows would drift further down with each layout.
    for (const auto& item : m_items) {
        if (item->IsHidden())
            continue;
        const CPoint size = item->GetSize();
        item->SetRect(CRect(0, 0, size.x, size.y));
        for (CListSubItem* cell = item->GetFirstSubItem(); cell; cell = cell->GetNext()) {
            const CPoint cellSize = cell->GetSize();
            cell->SetRect(CRect(0, 0, cellSize.x, cellSize.y));
        }
    }

    const bool grid = (GetStyle() & LS_GRIDLINES) != 0;
    const int32_t clientHeight = GetClientRect().GetHeight();
    int32_t y = 0, visible = 0, fitting = 0;
    for (size_t i = 0; i < count; ++i) {
        CListItem* item = m_items[i].get();
        // Set before the hidden test, so that hidden items get an entry as well.
        m_itemToRow[i] = visible;
        if (item->IsHidden())
            continue;
        m_rows[size_t(visible++)] = int32_t(i);
        int32_t column = 0, x = 0;
        // Gives a cell as many columns as it spans and moves on behind them. With columns of 50,
        // 30 and 20, a first cell spanning 2 gets 0 to 80 and the next one 80 to 100, or 81 to 100
        // with grid lines, which need the free unit. A negative span counts as 0 and gives no
        // width.
        auto place = [&](CListItemBase* cell) {
            const int32_t span = std::max(cell->GetColumnSpan(), int32_t(0));
            int32_t right = x;
            for (int32_t c = column; c < column + span; ++c)
                right += GetColumn(c).width;
            CRect r = cell->GetRect();
            const int32_t height = r.GetHeight();
            r.left = x + (column > 0 && grid ? 1 : 0);
            r.right = right;
            r.top = r.top + y;
            r.bottom = r.top + height;
            cell->SetRect(r);
            x = right;
            column += span;
        };
        place(item);
        for (CListSubItem* cell = item->GetFirstSubItem(); cell; cell = cell->GetNext())
            place(cell);
        // The row's own cell sets the row height; taller sub items do not push the next row down.
        y += item->GetRect().GetHeight() + (grid ? 1 : 0);
        // Counts the rows that fit from the top. With a client height of 100 and ten rows of 30,
        // the bottoms at 30, 60 and 90 fit, so the scroll range becomes 0 to 7.
        if (y < clientHeight)
            ++fitting;
    }
    m_rows.resize(size_t(visible));

    // A position beyond a shrunken range would keep the first rows out of
    // sight with no way to scroll back to them.
    const int32_t maximum = visible > fitting ? visible - fitting : 0;
    m_scrollBar->SetRange(0, maximum);
    m_scrollBar->ApplyPos(std::min(m_scrollBar->GetPos(), maximum));
    m_scrollBar->SetStyleBits(CS_VISIBLE, visible > fitting ? CS_VISIBLE : 0);
}

// --- scrolling ------------------------------------------------------------------------------

int32_t CList::GetScrollPos() const
{
    return m_scrollBar->GetPos();
}

int32_t CList::GetScrollMax() const
{
    return m_scrollBar->GetMax();
}

bool CList::IsScrollBarShown() const
{
    return (m_scrollBar->GetStyle() & CS_VISIBLE) != 0;
}

void CList::SetScrollPos(int32_t row)
{
    m_scrollBar->SetPos(row);
}

// Reports whether the position changed. The loops in OnListKey end on this once the scroll bar
// stops at either end of its range.
bool CList::ScrollOneRow(int32_t direction)
{
    const int32_t before = GetScrollPos();
    SetScrollPos(before + direction);
    return GetScrollPos() != before;
}

// --- messages -------------------------------------------------------------------------------

void CList::OnPreCreate()
{
    const int32_t width = GetManager() ? GetManager()->GetMetric(METRIC_SLIDER_ARROW) : 16;
    const CRect client = GetClientRect();
    // Stands the bar at the right edge: a client width of 200 and a bar width of 16 put it at 184.
    // RecalcLayout later hides it when all rows fit.
    m_scrollBar->Create(GetManager(), this, client.GetWidth() - width, 0, width, client.GetHeight(), "",
                        CS_CHILD | CS_VISIBLE | SBS_VERT, -1);
    // Scrolling is the list's own business: the focus stays with the list.
    m_scrollBar->SetFocusToParent(true);
}

void CList::OnSize(int32_t width, int32_t height)
{
    const int32_t barWidth = GetManager() ? GetManager()->GetMetric(METRIC_SLIDER_ARROW) : 16;
    m_scrollBar->MoveWindow(CRect(width - barWidth, 0, width, height));
}

// True means the key is used up. Enter reports the selected row but still returns false, so the
// key goes on to the base control.
bool CList::OnListKey(int32_t key)
{
    CListItem* selected = m_selected;
    if (key == Key::Enter) {
        if (selected)
            SendNotifyMessage(this, this, LN_CHOSEN);
        return false;
    }
    if (key != Key::Home && key != Key::Up && key != Key::Down && key != Key::End && key != Key::PageUp &&
        key != Key::PageDown)
        return false;
    // Without a selection the movement keys are swallowed and change nothing.
    if (!selected || m_items.empty())
        return true;
    switch (key) {
    case Key::Home:
    case Key::Up:
        Select(key == Key::Home ? m_items.front().get() : GetPrevItem(selected));
        // Scrolling cannot always reveal the selection (hidden under a
        // collapsed row, taller than the list): stop at the first row.
        while (!IsItemVisible(m_selected) && ScrollOneRow(-1)) {}
        break;
    case Key::End:
    case Key::Down:
        Select(key == Key::End ? m_items.back().get() : GetNextItem(selected));
        while (!IsItemVisible(m_selected) && ScrollOneRow(1)) {}
        break;
    default: {
        const int first = GetFirstVisibleItem();
        int count = 0;
        bool endOnScreen = true;
        for (int i = first; i < GetItemCount(); ++i) {
            CListItem* item = m_items[size_t(i)].get();
            if (item->IsHidden())
                continue;
            if (!IsItemVisible(item)) {
                endOnScreen = false;
                break;
            }
            ++count;
        }
        // One row less than the number fully shown, so that a page step keeps a row of the old
        // view: ten rows give a step of 9. The maximum keeps the step from turning negative when
        // no row fits.
        const int page = std::max(count - 1, 0);
        const int direction = key == Key::PageUp ? -1 : 1;
        // Steps by item index and stops at the ends: from item 4, a page up of 9 gives -5, which
        // becomes 0.
        const int index = std::clamp(FindItem(selected) + direction * page, 0, GetItemCount() - 1);
        Select(m_items[size_t(index)].get());
        if (!endOnScreen)
            ScrollToItem(first + direction * page);
        break;
    }
    }
    return true;
}

bool CList::OnMessage(CControlMessage& message)
{
    // Keeps the list alive while its notifications run, since a receiver may drop the last
    // reference. With a count of 0 no ref_ptr holds the list, and taking one here would destroy it
    // on return.
    const ref_ptr<CBaseControl> hold(GetRefCount() > 0 ? this : nullptr);
    switch (message.code) {
    case CM_CREATE:
        RecalcLayout();
        return true;
    case CM_MOUSEMOVE:
        if (!(GetStyle() & LS_SELECTONHOVER))
            break;
        if (CListItemBase* cell = ItemFromPoint(message.x, message.y))
            Select(cell->GetRowItem());
        return true;
    case CM_LBUTTONDOWN:
        // Tested before the cells, so a click on the box opens or closes the row without selecting
        // or reporting it.
        if (CListItem* row = ExpandBoxFromPoint(message.x, message.y)) {
            row->SetCollapsed(!row->IsCollapsed());
            RecalcLayout();
            return true;
        }
        if (CListItemBase* cell = ItemFromPoint(message.x, message.y)) {
            // Fetched before the notification, because the cell may be gone afterwards and could
            // not be asked for its row.
            CListItem* row = cell->GetRowItem();
            Select(row);
            if (const ref_ptr<CBaseControl> parent = GetParent())
                SendNotifyMessage(parent.get_raw(), this, LN_CHOSEN);
            // The parent may have deleted the row it was told about.
            if (FindItem(row) >= 0)
                cell->OnClick();
        }
        break;
    case CM_KEYDOWN:
        if (OnListKey(message.key))
            return true;
        break;
    case CM_NOTIFY:
        // The scroll bar's changes stop here: the parent would take them for
        // a chosen row.
        if (message.control == m_scrollBar.get_raw())
            return true;
        break;
    case CM_KILLFOCUS:
        // A click on the list's own scroll bar does not take the focus
        // out of it (the scroll bar passes it back).
        if (message.control && message.control != this && message.control->IsInside(this))
            return true;
        // Closing the list while it reports the loss moves the focus again.
        if (!m_losingFocus) {
            m_losingFocus = true;
            SendNotifyMessage(this, this, LN_FOCUSLOST, message.control);
            // Writes to the list after the receiver has run, which relies on the reference held at
            // the top.
            m_losingFocus = false;
        }
        return true;
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

// --- drawing --------------------------------------------------------------------------------

void CList::Draw(CDrawContext& context)
{
    // Runs for each draw, so that changed texts, new cells and deleted rows are placed before any
    // rectangle or scroll position is read.
    RecalcLayout();
    const CRect client = GetClientRect();
    const int32_t W = client.GetWidth(), H = client.GetHeight();
    context.DisableFeature(Graphics::Switch_AlphaBlend);
    FillQuad(context, 0, 0, W, H, SysColor(this, COLOR_WINDOW));
    context.FlushSprites();

    const bool grid = (GetStyle() & LS_GRIDLINES) != 0;
    const uint32_t gridColor = SysColor(this, COLOR_BTNFACE);
    const int32_t top0 = FirstRowTop();
    // Cells come first and the grid lines in a second pass, so no cell paints over a line.
    for (int pass = 0; pass < (grid ? 2 : 1); ++pass) {
        int32_t y = 0;
        for (size_t i = size_t(GetFirstVisibleItem()); i < m_items.size() && y < H; ++i) {
            CListItem* item = m_items[i].get();
            if (item->IsHidden())
                continue;
            auto drawCell = [&](CListItemBase* cell) {
                const CRect& r = cell->GetRect();
                const int32_t w = r.GetWidth(), h = r.GetHeight();
                if (pass == 0) {
                    // Moves the origin to the cell's corner and clips to its size. Cells can
                    // therefore draw from 0, 0, and long text does not run into the next column.
                    context.PushClipRect(CPoint(r.left, r.top - top0), CRect(0, 0, w, h));
                    cell->Draw(context);
                    context.PopClipRect();
                } else {
                    // Falls into the unit RecalcLayout left free before each later column. For the
                    // first cell it lands at -1, outside the client area.
                    FillQuad(context, r.left - 1, y, 1, h, gridColor);
                }
            };
            drawCell(item);
            for (CListSubItem* cell = item->GetFirstSubItem(); cell; cell = cell->GetNext())
                drawCell(cell);
            y += item->GetRect().GetHeight();
            if (pass == 1) {
                // Advances by the height plus one, as the layout does: rows 16 high have their
                // lines at 16 and 33 and their tops at 0, 17 and 34.
                FillQuad(context, 0, y, W, 1, gridColor);
                y += 1;
            }
        }
    }
    context.FlushSprites();
    CBaseControl::Draw(context);
}

} // namespace Engine::Controls
