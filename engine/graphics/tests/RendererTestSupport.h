// Fakes for the renderer tests: a window fed with scripted events, a display
// with a chosen mode list, an application that records its window calls and
// feeds the window-message input drivers, and a renderer that records what
// reaches its device.
#pragma once

#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Graphics::Testing {

// The state behind a fake window, kept apart from it because the renderer gets the window from a
// factory while the test still has to script events and read results.
struct SWindowLog
{
    std::deque<std::vector<Platform::SEvent>> batches; // one batch per Poll
    std::vector<bool> pollWaits; // the wait flag of every Poll
    Platform::SWindowPlacement placement;
    int cursorX = -1, cursorY = -1;
    int width = 800, height = 600;
    bool capture = false;
    bool cursorShown = true;
    Platform::ESystemCursor cursor = Platform::ESystemCursor::Arrow;
    int cursorCalls = 0;
};

class CFakeWindow : public Platform::IWindow
{
public:
    // Only a reference is kept, so the log must outlive the window.
    explicit CFakeWindow(SWindowLog& log) : m_log(log) {}
    void SetTitle(const char*) override {}
    void SetPlacement(const Platform::SWindowPlacement& placement) override { m_log.placement = placement; }
    // Appends the oldest batch to out without clearing it, and returns at once even when asked to
    // wait. With no batch queued, out stays as it was, but the wait flag is still recorded.
    void Poll(std::vector<Platform::SEvent>& out, bool wait, int) override
    {
        m_log.pollWaits.push_back(wait);
        if (m_log.batches.empty())
            return;
        out.insert(out.end(), m_log.batches.front().begin(), m_log.batches.front().end());
        m_log.batches.pop_front();
    }
    // Succeeds even at the initial -1, -1, which lies outside the client area; a test that needs
    // the cursor inside must set it.
    bool GetCursorPosition(int& x, int& y) const override
    {
        x = m_log.cursorX;
        y = m_log.cursorY;
        return true;
    }
    void GetClientSize(int& width, int& height) const override
    {
        width = m_log.width;
        height = m_log.height;
    }
    void SetCursor(bool show, Platform::ESystemCursor cursor) override
    {
        m_log.cursorShown = show;
        m_log.cursor = cursor;
        // Counts repeated calls with equal arguments too, so a test can tell whether the cursor is
        // set needlessly.
        ++m_log.cursorCalls;
    }
    void SetCapture(bool capture) override { m_log.capture = capture; }
    bool HasCapture() const override { return m_log.capture; }
    void* GetNativeHandle() const override { return nullptr; }

private:
    SWindowLog& m_log;
};

class CFakeDisplayModes : public Platform::IDisplayModeSource
{
public:
    CFakeDisplayModes(Platform::SDisplayMode desktop, std::vector<Platform::SDisplayMode> modes)
        : m_desktop(desktop), m_modes(std::move(modes))
    {}
    // Reports the desktop given at construction and cannot fail, so the failure path of a caller
    // is not reached with this fake.
    bool GetDesktopMode(Platform::SDisplayMode& mode) override
    {
        mode = m_desktop;
        return true;
    }
    std::vector<Platform::SDisplayMode> GetModes() override { return m_modes; }

private:
    Platform::SDisplayMode m_desktop;
    std::vector<Platform::SDisplayMode> m_modes;
};

// Records the calls as short texts ("down 28", "toggle", "move 0 599"...)
// and feeds the window-message drivers as the application frame does.
class CFakeHost : public IGraphicsHost
{
public:
    // The drivers must be in place before the first key or mouse call, because the handlers below
    // use GetDriver() without a null check. The 800 x 600 clip size agrees with the client size
    // SWindowLog starts with.
    CFakeHost() : input(static_cast<IGraphicsHost*>(this))
    {
        input.GetKeyboard().SetDriver(std::make_unique<Input::Drivers::Callback::CKeyboard>());
        input.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
    }
    // Besides recording, this sets the flag that IsActive returns; Pause leaves that flag alone.
    void OnActivate(bool a) override { Add(a ? "activate" : "deactivate"), active = a; }
    void Pause(bool p) override { Add(p ? "pause" : "resume"); }
    void OnKeyDown(int key) override
    {
        // The text is added before the driver runs, so the call stays on record ahead of anything
        // the driver might cause.
        Add("down " + std::to_string(key)), input.GetKeyboard().GetDriver()->OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Add("up " + std::to_string(key)), input.GetKeyboard().GetDriver()->OnKeyUp(key); }
    // Records the character's number, not its glyph: 'A' gives "char 65". No driver is fed.
    void OnChar(char16_t c) override { Add("char " + std::to_string(int(c))); }
    void OnMouseWheel(int d) override { Add("wheel " + std::to_string(d)), input.GetMouse().GetDriver()->OnWheel(d); }
    void OnMouseButtonDown(int b) override
    {
        Add("bdown " + std::to_string(b)), input.GetMouse().GetDriver()->OnButtonDown(b);
    }
    void OnMouseButtonUp(int b) override
    {
        Add("bup " + std::to_string(b)), input.GetMouse().GetDriver()->OnButtonUp(b);
    }
    void OnMouseMove(int x, int y) override
    {
        Add("move " + std::to_string(x) + " " + std::to_string(y));
        input.GetMouse().GetDriver()->OnMove(x, y);
    }
    void OnMouseLeave() override { Add("leave"); }
    void OnMouseEnter() override { Add("enter"); }
    void RequestFullscreenToggle() override { Add("toggle"); }
    // The comma operator records first and then yields true, so creation is not refused by the
    // host.
    bool OnGraphicsCreate() override { return Add("create"), true; }
    void OnGraphicsWindowCreate() override { Add("window"); }
    void OnGraphicsDestroy() override { Add("destroy"); }
    void OnGraphicsRestored() override { Add("restored"); }
    bool IsActive() const override { return active; }
    bool IsJustPaused() const override { return false; }
    int GetShowSystemCursor() const override { return showSystemCursor; }

    void Add(const std::string& call) { calls.push_back(call); }

    Input::CInputState input;
    std::vector<std::string> calls;
    bool active = true;
    // Returned by GetShowSystemCursor; tests change it directly.
    int showSystemCursor = 0;
};

// The null renderer with its device calls recorded.
class CRecordingGraphics : public CGraphics_Null
{
public:
    using CGraphics_Null::CGraphics_Null;
    // This and the two overrides below only record and do not call the base class. Tests compare
    // the texts literally, so a change of wording or order here breaks them.
    void gSwitch(int index, bool on) override
    {
        sent.push_back("switch " + std::to_string(index) + (on ? " on" : " off"));
    }
    void SetDeviceBlendFunc(int s, int d, int skip) override
    {
        sent.push_back("blend " + std::to_string(s) + " " + std::to_string(d) + " skip " + std::to_string(skip));
    }
    void SetTextureFilter(int stage, int mn, int mg, int mp, int skip) override
    {
        // The order is stage, min, mag, mip, then the bits of the filters that need no sending: 1
        // for min, 2 for mag, 4 for mip.
        sent.push_back("filter " + std::to_string(stage) + " " + std::to_string(mn) + " " + std::to_string(mg) + " " +
                       std::to_string(mp) + " skip " + std::to_string(skip));
    }
    // Sends what a draw would send and returns it, emptying the record.
    std::vector<std::string> Draw()
    {
        // A draw with no vertices is enough, since the pending states are sent on the way to it.
        DrawPrimitives(Primitive_Quads, nullptr, 0, 0, nullptr);
        std::vector<std::string> out;
        // Swapping with an empty vector hands over the record and clears it in one step.
        out.swap(sent);
        return out;
    }

    std::vector<std::string> sent;
};

// A renderer created on the fake window with the given desktop and modes.
struct SRendererFixture
{
    explicit SRendererFixture(Platform::SDisplayMode desktop = {1024, 768, 60, 32, 0},
                              std::vector<Platform::SDisplayMode> modes = {{800, 600, 60, 32, 0},
                                                                           {1024, 768, 60, 32, 0}})
        : graphics(&host.input)
    {
        graphics.SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(desktop, std::move(modes)));
        // The factory captures this, so the fixture must stay where it was built; a copy or move
        // would leave the lambda pointing at the old object. The placement is noted here as well,
        // since the window records only later SetPlacement calls.
        graphics.SetWindowFactory([this](const char*, const Platform::SWindowPlacement& placement, uint32_t) {
            window.placement = placement;
            return std::make_unique<CFakeWindow>(window);
        });
    }
    // Kept out of the constructor so that a test can change the window log or queue events before
    // the renderer starts.
    bool Create(int width = 800, int height = 600, bool fullScreen = false)
    {
        CVideoMode mode;
        mode.width = width;
        mode.height = height;
        mode.colorBits = 24;
        mode.fullScreen = fullScreen;
        return graphics.Create("test", mode);
    }
    // Each call adds one batch, and each Poll takes one, so events that must arrive together
    // belong in the same call.
    void Queue(std::vector<Platform::SEvent> batch) { window.batches.push_back(std::move(batch)); }

    CFakeHost host;
    SWindowLog window;
    // Declared last and so destroyed first: the renderer points into host, and its window refers
    // to the log.
    CRecordingGraphics graphics;
};

// Copies key into button, wheel and character as well, so one argument serves every event type.
// Only the field that belongs to the type is meaningful: a wheel value of -120 also leaves 65416
// in character.
inline Platform::SEvent Event(Platform::EEventType type, int key = 0, int x = 0, int y = 0)
{
    Platform::SEvent e;
    e.type = type;
    e.key = key;
    e.x = x;
    e.y = y;
    e.button = key;
    e.wheel = key;
    e.character = char16_t(key);
    return e;
}

} // namespace Engine::Graphics::Testing
