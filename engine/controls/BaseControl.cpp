/*
 * Runs a tree of window-like controls: creation, messages, child lookup, coordinates, text, focus
 * and closing. A parent holds its children by strong reference in m_children, and the order of
 * that list serves as tab order, as group order and, read backwards, as hit-test order. Create
 * fills in the fields and FinishCreate then tells the control and its parent; CreateFromPlace
 * reads the place object's properties between the two. Messages pass through SendMessage to the
 * target's OnMessage. Close tears down the subtree through Destroy, then finds a new home for the
 * keyboard focus if the subtree had it.
 */
#include "engine/controls/BaseControl.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

// A strong reference for the length of a call that may drop the last other
// one (a control closing itself); none for an object nobody holds yet, which
// a temporary reference would destroy.
ref_ptr<CBaseControl> Hold(CBaseControl* control)
{
    return ref_ptr<CBaseControl>(control && control->GetRefCount() > 0 ? control : nullptr);
}

} // namespace

// --- event lists ------------------------------------------------------------------------

bool CControlEvent::Remove(CControlEventHandler* handler)
{
    // Handlers are matched by identity and only the first match goes, so a handler added twice
    // needs two calls. Returning straight after the erase matters because erase invalidates the
    // iterator.
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if (it->get() == handler) {
            m_handlers.erase(it);
            return true;
        }
    }
    return false;
}

bool CControlEvent::Fire(ref_ptr<CBaseControl> sender, CEventControlParams& params)
{
    // A handler that adds or removes handlers must not disturb the walk: it
    // runs over a copy, which also keeps a removed handler alive until its
    // call returns.
    const std::vector<std::shared_ptr<CControlEventHandler>> handlers = m_handlers;
    bool result = false;
    // Every handler runs even after one has returned true; the result only tells whether at least
    // one did.
    for (const auto& handler : handlers) {
        if (handler->Handle(sender, params))
            result = true;
    }
    return result;
}

// --- sending ------------------------------------------------------------------------------

bool SendMessage(CBaseControl* target, CControlMessage& message)
{
    if (!target || !target->IsAlive())
        return false;
    const ref_ptr<CBaseControl> hold = Hold(target);
    // A nonzero redirect replaces the message code for this one call, with the real code kept in
    // savedCode. With code CM_COMMAND and redirect 7, OnMessage sees code 7 and savedCode
    // CM_COMMAND. The code is restored from savedCode afterwards, so a handler must leave that
    // field alone.
    const int32_t redirect = target->GetDragRedirect();
    if (redirect == 0)
        return target->OnMessage(message);
    message.savedCode = message.code;
    message.code = redirect;
    const bool result = target->OnMessage(message);
    message.code = message.savedCode;
    message.savedCode = 0;
    return result;
}

bool SendCommandMessage(CBaseControl* target, CBaseControl* sender, int32_t parameter)
{
    CControlMessage message;
    message.code = CM_COMMAND;
    // Without a sender the message carries id 0 and a null control, so a receiver must check
    // before using the pointer.
    message.commandId = sender ? sender->GetID() : 0;
    message.commandParam = parameter;
    message.control = sender;
    return SendMessage(target, message);
}

bool SendNotifyMessage(CBaseControl* target, CBaseControl* sender, int32_t notifyCode, CBaseControl* secondControl)
{
    CControlMessage message;
    message.code = CM_NOTIFY;
    message.senderId = sender ? sender->GetID() : 0;
    message.control = sender;
    message.notifyCode = notifyCode;
    message.secondControl = secondControl;
    return SendMessage(target, message);
}

// --- construction and creation ---------------------------------------------------------

CBaseControl::CBaseControl() = default;

CBaseControl::~CBaseControl() = default;

void CBaseControl::ReadPlaceProperties()
{
    if (!m_placeObject)
        return;
    static const SPlaceStyleBit kStyleProperties[] = {
        {"visible", CS_VISIBLE},       {"child", CS_CHILD},           {"checked", CS_CHECKED},
        {"tabstop", CS_TABSTOP},       {"group", CS_GROUP},           {"disabled", CS_DISABLED},
        {"border", CS_BORDER},         {"dlgframe", CS_DLGFRAME},     {"caption", CS_CAPTION},
        {"thickframe", CS_THICKFRAME}, {"clientedge", CS_CLIENTEDGE},
    };
    ReadPlaceStyleBits(kStyleProperties);
    // m_noClip keeps its earlier value when the place object has no such property.
    bool noClip = false;
    if (Detail::FindPlaceBool(*m_placeObject, "no_clip", noClip))
        m_noClip = noClip;
}

void CBaseControl::ReadPlaceStyleBits(const SPlaceStyleBit* bits, size_t count)
{
    if (!m_placeObject)
        return;
    for (size_t i = 0; i < count; ++i) {
        bool value = false;
        // A property that is present sets or clears its bit; one that is absent leaves the bit as
        // the style given to Create had it.
        if (Detail::FindPlaceBool(*m_placeObject, bits[i].name, value))
            SetStyleBits(bits[i].bit, value ? bits[i].bit : 0);
    }
}

void CBaseControl::Create(CControlsManager* manager, CBaseControl* parent, int32_t x, int32_t y, int32_t width,
                          int32_t height, const char* text, uint32_t style, int32_t id)
{
    m_destroyed = false; // a closed control may be made again (a drop-down list)
    m_style = style;
    m_manager = manager;
    m_windowRect = CRect(x, y, CPoint::WrapAdd(x, width), CPoint::WrapAdd(y, height));
    // Growing an empty rectangle measures the frame by itself. If AdjustClientRect turns it into
    // (-4, -24, 4, 4), the client origin is (4, 24) and a 200 by 100 window gets a client area of
    // 192 by 72.
    CRect frame;
    AdjustClientRect(frame);
    m_clientOrigin = CPoint(-frame.left, -frame.top);
    m_clientRect = CRect(0, 0, width - frame.GetWidth(), height - frame.GetHeight());
    m_parent = parent;
    // This calls OnTextChanged before the id and font are reset and before the control joins its
    // parent's list, so an override must not rely on those.
    SetText(text);
    m_id = id;
    // With no font of its own the control uses its parent's, see GetFont.
    m_font = nullptr;
    m_caretRect = CRect();
    // The parent's list takes a strong reference here, ahead of the creation messages, so a new
    // control that nobody held is owned by the time they are sent.
    if (parent && parent->IsAlive())
        parent->AddChild(this);
    OnPreCreate();
    if (!m_placeCreating)
        FinishCreate();
}

void CBaseControl::FinishCreate()
{
    // The control handles its own creation before its parent hears of the child. The results of
    // both messages are ignored.
    CControlMessage created;
    created.code = CM_CREATE;
    SendMessage(this, created);
    if (m_parent.IsValid()) {
        CControlMessage child;
        child.code = CM_CHILDCREATED;
        child.control = this;
        SendMessage(m_parent.get_raw(), child);
    }
}

void CBaseControl::CreateFromPlace(CControlsManager* manager, CBaseControl* parent,
                                   Graphics::PlaceFile::CPlaceObject* place,
                                   Graphics::PlaceFile::CPlaceObject* originPlace, const char* text, uint32_t style,
                                   int32_t id)
{
    m_manager = manager;
    m_placeObject = place;
    // Without a place object the control gets an empty rectangle at the origin.
    CRect rect = place ? Detail::GetPlacePixelRect(*place) : CRect();
    if (originPlace) {
        // Makes the position relative to the origin object and keeps the size: a place at (110,
        // 70) with an origin at (100, 50) ends up at (10, 20).
        const CRect origin = Detail::GetPlacePixelRect(*originPlace);
        rect.Offset(CPoint() - origin.GetTopLeft());
    }
    // The document's style bits hold from the creation messages on: a dialog
    // hands the keyboard to the first shown tab stop as each child announces
    // itself, and the game's controls are tab stops and shown only by their
    // documents.
    m_placeCreating = true;
    try {
        Create(manager, parent, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), text, style, id);
    } catch (...) {
        // If the flag stayed set after an exception, a later plain Create on this control would
        // skip FinishCreate.
        m_placeCreating = false;
        throw;
    }
    m_placeCreating = false;
    // Must follow Create, which overwrites m_style as a whole and would wipe out the bits read
    // here.
    ReadPlaceProperties();
    FinishCreate();
}

// --- tree -----------------------------------------------------------------------------------

int CBaseControl::CountTopLevelChildren() const
{
    return int(std::count_if(m_children.begin(), m_children.end(),
                             [](const ref_ptr<CBaseControl>& c) { return !(c->GetStyle() & CS_CHILD); }));
}

CBaseControl* CBaseControl::FindChildByID(int32_t id) const
{
    // Searches direct children only; where ids repeat, the earliest child wins.
    for (const auto& child : m_children) {
        if (child->m_id == id)
            return child.get_raw();
    }
    return nullptr;
}

CBaseControl* CBaseControl::GetChildByID(int32_t id) const
{
    if (CBaseControl* child = FindChildByID(id))
        return child;
    // For callers that cannot go on without the child; FindChildByID returns null instead.
    throw CException(
        FormatString("Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '%d'", id));
}

void CBaseControl::AddChild(CBaseControl* child)
{
    // A new child goes last, which makes it the last in tab order and the first to be asked by
    // ChildFromPoint.
    m_children.push_back(ref_ptr<CBaseControl>(child));
}

void CBaseControl::RemoveChild(CBaseControl* child)
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const ref_ptr<CBaseControl>& c) { return c.get_raw() == child; });
    // Erasing drops the parent's strong reference and may destroy the child, so a caller that
    // still needs it must hold its own.
    if (it != m_children.end())
        m_children.erase(it);
}

bool CBaseControl::IsInside(const CBaseControl* other) const
{
    // A missing or dead container sets no limit, so everything counts as inside it. A control also
    // counts as inside itself.
    if (!other || !other->IsAlive())
        return true;
    for (const CBaseControl* c = this; c; c = c->m_parent.get_raw()) {
        if (c == other)
            return true;
    }
    return false;
}

int CBaseControl::IndexOfChild(const CBaseControl* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get_raw() == child)
            return int(i);
    }
    return -1;
}

CBaseControl* CBaseControl::GetGroupStart(CBaseControl* control) const
{
    // A group starts at a child with CS_GROUP and runs up to the next such child. For A(group), B,
    // C, D(group), E, the start for C is A and the end is C. Children ahead of the first CS_GROUP
    // form a group starting at index 0.
    int i = IndexOfChild(control);
    if (i < 0)
        return nullptr;
    while (i > 0 && !(m_children[size_t(i)]->m_style & CS_GROUP))
        --i;
    return m_children[size_t(i)].get_raw();
}

CBaseControl* CBaseControl::GetGroupEnd(CBaseControl* control) const
{
    int i = IndexOfChild(control);
    if (i < 0)
        return nullptr;
    // Looks one child ahead, because the next CS_GROUP bit already belongs to the following group.
    while (i + 1 < int(m_children.size()) && !(m_children[size_t(i) + 1]->m_style & CS_GROUP))
        ++i;
    return m_children[size_t(i)].get_raw();
}

CBaseControl* CBaseControl::GetNextChild(CBaseControl* after, bool wrap) const
{
    if (m_children.empty())
        return nullptr;
    // A null argument means no current child, so the walk begins at the first one. A control that
    // is not a child here gives null.
    if (!after)
        return m_children.front().get_raw();
    const int i = IndexOfChild(after);
    if (i < 0)
        return nullptr;
    if (size_t(i) + 1 < m_children.size())
        return m_children[size_t(i) + 1].get_raw();
    return wrap ? m_children.front().get_raw() : nullptr;
}

CBaseControl* CBaseControl::GetPrevChild(CBaseControl* before, bool wrap) const
{
    if (m_children.empty())
        return nullptr;
    if (!before)
        return m_children.back().get_raw();
    const int i = IndexOfChild(before);
    if (i < 0)
        return nullptr;
    if (i > 0)
        return m_children[size_t(i) - 1].get_raw();
    return wrap ? m_children.back().get_raw() : nullptr;
}

namespace {

template <class TStep> CBaseControl* WalkToTabItem(CBaseControl* start, TStep step)
{
    CBaseControl* c = step(start);
    // A wrapping step would circle forever without a tab stop, so the walk ends on coming back to
    // where it began: the start or, with a null start, the first child stepped to. That control is
    // returned whether or not it has CS_TABSTOP, so a result does not prove a tab stop.
    CBaseControl* const stop = start ? start : c;
    while (c) {
        if (c->GetStyle() & CS_TABSTOP)
            return c;
        c = step(c);
        if (c == stop)
            return c;
    }
    return nullptr;
}

} // namespace

CBaseControl* CBaseControl::GetNextTabItem(CBaseControl* after, bool wrap) const
{
    return WalkToTabItem(after, [this, wrap](CBaseControl* c) { return GetNextChild(c, wrap); });
}

CBaseControl* CBaseControl::GetPrevTabItem(CBaseControl* before, bool wrap) const
{
    return WalkToTabItem(before, [this, wrap](CBaseControl* c) { return GetPrevChild(c, wrap); });
}

CBaseControl* CBaseControl::GetDefaultButton() const
{
    for (const auto& child : m_children) {
        if ((child->m_style & CS_TABSTOP) && (child->GetDialogCode() & DLGC_DEFPUSHBUTTON))
            return child.get_raw();
    }
    return nullptr;
}

bool CBaseControl::HasVisibleChild() const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const ref_ptr<CBaseControl>& c) { return (c->GetStyle() & CS_VISIBLE) != 0; });
}

void CBaseControl::CheckRadioButton(CBaseControl* control)
{
    // A control that is not a child here has no group: both lookups give null, the indexes become
    // -1 and nothing changes. For A(group), B, C, D(group), checking B unchecks A and C and leaves
    // D alone.
    const int first = IndexOfChild(GetGroupStart(control));
    const int last = IndexOfChild(GetGroupEnd(control));
    if (first < 0 || last < 0)
        return;
    for (int i = first; i <= last; ++i) {
        CBaseControl* member = m_children[size_t(i)].get_raw();
        member->SetCheck(member == control);
    }
}

void CBaseControl::UpdateTree(double time, double step)
{
    const ref_ptr<CBaseControl> hold = Hold(this);
    // The parent updates before its children are copied, so a child it adds now is updated in this
    // same pass, while one added by a sibling waits for the next.
    Update(time, step);
    // A control may close children while they update: walk a copy.
    const std::vector<ref_ptr<CBaseControl>> children = m_children;
    for (const auto& child : children)
        child->UpdateTree(time, step);
}

// --- geometry -------------------------------------------------------------------------------

CRect CBaseControl::CalcClientRect(const CRect& windowRect)
{
    // AdjustClientRect grows a client rectangle to its window, so the growth is measured on the
    // window and taken off each side instead. A window (10, 10, 210, 110) that grows to (6, 6,
    // 214, 114) has the client rectangle (14, 14, 206, 106).
    CRect grown = windowRect;
    AdjustClientRect(grown);
    return CRect(windowRect.left + (windowRect.left - grown.left), windowRect.top + (windowRect.top - grown.top),
                 windowRect.right - (grown.right - windowRect.right),
                 windowRect.bottom - (grown.bottom - windowRect.bottom));
}

void CBaseControl::MoveWindow(const CRect& rect)
{
    // Adds up how far the top left corner has moved, so it has to run before m_windowRect is
    // overwritten.
    m_placeOffset += CPoint(rect.left - m_windowRect.left, rect.top - m_windowRect.top);
    m_windowRect = rect;
    const CRect client = CalcClientRect(rect);
    const int32_t width = client.GetWidth(), height = client.GetHeight();
    // Compared before m_clientRect changes. A plain move does not call OnSize, and children need
    // no update because their rectangles are relative to this control.
    const bool resized = width != m_clientRect.GetWidth() || height != m_clientRect.GetHeight();
    m_clientRect = CRect(0, 0, width, height);
    if (resized)
        OnSize(width, height);
}

CRect CBaseControl::GetScreenRect() const
{
    CPoint at;
    const CBaseControl* c = this;
    const bool startIsChild = (m_style & CS_CHILD) != 0;
    // Climbs through CS_CHILD controls to the first one without that bit, whose rectangle is
    // already in screen coordinates. A child at (5, 5) in a panel at (20, 30) with client origin
    // (2, 2), inside a window at (100, 100) with client origin (4, 24), lands at (131, 161).
    while (c && (c->m_style & CS_CHILD)) {
        at += c->m_windowRect.GetTopLeft();
        c = c->m_parent.get_raw();
        if (c && (c->m_style & CS_CHILD))
            at += c->m_clientOrigin;
    }
    if (c) {
        at += c->m_windowRect.GetTopLeft();
        // A control that is itself top-level never entered the loop, and its own client origin
        // must not shift its own window rectangle.
        if (startIsChild)
            at += c->m_clientOrigin;
    }
    CRect rect = m_windowRect;
    rect.Offset(at - m_windowRect.GetTopLeft());
    return rect;
}

CBaseControl* CBaseControl::ChildFromPoint(int32_t x, int32_t y)
{
    if (!IsVisible(true))
        return nullptr;
    // Later children are asked first, so they win where siblings overlap. The index is checked
    // again on each pass in case the list has become shorter meanwhile.
    for (size_t i = m_children.size(); i-- > 0;) {
        if (i >= m_children.size())
            continue;
        const ref_ptr<CBaseControl> child = m_children[i];
        bool asked = false;
        // Top-level children and those with CS_HITCHILDRENOUTSIDE are asked without a rectangle
        // test, since the point may hit a descendant lying outside them.
        if (!(child->m_style & CS_CHILD) || (child->m_style & CS_HITCHILDRENOUTSIDE)) {
            asked = true;
            if (CBaseControl* hit = child->ChildFromPoint(x, y))
                return hit;
        }
        if (!asked && child->GetScreenRect().Contains(x, y)) {
            if (CBaseControl* hit = child->ChildFromPoint(x, y))
                return hit;
        }
    }
    // A mouse-transparent control is never hit itself, though its children above still can be.
    if (!(m_style & CS_MOUSETRANSPARENT) && GetScreenRect().Contains(x, y))
        return this;
    return nullptr;
}

// --- style ----------------------------------------------------------------------------------

uint32_t CBaseControl::SetStyleBits(uint32_t mask, uint32_t value)
{
    // Only bits within the mask change: style 1100 with mask 0110 and value 0010 becomes 1010 in
    // binary.
    m_style = (m_style & ~mask) | (value & mask);
    return m_style;
}

bool CBaseControl::IsVisible(bool withAncestors) const
{
    if (!(m_style & CS_VISIBLE))
        return false;
    if (!withAncestors || !m_parent.IsValid())
        return true;
    return m_parent->IsVisible(true);
}

bool CBaseControl::IsInputLocked() const
{
    if (m_style & CS_INPUTLOCKED)
        return true;
    if (!m_parent.IsValid())
        return false;
    // The climb ends at the nearest parent without CS_CHILD, whose own bit still counts. A lock on
    // a dialog's parent therefore does not reach the dialog's buttons through this test.
    if (m_parent->m_style & CS_CHILD)
        return m_parent->IsInputLocked();
    return (m_parent->m_style & CS_INPUTLOCKED) != 0;
}

// --- text and font --------------------------------------------------------------------------

void CBaseControl::SetText(const char* text)
{
    // One form holds the text and the other is emptied, to be converted on demand by the getters.
    // Leaving the other filled would make its getter return the old text.
    m_text = text;
    m_textW.Empty();
    OnTextChanged();
}

void CBaseControl::SetTextW(const char16_t* text)
{
    m_textW = text;
    m_text.Empty();
    OnTextChanged();
}

const CString& CBaseControl::GetTextUTF8()
{
    if (m_text.IsEmpty() && !m_textW.IsEmpty())
        m_text = EncodeUTF8(m_textW);
    return m_text;
}

const CWString& CBaseControl::GetTextW()
{
    if (m_textW.IsEmpty() && !m_text.IsEmpty())
        m_textW = DecodeUTF8(m_text);
    return m_textW;
}

Graphics::CFont* CBaseControl::GetFont() const
{
    if (m_font)
        return m_font.get_raw();
    // The nearest ancestor with a font supplies it; null means that none has one.
    return m_parent.IsValid() ? m_parent->GetFont() : nullptr;
}

void CBaseControl::SetFont(Graphics::CFont* font, bool recursive)
{
    // A recursive call with a null font clears the whole subtree's own fonts, so that it inherits
    // again.
    if (recursive) {
        for (const auto& child : m_children)
            child->SetFont(font, true);
    }
    m_font = font;
}

// --- identity and state ---------------------------------------------------------------------

Graphics::IGraphicsHost* CBaseControl::GetApplication() const
{
    return m_manager && m_manager->GetGraphics() ? m_manager->GetGraphics()->GetApplication() : nullptr;
}

bool CBaseControl::HasFocus() const
{
    return m_manager && m_manager->GetFocus() == this;
}

bool CBaseControl::IsHovered() const
{
    return m_manager && m_manager->GetHover() == this;
}

bool CBaseControl::SetFocus()
{
    return m_manager && m_manager->SetFocus(this);
}

void CBaseControl::EnableGraphicsFeature(int feature)
{
    if (m_manager)
        m_manager->GetDrawContext().EnableFeature(feature);
}

// --- closing --------------------------------------------------------------------------------

void CBaseControl::Close()
{
    const ref_ptr<CBaseControl> hold = Hold(this);
    // Taken before Destroy, which clears m_parent.
    const ref_ptr<CBaseControl> parent = m_parent;
    const ref_ptr<CBaseControl> back(m_focusReturn.Get());
    m_focusReturn = nullptr;
    bool focusInside = false;
    Destroy(focusInside);
    // Closing a control that did not have the focus in its subtree leaves the focus where it is.
    if (!focusInside || !m_manager)
        return;
    // Asked after Destroy, by which time the manager has let go of a modal window that was just
    // closed. The old focus holder gets the keys back only if it is shown, lies inside a modal
    // window that is still open and accepts them; otherwise the parent is tried.
    CBaseControl* modal = m_manager->GetModalWindow();
    if (back && m_manager->IsShown(back.get_raw()) && (!modal || back->IsInside(modal)) &&
        m_manager->SetFocus(back.get_raw()))
        return;
    m_manager->SetFocus(parent.get_raw());
}

void CBaseControl::Destroy(bool& focusInside)
{
    // The caller must start focusInside at false: the calls over the subtree only ever set it to
    // true, so one focused descendant is enough. The hold keeps this object valid after the parent
    // drops its reference below.
    const ref_ptr<CBaseControl> hold = Hold(this);
    m_destroyed = true;
    CControlMessage destroying;
    destroying.code = CM_DESTROY;
    SendMessage(this, destroying);
    m_font = nullptr;

    // Focus, capture, hover, modal window, caret and timers let go of it.
    if (m_manager && m_manager->ForgetControl(this))
        focusInside = true;

    // Each child takes itself off this list while being destroyed, so the loop rereads the front
    // instead of keeping an iterator.
    while (!m_children.empty()) {
        const ref_ptr<CBaseControl> child = m_children.front();
        child->Destroy(focusInside);
        // A child whose parent link was already broken cannot remove itself.
        if (!m_children.empty() && m_children.front().get_raw() == child.get_raw())
            m_children.erase(m_children.begin());
    }

    if (m_parent.IsValid())
        m_parent->RemoveChild(this);
    m_children.clear();
    m_parent = nullptr;
    // Without CS_VISIBLE or CS_TABSTOP, code that still holds the control finds it hidden and
    // skips it as a tab stop.
    m_style = 0;
}

// --- the desktop ----------------------------------------------------------------------------

bool CDesktop::OnMessage(CControlMessage& message)
{
    CControlsManager* manager = GetManager();
    if (message.code == CM_SETCURSOR && manager)
        manager->SetCursorShape(1);
    // A click around the windows on an idle background leaves the keys with
    // the control that has them: on the desktop no key would act. There the
    // desktop takes the focus only from a control that is gone or hidden.
    if (message.code == CM_SETFOCUS && manager && !m_inPlay) {
        CBaseControl* focus = manager->GetFocus();
        // The result decides whether the desktop accepts the focus: with a shown edit box focused,
        // a click on the desktop yields false. While m_inPlay is set this test is skipped and the
        // answer is true.
        return !focus || focus == this || !manager->IsShown(focus);
    }
    return true;
}

} // namespace Engine::Controls
