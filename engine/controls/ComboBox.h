// A combo box: the selected entry and an arrow button; the arrow opens a
// drop-down list below the box as a pop-up window, and choosing a row there
// selects the entry tied to it and closes the list. The combo box owns its
// entries; each entry owns nothing but is tied to one row of the list.
#pragma once

#include "engine/controls/List.h"

#include <memory>
#include <vector>

namespace Engine::Controls {

class CComboBox : public CBaseControl
{
public:
    class CComboBoxList : public CList
    {
    public:
        class CComboBoxListItem : public CList::CListItem
        {
        public:
            using CListItem::CListItem;
            ~CComboBoxListItem() override;
        };

        CListItem* CreateItem() override;
    };

    class CComboBoxItem
    {
    public:
        explicit CComboBoxItem(CComboBox* comboBox) : m_comboBox(comboBox) {}
        virtual ~CComboBoxItem() = default;
        CComboBoxItem(const CComboBoxItem&) = delete;
        CComboBoxItem& operator=(const CComboBoxItem&) = delete;

        virtual void Draw(CDrawContext& context);
        // Text width and font height with the combo box's font.
        virtual CPoint GetSize();

        CList::CListItem* GetRow() const { return m_row; }
        void SetRow(CList::CListItem* row) { m_row = row; }
        CComboBox* GetComboBox() const { return m_comboBox; }
        const CRect& GetRect() const { return m_rect; }
        void SetRect(const CRect& rect) { m_rect = rect; }
        // The row's text; empty without a row.
        const char* GetText() const;

    private:
        CList::CListItem* m_row = nullptr;
        CComboBox* m_comboBox;
        CRect m_rect;
    };

    CComboBox();
    ~CComboBox() override;

    // The height becomes the drop-down list's; the box itself is one arrow
    // button high plus its frame.
    void Create(CControlsManager* manager, CBaseControl* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                const char* text, uint32_t style, int32_t id) override;
    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;
    // A new entry of this combo box with no row; it is not added to the entries.
    virtual CComboBoxItem* CreateItem();

    void DropDown();
    CComboBoxItem* FindItemForRow() const;

    // Makes an entry with CreateItem and its row in the drop-down list, and
    // appends it.
    CComboBoxItem* AddItem(const char* text);
    // Deletes the entry and its row.
    void DeleteItem(int index);
    int GetItemCount() const { return int(m_entries.size()); }
    CComboBoxItem* GetItem(int index) const;
    CComboBoxItem* GetSelectedItem() const { return m_selected; }
    // Null clears the selection; an entry of another combo box is ignored.
    void SetSelectedItem(CComboBoxItem* item);

    CComboBoxList* GetList() const { return m_list.get_raw(); }
    bool IsOpen() const { return m_open; }
    bool IsPressed() const { return m_pressed; }
    int32_t GetDropDownHeight() const { return m_dropDownHeight; }

private:
    void CloseList();

    ref_ptr<CComboBoxList> m_list;
    std::vector<std::unique_ptr<CComboBoxItem>> m_entries;
    CComboBoxItem* m_selected = nullptr;
    bool m_pressed = false;
    bool m_open = false;
    bool m_ownHitBit = false;
    int32_t m_dropDownHeight = 0;
};

} // namespace Engine::Controls
