#include "engine/controls/ControlsManager.h"

#include "engine/controls/Clipboard.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/InputState.h"
#include "engine/platform/Keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

constexpr uint32_t kDefaultColors[kSysColorCount] = {
    0xFFC8D0D4, 0xFFA56E3A, 0xFF6A240A, 0xFF808080, 0xFFC8D0D4, 0xFFFFFFFF, 0xFF000000,
    0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFC8D0D4, 0xFFC8D0D4, 0xFF808080, 0xFF6A240A,
    0xFFFFFFFF, 0xFFC8D0D4, 0xFF808080, 0xFF808080, 0xFF000000, 0xFFC8D0D4, 0xFFFFFFFF,
    0xFF404040, 0xFFC8D0D4, 0xFF000000, 0xFFE1FFFF, 0xFFB5B5B5, 0xFF800000, 0xFFF0CAA6,
};

// The screen the desktop covers before a renderer exists.
constexpr int32_t kFallbackWidth = 800;
constexpr int32_t kFallbackHeight = 600;

} // namespace

// --- timers ---------------------------------------------------------------------------------

CTimer::CTimer(CControlsManager* manager, CBaseControl* owner, double interval)
    : m_manager(manager), m_owner(owner), m_interval(interval)
{}

CTimer::~CTimer() = default;

// --- construction ---------------------------------------------------------------------------

CControlsManager::CControlsManager(Graphics::CGraphics* graphics)
    : m_graphics(graphics), m_drawing(std::make_unique<CStdControlsDrawing>(this)),
      m_drawContext(std::make_unique<CDrawContext>(graphics))
{}

CControlsManager::~CControlsManager()
{
    if (m_desktop.IsValid())
        m_desktop->Close();
    m_posted.clear();
    m_timers.clear();
    m_keyQueue.clear();
}

bool CControlsManager::Init(Graphics::CGraphics* graphics)
{
    if (graphics)
        m_graphics = graphics;
    m_desktop = new CDesktop;
    m_focus = m_desktop.get_raw();
    m_modalWindow = nullptr;
    int32_t width = m_graphics ? m_graphics->GetScreenWidth() : 0;
    int32_t height = m_graphics ? m_graphics->GetScreenHeight() : 0;
    if (width <= 0 || height <= 0)
        width = kFallbackWidth, height = kFallbackHeight;
    m_desktop->Create(this, nullptr, 0, 0, width, height, "", CS_VISIBLE, -1);

    const double seconds[5] = {0.5, 0.04, 0.5, 0.04, 0.4};
    for (int i = 0; i < 5; ++i)
        m_metrics[i].real = seconds[i];
    const int32_t integers[kMetricCount] = {0, 0, 0, 0, 0, int32_t(0xFF000000), 0, 16, 16, 16, 20, 20, 10, 18};
    for (int i = 5; i < kMetricCount; ++i)
        m_metrics[i].integer = integers[i];
    m_symbolFont = nullptr;
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), m_sysColors);
    return true;
}

void CControlsManager::SetDrawContext(std::unique_ptr<CDrawContext> context)
{
    if (context)
        m_drawContext = std::move(context);
}

void CControlsManager::Draw(CBaseControl* top, CBaseControl* excluded)
{
    if (!m_desktop.IsValid())
        return;
    if (top) {
        if (!(top->GetStyle() & CS_VISIBLE))
            return;
        m_desktop->MarkForRedraw(false);
        top->MarkForRedraw(true);
        if (const ref_ptr<CBaseControl> parent = top->GetParent()) {
            for (int i = 0; i < parent->GetChildCount(); ++i) {
                if (parent->GetChild(i).get_raw() != top)
                    parent->GetChild(i)->SetHiddenFromDrawing(true);
            }
        }
    } else {
        m_desktop->MarkForRedraw(true);
    }
    if (excluded)
        excluded->SetHiddenFromDrawing(true);
    CDrawContext& context = *m_drawContext;
    context.ClearClipStack();
    context.SetClipEnabled(false);
    const CRect desktop = m_desktop->GetWindowRect();
    context.PushClipRect(desktop.GetTopLeft(), desktop);
    context.SetState(context.GetOrigin(), desktop, true);
    context.SetParentOrigin(CPoint());
    m_desktop->Draw(context);
}

void CControlsManager::SetSysColor(int index, uint32_t color)
{
    if (index >= 0 && index < kSysColorCount)
        m_sysColors[index] = color;
}

void CControlsManager::SetMetric(int index, int32_t value)
{
    // The double metrics are only read.
    if (index >= METRIC_CARET_COLOR && index < kMetricCount)
        m_metrics[index].integer = value;
}

// --- keyboard queue and posting ------------------------------------------------------------

void CControlsManager::QueueKeyEvent(const CControlKeyEvent& event)
{
    CControlKeyEvent queued = event;
    const bool keyEvent = queued.kind == CControlKeyEvent::KeyDown || queued.kind == CControlKeyEvent::KeyUp;
    const bool known = keyEvent && queued.key >= 0 && queued.key < 256;
    bool repeat = false, wasDown = false;
    if (known) {
        wasDown = m_keysDown[queued.key] != 0;
        repeat = queued.kind == CControlKeyEvent::KeyDown && wasDown;
        m_keysDown[queued.key] = queued.kind == CControlKeyEvent::KeyDown ? 1 : 0;
    }
    queued.flags = GetModifierFlags(m_keysDown);

    // A backlog of auto-repeats would run on after the key is let go.
    if (keyEvent) {
        m_droppingRepeat = repeat && m_keyQueue.size() >= kMaxKeyEvents;
        if (m_droppingRepeat)
            return;
    } else if (m_droppingRepeat) {
        return; // what the dropped repeat typed
    }
    if (known && queued.kind == CControlKeyEvent::KeyUp && m_refusedDown[queued.key]) {
        m_refusedDown[queued.key] = 0; // the controls never saw this key go down
        return;
    }
    // A flood: no more presses or characters, only the releases of keys
    // the controls saw go down.
    if (m_keyQueue.size() >= kMaxQueuedKeyEvents && !(queued.kind == CControlKeyEvent::KeyUp && wasDown)) {
        if (known && queued.kind == CControlKeyEvent::KeyDown && !repeat)
            m_refusedDown[queued.key] = 1;
        return;
    }
    m_keyQueue.push_back(queued);
}

void CControlsManager::PostMessage(CBaseControl* target, const CControlMessage& message)
{
    m_posted.emplace_back();
    m_posted.back().message = message;
    m_posted.back().message.target = target;
    m_posted.back().target = target;
}

void CControlsManager::DispatchPostedMessages()
{
    // Keys that cannot be delivered when their turn comes (a key of the
    // batch moved the focus out of the modal window) wait for the next
    // frame, and with them the keys after them.
    std::vector<CControlKeyEvent> waiting;
    while (!m_posted.empty()) {
        // A message of the batch may have closed the control a later one
        // names: it is dropped instead of reaching freed memory or a
        // control out of the tree. (The record is read in place: copying a
        // weak reference to a dead control would touch the dead object.)
        CControlMessage message = m_posted.back().message;
        ref_ptr<CBaseControl> target(m_posted.back().target.Get());
        const bool toKeyboard = m_posted.back().toKeyboard;
        const CControlKeyEvent key = m_posted.back().key;
        m_posted.pop_back();
        if (toKeyboard && IsCaptureCancel(key)) {
            if (waiting.empty())
                CancelCaptureNow(CancelCause(key));
            else
                waiting.push_back(key);
            continue;
        }
        if (toKeyboard) {
            target = waiting.empty() ? GetKeyReceiver() : nullptr;
            if (!target) {
                waiting.push_back(key);
                continue;
            }
        }
        if (target && IsInTree(target.get_raw())) {
            message.target = target.get_raw();
            SendMessage(target.get_raw(), message);
        }
    }
    m_keyQueue.insert(m_keyQueue.begin(), waiting.begin(), waiting.end());
}

// --- focus, capture, hover ------------------------------------------------------------------

void CControlsManager::MoveTracked(weak_ref_ptr<CBaseControl>& slot, CBaseControl* control, int32_t lostCode,
                                   int32_t gainedCode)
{
    if (control == slot.Get())
        return;
    const ref_ptr<CBaseControl> old = slot.Lock();
    if (old) {
        CControlMessage lost;
        lost.code = lostCode;
        lost.control = control;
        SendMessage(old.get_raw(), lost);
        // Its handler handed the slot on (a menu the cancel closed, whose
        // owner opens another in reply): that later move stands, and its
        // holder has heard of it.
        if (CBaseControl* now = slot.Get(); now && now != old.get_raw())
            return;
    }
    // The old holder's handler may have taken the new one out of the tree.
    if (control && !IsInTree(control))
        control = nullptr;
    slot = control;
    // Set before it hears: a holder that hands the slot on in reply keeps
    // that move.
    if (control) {
        CControlMessage gained;
        gained.code = gainedCode;
        gained.control = control;
        SendMessage(control, gained);
    }
}

void CControlsManager::SetCapture(CBaseControl* control, bool cancelled)
{
    if (control)
        m_leftBehind = nullptr;
    MoveTracked(m_capture, control, cancelled ? CM_CAPTURECANCELLED : CM_CAPTURERELEASED, CM_CAPTUREGAINED);
}

bool CControlsManager::IsCaptureCancel(const CControlKeyEvent& event)
{
    return event.kind == CControlKeyEvent::Deactivation || event.kind == CControlKeyEvent::PointerLeft;
}

ECaptureCancel CControlsManager::CancelCause(const CControlKeyEvent& event)
{
    return event.kind == CControlKeyEvent::Deactivation ? ECaptureCancel::Deactivated : ECaptureCancel::PointerLeft;
}

void CControlsManager::CancelCapture(ECaptureCancel cause)
{
    // A button a key holds is let go of by that key's release, which came
    // before this and waits in the queue: the cancel waits behind it.
    if (cause == ECaptureCancel::PointerLeft && !m_keyQueue.empty()) {
        CControlKeyEvent left;
        left.kind = CControlKeyEvent::PointerLeft;
        m_keyQueue.push_back(left);
        return;
    }
    if (cause == ECaptureCancel::Deactivated) {
        // Their releases go to another window: also those of the presses a
        // full queue refused, whose releases would otherwise be dropped
        // when the keys are next pressed here. The queue is filtered as
        // the keys arrive, so the keys that came before this point were
        // filtered under the old flags, and the later ones start afresh.
        std::fill(std::begin(m_keysDown), std::end(m_keysDown), uint8_t(0));
        std::fill(std::begin(m_refusedDown), std::end(m_refusedDown), uint8_t(0));
        m_droppingRepeat = false;
        if (!m_keyQueue.empty()) {
            CControlKeyEvent deactivation;
            deactivation.kind = CControlKeyEvent::Deactivation;
            m_keyQueue.push_back(deactivation);
            return;
        }
    }
    CancelCaptureNow(cause);
}

void CControlsManager::CancelCaptureNow(ECaptureCancel cause)
{
    ref_ptr<CBaseControl> holder(m_capture.Get());
    const bool held = holder.IsValid();
    if (!held && cause == ECaptureCancel::Deactivated)
        holder = m_leftBehind.Lock();
    m_leftBehind = nullptr;
    if (!holder || !IsInTree(holder.get_raw()))
        return;
    const ECaptureCancel outer = m_captureCancel;
    m_captureCancel = cause;
    if (held) {
        SetCapture(nullptr, true);
    } else {
        CControlMessage cancelled;
        cancelled.code = CM_CAPTURECANCELLED;
        SendMessage(holder.get_raw(), cancelled);
    }
    m_captureCancel = outer;
    // Unless its handler took the capture again or went away.
    if (cause == ECaptureCancel::PointerLeft && !m_capture.IsValid() && IsInTree(holder.get_raw()))
        m_leftBehind = holder.get_raw();
}

bool CControlsManager::SetFocus(CBaseControl* control)
{
    if (control == m_focus.Get())
        return true;
    if (control && !IsInTree(control))
        return false;
    const ref_ptr<CBaseControl> old = m_focus.Lock();
    if (old) {
        CControlMessage lost;
        lost.code = CM_KILLFOCUS;
        lost.control = control;
        if (!SendMessage(old.get_raw(), lost))
            return false;
        // Losing the focus may close what was to take it (a drop-down list
        // closing takes its own parts along): the focus then stays where
        // that handler left it.
        if (control && !IsInTree(control))
            return false;
    }
    if (control) {
        CControlMessage gained;
        gained.code = CM_SETFOCUS;
        gained.control = control;
        if (!SendMessage(control, gained) || (gained.control && !IsInTree(gained.control))) {
            if (old && IsInTree(old.get_raw())) {
                CControlMessage back;
                back.code = CM_SETFOCUS;
                back.control = old.get_raw();
                SendMessage(old.get_raw(), back);
            }
            return false;
        }
        m_focus = gained.control;
        return true;
    }
    m_focus = nullptr;
    return true;
}

void CControlsManager::SetHover(CBaseControl* control)
{
    MoveTracked(m_hover, control, CM_MOUSELEAVE, CM_MOUSEENTER);
}

CBaseControl* CControlsManager::WindowFromPoint(int32_t x, int32_t y) const
{
    return m_desktop.IsValid() ? m_desktop->ChildFromPoint(x, y) : nullptr;
}

bool CControlsManager::IsInTree(const CBaseControl* control) const
{
    if (!control || !control->IsAlive() || control->GetManager() != this)
        return false;
    // Closing cuts the links upwards: a control still linked to a closed
    // ancestor is on its way out too.
    for (const CBaseControl* c = control; c; c = c->m_parent.get_raw()) {
        if (c->m_destroyed)
            return false;
    }
    return true;
}

bool CControlsManager::IsShown(const CBaseControl* control) const
{
    return IsInTree(control) && control->IsVisible(true);
}

bool CControlsManager::ForgetControl(CBaseControl* control)
{
    if (!control)
        return false;
    const ref_ptr<CBaseControl> hold(control->IsAlive() ? control : nullptr);
    if (m_caretOwner.Get() == control)
        m_caretOwner = nullptr;
    if (m_hover.Get() == control)
        SetHover(nullptr);
    if (m_capture.Get() == control)
        SetCapture(nullptr, false);
    if (m_modalWindow.Get() == control)
        m_modalWindow = nullptr;
    bool heldFocus = false;
    if (m_focus.Get() == control) {
        heldFocus = true;
        SetFocus(nullptr);
    }
    // Its timers would keep it alive and ticking out of the tree.
    for (size_t i = m_timers.size(); i-- > 0;) {
        if (m_timers[i]->GetOwner() == control) {
            m_timers[i]->ReleaseOwner();
            m_timers.erase(m_timers.begin() + std::ptrdiff_t(i));
        }
    }
    return heldFocus;
}

CBaseControl* CControlsManager::FindFocusFallback(CBaseControl* from) const
{
    CBaseControl* modal = m_modalWindow.Get();
    if (modal && !IsShown(modal))
        modal = nullptr;
    if (IsInTree(from)) {
        for (ref_ptr<CBaseControl> c = from->GetParent(); c; c = c->GetParent()) {
            if (modal && !c->IsInside(modal))
                break;
            if (IsShown(c.get_raw()))
                return c.get_raw();
        }
    }
    return modal ? modal : m_desktop.get_raw();
}

void CControlsManager::ForgetUnreachable()
{
    if (m_caretOwner.IsValid() && !IsInTree(m_caretOwner.Get()))
        m_caretOwner = nullptr;
    if (m_modalWindow.IsValid() && !IsInTree(m_modalWindow.Get()))
        m_modalWindow = nullptr;
    if (CBaseControl* capture = m_capture.Get(); capture && !IsShown(capture))
        SetCapture(nullptr, true);
    if (CBaseControl* hover = m_hover.Get(); hover && !IsShown(hover))
        SetHover(nullptr);
    if (CBaseControl* focus = m_focus.Get(); focus && !IsShown(focus)) {
        const ref_ptr<CBaseControl> hold(focus);
        if (!SetFocus(FindFocusFallback(focus)) && !IsInTree(m_focus.Get()))
            m_focus = nullptr; // a detached focus that refuses to go
    }
}

// --- timers -----------------------------------------------------------------------------------

ref_ptr<CTimer> CControlsManager::CreateTimer(CBaseControl* owner, double interval)
{
    ref_ptr<CTimer> timer(new CTimer(this, owner, interval));
    m_timers.push_back(timer);
    return timer;
}

void CControlsManager::KillTimer(CTimer* timer)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [timer](const ref_ptr<CTimer>& t) { return t.get_raw() == timer; });
    if (it != m_timers.end())
        m_timers.erase(it);
}

// --- per frame -------------------------------------------------------------------------------

void CControlsManager::TakeSnapshot()
{
    Input::CInputState* input = m_input ? m_input : (m_graphics ? m_graphics->GetWindowRecord() : nullptr);
    CControlsInputState& s = m_inputState;
    if (!input) {
        s.firstFrame = false;
        s.focusLost = false;
        s.previousPosition = s.position;
        std::memcpy(s.previousButtons, s.buttons, sizeof(s.buttons));
        return;
    }
    std::memcpy(s.keys, input->GetKeyboard().GetKeys(), sizeof(s.keys));
    const Input::CMouseState& mouse = input->GetMouse();
    s.focusLost = mouse.TickBeganWithFocusLoss();
    const CPoint position(mouse.GetX(), mouse.GetY());
    for (int i = 0; i < 3; ++i) {
        s.buttons[i] = mouse.IsButtonDown(i);
        s.previousButtons[i] = s.firstFrame ? s.buttons[i] : mouse.WasButtonDown(i);
    }
    s.previousPosition = s.firstFrame ? position : s.position;
    s.position = position;
    s.wheelDelta = mouse.GetWheelDelta();
    s.wheelTotal = mouse.GetWheelTotal();
}

int32_t CControlsManager::GetModifierFlags(const uint8_t* k)
{
    namespace Key = Platform::Key;
    int32_t flags = 0;
    if (k[Key::LShift] || k[Key::RShift])
        flags |= MOD_SHIFT;
    if (k[Key::LAlt] || k[Key::RAlt])
        flags |= MOD_ALT;
    if (k[Key::LControl] || k[Key::RControl])
        flags |= MOD_CTRL;
    return flags;
}

void CControlsManager::ProcessInput()
{
    const bool first = m_inputState.firstFrame;
    ForgetUnreachable();
    TakeSnapshot();
    if (first) {
        m_inputState.firstFrame = false;
        return;
    }
    CControlsInputState& s = m_inputState;
    // A press this manager took before the focus went was cut off there: its
    // release, now, went to another window and must not complete a click.
    if (s.focusLost)
        DeliverKeysBeforeFocusLoss();
    PostKeyEvents(kMaxKeyEvents);
    for (int i = 0; i < 3; ++i) {
        s.released[i] = s.previousButtons[i] && !s.buttons[i];
        s.pressed[i] = s.buttons[i] && !s.previousButtons[i];
    }
    RouteMouse();
    QuerySetCursor();
}

CBaseControl* CControlsManager::GetKeyReceiver() const
{
    CBaseControl* capture = m_capture.Get();
    CBaseControl* focus = m_focus.Get();
    CBaseControl* modal = m_modalWindow.Get();
    if (!capture && modal && (!focus || !focus->IsInside(modal)))
        return nullptr;
    CBaseControl* receiver = capture ? capture : focus;
    return IsInTree(receiver) ? receiver : nullptr;
}

void CControlsManager::DeliverKeysBeforeFocusLoss()
{
    // The keys that came before the focus went act before the cut, whatever
    // the tick they fall into: a button a key pressed in the last tick
    // before, released just before the focus went, still clicks. Their queue
    // holds the loss in its order (CancelCapture), and cuts there. Beyond a
    // frame's share, or with no control to take them, they wait and their
    // mark cuts again after them; the mouse needs the cut before this tick's
    // buttons are routed all the same.
    const auto mark = std::find_if(m_keyQueue.begin(), m_keyQueue.end(), [](const CControlKeyEvent& event) {
        return event.kind == CControlKeyEvent::Deactivation;
    });
    const size_t count = size_t(mark - m_keyQueue.begin()) + 1;
    if (mark != m_keyQueue.end() && count <= kMaxKeyEvents && GetKeyReceiver()) {
        PostKeyEvents(count);
        DispatchPostedMessages();
    }
    CancelCaptureNow(ECaptureCancel::Deactivated);
}

void CControlsManager::PostKeyEvents(size_t limit)
{
    if (!GetKeyReceiver()) {
        // Keys wait for a receiver; a deactivation before them need not.
        while (!m_keyQueue.empty() && IsCaptureCancel(m_keyQueue.front())) {
            const ECaptureCancel cause = CancelCause(m_keyQueue.front());
            m_keyQueue.pop_front();
            CancelCaptureNow(cause);
        }
        return;
    }
    // Posted messages are sent newest first, so the keys are posted newest
    // first: several characters typed within one frame reach the control in
    // the order they were typed, and a key's release never precedes its press.
    // Beyond a frame's share the keys wait for the next frame.
    const size_t count = std::min(m_keyQueue.size(), limit);
    for (size_t i = count; i-- > 0;) {
        const CControlKeyEvent& event = m_keyQueue[i];
        CControlMessage message;
        message.flags = event.flags;
        if (event.kind == CControlKeyEvent::KeyDown) {
            message.code = CM_KEYDOWN;
            message.key = event.key;
        } else if (event.kind == CControlKeyEvent::KeyUp) {
            message.code = CM_KEYUP;
            message.key = event.key;
        } else {
            message.code = CM_CHAR;
            message.character = event.character;
        }
        m_posted.emplace_back();
        m_posted.back().message = message;
        m_posted.back().toKeyboard = true;
        m_posted.back().key = event;
    }
    m_keyQueue.erase(m_keyQueue.begin(), m_keyQueue.begin() + std::ptrdiff_t(count));
}

bool CControlsManager::IsInsideClient(CBaseControl* receiver) const
{
    if (receiver == m_capture.Get())
        return true;
    CRect client = receiver->GetClientRect();
    const CRect screen = receiver->GetScreenRect();
    client.Offset(screen.GetTopLeft() + receiver->GetClientOrigin());
    return client.Contains(m_inputState.position);
}

void CControlsManager::PostMouse(CBaseControl* receiver, int32_t clientCode, int32_t nonClientCode, bool inside)
{
    const CRect screen = receiver->GetScreenRect();
    const CPoint window = m_inputState.position - screen.GetTopLeft();
    CControlMessage message;
    message.code = inside ? clientCode : nonClientCode;
    const CPoint at = inside ? window - receiver->GetClientOrigin() : window;
    message.x = at.x;
    message.y = at.y;
    message.flags = GetModifierFlags(m_inputState.keys);
    message.hit = receiver->HitTestNonClient(window.x, window.y);
    PostMessage(receiver, message);
}

void CControlsManager::RouteMouse()
{
    const CControlsInputState& s = m_inputState;
    const ref_ptr<CBaseControl> target(WindowFromPoint(s.position.x, s.position.y));
    if (!target)
        return;
    CBaseControl* modal = m_modalWindow.Get();
    if (!m_capture.IsValid() && modal && !target->IsInside(modal))
        return;

    if (CBaseControl* capture = m_capture.Get())
        SetHover(target.get_raw() == capture ? capture : nullptr);
    else
        SetHover(target.get_raw());

    static const int32_t kDown[3] = {CM_LBUTTONDOWN, CM_RBUTTONDOWN, CM_MBUTTONDOWN};
    static const int32_t kUp[3] = {CM_LBUTTONUP, CM_RBUTTONUP, CM_MBUTTONUP};
    static const int32_t kNcDown[3] = {CM_NCLBUTTONDOWN, CM_NCRBUTTONDOWN, CM_NCMBUTTONDOWN};
    static const int32_t kNcUp[3] = {CM_NCLBUTTONUP, CM_NCRBUTTONUP, CM_NCMBUTTONUP};

    if (target.get_raw() == m_focus.Get() || m_capture.IsValid()) {
        CBaseControl* capture = m_capture.Get();
        const ref_ptr<CBaseControl> receiver(capture ? capture : target.get_raw());
        const bool inside = IsInsideClient(receiver.get_raw());
        for (int i = 0; i < 3; ++i) {
            if (s.released[i])
                PostMouse(receiver.get_raw(), kUp[i], kNcUp[i], inside);
        }
    }

    if (s.pressed[0] || s.pressed[1] || s.pressed[2]) {
        if (m_focus.Get() != target.get_raw())
            SetFocus(target.get_raw());
        // The focus change may have closed or hidden it.
        if (IsShown(target.get_raw())) {
            const bool inside = IsInsideClient(target.get_raw());
            for (int i = 0; i < 3; ++i) {
                if (s.pressed[i])
                    PostMouse(target.get_raw(), kDown[i], kNcDown[i], inside);
            }
        }
    }

    if (s.position != s.previousPosition && (IsShown(target.get_raw()) || m_capture.IsValid())) {
        CBaseControl* capture = m_capture.Get();
        CBaseControl* receiver = capture ? capture : target.get_raw();
        PostMouse(receiver, CM_MOUSEMOVE, CM_NCMOUSEMOVE, IsInsideClient(receiver));
    }
}

void CControlsManager::QuerySetCursor()
{
    const CPoint& p = m_inputState.position;
    ref_ptr<CBaseControl> c(WindowFromPoint(p.x, p.y));
    while (c.IsValid()) {
        CBaseControl* modal = m_modalWindow.Get();
        if (modal && !c->IsInside(modal))
            break;
        if (c->IsVisible(true)) {
            CControlMessage query;
            query.code = CM_SETCURSOR;
            if (SendMessage(c.get_raw(), query))
                break;
        }
        c = c->GetParent();
    }
}

void CControlsManager::Update(double time, double step)
{
    if (m_caretRestart) {
        m_caretRestart = false;
        m_caretStartTime = time;
    }
    if (m_caretOwner.IsValid()) {
        const double period = m_metrics[METRIC_CARET_PERIOD].real;
        m_caretVisible = period <= 0 || std::fmod(time - m_caretStartTime, period) <= period * 0.67;
    }
    // A tick may create or kill timers: walk a copy, skipping killed ones.
    const std::vector<ref_ptr<CTimer>> timers = m_timers;
    for (const ref_ptr<CTimer>& timer : timers) {
        if (std::find(m_timers.begin(), m_timers.end(), timer) == m_timers.end())
            continue;
        if (!IsInTree(timer->GetOwner())) {
            // Made for a control already out of the tree.
            timer->ReleaseOwner();
            KillTimer(timer.get_raw());
            continue;
        }
        if (timer->GetLastTick() == 0) {
            timer->SetLastTick(time);
        } else if (time >= timer->GetLastTick() + timer->GetInterval()) {
            timer->SetLastTick(time);
            CControlMessage tick;
            tick.code = CM_TIMER;
            tick.timer = timer.get_raw();
            SendMessage(timer->GetOwner(), tick);
        }
    }
    DispatchPostedMessages();
    if (m_desktop.IsValid())
        m_desktop->UpdateTree(time, step);
}

IClipboard& CControlsManager::GetClipboard() const
{
    return m_clipboard ? *m_clipboard : GetSystemClipboard();
}

} // namespace Engine::Controls
