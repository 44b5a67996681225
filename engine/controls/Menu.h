// A pop-up menu with cascading submenus: a raised box of text items in
// columns, a hot item that follows the mouse and the arrow keys, and one
// result for the menu's owner: a command with the chosen item's id, or the
// menu-cancelled message. While the root menu is open it is the manager's
// modal window and holds the focus and the mouse capture. The focus leaving
// the menus, or the window losing the focus, closes it as a cancel; after
// the pointer left the window it takes the capture back on its return.
//
// Menu windows cover the screen from (0, 0): the layout keeps the box on an
// 800 x 600 screen, and the item rectangles serve as client coordinates.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/Timer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Controls {

class CMenu : public CBaseControl
{
public:
    class CMenuItem
    {
    public:
        explicit CMenuItem(CMenu* owner) : m_owner(owner) {}
        virtual ~CMenuItem();
        CMenuItem(const CMenuItem&) = delete;
        CMenuItem& operator=(const CMenuItem&) = delete;

        virtual void Draw(CDrawContext& context);
        // Text width and font height with the menu's font.
        virtual CPoint GetSize();

        const CString& GetText() const { return m_text; }
        void SetText(const char* text) { m_text = text; }
        int32_t GetID() const { return m_id; }
        void SetID(int32_t id) { m_id = id; }
        const CRect& GetRect() const { return m_rect; }
        void SetRect(const CRect& rect) { m_rect = rect; }
        CMenu* GetSubmenu() const { return m_submenu.get_raw(); }
        CMenu* GetOwner() const { return m_owner; }

    private:
        friend class CMenu;
        CString m_text;
        int32_t m_id = -1;
        CRect m_rect;
        ref_ptr<CMenu> m_submenu;
        CMenu* m_owner;
    };

    class CMenuItemFactory
    {
    public:
        virtual ~CMenuItemFactory() = default;
        virtual CMenuItem* CreateItem(CMenu* menu) = 0;
    };

    static constexpr int32_t kColumnBreak = 592;
    static constexpr int32_t kScreenWidth = 800;
    static constexpr int32_t kScreenHeight = 600;
    static constexpr double kSubmenuDelay = 500.0;

    CMenu();
    ~CMenu() override;

    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;
    virtual CMenuItem* CreateItem();

    // Makes the menu's window: hidden, top-level, over the whole screen,
    // under the owner that hears the result.
    void CreatePopup(CControlsManager* manager, CBaseControl* owner);
    // Makes an item with CreateItem and appends it.
    CMenuItem* AddItem(const char* text, int32_t id);
    // Gives the item a submenu window under this menu; null before this
    // menu is created.
    CMenu* AddSubmenu(CMenuItem* item);

    void ShowAt(CMenu* parent, int32_t x, int32_t y);
    void Close(bool chosen);
    void OpenHotSubmenu();
    CMenuItem* ItemFromPoint(int32_t x, int32_t y) const;
    CMenuItem* GetNextItem(CMenuItem* item) const;
    CMenuItem* GetPrevItem(CMenuItem* item) const;

    int GetItemCount() const { return int(m_items.size()); }
    CMenuItem* GetItem(int index) const;
    CMenuItem* GetHotItem() const { return m_hot; }
    CMenuItem* GetOpenItem() const { return m_openItem; }
    int32_t GetColumnCount() const { return m_columnCount; }
    int32_t GetColumnWidth() const { return m_columnWidth; }
    CRect GetBoxRect() const { return CRect(m_boxLeft, m_boxTop, m_boxLeft + m_boxWidth, m_boxTop + m_boxHeight); }
    CTimer* GetSubmenuTimer() const { return m_timer.get_raw(); }
    // Not owned.
    void SetItemFactory(CMenuItemFactory* factory) { m_itemFactory = factory; }

    void StopTimer();

private:
    void StartTimer();
    // The capture cancelled: a deactivation closes the menu, the pointer
    // leaving leaves it waiting for the pointer's return.
    bool OnCaptureCancelledByApplication();
    void OnFocusLost(CBaseControl* next);
    void TakeCaptureBack();
    void HideSubmenus();
    CMenu* VisibleSubmenu() const;
    // Hands a message this menu leaves to one of its open submenus over to
    // it; a message that climbs back from there stops here.
    bool PassOn(CMenu* menu, CControlMessage& message);
    bool OnMenuKey(CControlMessage& message, bool& handled);

    std::vector<std::unique_ptr<CMenuItem>> m_items;
    // A root menu: the control outside the menus that had the focus when it
    // opened, which has it again when it closes.
    weak_ref_ptr<CBaseControl> m_focusBefore;
    int32_t m_columnCount = 1;
    int32_t m_columnWidth = 0;
    int32_t m_boxLeft = 0, m_boxTop = 0, m_boxWidth = 0, m_boxHeight = 0;
    CMenuItem* m_hot = nullptr;
    CMenuItem* m_openItem = nullptr;
    CMenuItemFactory* m_itemFactory = nullptr;
    ref_ptr<CTimer> m_timer;
    bool m_passingOn = false;
    // The root's capture went when the pointer left the window: the next
    // pointer move a menu of the tree hears takes it back, so that a click
    // outside every menu still reaches the root.
    bool m_captureLost = false;
};

} // namespace Engine::Controls
