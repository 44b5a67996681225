// The default dispatch of a control message, the event-firing handlers, and
// the caption-drag, frame-resize and caption-button machinery.
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

// Packs one mouse message into event parameters and fires the list at that index, which is not
// range checked. The temporary ref_ptr holds a reference to the control until Fire returns. The
// result becomes the handled flag in OnMessage, so false lets the message climb on through
// GeneralRule.
bool CBaseControl::FireMouse(int list, const CPoint& point, int32_t flags, int32_t hit)
{
    CMouseEventControlParams params(point, flags, hit);
    return m_events[list].Fire(ref_ptr<CBaseControl>(this), params);
}

// Fires with no point or hit code. When no handler claims the event, false sends the message up,
// so a parent can choose the cursor instead.
bool CBaseControl::OnSetCursor()
{
    CEventControlParams params;
    return m_events[EVENT_SETCURSOR].Fire(ref_ptr<CBaseControl>(this), params);
}

// This and the mouse handlers below each fire one event list and return its answer. An override
// that does not call its base version, as in CButton, keeps that list from firing.
bool CBaseControl::OnLButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_LBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnRButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_RBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnMButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_MBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnLButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_LBUTTONUP, p, f, h);
}
bool CBaseControl::OnRButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_RBUTTONUP, p, f, h);
}
bool CBaseControl::OnMButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_MBUTTONUP, p, f, h);
}
// For this message the answer also decides whether a drag may begin: true makes OnMessage return
// before StartDrag.
bool CBaseControl::OnNcLButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCLBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnNcRButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCRBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnNcMButtonDown(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCMBUTTONDOWN, p, f, h);
}
bool CBaseControl::OnNcLButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCLBUTTONUP, p, f, h);
}
bool CBaseControl::OnNcRButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCRBUTTONUP, p, f, h);
}
bool CBaseControl::OnNcMButtonUp(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCMBUTTONUP, p, f, h);
}
bool CBaseControl::OnMouseMove(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_MOUSEMOVE, p, f, h);
}
bool CBaseControl::OnNcMouseMove(CPoint p, int32_t f, int32_t h)
{
    return FireMouse(EVENT_NCMOUSEMOVE, p, f, h);
}

// The fate of a message nobody handled: it climbs parent by parent, each one running its own
// OnMessage on the same message object, until one handles it. At the root it counts as handled.
bool CBaseControl::GeneralRule(CControlMessage& message)
{
    // A control that holds the capture keeps even what it ignored, so its parents do not react to
    // a press or drag that belongs to it.
    if (m_manager && m_manager->GetCapture() == this)
        return true;
    if (m_parent.IsValid())
        return m_parent->OnMessage(message);
    return true;
}

// Most cases store a handler's answer and fall through to the last line, where false hands the
// message to GeneralRule. The cases that return directly bypass that rule, so the parent does not
// get those messages from there.
bool CBaseControl::OnMessage(CControlMessage& m)
{
    const CPoint point(m.x, m.y);
    bool handled = false;
    switch (m.code) {
    // The real code of a redirected message is in savedCode. Returning here keeps the parent from
    // seeing anything of a running drag.
    case CM_DRAG:
        return OnDragMessage(m);
    case CM_COMMAND:
        handled = OnCommand(m.commandId, m.commandParam);
        break;
    // A notification is meant for an ancestor, so it goes up even when this control holds the
    // capture. Without a parent it ends in GeneralRule, which reports it as handled.
    case CM_NOTIFY:
        if (m_parent.IsValid())
            return m_parent->OnMessage(m);
        break;
    case CM_CREATE:
        handled = OnCreate();
        break;
    case CM_DESTROY:
        handled = OnDestroy();
        break;
    case CM_CHILDCREATED:
        handled = OnChildCreated(ref_ptr<CBaseControl>(m.control));
        break;
    case CM_MOUSEMOVE:
        handled = OnMouseMove(point, m.flags, m.hit);
        break;
    case CM_NCMOUSEMOVE:
        handled = OnNcMouseMove(point, m.flags, m.hit);
        break;
    case CM_MOUSEENTER:
        handled = OnMouseEnter();
        break;
    case CM_MOUSELEAVE:
        handled = OnMouseLeave();
        break;
    case CM_LBUTTONDOWN:
        handled = OnLButtonDown(point, m.flags, m.hit);
        break;
    case CM_LBUTTONUP:
        handled = OnLButtonUp(point, m.flags, m.hit);
        break;
    case CM_RBUTTONDOWN:
        handled = OnRButtonDown(point, m.flags, m.hit);
        break;
    case CM_RBUTTONUP:
        handled = OnRButtonUp(point, m.flags, m.hit);
        break;
    case CM_MBUTTONDOWN:
        handled = OnMButtonDown(point, m.flags, m.hit);
        break;
    case CM_MBUTTONUP:
        handled = OnMButtonUp(point, m.flags, m.hit);
        break;
    // Event handlers come first and can veto the drag by returning true. Once StartDrag has taken
    // the capture, GeneralRule stops at this control; if nothing was started, the press goes on to
    // the parent.
    case CM_NCLBUTTONDOWN:
        if (OnNcLButtonDown(point, m.flags, m.hit))
            return true;
        StartDrag(m);
        return GeneralRule(m);
    case CM_NCLBUTTONUP:
        handled = OnNcLButtonUp(point, m.flags, m.hit);
        break;
    case CM_NCRBUTTONDOWN:
        handled = OnNcRButtonDown(point, m.flags, m.hit);
        break;
    case CM_NCRBUTTONUP:
        handled = OnNcRButtonUp(point, m.flags, m.hit);
        break;
    case CM_NCMBUTTONDOWN:
        handled = OnNcMButtonDown(point, m.flags, m.hit);
        break;
    case CM_NCMBUTTONUP:
        handled = OnNcMButtonUp(point, m.flags, m.hit);
        break;
    case CM_KEYDOWN:
        handled = OnKeyDown(m.key, m.flags);
        break;
    case CM_KEYUP:
        handled = OnKeyUp(m.key, m.flags);
        break;
    // Ctrl with a letter types the letter's place in the alphabet: C is 3, V is 22 and X is 24.
    // These three become clipboard commands and do not reach OnChar.
    case CM_CHAR:
        if (m.character == 3)
            handled = OnCopy();
        else if (m.character == 22)
            handled = OnPaste();
        else if (m.character == 24)
            handled = OnCut();
        else
            handled = OnChar(m.character, m.flags);
        break;
    case CM_CAPTURERELEASED:
        handled = OnCaptureReleased();
        break;
    case CM_CAPTUREGAINED:
        OnCaptureGained(ref_ptr<CBaseControl>(m.control));
        return true;
    case CM_CAPTURECANCELLED:
        handled = OnCaptureCancelled();
        break;
    case CM_KILLFOCUS:
        if (m_manager)
            m_manager->SetCaretOwner(nullptr);
        return true;
    // A part flagged m_focusToParent does not keep the focus. The loop climbs while the flag is
    // set and writes the first unflagged ancestor into m.control, where the sender can read it;
    // the caret owner stays untouched. With a flagged A inside a flagged B inside a plain C, the
    // answer is C. A flagged control without a parent takes the focus itself.
    case CM_SETFOCUS:
        if (m_focusToParent) {
            // The whole takes the focus its part was given.
            CBaseControl* whole = this;
            while (whole->m_focusToParent && whole->m_parent.IsValid())
                whole = whole->m_parent.get_raw();
            if (whole != this) {
                m.control = whole;
                return true;
            }
        }
        if (m_manager)
            m_manager->SetCaretOwner(this);
        return true;
    case CM_SETCURSOR:
        handled = OnSetCursor();
        break;
    default:
        break;
    }
    // GeneralRule runs only when handled is false, so a handled message stops here.
    return handled || GeneralRule(m);
}

// Turns the hit code of a press on the frame into a drag: moving, sizing or holding a caption
// button. The state shared with OnDragMessage lives in the manager, except the button look and the
// redirect, which belong to the control.
void CBaseControl::StartDrag(const CControlMessage& m)
{
    if (!m_manager)
        return;
    SDragState& drag = m_manager->GetDragState();
    m_pressedCaptionButton = 0;
    drag.moving = false;
    switch (m.hit) {
    case HT_CAPTION:
        drag.moving = true;
        drag.start = CPoint(m.x, m.y);
        break;
    case HT_CAPTIONBUTTON1:
        m_pressedCaptionButton = 1;
        break;
    case HT_CAPTIONBUTTON2:
        m_pressedCaptionButton = 2;
        break;
    // The buttons are numbered 1, 2 and 4. OnDragMessage compares against the same numbers, so
    // both places must change together.
    case HT_CAPTIONBUTTON3:
        m_pressedCaptionButton = 4;
        break;
    default:
        // The table relies on eight consecutive hit codes in the order left, right, top, top left,
        // top right, bottom, bottom left, bottom right. A step of -1 moves the left or top edge, 1
        // the right or bottom, 0 neither. Offset 4 gives {1, -1}, the top right corner.
        if (m.hit >= HT_LEFT && m.hit <= HT_BOTTOMRIGHT) {
            static const int8_t directions[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {-1, -1},
                                                    {1, -1}, {0, 1}, {-1, 1}, {1, 1}};
            drag.dx = directions[m.hit - HT_LEFT][0];
            drag.dy = directions[m.hit - HT_LEFT][1];
            drag.sizing = true;
            drag.start = CPoint(m.x, m.y);
            // The limits and the starting rectangle are taken once, at the press, and serve the
            // whole drag.
            GetMinMaxInfo(drag.minimum, drag.maximum);
            drag.startRect = m_windowRect;
            const CRect client = CalcClientRect(drag.startRect);
            OnEnterSizeMove(client.GetWidth(), client.GetHeight());
        }
        break;
    }
    // Remembers which button was pressed, because m_pressedCaptionButton changes as the pointer
    // slides off and back.
    drag.pressedButton = m_pressedCaptionButton;
    // A press that started nothing takes neither capture nor redirect. The redirect is set after
    // SetCapture, so whatever that call sends to this control is still dispatched normally.
    if (m_pressedCaptionButton != 0 || drag.moving || drag.sizing) {
        m_manager->SetCapture(this, false);
        m_dragRedirect = CM_DRAG;
    }
}

// Gets everything sent to the control while the redirect is on. Pointer moves advance the drag,
// while a release or a lost capture ends it; other messages are swallowed, since the result is
// true throughout.
bool CBaseControl::OnDragMessage(CControlMessage& m)
{
    if (!m_manager)
        return true;
    SDragState& drag = m_manager->GetDragState();
    if (m.savedCode == CM_MOUSEMOVE) {
        if (drag.moving) {
            // Adding m_clientOrigin turns the client point into a window point, comparable with
            // drag.start. With a start of 40, an origin of 4 and m.x of 46 the window moves right
            // by 10. The next offset is measured from the moved window, so nothing accumulates.
            CRect rect = m_windowRect;
            rect.Offset(CPoint(m.x + m_clientOrigin.x - drag.start.x, m.y + m_clientOrigin.y - drag.start.y));
            MoveWindow(rect);
        } else if (drag.sizing) {
            // The window's own corner may have moved since the press, so its shift is added to
            // measure from the starting rectangle. If the left edge went from 100 to 90 and the
            // pointer is again at window x 2, where it started, the delta is 2 + 90 - 100 - 2 =
            // -10.
            int32_t deltaX = m.x + m_clientOrigin.x + m_windowRect.left - drag.startRect.left - drag.start.x;
            int32_t deltaY = m.y + m_clientOrigin.y + m_windowRect.top - drag.startRect.top - drag.start.y;
            // An axis that is not dragged gets a delta of 0, because the else branches below add
            // to the right and bottom edges for a direction of 0 too.
            if (drag.dx == 0)
                deltaX = 0;
            if (drag.dy == 0)
                deltaY = 0;
            CRect rect = drag.startRect;
            if (drag.dx < 0)
                rect.left += deltaX;
            else
                rect.right += deltaX;
            if (drag.dy < 0)
                rect.top += deltaY;
            else
                rect.bottom += deltaY;
            // The limits apply to the client area, so the window rectangle is converted, clamped
            // and converted back. A width of 50 with limits 80 and 300 becomes 80. If the minimum
            // exceeds the maximum, the maximum wins.
            CRect client = CalcClientRect(rect);
            CPoint size(client.GetWidth(), client.GetHeight());
            size.x = std::min(std::max(size.x, drag.minimum.x), drag.maximum.x);
            size.y = std::min(std::max(size.y, drag.minimum.y), drag.maximum.y);
            OnSizing(size);
            client.right = client.left + size.x;
            client.bottom = client.top + size.y;
            AdjustClientRect(client);
            MoveWindow(client);
        } else {
            int32_t under = 0;
            if (m.hit == HT_CAPTIONBUTTON1)
                under = 1;
            else if (m.hit == HT_CAPTIONBUTTON2)
                under = 2;
            else if (m.hit == HT_CAPTIONBUTTON3)
                under = 4;
            // The button looks pressed only while the pointer is over the one first pressed. After
            // a press on button 2, moving onto button 3 gives 4 against 2, hence 0; moving back
            // gives 2 again.
            m_pressedCaptionButton = under == drag.pressedButton ? under : 0;
        }
    } else if (m.savedCode == CM_LBUTTONUP) {
        // Closes the OnEnterSizeMove of StartDrag, and must come before the sizing flag is
        // cleared.
        if (drag.sizing)
            OnExitSizeMove(m_clientRect.GetWidth(), m_clientRect.GetHeight());
        m_pressedCaptionButton = 0;
        drag.moving = false;
        drag.sizing = false;
        // Released while the redirect still runs: the control's capture
        // released message arrives redirected and is swallowed.
        m_manager->ReleaseCapture();
        m_dragRedirect = 0;
    } else if (m.savedCode == CM_CAPTURECANCELLED || m.savedCode == CM_CAPTURERELEASED) {
        // The capture went without the release reaching the control (the
        // pointer left the window, the window lost the focus, the control
        // was hidden): the drag ends here, or every later message to the
        // control would still be taken for the drag.
        if (drag.sizing)
            OnExitSizeMove(m_clientRect.GetWidth(), m_clientRect.GetHeight());
        // The same reset as after a release, but without ReleaseCapture, since the capture is
        // already gone.
        m_pressedCaptionButton = 0;
        drag.moving = false;
        drag.sizing = false;
        m_dragRedirect = 0;
    }
    return true;
}

} // namespace Engine::Controls
