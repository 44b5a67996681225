/*
 * Shows one chosen entry in a box and opens a separate list control below it to pick another. Each
 * entry is paired with a row of that list, and the row holds the text. DropDown creates the list
 * as a child and gives it the focus; the list answers with notifications, on which OnMessage takes
 * over the chosen row's entry and closes the list. The selection is a plain pointer into the
 * entries, so deleting an entry must clear it.
 */
#include "engine/controls/ComboBox.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

constexpr uint32_t kSelectedColor = 0xff6a240a;
constexpr uint32_t kDropDownStyle = CS_VISIBLE | CS_BORDER | CS_HITCHILDRENOUTSIDE | LS_SELECTONHOVER;
constexpr int32_t kDownArrow = 1;

// Falls back to 16 without a manager, the same value Create uses for the box height.
int32_t Metric(const CBaseControl* control, int index)
{
    return control->GetManager() ? control->GetManager()->GetMetric(index) : 16;
}

} // namespace

// --- the drop-down list -------------------------------------------------------------------

CComboBox::CComboBoxList::CComboBoxListItem::~CComboBoxListItem() = default;

// A factory set on the list takes precedence over the built-in row type.
CList::CListItem* CComboBox::CComboBoxList::CreateItem()
{
    if (GetItemFactory())
        return GetItemFactory()->CreateItem(this);
    return new CComboBoxListItem(this);
}

// --- entries ------------------------------------------------------------------------------

const char* CComboBox::CComboBoxItem::GetText() const
{
    // An entry that has no row yet reads as empty text.
    return m_row ? m_row->GetText().c_str() : "";
}

CPoint CComboBox::CComboBoxItem::GetSize()
{
    Graphics::CFont* font = m_comboBox ? m_comboBox->GetFont() : nullptr;
    if (!font)
        return CPoint(0, 0);
    return CPoint(int32_t(font->GetTextWidth(GetText())), font->GetHeight());
}

void CComboBox::CComboBoxItem::Draw(CDrawContext& context)
{
    // The highlight follows the combo box's own selection, not the row selected in the list.
    const bool selected = m_comboBox && m_comboBox->GetSelectedItem() == this;
    if (selected)
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), float(m_rect.left), float(m_rect.top),
                               float(m_rect.GetWidth()), float(m_rect.GetHeight()), kSelectedColor);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(m_comboBox ? m_comboBox->GetFont() : nullptr);
    text->SetCollect(false);
    text->SetColor(selected ? kWhite : kBlack);
    text->DrawText(float(m_rect.left), float(m_rect.top), GetText());
    context.FlushSprites();
    context.DisableFeature(Graphics::Switch_AlphaBlend);
}

// --- the combo box ------------------------------------------------------------------------

CComboBox::CComboBox() : m_list(new CComboBoxList) {}

CComboBox::~CComboBox() = default;

CComboBox::CComboBoxItem* CComboBox::CreateItem()
{
    return new CComboBoxItem(this);
}

// The entry stays owned by m_entries. The returned pointer is good until DeleteItem removes that
// entry; adding more moves only the owning pointers.
CComboBox::CComboBoxItem* CComboBox::AddItem(const char* text)
{
    std::unique_ptr<CComboBoxItem> entry(CreateItem());
    if (!entry)
        return nullptr;
    entry->SetRow(m_list->AddItem(text, -1, 0));
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

void CComboBox::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    CComboBoxItem* entry = m_entries[size_t(index)].get();
    // The entry is destroyed below, so a selection pointing at it has to go first.
    if (m_selected == entry)
        m_selected = nullptr;
    // The row is looked up by pointer, so the list may order its rows differently from m_entries.
    // This must precede the erase, which destroys the entry being asked for its row.
    m_list->DeleteItem(m_list->FindItem(entry->GetRow()));
    m_entries.erase(m_entries.begin() + index);
    m_list->RecalcLayout();
}

CComboBox::CComboBoxItem* CComboBox::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_entries[size_t(index)].get() : nullptr;
}

// Null clears the selection. An item that is not among the entries is ignored and the old
// selection stays.
void CComboBox::SetSelectedItem(CComboBoxItem* item)
{
    if (!item) {
        m_selected = nullptr;
        return;
    }
    for (const auto& entry : m_entries) {
        if (entry.get() == item)
            m_selected = item;
    }
}

// Translates the list's selected row back into its entry; null when no entry owns that row.
CComboBox::CComboBoxItem* CComboBox::FindItemForRow() const
{
    CList::CListItem* row = m_list->GetSelectedItem();
    for (const auto& entry : m_entries) {
        if (entry->GetRow() == row)
            return entry.get();
    }
    return nullptr;
}

void CComboBox::Create(CControlsManager* manager, CBaseControl* parent, int32_t x, int32_t y, int32_t width,
                       int32_t height, const char* text, uint32_t style, int32_t id)
{
    // The height passed in is that of the opened list, not of the box.
    m_dropDownHeight = height;
    // The frame depends on the style, which the base sets only in Create.
    SetStyleBits(~0u, style);
    // Growing an empty rectangle by the frame leaves just the frame's thickness. With the fallback
    // of 16 and a frame height of 4 the box becomes 20 high.
    CRect frame;
    AdjustClientRect(frame);
    const int32_t boxHeight = (manager ? manager->GetMetric(METRIC_SLIDER_ARROW) : 16) + frame.GetHeight();
    CBaseControl::Create(manager, parent, x, y, width, boxHeight, text, style, id);
}

// The list is created anew at each opening, placed in screen coordinates under the text field.
// Calling this while it is open does nothing.
void CComboBox::DropDown()
{
    if (m_open)
        return;
    const CRect screen = GetScreenRect();
    m_list->Create(GetManager(), this, screen.left, screen.top + Metric(this, METRIC_SLIDER_ARROW_THICKNESS),
                   screen.GetWidth(), m_dropDownHeight, "", kDropDownStyle, -1);
    // Hit-testing descends into a child only inside its rectangle: without
    // the bit the list below the box could not be reached by the mouse.
    m_ownHitBit = (GetStyle() & CS_HITCHILDRENOUTSIDE) != 0;
    SetStyleBits(CS_HITCHILDRENOUTSIDE, CS_HITCHILDRENOUTSIDE);
    m_list->SetFocus();
    // The list knows rows, not entries, so the selection is handed over as a row.
    m_list->SetSelectedItem(m_selected ? m_selected->GetRow() : nullptr);
    m_open = true;
}

void CComboBox::CloseList()
{
    if (!m_open)
        return;
    // Cleared before Close, so a focus-lost notification caused by the closing finds the list
    // already closed and returns at once.
    m_open = false;
    // The hit-test bit is removed only if DropDown added it; a combo box created with the bit
    // keeps it.
    if (!m_ownHitBit)
        SetStyleBits(CS_HITCHILDRENOUTSIDE, 0);
    m_list->Close();
}

bool CComboBox::OnMessage(CControlMessage& message)
{
    // Keeps the box alive while handlers run. With a count of zero no reference is taken, because
    // dropping it again would bring the count back to zero and destroy the object.
    const ref_ptr<CBaseControl> hold(GetRefCount() > 0 ? this : nullptr);
    CControlsManager* manager = GetManager();
    switch (message.code) {
    case CM_LBUTTONDOWN:
        // Only the arrow at the right end opens the list: with a width of 120 and an arrow of 16,
        // x must be at least 104.
        if (message.x >= GetWindowRect().GetWidth() - Metric(this, METRIC_SLIDER_ARROW)) {
            if (manager)
                manager->SetCapture(this, false);
            m_pressed = true;
            DropDown();
        }
        break;
    case CM_LBUTTONUP:
        if (manager && manager->GetCapture() == this) {
            manager->ReleaseCapture();
            m_pressed = false;
        }
        break;
    case CM_CAPTURERELEASED:
    case CM_CAPTURECANCELLED:
        m_pressed = false; // the arrow is let go of however the capture went
        break;
    case CM_NOTIFY:
        // Other senders and codes go to the base class, which passes notifications to the parent.
        if (message.control != m_list.get_raw() ||
            (message.notifyCode != LN_CHOSEN && message.notifyCode != LN_FOCUSLOST))
            break;
        // The chosen row is read while the list is still open.
        if (message.notifyCode == LN_CHOSEN)
            m_selected = FindItemForRow();
        CloseList();
        // Focus that went to neither the list nor this box has left the combo box as a whole. The
        // notification is sent to the box itself: its sender is not the list, so the base class
        // forwards it to the parent.
        if (message.notifyCode == LN_FOCUSLOST && message.secondControl != this)
            SendNotifyMessage(this, this, 0);
        return true;
    case CM_KILLFOCUS:
        // Losing the focus to its own list is part of opening it and is not reported.
        if (message.control != m_list.get_raw())
            SendNotifyMessage(this, this, 0);
        return true;
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

void CComboBox::Draw(CDrawContext& context)
{
    CControlsManager* manager = GetManager();
    if (!manager)
        return;
    const CRect client = GetClientRect();
    const int32_t arrow = manager->GetMetric(METRIC_SLIDER_ARROW);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(GetFont());
    text->SetCollect(false);

    context.EnableFeature(Graphics::Switch_AlphaBlend);
    // The same metric sets how far below the box's top DropDown places the list, so the field and
    // the list position change together.
    DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 0, 0, float(client.GetWidth()),
                           float(manager->GetMetric(METRIC_SLIDER_ARROW_THICKNESS)), kWhite);
    context.FlushSprites();

    text->SetColor(kBlack);
    if (m_selected)
        text->DrawText(0, 0, m_selected->GetText());
    context.FlushSprites();

    // The arrow fills the right end over the full client height; a client 120 wide with an arrow
    // of 16 gives 104 to 120.
    CRect button(client.right - arrow, 0, client.right, client.bottom);
    manager->GetDrawing()->DrawFrameControl(context, button, CControlsDrawing::C_DFC_SCROLL,
                                            kDownArrow | (m_pressed ? CControlsDrawing::C_DFCS_PUSHED : 0));
    context.FlushSprites();

    context.DisableFeature(Graphics::Switch_AlphaBlend);
    CBaseControl::Draw(context);
}

} // namespace Engine::Controls
