// The one object through which the application frame drives the controls:
// it owns the desktop, the focus, capture, hover, modal window and caret
// owner (weakly, so a destroyed control never stays focused), the system
// colours and metrics, the timers, a keyboard queue, the posted messages of
// a frame, an input snapshot and the drawing context with the standard
// drawing. Keyboard events are queued by the window calls; ProcessInput and
// DispatchPostedMessages run once per frame tick and Update once per step.
//
// Focus, capture, hover, the modal window, the caret owner and the timers
// never rest on a control that left the tree: a control leaving it lets go
// of all of them (ForgetControl), a focus change re-checks its target after
// the old focus had its say, and each frame lets go of what a hidden or
// detached control still holds (ForgetUnreachable).
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlKeyEvent.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Timer.h"
#include "engine/core/RefPtr.h"
#include "engine/reflection/Point.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CGraphics;
} // namespace Engine::Graphics

namespace Engine::Input {
class CInputState;
}

namespace Engine::Controls {

class CControlsDrawing;
class CDrawContext;
class IClipboard;

constexpr int kSysColorCount = 28;
constexpr int kMetricCount = 14;

enum ESysColor : int
{
    COLOR_SCROLLBAR = 0,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};

enum EMetric : int
{
    METRIC_REPEAT_DELAY = 2, // seconds
    METRIC_REPEAT_INTERVAL = 3, // seconds
    METRIC_CARET_PERIOD = 4, // seconds
    METRIC_CARET_COLOR = 5,
    METRIC_SYMBOL_FONT = 6,
    METRIC_SLIDER_THUMB = 7,
    METRIC_SLIDER_ARROW = 8,
    METRIC_SLIDER_ARROW_THICKNESS = 9,
    METRIC_CAPTION_HEIGHT = 13,
};

// The input of one frame as the routing sees it.
struct CControlsInputState
{
    uint8_t keys[256] = {};
    bool firstFrame = true;
    uint8_t previousButtons[3] = {}; // left, right, middle
    uint8_t buttons[3] = {};
    uint8_t pressed[3] = {};
    uint8_t released[3] = {};
    bool focusLost = false; // the window lost the focus before this frame's buttons changed
    Geometry::CPoint previousPosition;
    Geometry::CPoint position; // logical screen coordinates
    int32_t wheelDelta = 0;
    int32_t wheelTotal = 0;
};

// Why the application takes the capture away.
enum class ECaptureCancel
{
    None, // a control let go of another's capture, or nothing is being cancelled
    PointerLeft, // the pointer left the window: it may come back
    Deactivated, // the window lost the focus
};

// The one caption or frame drag that can run at a time.
struct SDragState
{
    bool moving = false;
    bool sizing = false;
    Geometry::CPoint start;
    Geometry::CRect startRect;
    int32_t dx = 0, dy = 0;
    int32_t pressedButton = 0;
    Geometry::CPoint minimum{64, 0};
    Geometry::CPoint maximum{10000, 10000};
};

class CControlsManager
{
public:
    // Key events delivered per frame; the rest wait for the next.
    static constexpr std::size_t kMaxKeyEvents = 16;
    // Key events kept waiting at most: beyond, presses and characters are
    // refused (see QueueKeyEvent).
    static constexpr std::size_t kMaxQueuedKeyEvents = 4096;

    explicit CControlsManager(Graphics::CGraphics* graphics);
    ~CControlsManager();
    CControlsManager(const CControlsManager&) = delete;
    CControlsManager& operator=(const CControlsManager&) = delete;

    // Creates the desktop over the logical screen (800 x 600 without a
    // renderer) and sets the default colours and metrics.
    bool Init(Graphics::CGraphics* graphics);

    // Queues the event with the modifier flags of that moment. Nothing is
    // dropped while the queue is short; with a frame's worth waiting, a
    // key's auto-repeat (a key-down of a key already down) and the
    // characters it types are dropped, so a flood of repeats does not run
    // on after the key is let go; with kMaxQueuedKeyEvents waiting, a new
    // press (with its release) or character is refused.
    void QueueKeyEvent(const CControlKeyEvent& event);
    const std::deque<CControlKeyEvent>& GetKeyQueue() const { return m_keyQueue; }

    // Takes the frame's input snapshot and posts the keyboard and mouse
    // messages (at most kMaxKeyEvents key events); the first call only takes
    // the snapshot.
    void ProcessInput();
    // Sends the posted messages, the last posted first.
    void DispatchPostedMessages();
    // Caret blink, timers, posted messages, then Update on the whole tree.
    void Update(double time, double step);

    // The input the snapshot is read from: the renderer's window record
    // unless set.
    void SetInputSource(Input::CInputState* input) { m_input = input; }
    const CControlsInputState& GetInputState() const { return m_inputState; }

    // --- focus, capture, hover, modal window, caret ----------------------------
    ref_ptr<CDesktop> GetDesktop() const { return m_desktop; }
    CBaseControl* GetCapture() const { return m_capture.Get(); }
    CBaseControl* GetFocus() const { return m_focus.Get(); }
    CBaseControl* GetHover() const { return m_hover.Get(); }
    CBaseControl* GetModalWindow() const { return m_modalWindow.Get(); }
    CBaseControl* GetCaretOwner() const { return m_caretOwner.Get(); }
    bool HasCapture() const { return m_capture.IsValid(); }
    // The old holder hears 36 when cancelled, else 34; the new one 35.
    void SetCapture(CBaseControl* control, bool cancelled);
    void ReleaseCapture() { SetCapture(nullptr, false); }
    // The application takes the capture away (36 to the holder), telling
    // why through GetCaptureCancel while the holder hears it. A control
    // whose capture went when the pointer left, and that has not taken one
    // since, hears the deactivation too: it may be waiting to take the
    // capture back (a menu). A deactivation, or the pointer leaving, comes
    // after the keys that are still queued: it waits for them (a press among
    // them would take the capture after the cancel and wait for a release
    // that goes to another window; a release among them still ends its
    // press), and after a deactivation the keys held count as let go of, as
    // do the presses a full queue refused (their releases are no longer
    // awaited).
    void CancelCapture(ECaptureCancel cause);
    ECaptureCancel GetCaptureCancel() const { return m_captureCancel; }
    // False when the old focus refuses to lose it or the new one to take it,
    // and when the new one is not in the tree (also when the old focus's
    // handler took it out).
    bool SetFocus(CBaseControl* control);
    void SetHover(CBaseControl* control);
    void SetModalWindow(CBaseControl* control) { m_modalWindow = control; }
    void SetCaretOwner(CBaseControl* control) { m_caretOwner = control; }
    bool IsCaretVisible() const { return m_caretVisible; }
    // The next Update restarts the blink.
    void RestartCaret() { m_caretRestart = true; }
    double GetCaretStartTime() const { return m_caretStartTime; }
    CBaseControl* WindowFromPoint(int32_t x, int32_t y) const;

    // Alive, of this manager, and neither it nor an ancestor closed (a
    // control made without a parent is a tree of its own).
    bool IsInTree(const CBaseControl* control) const;
    // In the tree and visible with all its ancestors.
    bool IsShown(const CBaseControl* control) const;
    // A control leaving the tree: the caret owner, hover (17), capture (34),
    // modal window and focus (37) let go of it and its timers are killed.
    // True when it held the focus.
    bool ForgetControl(CBaseControl* control);

    int32_t GetCursorShape() const { return m_cursorShape; }
    void SetCursorShape(int32_t shape) { m_cursorShape = shape; }

    // --- colours and metrics ----------------------------------------------------
    uint32_t GetSysColor(int index) const { return m_sysColors[index]; }
    void SetSysColor(int index, uint32_t color);
    // Integer, colour and font-slot metrics.
    int32_t GetMetric(int index) const { return m_metrics[index].integer; }
    void SetMetric(int index, int32_t value);
    double GetMetricDouble(int index) const { return m_metrics[index].real; }
    // Metric 6: the font of the frame-control glyphs; nothing sets it by default.
    Graphics::CFont* GetSymbolFont() const { return m_symbolFont; }
    void SetSymbolFont(Graphics::CFont* font) { m_symbolFont = font; }

    // --- timers -----------------------------------------------------------------
    ref_ptr<CTimer> CreateTimer(CBaseControl* owner, double interval);
    void KillTimer(CTimer* timer);
    const std::vector<ref_ptr<CTimer>>& GetTimers() const { return m_timers; }

    // --- posting ----------------------------------------------------------------
    // The target is held weakly: a message whose target died before the
    // dispatch is dropped.
    void PostMessage(CBaseControl* target, const CControlMessage& message);
    size_t GetPostedCount() const { return m_posted.size(); }

    // --- drawing ----------------------------------------------------------------
    // One pass over the tree: the whole desktop, or only the top control's
    // subtree with its siblings hidden; the excluded control is left out.
    void Draw(CBaseControl* top, CBaseControl* excluded);
    Graphics::CGraphics* GetGraphics() const { return m_graphics; }
    CControlsDrawing* GetDrawing() const { return m_drawing.get(); }
    CDrawContext& GetDrawContext() { return *m_drawContext; }
    // Replaces the drawing context (a recording one in tests).
    void SetDrawContext(std::unique_ptr<CDrawContext> context);

    SDragState& GetDragState() { return m_drag; }

    // --- clipboard --------------------------------------------------------------
    // The system clipboard unless one is set; null restores it. Not owned.
    void SetClipboard(IClipboard* clipboard) { m_clipboard = clipboard; }
    IClipboard& GetClipboard() const;

private:
    struct SMetric
    {
        double real = 0;
        int32_t integer = 0;
    };
    struct SPosted
    {
        CControlMessage message;
        weak_ref_ptr<CBaseControl> target;
        // A key event: it goes to whoever takes the keys when it is sent
        // (a key-down of the frame may have moved the capture or the focus).
        bool toKeyboard = false;
        CControlKeyEvent key;
    };

    // The capture or the hover moving to control: the old holder hears it
    // lost, the new one, while alive, that it gained. A handler of either
    // message that moves the slot again has the last word.
    void MoveTracked(weak_ref_ptr<CBaseControl>& slot, CBaseControl* control, int32_t lostCode, int32_t gainedCode);
    // CancelCapture once no queued key comes before it.
    void CancelCaptureNow(ECaptureCancel cause);
    // A queued cancel (not a key), and why.
    static bool IsCaptureCancel(const CControlKeyEvent& event);
    static ECaptureCancel CancelCause(const CControlKeyEvent& event);
    // What a hidden or detached control still holds is let go of: its
    // capture is cancelled (36), its hover left (17), its modal window
    // cleared; a focus there goes to the nearest shown ancestor (within the
    // modal window, when one is shown).
    void ForgetUnreachable();
    CBaseControl* FindFocusFallback(CBaseControl* from) const;
    void TakeSnapshot();
    // Posts the first keys waiting, at most limit of them.
    void PostKeyEvents(size_t limit);
    // The tick began with the window's focus loss (see ProcessInput).
    void DeliverKeysBeforeFocusLoss();
    // The control the keys go to now (the capture holder, else the focus),
    // or null when the modal window shuts the focus out.
    CBaseControl* GetKeyReceiver() const;
    void RouteMouse();
    void QuerySetCursor();
    // Shift, Alt and Ctrl of 256 key states.
    static int32_t GetModifierFlags(const uint8_t* keys);
    // Posts a mouse message; inside: client code and coordinates.
    void PostMouse(CBaseControl* receiver, int32_t clientCode, int32_t nonClientCode, bool inside);
    bool IsInsideClient(CBaseControl* receiver) const;

    Graphics::CGraphics* m_graphics;
    weak_ref_ptr<CBaseControl> m_capture;
    weak_ref_ptr<CBaseControl> m_focus;
    weak_ref_ptr<CBaseControl> m_hover;
    weak_ref_ptr<CBaseControl> m_modalWindow;
    weak_ref_ptr<CBaseControl> m_caretOwner;
    weak_ref_ptr<CBaseControl> m_leftBehind; // lost the capture when the pointer left
    ECaptureCancel m_captureCancel = ECaptureCancel::None;
    double m_caretStartTime = 0;
    bool m_caretRestart = true;
    bool m_caretVisible = false;
    int32_t m_cursorShape = 1;
    ref_ptr<CDesktop> m_desktop;
    uint32_t m_sysColors[kSysColorCount] = {};
    SMetric m_metrics[kMetricCount];
    Graphics::CFont* m_symbolFont = nullptr;
    std::deque<SPosted> m_posted; // a stack: the back is sent first; never moves its records
    CControlsInputState m_inputState;
    Input::CInputState* m_input = nullptr;
    std::unique_ptr<CControlsDrawing> m_drawing;
    std::vector<ref_ptr<CTimer>> m_timers;
    std::deque<CControlKeyEvent> m_keyQueue;
    uint8_t m_keysDown[256] = {}; // by the queued key events
    uint8_t m_refusedDown[256] = {}; // presses refused by a full queue
    bool m_droppingRepeat = false; // the characters of a dropped repeat follow
    std::unique_ptr<CDrawContext> m_drawContext;
    SDragState m_drag;
    IClipboard* m_clipboard = nullptr;
};

} // namespace Engine::Controls
