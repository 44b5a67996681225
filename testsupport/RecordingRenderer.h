// Fakes for the tests of everything that draws: a window fed with scripted
// events, a display with a chosen mode list, an application that records its
// window calls and feeds the window-message input drivers, and a renderer
// that records what reaches its device (states, bound textures and every
// draw with the vertices it read). A vertex-buffer lock past the buffer's end
// fails the running test.
#pragma once

#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Graphics::Testing {

struct SWindowLog
{
    std::deque<std::vector<Platform::SEvent>> batches; // one batch per Poll
    std::vector<bool> pollWaits; // the wait flag of every Poll
    Platform::SWindowPlacement placement;
    int cursorX = -1, cursorY = -1;
    int width = 800, height = 600;
    int desktopWidth = 0, desktopHeight = 0; // the size full screen gives the client area (0: none)
    bool capture = false;
    bool cursorShown = true;
    Platform::ESystemCursor cursor = Platform::ESystemCursor::Arrow;
    int cursorCalls = 0;
    bool minimized = false; // iconified
    bool focused = false; // as the system last said, ahead of the events
    // Where the keyboard is when the window does not have it, as the
    // window system says now: with another program unless a test says that
    // nobody has it (a manager on its way from one window to another).
    Platform::CAwayFromFullScreen::EKeyboard keyboardWithout = Platform::CAwayFromFullScreen::EKeyboard::Elsewhere;
    // What the window manager makes of a minimise the window asks for: it
    // carries it out at once (openbox), ignores it (a tiling manager: the
    // window stays at full screen), or carries it out late, when the test
    // lands it (LandMinimise).
    bool ignoresMinimise = false;
    bool minimisesLate = false;
    bool minimiseOutstanding = false; // asked of a manager that minimises late
    // Whether the manager answers a request to catch up (i3 does, openbox
    // not for a window it manages): it answers at the window's next Poll,
    // once it has carried out the minimise asked before it.
    bool answersCatchUp = false;
    int catchUpsAsked = 0; // not answered yet
    // Iconified since the window's last Poll (perhaps shown again since):
    // the window hears of it at its next Poll, as SDL reports it.
    bool iconifiedSincePoll = false;
    // A restore asked for is carried out by the manager before the next
    // Poll, and the window it shows is activated before the one after.
    bool restoreAsked = false;
    bool activationDue = false;
    bool outOfFullScreen = false; // placed at full screen, and not at full screen now
    // "minimize" and "restore" asked for, and "fullscreen" for a full-screen
    // placement that took the window out of full screen and put it back.
    std::vector<std::string> shows;

    // The window manager iconifies the window, which loses the focus (SDL
    // takes it out of full screen as it goes).
    void Iconify()
    {
        minimized = true;
        focused = false;
        outOfFullScreen = placement.fullscreen;
        iconifiedSincePoll = true;
    }
    // ... shows it again from the icon (SDL puts full screen back).
    void ShowAgain()
    {
        minimized = false;
        outOfFullScreen = false;
    }
    // ... carries out the minimise it was asked for late.
    void LandMinimise()
    {
        minimiseOutstanding = false;
        Iconify();
    }
    // ... takes the window out of full screen and gives it another size (a
    // tiling manager, for another window activated beside it), SDL none the
    // wiser.
    void TakeOutOfFullScreen(int w, int h)
    {
        outOfFullScreen = true;
        width = w, height = h;
    }
    // Every PresentPixels: "window " when the whole window was asked for,
    // then the rectangles "(left top right bottom)" of the frame buffer.
    std::vector<std::string> presents;
};

// The window's state away from full screen and what it asks of the window
// are the system window's own (CAwayFromFullScreen); the fake carries out
// the requests on the log as a window manager would.
class CFakeWindow : public Platform::IWindow, private Platform::CAwayFromFullScreen::IAwayWindow
{
public:
    explicit CFakeWindow(SWindowLog& log)
        : m_log(log), m_away(*this, log.placement.fullscreen), m_wasFullScreen(log.placement.fullscreen)
    {}
    void SetTitle(const char*) override {}
    void SetPlacement(const Platform::SWindowPlacement& placement) override
    {
        m_wasFullScreen = m_log.placement.fullscreen;
        m_log.placement = placement;
        m_away.Place(placement.fullscreen);
    }
    void Poll(std::vector<Platform::SEvent>& out, bool wait, int) override
    {
        m_away.EventsHandled();
        if (m_log.activationDue) {
            m_log.activationDue = false;
            m_log.focused = true;
            out.push_back(Activation());
        }
        if (m_log.restoreAsked) {
            m_log.restoreAsked = false;
            m_log.activationDue = true;
            m_log.ShowAgain();
        }
        if (m_log.iconifiedSincePoll) {
            m_log.iconifiedSincePoll = false;
            m_away.Iconified();
        }
        for (; m_log.catchUpsAsked > 0 && !m_log.minimiseOutstanding; --m_log.catchUpsAsked)
            m_away.ManagerCaughtUp();
        m_log.pollWaits.push_back(wait);
        if (m_log.batches.empty())
            return;
        out.insert(out.end(), m_log.batches.front().begin(), m_log.batches.front().end());
        m_log.batches.pop_front();
    }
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
        ++m_log.cursorCalls;
    }
    bool IsMinimized() const override { return m_log.minimized; }
    bool HasFocus() const override { return m_log.focused; }
    Platform::CAwayFromFullScreen::EStepAside StepAsideFromFullScreen() override { return m_away.StepAside(); }
    bool ComeBackToFullScreen() override { return m_away.ComeBack(); }
    bool IsAwayFromFullScreen() const override { return m_away.IsAway(); }
    void SetCapture(bool capture) override { m_log.capture = capture; }
    bool HasCapture() const override { return m_log.capture; }
    void WarpPointer(int x, int y) override
    {
        m_log.cursorX = x;
        m_log.cursorY = y;
    }
    void* GetNativeHandle() const override { return nullptr; }
    bool PresentPixels(const uint32_t*, int, int, int, const Platform::SPresentRect* rects, int count,
                       const Platform::SPresentRect*, bool wholeWindow) override
    {
        std::string present = wholeWindow ? "window" : "";
        for (int i = 0; i < count; ++i) {
            const Platform::SPresentRect& r = rects[i];
            present += (present.empty() ? "(" : " (") + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                std::to_string(r.right) + " " + std::to_string(r.bottom) + ")";
        }
        m_log.presents.push_back(present);
        return false; // no surface
    }

private:
    static Platform::SEvent Activation()
    {
        Platform::SEvent e;
        e.type = Platform::EEventType::Activate;
        return e;
    }
    bool IsIconic() const override { return m_log.minimized; }
    bool HasKeyboardFocus() const override { return m_log.focused; }
    Platform::CAwayFromFullScreen::EKeyboard KeyboardNow() const override
    {
        return m_log.focused ? Platform::CAwayFromFullScreen::EKeyboard::Ours : m_log.keyboardWithout;
    }
    bool IsOverDisplay() const override { return !m_log.minimized && !m_log.outOfFullScreen; }
    bool IsOutOfManagersFullScreen() const override { return m_log.outOfFullScreen; }
    void AskMinimise() override
    {
        m_log.shows.push_back("minimize");
        if (m_log.minimisesLate)
            m_log.minimiseOutstanding = true;
        else if (!m_log.ignoresMinimise)
            m_log.Iconify();
    }
    bool AskManagerToCatchUp() override
    {
        m_log.catchUpsAsked += m_log.answersCatchUp ? 1 : 0;
        return m_log.answersCatchUp;
    }
    void Restore() override
    {
        if (!m_log.minimized)
            return; // SDL restores only what it knows as iconified
        m_log.shows.push_back("restore");
        m_log.restoreAsked = true;
    }
    void PlaceAtFullScreen(bool putBack) override
    {
        if (putBack) {
            m_log.shows.push_back("fullscreen");
            if (m_log.desktopWidth > 0) // SDL gives it the desktop's size at once
                m_log.width = m_log.desktopWidth, m_log.height = m_log.desktopHeight;
        }
        // SDL asks for nothing for a window it counts at full screen.
        if (!m_log.minimized && (putBack || !m_wasFullScreen))
            m_log.outOfFullScreen = false;
        m_wasFullScreen = true;
    }
    void PlaceInWindow() override
    {
        m_log.outOfFullScreen = false;
        m_wasFullScreen = false;
    }

    SWindowLog& m_log;
    Platform::CAwayFromFullScreen m_away;
    bool m_wasFullScreen; // as the last placement found it
};

class CFakeDisplayModes : public Platform::IDisplayModeSource
{
public:
    CFakeDisplayModes(Platform::SDisplayMode desktop, std::vector<Platform::SDisplayMode> modes)
        : m_desktop(desktop), m_modes(std::move(modes))
    {}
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
    CFakeHost() : input(static_cast<IGraphicsHost*>(this))
    {
        input.GetKeyboard().SetDriver(std::make_unique<Input::Drivers::Callback::CKeyboard>());
        input.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
    }
    void OnActivate(bool a) override
    {
        Add(a ? "activate" : "deactivate");
        if (a || !staysActive)
            active = a;
    }
    void Pause(bool p) override { Add(p ? "pause" : "resume"); }
    void OnKeyDown(int key) override
    {
        Add("down " + std::to_string(key)), input.GetKeyboard().GetDriver()->OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Add("up " + std::to_string(key)), input.GetKeyboard().GetDriver()->OnKeyUp(key); }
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
    bool staysActive = false; // a deactivation is heard but changes nothing (a scripted game)
    int showSystemCursor = 0;
};

// Memory vertices whose locks are checked: a lock outside the buffer fails
// the test (and the lock), as a device would write past its memory.
class CRecordingVertexBuffer : public CVertexBuffer
{
public:
    CRecordingVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic)
        : CVertexBuffer(graphics, count, vertexSize, format, dynamic),
          bytes(size_t(count > 0 ? count : 0) * size_t(vertexSize > 0 ? vertexSize : 0))
    {}
    bool Lock(int offset, int size, bool discard) override
    {
        if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > bytes.size()) {
            ADD_FAILURE() << "vertex buffer locked past its end: offset " << offset << " size " << size << " of "
                          << bytes.size() << " bytes";
            return false;
        }
        locks.push_back({offset, size, discard});
        m_locked = bytes.data() + offset;
        return true;
    }
    void Unlock() override { m_locked = nullptr; }
    void* GetData() override { return m_locked; }
    void ReleaseResources() override {}
    void Restore() override {}

    struct SLock
    {
        int offset, size;
        bool discard;
    };
    std::vector<uint8_t> bytes;
    std::vector<SLock> locks;

private:
    uint8_t* m_locked = nullptr;
};

// A vertex as a draw read it, whatever the buffer's layout.
struct SRecordedVertex
{
    float x = 0, y = 0, u = 0, v = 0;
    uint32_t color = 0;
};

struct SRecordedDraw
{
    int type = 0, start = 0, count = 0;
    const CTexture* texture = nullptr; // bound to stage 0 at the draw
    // The render states as the device held them after the draw's flush.
    int blending = -1, blendSource = -1, blendDestination = -1;
    int minFilter = -1, magFilter = -1;
    std::vector<SRecordedVertex> vertices; // the vertices the draw covers
};

// The null renderer with its device calls recorded.
class CRecordingGraphics : public CGraphics_Null
{
public:
    using CGraphics_Null::CGraphics_Null;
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
        sent.push_back("filter " + std::to_string(stage) + " " + std::to_string(mn) + " " + std::to_string(mg) + " " +
                       std::to_string(mp) + " skip " + std::to_string(skip));
    }
    void SetTexture(int stage, CTexture* texture) override
    {
        if (stage == 0)
            boundTexture = texture;
        CGraphics_Null::SetTexture(stage, texture);
    }
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) override
    {
        return ref_ptr<CVertexBuffer>(new CRecordingVertexBuffer(this, count, vertexSize, format, dynamic));
    }
    void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) override
    {
        CGraphics_Null::DrawPrimitives(type, vertices, start, count, indices);
        SRecordedDraw draw;
        draw.type = type, draw.start = start, draw.count = count;
        draw.texture = boundTexture;
        const SRenderStateCache& states = GetRenderStates();
        draw.blending = states.appliedSwitches[Switch_AlphaBlend];
        draw.blendSource = states.appliedBlend[0], draw.blendDestination = states.appliedBlend[1];
        draw.minFilter = states.appliedFilters[0], draw.magFilter = states.appliedFilters[1];
        if (auto* buffer = dynamic_cast<CRecordingVertexBuffer*>(vertices))
            ReadVertices(*buffer, type, start, count, draw.vertices);
        draws.push_back(std::move(draw));
    }
    // Sends what a draw would send and returns it, emptying the record.
    std::vector<std::string> Draw()
    {
        DrawPrimitives(Primitive_Quads, nullptr, 0, 0, nullptr);
        draws.pop_back();
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }

    std::vector<std::string> sent;
    std::vector<SRecordedDraw> draws;
    const CTexture* boundTexture = nullptr;

private:
    static void ReadVertices(const CRecordingVertexBuffer& buffer, int type, int start, int count,
                             std::vector<SRecordedVertex>& out)
    {
        // Vertices per primitive of the types the 2-D paths draw.
        const int per = type == Primitive_Quads ? 4 : type == Primitive_Lines ? 2 : type == Primitive_Triangles ? 3 : 1;
        const uint32_t format = buffer.GetFormat();
        const size_t size = size_t(buffer.GetVertexSize());
        const size_t colorAt = (format & VertexFormat_PositionRHW) ? 16 : 12;
        for (int i = start * per; i < (start + count) * per; ++i) {
            const size_t at = size_t(i) * size;
            if (at + size > buffer.bytes.size()) {
                ADD_FAILURE() << "draw past the vertex buffer's end";
                return;
            }
            const uint8_t* p = buffer.bytes.data() + at;
            SRecordedVertex v;
            std::memcpy(&v.x, p, 4);
            std::memcpy(&v.y, p + 4, 4);
            if (format & VertexFormat_Diffuse)
                std::memcpy(&v.color, p + colorAt, 4);
            if (format & VertexFormat_Tex1) {
                std::memcpy(&v.u, p + colorAt + 4, 4);
                std::memcpy(&v.v, p + colorAt + 8, 4);
            }
            out.push_back(v);
        }
    }
};

// A renderer created on the fake window with the given desktop and modes.
struct SRendererFixture
{
    explicit SRendererFixture(Platform::SDisplayMode desktop = {1024, 768, 60, 32, 0},
                              std::vector<Platform::SDisplayMode> modes = {{800, 600, 60, 32, 0},
                                                                           {1024, 768, 60, 32, 0}})
        : graphics(&host.input)
    {
        window.desktopWidth = desktop.width, window.desktopHeight = desktop.height;
        graphics.SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(desktop, std::move(modes)));
        graphics.SetWindowFactory([this](const char*, const Platform::SWindowPlacement& placement, uint32_t) {
            window.placement = placement;
            return std::make_unique<CFakeWindow>(window);
        });
    }
    bool Create(int width = 800, int height = 600, bool fullScreen = false)
    {
        CVideoMode mode;
        mode.width = width;
        mode.height = height;
        mode.colorBits = 24;
        mode.fullScreen = fullScreen;
        return graphics.Create("test", mode);
    }
    void Queue(std::vector<Platform::SEvent> batch) { window.batches.push_back(std::move(batch)); }

    CFakeHost host;
    SWindowLog window;
    CRecordingGraphics graphics;
};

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
