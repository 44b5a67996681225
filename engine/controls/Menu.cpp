/*
 * Lays out, draws and runs a tree of pop-up menus. AddItem and AddSubmenu fill a menu; ShowAt
 * places its box and items and, for a root, also takes the modal state, the focus and the capture.
 * Mouse and key messages enter through OnMessage, which acts on the menu's own items and relays
 * the rest down the tree with PassOn. The item under the pointer becomes m_hot, and after a delay
 * OpenHotSubmenu makes it m_openItem and shows its submenu. Whichever menu ends the session, Close
 * finds the root as the manager's modal window and sends the result to the root's parent.
 */
#include "engine/controls/Menu.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/platform/Keys.h"

#include <algorithm>

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

namespace Key = Platform::Key;
constexpr uint32_t kHotColor = 0xff6a240a;

// Every menu of the tree.
void StopTimers(CBaseControl* control)
{
    // A child that is no menu has no timer to stop, but its own children are still walked.
    if (auto* menu = dynamic_cast<CMenu*>(control))
        menu->StopTimer();
    for (int i = 0; i < control->GetChildCount(); ++i)
        StopTimers(control->GetChild(i).get_raw());
}

} // namespace

// --- items --------------------------------------------------------------------------------

CMenu::CMenuItem::~CMenuItem() = default;

// Without a font the size is (0, 0), so ShowAt gives the item no height and the next one starts at
// the same top.
CPoint CMenu::CMenuItem::GetSize()
{
    Graphics::CFont* font = m_owner ? m_owner->GetFont() : nullptr;
    if (!font)
        return CPoint(0, 0);
    return CPoint(int32_t(font->GetTextWidth(m_text.c_str())), font->GetHeight());
}

void CMenu::CMenuItem::Draw(CDrawContext& context)
{
    const bool hot = m_owner && m_owner->GetHotItem() == this;
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    if (hot)
        FillQuad(context, m_rect.left, m_rect.top, m_rect.GetWidth(), m_rect.GetHeight(), kHotColor);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(m_owner ? m_owner->GetFont() : nullptr);
    text->SetCollect(false);
    text->SetColor(hot ? kWhite : kBlack);
    text->DrawText(float(m_rect.left), float(m_rect.top), m_text.c_str());
    // Flushed before the blend switch goes off, so that what is still queued is drawn with
    // blending on.
    context.FlushSprites();
    context.DisableFeature(Graphics::Switch_AlphaBlend);
}

// --- the menu -----------------------------------------------------------------------------

CMenu::CMenu() = default;

CMenu::~CMenu() = default;

// The caller owns the result and deletes it, so a factory has to return a new object. It should
// also pass this menu on as the item's owner: OnMessage compares GetOwner with itself to decide
// whether to act or to relay.
CMenu::CMenuItem* CMenu::CreateItem()
{
    if (m_itemFactory)
        return m_itemFactory->CreateItem(this);
    return new CMenuItem(this);
}

void CMenu::CreatePopup(CControlsManager* manager, CBaseControl* owner)
{
    CRect screen(0, 0, kScreenWidth, kScreenHeight);
    // Only the desktop's size is used; the window itself starts at (0, 0), which lets item
    // rectangles be compared with mouse positions directly.
    if (manager && manager->GetDesktop())
        screen = manager->GetDesktop()->GetWindowRect();
    Create(manager, owner, 0, 0, screen.GetWidth(), screen.GetHeight(), "", 0, -1);
}

CMenu::CMenuItem* CMenu::AddItem(const char* text, int32_t id)
{
    std::unique_ptr<CMenuItem> item(CreateItem());
    if (!item)
        return nullptr;
    item->SetText(text);
    item->SetID(id);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// The submenu window becomes a child of this menu, and the item keeps a reference to it. The item
// should belong to this menu, because VisibleSubmenu accepts only submenus whose parent is this
// one.
CMenu* CMenu::AddSubmenu(CMenuItem* item)
{
    if (!item || !GetManager())
        return nullptr;
    ref_ptr<CMenu> submenu(new CMenu);
    submenu->CreatePopup(GetManager(), this);
    item->m_submenu = submenu;
    return submenu.get_raw();
}

CMenu::CMenuItem* CMenu::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

// Wraps at the end: with three items, index 2 leads to (2 + 1) % 3 = 0. A null or foreign item
// gives the first one, so Down with nothing hot starts at the top.
CMenu::CMenuItem* CMenu::GetNextItem(CMenuItem* item) const
{
    if (m_items.empty())
        return nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return m_items[(i + 1) % m_items.size()].get();
    }
    return m_items.front().get();
}

CMenu::CMenuItem* CMenu::GetPrevItem(CMenuItem* item) const
{
    if (m_items.empty())
        return nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The size is added before subtracting because the index is unsigned: with three items,
        // index 0 gives (0 + 3 - 1) % 3 = 2.
        if (m_items[i].get() == item)
            return m_items[(i + m_items.size() - 1) % m_items.size()].get();
    }
    return m_items.back().get();
}

// Searches this menu and, recursively, its open submenus, so the result may belong to another
// menu; callers check GetOwner. Where boxes overlap, list order decides: an item's open submenu is
// tried before the items that follow it.
CMenu::CMenuItem* CMenu::ItemFromPoint(int32_t x, int32_t y) const
{
    for (const auto& item : m_items) {
        if (item->GetRect().Contains(x, y))
            return item.get();
        // A closed submenu's items keep the rectangles of its last showing.
        CMenu* submenu = item->GetSubmenu();
        if (submenu && submenu->IsVisible(false)) {
            if (CMenuItem* inner = submenu->ItemFromPoint(x, y))
                return inner;
        }
    }
    return nullptr;
}

void CMenu::StopTimer()
{
    if (m_timer && GetManager())
        GetManager()->KillTimer(m_timer.get_raw());
    // Cleared so that a CM_TIMER still on its way no longer matches in OnMessage.
    m_timer = nullptr;
}

void CMenu::StartTimer()
{
    StopTimer();
    if (GetManager())
        m_timer = GetManager()->CreateTimer(this, kSubmenuDelay);
}

void CMenu::HideSubmenus()
{
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Hide();
}

CMenu* CMenu::VisibleSubmenu() const
{
    for (const auto& item : m_items) {
        CMenu* submenu = item->GetSubmenu();
        if (submenu && submenu->IsVisible(false) && submenu->GetParent().get_raw() == this)
            return submenu;
    }
    return nullptr;
}

// Measures the items, sizes the box, moves it onto the screen and only then gives the items their
// final rectangles. A null parent means a root menu, which takes over the input; a submenu takes
// just the focus, since the modal state and the capture stay with the root.
void CMenu::ShowAt(CMenu* parent, int32_t x, int32_t y)
{
    int32_t widest = 0;
    for (const auto& item : m_items) {
        const CPoint size = item->GetSize();
        // The rectangle holds just the size for now; the loops below read the height from it
        // before the final position replaces it.
        item->SetRect(CRect(0, 0, size.x, size.y));
        widest = std::max(widest, size.x);
    }

    // The item that passes the break stays in its column; its height is
    // not counted in the box.
    int32_t columns = 1, height = 0, sum = 0;
    for (const auto& item : m_items) {
        sum += item->GetRect().GetHeight();
        if (sum > kColumnBreak) {
            sum = 0;
            ++columns;
        }
        height = std::max(height, sum + 8);
    }
    const int32_t width = widest + columns * 8;

    // A box that would cross the right edge is flipped to end at the requested point. With x = 750
    // and a width of 108, 858 exceeds 800 and x becomes 642. The vertical case works the same way,
    // and neither goes below 0.
    if (x + width > kScreenWidth)
        x = std::max(x - width, 0);
    if (y + height > kScreenHeight)
        y = std::max(y - height, 0);

    int32_t left = x + 4, top = y + 4;
    sum = 0;
    // Breaks columns by the same test as the counting loop above, so the two have to change
    // together. With items 20 high, the thirtieth brings the sum to 600, past 592: it is still
    // placed in the first column, and the next item starts at the top of the second.
    for (const auto& item : m_items) {
        const int32_t h = item->GetRect().GetHeight();
        // Each item is as wide as the widest one, so the highlight and the hit area fill the
        // column.
        item->SetRect(CRect(left, top, left + widest, top + h));
        top += h;
        sum += h;
        if (sum > kColumnBreak) {
            sum = 0;
            top = y + 4;
            left += widest + 8;
        }
    }

    m_columnCount = columns;
    m_columnWidth = widest;
    m_boxLeft = x, m_boxTop = y, m_boxWidth = width, m_boxHeight = height;

    CControlsManager* manager = GetManager();
    if (parent) {
        SetFocus();
    } else if (manager) {
        CBaseControl* focus = manager->GetFocus();
        // Read before the focus moves to this menu. A focus already inside the menu is not
        // remembered, as Close would then hand it back to a hidden window.
        m_focusBefore = focus && !focus->IsInside(this) ? focus : nullptr;
        manager->SetModalWindow(this);
        manager->SetFocus(this);
        manager->SetCapture(this, false);
    }

    // A menu shown again starts afresh: no submenu left open from its last showing, nothing hot
    // and no lost capture to take back.
    HideSubmenus();
    m_hot = nullptr;
    m_openItem = nullptr;
    m_captureLost = false;
    Show();
}

void CMenu::Close(bool chosen)
{
    CControlsManager* manager = GetManager();
    if (!manager)
        return;
    // The reference keeps the root alive until the owner has been told. The visibility test also
    // stops a nested call: the root is hidden before the focus is dropped, so the OnFocusLost this
    // causes finds nothing to close.
    const ref_ptr<CBaseControl> root(manager->GetModalWindow());
    if (!root || !root->IsVisible(false))
        return;
    root->Hide();
    if (auto* rootMenu = dynamic_cast<CMenu*>(root.get_raw()))
        rootMenu->m_captureLost = false;
    // A timer left running would open a submenu of the closed menu later.
    StopTimers(root.get_raw());

    CControlMessage message;
    // The hot item is that of the menu Close was called on, not the root's. A choice in a submenu
    // therefore has to call Close on that submenu.
    if (chosen && m_hot) {
        message.code = CM_COMMAND;
        message.commandId = m_hot->GetID();
        message.commandParam = 0;
    } else {
        // Enter with no hot item has no id to report.
        message.code = CM_MENUCANCELLED;
    }
    message.control = root.get_raw();
    // Let go first: an owner that opens another menu or moves the focus in
    // reply keeps what it set. Until then the focus is back where it was
    // before the menu opened: a menu the window's deactivation closed leaves
    // the keys where they acted, for when the window is given back.
    manager->SetFocus(nullptr);
    manager->ReleaseCapture();
    manager->SetModalWindow(nullptr);
    if (auto* rootMenu = dynamic_cast<CMenu*>(root.get_raw())) {
        // The reference is weak, so a control destroyed while the menu was open comes back as
        // null, and one no longer shown does not get the focus.
        CBaseControl* before = rootMenu->m_focusBefore.Get();
        rootMenu->m_focusBefore = nullptr;
        if (before && manager->IsShown(before))
            manager->SetFocus(before);
    }
    if (const ref_ptr<CBaseControl> owner = root->GetParent())
        SendMessage(owner.get_raw(), message);
}

bool CMenu::OnCaptureCancelledByApplication()
{
    CControlsManager* manager = GetManager();
    // Only the open root answers; for other menus the message goes on to the base class.
    if (!manager || manager->GetModalWindow() != this || !IsVisible(false))
        return false;
    switch (manager->GetCaptureCancel()) {
    case ECaptureCancel::Deactivated:
        // Its clicks would go to another window: the owner hears a cancel.
        Close(false);
        return true;
    case ECaptureCancel::PointerLeft:
        // The menu stays open; TakeCaptureBack looks at this flag on the next mouse move.
        m_captureLost = true;
        return true;
    default:
        return false;
    }
}

void CMenu::OnFocusLost(CBaseControl* next)
{
    // A click elsewhere (while the root holds the capture the modal window
    // lets it through) takes the focus out of the menus: the owner hears a
    // cancel. The focus moving between the menus of the tree keeps them.
    CControlsManager* manager = GetManager();
    CBaseControl* root = manager ? manager->GetModalWindow() : nullptr;
    if (!root || !IsInside(root) || !root->IsVisible(false) || (next && next->IsInside(root)))
        return;
    // The focus is on its way to next: nothing to give back.
    if (auto* rootMenu = dynamic_cast<CMenu*>(root))
        rootMenu->m_focusBefore = nullptr;
    Close(false);
}

// Any menu of the tree may call this, since the flag is kept on the root. If some control holds
// the capture by then, it is left alone.
void CMenu::TakeCaptureBack()
{
    CControlsManager* manager = GetManager();
    auto* root = manager ? dynamic_cast<CMenu*>(manager->GetModalWindow()) : nullptr;
    if (!root || !root->m_captureLost || manager->GetCapture())
        return;
    root->m_captureLost = false;
    manager->SetCapture(root, false);
}

void CMenu::OpenHotSubmenu()
{
    StopTimer();
    // Recorded even when the item has no submenu or nothing is hot, so that OnMessage does not
    // start the timer again for the same item.
    m_openItem = m_hot;
    if (!m_hot)
        return;
    HideSubmenus();
    // The box starts at the item's right edge. The 4 undoes the border ShowAt adds: an item at top
    // 104 asks for y = 100, and the submenu's first item lands at 104 again, unless the box had to
    // move up.
    if (CMenu* submenu = m_hot->GetSubmenu())
        submenu->ShowAt(this, m_columnWidth + m_hot->GetRect().left, m_hot->GetRect().top - 4);
}

bool CMenu::PassOn(CMenu* menu, CControlMessage& message)
{
    // A message the submenu did not handle climbs back to its parent. Answering true here keeps it
    // from being sent down again without end.
    if (m_passingOn)
        return true;
    // The message goes to the submenu of this menu on the way to the item's.
    CMenu* step = menu;
    // Climbs from the target to the direct child of this menu. For root, A and B nested in that
    // order, an item of B makes the root send to A, which finds the same item and sends to B.
    // Coordinates need no conversion, as the menu windows share one origin.
    while (step && step->GetParent().get_raw() != this)
        step = dynamic_cast<CMenu*>(step->GetParent().get_raw());
    if (!step)
        return false;
    const ref_ptr<CBaseControl> hold(GetRefCount() > 0 ? this : nullptr);
    m_passingOn = true;
    const bool handled = SendMessage(step, message);
    m_passingOn = false;
    return handled;
}

// Returns true when the key is settled, with the answer for the sender in handled; false lets
// OnMessage pass the key to the base class, even after an arrow key moved the hot item. Escape is
// tested before the relay, so it closes the whole tree and not just the innermost submenu.
bool CMenu::OnMenuKey(CControlMessage& message, bool& handled)
{
    if (message.key == Key::Escape) {
        Close(false);
        handled = true;
        return true;
    }
    if (CMenu* submenu = VisibleSubmenu()) {
        handled = PassOn(submenu, message);
        return true;
    }
    switch (message.key) {
    case Key::Enter:
        Close(true);
        handled = true;
        return true;
    case Key::Up:
        StopTimer();
        m_hot = GetPrevItem(m_hot);
        break;
    case Key::Down:
        StopTimer();
        m_hot = GetNextItem(m_hot);
        break;
    case Key::Left: {
        CControlsManager* manager = GetManager();
        // Only a submenu steps back to its parent; in the root, Left changes nothing here.
        if (manager && manager->GetModalWindow() != this) {
            StopTimer();
            Hide();
            if (const ref_ptr<CBaseControl> parent = GetParent())
                parent->SetFocus();
            handled = true;
            return true;
        }
        break;
    }
    case Key::Right:
        if (m_hot && m_hot->GetSubmenu()) {
            StopTimer();
            CMenu* submenu = m_hot->GetSubmenu();
            submenu->ShowAt(this, m_columnWidth + m_hot->GetRect().left, m_hot->GetRect().top - 4);
            // Set after ShowAt, which clears the hot item. An empty submenu gives null.
            submenu->m_hot = submenu->GetItem(0);
        }
        break;
    default:
        break;
    }
    return false;
}

bool CMenu::OnMessage(CControlMessage& message)
{
    // The owner's reply to a result may drop the last other reference to this menu, so one is held
    // until the handler ends. None is taken at a count of zero, where releasing it would destroy
    // the menu.
    const ref_ptr<CBaseControl> hold(GetRefCount() > 0 ? this : nullptr);
    switch (message.code) {
    case CM_TIMER:
        if (m_timer && message.timer == m_timer.get_raw())
            OpenHotSubmenu();
        break;
    case CM_CREATE:
        return true;
    case CM_DESTROY:
        StopTimer();
        return true;
    case CM_CAPTURECANCELLED:
        if (OnCaptureCancelledByApplication())
            return true;
        break;
    case CM_KILLFOCUS:
        OnFocusLost(message.control);
        break;
    case CM_MOUSEMOVE: {
        TakeCaptureBack();
        CMenuItem* item = ItemFromPoint(message.x, message.y);
        // Between the boxes the hot item stays as it is while a submenu is open, so crossing a
        // border does not lose it.
        if (!item && VisibleSubmenu())
            return false;
        if (item && item->GetOwner() != this)
            return PassOn(item->GetOwner(), message);
        if (item != m_hot) {
            StopTimer();
            m_hot = item;
            // Returning to the item whose submenu is open needs no timer: going from open item A
            // to B and back before the delay ends leaves A's submenu showing.
            if (m_openItem != m_hot)
                StartTimer();
        }
        break;
    }
    case CM_LBUTTONDOWN: {
        CMenuItem* item = ItemFromPoint(message.x, message.y);
        if (!item) {
            Close(false);
            return true;
        }
        if (item->GetOwner() != this)
            return PassOn(item->GetOwner(), message);
        // Set before Close(true), which reports the id of m_hot. An item with a submenu opens it
        // at once, without the delay, and keeps the menu open.
        m_hot = item;
        StopTimer();
        if (m_openItem != m_hot)
            OpenHotSubmenu();
        if (!item->GetSubmenu()) {
            Close(true);
            return true;
        }
        break;
    }
    case CM_KEYDOWN: {
        bool handled = false;
        if (OnMenuKey(message, handled))
            return handled;
        break;
    }
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

void CMenu::Draw(CDrawContext& context)
{
    const int32_t x = m_boxLeft, y = m_boxTop, W = m_boxWidth, H = m_boxHeight;
    FillQuad(context, x + 2, y + 2, W - 4, H - 4, kFaceGrey);
    FillFrame3D(context, x, y, W, H, kFaceGrey, kWhite, kBlack, kShadowGrey);
    // The box is flushed first so that the items are drawn over it.
    context.FlushSprites();
    for (const auto& item : m_items)
        item->Draw(context);
    CBaseControl::Draw(context);
}

} // namespace Engine::Controls
