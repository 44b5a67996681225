// A controls manager with a recording drawing context, fed by an input state
// whose window-message drivers the test drives; and a control that logs the
// messages its handlers receive and can be given a frame and a hit test.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Controls::Testing {

// Window styles and DirectInput key codes the tests share.
constexpr uint32_t kTop = CS_VISIBLE;
constexpr uint32_t kChild = CS_CHILD | CS_VISIBLE;
// Adds the tab stop to kChild; tests use it for controls that are meant to take the keyboard
// focus.
constexpr uint32_t kTab = CS_CHILD | CS_VISIBLE | CS_TABSTOP;
constexpr int kEscape = 1, kBackspace = 14, kTabKey = 15, kEnter = 28, kSpace = 57, kHome = 199, kUp = 200,
              kPageUp = 201, kLeft = 203, kRight = 205, kEnd = 207, kDown = 208, kPageDown = 209;

using Geometry::CPoint;
using Geometry::CRect;

// Handlers write to the log first and then answer from `handles`, so a message is recorded whether
// or not the control claims it. With `handles` empty, the logging handlers answer false.
class CLogControl : public CBaseControl
{
public:
    explicit CLogControl(std::vector<std::string>* log = nullptr, const char* name = "c") : m_log(log), m_name(name) {}

    // Frame thickness on each side; zero by default.
    CRect frame;
    // Hit code by window coordinates; client everywhere by default.
    std::function<int32_t(int32_t, int32_t)> hitTest;
    // Codes whose first handler answers true.
    std::vector<int32_t> handles;
    int sizeCalls = 0;
    CPoint minimum{-1, -1};

    // Grows the rectangle outwards by the frame, turning a client rectangle into a window one.
    // With a frame of (2, 3, 4, 5), a client of (0, 0, 100, 50) becomes (-2, -3, 104, 55).
    void AdjustClientRect(CRect& rect) override
    {
        rect.left -= frame.left, rect.top -= frame.top;
        rect.right += frame.right, rect.bottom += frame.bottom;
    }
    int32_t HitTestNonClient(int32_t x, int32_t y) override { return hitTest ? hitTest(x, y) : HT_CLIENT; }
    // A negative minimum.x, the default, leaves the caller's limits alone. Only x is tested, so
    // setting y by itself has no effect, and the maximum is never changed.
    void GetMinMaxInfo(CPoint& min, CPoint& /*max*/) override
    {
        if (minimum.x >= 0)
            min = minimum;
    }
    void OnSize(int32_t, int32_t) override { ++sizeCalls; }

    bool OnCommand(int32_t id, int32_t) override { return Log("command " + std::to_string(id), CM_COMMAND); }
    bool OnMouseEnter() override { return Log("enter", CM_MOUSEENTER); }
    bool OnMouseLeave() override { return Log("leave", CM_MOUSELEAVE); }
    bool OnCaptureGained(ref_ptr<CBaseControl>) override { return Log("capture gained", CM_CAPTUREGAINED); }
    bool OnCaptureReleased() override { return Log("capture released", CM_CAPTURERELEASED); }
    bool OnCaptureCancelled() override { return Log("capture cancelled", CM_CAPTURECANCELLED); }
    // Copy, paste and cut answer under CM_CHAR like a plain character, so one CM_CHAR entry in
    // `handles` claims all four.
    bool OnCopy() override { return Log("copy", CM_CHAR); }
    bool OnPaste() override { return Log("paste", CM_CHAR); }
    bool OnCut() override { return Log("cut", CM_CHAR); }
    bool OnChar(int32_t c, int32_t) override { return Log("char " + std::to_string(c), CM_CHAR); }
    bool OnKeyDown(int32_t key, int32_t flags) override { return Log(Key("keydown", key, flags), CM_KEYDOWN); }
    bool OnKeyUp(int32_t key, int32_t flags) override { return Log(Key("keyup", key, flags), CM_KEYUP); }
    bool OnLButtonDown(CPoint p, int32_t, int32_t h) override { return Mouse("ldown", p, h, CM_LBUTTONDOWN); }
    bool OnLButtonUp(CPoint p, int32_t, int32_t h) override { return Mouse("lup", p, h, CM_LBUTTONUP); }
    bool OnRButtonDown(CPoint p, int32_t, int32_t h) override { return Mouse("rdown", p, h, CM_RBUTTONDOWN); }
    bool OnRButtonUp(CPoint p, int32_t, int32_t h) override { return Mouse("rup", p, h, CM_RBUTTONUP); }
    bool OnNcLButtonDown(CPoint p, int32_t, int32_t h) override { return Mouse("ncldown", p, h, CM_NCLBUTTONDOWN); }
    bool OnNcLButtonUp(CPoint p, int32_t, int32_t h) override { return Mouse("nclup", p, h, CM_NCLBUTTONUP); }
    bool OnMouseMove(CPoint p, int32_t, int32_t h) override { return Mouse("move", p, h, CM_MOUSEMOVE); }
    bool OnNcMouseMove(CPoint p, int32_t, int32_t h) override { return Mouse("ncmove", p, h, CM_NCMOUSEMOVE); }
    // Timer messages are logged here. The result of Log is dropped, and the message goes on to the
    // base class in either case.
    bool OnMessage(CControlMessage& message) override
    {
        if (message.code == CM_TIMER)
            Log("timer", 0);
        return CBaseControl::OnMessage(message);
    }

private:
    bool Handles(int32_t code) const
    {
        for (int32_t c : handles)
            if (c == code)
                return true;
        return false;
    }
    // An entry is the control's name, a space and the event, such as "c enter". A null log skips
    // the writing but not the answer.
    bool Log(const std::string& what, int32_t code)
    {
        if (m_log)
            m_log->push_back(m_name + " " + what);
        return Handles(code);
    }
    // Gives entries such as "c ldown 5,7 hit 1": the point as the handler received it, then the
    // hit code.
    bool Mouse(const char* what, const CPoint& p, int32_t hit, int32_t code)
    {
        return Log(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " hit " +
                       std::to_string(hit),
                   code);
    }
    // Flags appear only when they are not zero: "keydown 28", but "keydown 28 flags 1".
    static std::string Key(const char* what, int32_t key, int32_t flags)
    {
        return std::string(what) + " " + std::to_string(key) + (flags ? " flags " + std::to_string(flags) : "");
    }

    // Borrowed: the vector must live as long as a control that may still log to it.
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Tests push events into the drivers or the key queue, then call Frame to let the controls see
// them. Whatever was drawn can be read back through `drawing`.
struct SControlsFixture
{
    SControlsFixture()
    {
        // The drivers go in first, because Keyboard() and Mouse() cast whatever driver is
        // installed to these exact types.
        input.GetKeyboard().SetDriver(std::make_unique<Input::Drivers::Callback::CKeyboard>());
        input.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
        manager.SetInputSource(&input);
        auto recording = std::make_unique<CRecordingDrawContext>();
        // The raw pointer has to be taken before the move, which leaves `recording` null.
        drawing = recording.get();
        manager.SetDrawContext(std::move(recording));
        manager.Init(nullptr);
        Frame(); // the first frame only takes the snapshot
    }

    Input::Drivers::Callback::CKeyboard& Keyboard()
    {
        // The cast is unchecked. It holds only while the driver installed by the constructor is
        // still in place.
        return static_cast<Input::Drivers::Callback::CKeyboard&>(*input.GetKeyboard().GetDriver());
    }
    Input::Drivers::Callback::CMouse& Mouse()
    {
        return static_cast<Input::Drivers::Callback::CMouse&>(*input.GetMouse().GetDriver());
    }

    // One frame tick: input, routing, dispatch.
    void Frame()
    {
        // The order matters: the devices are refreshed before the manager reads them, and messages
        // posted during routing are delivered within the same frame.
        input.Update();
        manager.ProcessInput();
        manager.DispatchPostedMessages();
    }
    void MoveTo(int x, int y)
    {
        Mouse().OnMove(x, y);
        Frame();
    }
    // Press and release get a frame each, so the manager sees the button down before it sees it
    // up.
    void Click(int x, int y, int button = 0)
    {
        Mouse().OnMove(x, y);
        Mouse().OnButtonDown(button);
        Frame();
        Mouse().OnButtonUp(button);
        Frame();
    }
    // Only queues the event; controls see nothing until the next Frame.
    void Key(int kind, int key, char16_t character = 0) { manager.QueueKeyEvent({kind, key, character}); }
    // A key as the application's window calls give it: to the keyboard
    // driver and to the controls' queue.
    void KeyDown(int key)
    {
        // The driver keeps the key held across later frames, which is how a test holds Shift while
        // it sends other keys. No frame is run here.
        Keyboard().OnKeyDown(key);
        Key(CControlKeyEvent::KeyDown, key);
    }
    void KeyUp(int key)
    {
        Keyboard().OnKeyUp(key);
        Key(CControlKeyEvent::KeyUp, key);
    }

    // A control created under the parent (the desktop when null); the log
    // starts empty.
    ref_ptr<CLogControl> Make(CBaseControl* parent, const char* name, CRect rect, uint32_t style, CRect frame = CRect())
    {
        ref_ptr<CLogControl> control(new CLogControl(&log, name));
        // Set before Create, so that a client rectangle asked for during creation already counts
        // the frame.
        control->frame = frame;
        control->Create(&manager, parent ? parent : manager.GetDesktop().get_raw(), rect.left, rect.top,
                        rect.GetWidth(), rect.GetHeight(), name, style, 0);
        // Drops what creation logged. The log is shared, so earlier entries of other controls go
        // too.
        log.clear();
        return control;
    }

    std::vector<std::string> log; // outlives the controls, which log while the manager closes them
    // Declared before the manager, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the input state goes last of the two.
    Input::CInputState input;
    CControlsManager manager{nullptr};
    // Owned by the manager; valid until the manager drops or replaces its drawing context.
    CRecordingDrawContext* drawing = nullptr;
};

} // namespace Engine::Controls::Testing
