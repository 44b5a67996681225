// A list box: rows of cells laid out in columns, an optional tree of
// collapsible rows, one selected row, whole-row scrolling with a vertical
// slider at the right edge, and the navigation keys. Rows are CListItem
// objects owned by the list; a row owns the further cells linked to it.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Controls {

class CDrawContext;
class CSlider;

// List style bits, in the low bits of the style word.
constexpr uint32_t LS_SELECTONHOVER = 0x1;
constexpr uint32_t LS_GRIDLINES = 0x4;
constexpr uint32_t LS_TREE = 0x10;

// What a list tells in CM_NOTIFY's notifyCode (each reaches its parent).
// A row chosen: clicked, or Enter on the selected row.
constexpr int32_t LN_CHOSEN = 0;
// The focus gone from the list; secondControl is the control that took it.
constexpr int32_t LN_FOCUSLOST = 2;

class CList : public CBaseControl
{
public:
    class CListItem;
    class CListSubItem;
    class CListItemBase;

    // Made when a cell is clicked and kept by the cell until it releases it.
    class CListClickHandler
    {
    public:
        virtual ~CListClickHandler() = default;
        virtual void OnClick(CListItemBase* item) = 0;
    };
    class CListClickHandlerFactory
    {
    public:
        virtual ~CListClickHandlerFactory() = default;
        virtual std::unique_ptr<CListClickHandler> CreateHandler() = 0;
    };

    // Makes the rows and cells of a list in place of its own classes.
    class CListItemFactory
    {
    public:
        virtual ~CListItemFactory() = default;
        virtual CListItem* CreateItem(CList* list) = 0;
        virtual CListSubItem* CreateSubItem(CListItem* row) = 0;
    };

    class CListItemBase
    {
    public:
        explicit CListItemBase(CList* owner) : m_owner(owner) {}
        virtual ~CListItemBase();
        CListItemBase(const CListItemBase&) = delete;
        CListItemBase& operator=(const CListItemBase&) = delete;

        // In cell coordinates: the origin is the cell's top-left.
        virtual void Draw(CDrawContext& context);
        // Text width and font height with the list's font; (0, 0) without one.
        virtual CPoint GetSize();
        virtual bool IsSelectable() { return true; }
        virtual void OnClick();
        virtual void ReleaseClickHandler();

        const CRect& GetRect() const { return m_rect; }
        void SetRect(const CRect& rect) { m_rect = rect; }
        CList* GetOwner() const { return m_owner; }
        const CString& GetText() const { return m_text; }
        void SetText(const char* text) { m_text = text; }
        int32_t GetColumnSpan() const { return m_columnSpan; }
        void SetColumnSpan(int32_t span) { m_columnSpan = span; }
        CListItem* GetRowItem() const { return m_rowItem; }
        void SetRowItem(CListItem* row) { m_rowItem = row; }
        // Not owned: the list's owner keeps it alive.
        void SetClickHandlerFactory(CListClickHandlerFactory* factory) { m_clickHandlerFactory = factory; }
        CListClickHandler* GetClickHandler() const { return m_clickHandler.get(); }

    protected:
        // Fills the background and draws the text at x with the list's font.
        void DrawCell(CDrawContext& context, int32_t x, bool selected, uint32_t selectedColor);

    private:
        CRect m_rect;
        CList* m_owner;
        CString m_text;
        int32_t m_columnSpan = 1;
        CListItem* m_rowItem = nullptr;
        std::unique_ptr<CListClickHandler> m_clickHandler;
        CListClickHandlerFactory* m_clickHandlerFactory = nullptr;
    };

    class CListSubItem : public CListItemBase
    {
    public:
        using CListItemBase::CListItemBase;
        CListSubItem* GetNext() const { return m_next; }

    private:
        friend class CListItem;
        CListSubItem* m_next = nullptr;
    };

    class CListItem : public CListItemBase
    {
    public:
        static constexpr int32_t kCollapsed = 0x1;
        static constexpr int32_t kHasChildren = 0x2;

        explicit CListItem(CList* owner) : CListItemBase(owner) {}
        // Deletes the row's cells with it.
        ~CListItem() override;

        void Draw(CDrawContext& context) override;

        int32_t GetUserValue() const { return m_userValue; }
        void SetUserValue(int32_t value) { m_userValue = value; }
        int32_t GetFlags() const { return m_flags; }
        void SetFlags(int32_t flags) { m_flags = flags; }
        bool IsCollapsed() const { return (m_flags & kCollapsed) != 0; }
        void SetCollapsed(bool collapsed) { m_flags = collapsed ? m_flags | kCollapsed : m_flags & ~kCollapsed; }
        CListSubItem* GetFirstSubItem() const { return m_firstSubItem; }
        // Appends a cell to the row, which owns it from then on.
        void AppendSubItem(CListSubItem* cell);
        CListItem* GetParentItem() const { return m_parent; }
        void SetParentItem(CListItem* parent) { m_parent = parent; }
        int GetDepth() const;
        // Hidden while any ancestor is collapsed.
        bool IsHidden() const;
        // The right and bottom of the row's last cell, from the row's left and top.
        CRect GetRowRect() const;

    private:
        int32_t m_userValue = -1;
        int32_t m_flags = 0;
        CListSubItem* m_firstSubItem = nullptr;
        CListItem* m_parent = nullptr;
    };

    struct SColumn
    {
        int32_t width = 10000;
        CString name;
    };

    CList();
    ~CList() override;

    void OnPreCreate() override;
    void Draw(CDrawContext& context) override;
    void OnSize(int32_t width, int32_t height) override;
    bool OnMessage(CControlMessage& message) override;
    virtual CListItem* CreateItem();
    virtual CListSubItem* CreateSubItem(CListItem* row);

    CListItem* AddItem(const char* text, int32_t userValue, int32_t flags);
    // Makes a cell with CreateSubItem, gives it the text and appends it to the row.
    CListSubItem* AddSubItem(CListItem* row, const char* text);
    // Rows whose parent was the deleted row move up to its parent.
    void DeleteItem(int index);
    CListItem* GetItem(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    CListItem* GetSelectedItem() const { return m_selected; }
    // Null clears the selection; a row of another list is ignored.
    void SetSelectedItem(CListItem* item);
    int FindItem(const CListItem* item) const;
    CListItem* GetNextItem(CListItem* item) const;
    CListItem* GetPrevItem(CListItem* item) const;
    int GetFirstVisibleItem() const;
    void ScrollToItem(int index);
    bool IsItemVisible(const CListItem* item) const;
    CListItemBase* ItemFromPoint(int32_t x, int32_t y) const;
    CListItem* ExpandBoxFromPoint(int32_t x, int32_t y) const;
    void RecalcLayout();

    // The column entry, made with width 10000 when it does not exist yet.
    SColumn& GetColumn(int index);
    int GetColumnCount() const { return int(m_columns.size()); }
    // Not owned.
    void SetItemFactory(CListItemFactory* factory) { m_itemFactory = factory; }
    CListItemFactory* GetItemFactory() const { return m_itemFactory; }

    // The visible rows' item indices, and each item's row.
    const std::vector<int32_t>& GetRowTable() const { return m_rows; }
    const std::vector<int32_t>& GetItemToRowTable() const { return m_itemToRow; }

    // The vertical slider at the right edge; its position is the first row shown.
    CSlider* GetScrollBar() const { return m_scrollBar.get_raw(); }
    int32_t GetScrollPos() const;
    int32_t GetScrollMax() const;
    bool IsScrollBarShown() const;

private:
    void SetScrollPos(int32_t row);
    // One row up or down; false at the end of the scroll range.
    bool ScrollOneRow(int32_t direction);
    bool OnListKey(int32_t key);
    int32_t FirstRowTop() const;
    void Select(CListItem* item) { m_selected = item; }

    CListItem* m_selected = nullptr;
    std::vector<SColumn> m_columns;
    std::vector<int32_t> m_rows;
    std::vector<int32_t> m_itemToRow;
    std::vector<std::unique_ptr<CListItem>> m_items;
    CListItemFactory* m_itemFactory = nullptr;
    ref_ptr<CSlider> m_scrollBar;
    bool m_losingFocus = false;
};

} // namespace Engine::Controls
