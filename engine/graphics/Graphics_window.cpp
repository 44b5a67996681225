// The renderer's main window: creation and style, the message pump, the
// window procedure that turns window events into the application's calls,
// and the pointer's shape.
#include "engine/graphics/Graphics.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/input/InputState.h"
#include "engine/platform/Environment.h"

#include <algorithm>

namespace Engine::Graphics {

namespace {
// While inactive the pump waits in slices, so that signals stay prompt.
constexpr int kWaitSliceMs = 100;
} // namespace

Platform::SWindowPlacement CGraphics::ComputeWindowRect(const Platform::SDisplayMode& desktop, const CVideoMode& mode)
{
    Platform::SWindowPlacement placement;
    placement.width = mode.displayWidth;
    placement.height = mode.displayHeight;
    // Never kept above the others, full screen neither: a window manager
    // raises the full-screen window that has the focus over its panels by
    // itself, and one kept above would hide the program the player switches
    // to whenever it is not minimised.
    if (mode.fullScreen) {
        placement.fullscreen = true;
        placement.decorated = false;
    } else {
        // A window as big as the desktop gets no frame.
        placement.decorated = !(mode.displayWidth >= desktop.width && mode.displayHeight >= desktop.height);
    }
    // SDL places the client area itself: the client rectangle is the result.
    if (mode.fullScreen || mode.keepPosition) {
        placement.x = mode.windowX;
        placement.y = mode.windowY;
    } else if (!mode.centre) {
        placement.x = placement.y = 0;
    } else {
        const int e = mode.displayWidth < desktop.width ? (desktop.width - mode.displayWidth) / 2 : 0;
        const int f = mode.displayHeight < desktop.height ? (desktop.height - mode.displayHeight) / 2 : 0;
        placement.x = mode.windowX + e;
        placement.y = mode.windowY + f;
    }
    return placement;
}

bool CGraphics::CreateMainWindow(const char* caption, uint32_t flags)
{
    const Platform::SWindowPlacement placement = ComputeWindowRect(m_desktopMode, m_videoMode);
    m_window = m_windowFactory ? m_windowFactory(caption, placement, flags)
                               : Platform::CreateSystemWindow(caption, placement, flags);
    if (!m_window) {
        CLog::GetInstance().WriteLine("CGraphics::CreateMainWindow() : FAILED : %s",
                                      m_windowFactory ? "no window" : Platform::GetLastWindowError());
        return false;
    }
    m_mouseLeft = false;
    NoteLayoutSize(m_videoMode, placement);
    if (m_windowRecord)
        m_windowRecord->SetWindow(m_window.get());
    return true;
}

void CGraphics::DestroyMainWindow()
{
    if (m_windowRecord && m_windowRecord->GetWindow() == m_window.get())
        m_windowRecord->SetWindow(nullptr);
    m_window.reset();
}

void CGraphics::SetCaption(const char* caption)
{
    if (m_window)
        m_window->SetTitle(caption ? caption : "");
}

void CGraphics::NoteLayoutSize(const CVideoMode& mode, const Platform::SWindowPlacement& placement)
{
    // A full-screen window covers the desktop whatever the display's mode.
    m_layoutWidth = mode.fullScreen ? m_desktopMode.width : placement.width;
    m_layoutHeight = mode.fullScreen ? m_desktopMode.height : placement.height;
}

void CGraphics::ApplyWindowStyle(const CVideoMode& mode)
{
    if (!m_window || m_keepWindowPlacement)
        return;
    const Platform::SWindowPlacement placement = ComputeWindowRect(m_desktopMode, mode);
    NoteLayoutSize(mode, placement);
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    const bool resized = placement.width != width || placement.height != height;
    if (resized)
        BlankWindow();
    m_window->SetPlacement(placement);
    if (resized)
        Platform::StopIfAsked("resize");
}

void CGraphics::OnWindowResized()
{
    int width = 0, height = 0;
    if (m_window)
        m_window->GetClientSize(width, height);
    m_layoutPending = false;
    // The size the window has now, not the event's: a mode change's own
    // resize may come in steps, and only the last one counts.
    if (!m_created || width <= 0 || height <= 0 || (width == m_layoutWidth && height == m_layoutHeight))
        return;
    // A minimised window shows nothing, and a minimised full-screen
    // Direct3D 8 device is lost: no reset, not even back to the old mode,
    // can succeed then. The first frame after it is back lays it out.
    if (m_window->IsMinimized()) {
        m_layoutPending = true;
        return;
    }
    CLog::GetInstance().WriteLine("CGraphics::OnWindowResized() : %dx%d, laid out for %dx%d", width, height,
                                  m_layoutWidth, m_layoutHeight);
    if (m_videoMode.fullScreen)
        TakeWindowAsDesktop(width, height);
    if (!LayOutForWindow())
        return; // the next size event tries again
    m_layoutWidth = width;
    m_layoutHeight = height;
}

void CGraphics::TakeWindowAsDesktop(int width, int height)
{
    // A window manager gives a full-screen window the display's new size
    // (a monitor plugged in, another program's mode change): the picture is
    // laid out for the window as a start at that size lays it out for the
    // desktop.
    m_displayModes.clear();
    EnumVideoModes();
    m_desktopMode.width = width;
    m_desktopMode.height = height;
    // A desktop is among the display's modes, as at a start; a window given
    // a size of no mode (by a program, not the display) is covered as a
    // desktop of that size.
    const bool listed = std::any_of(m_displayModes.begin(), m_displayModes.end(), [&](const auto& mode) {
        return mode.width == width && mode.height == height && mode.bitsPerPixel == m_desktopMode.bitsPerPixel;
    });
    if (!listed && m_desktopMode.bitsPerPixel >= 16)
        m_displayModes.push_back(m_desktopMode);
}

bool CGraphics::LayOutForWindow()
{
    // A size the fit refuses (no mode of it, and no letterbox to scale the
    // picture into) would end the game from inside the back end's change:
    // the picture stays laid out as it was, shown scaled over the window.
    CVideoMode fitted = m_videoMode;
    try {
        AdjustVideoMode(fitted);
    } catch (const CException& e) {
        CLog::GetInstance().WriteLine("CGraphics::OnWindowResized() : %s : the picture stays as it was laid out",
                                      e.GetMessage().c_str());
        return false;
    }
    // The mode change each back end makes, for the same mode at the
    // window's size, with the window left where it is: a window would be
    // put back to the mode's size, where a window resized from outside
    // keeps its size and shows the picture scaled over it.
    m_keepWindowPlacement = true;
    bool changed = false;
    try {
        changed = ChangeVideoMode(m_videoMode);
    } catch (...) {
        m_keepWindowPlacement = false;
        throw;
    }
    m_keepWindowPlacement = false;
    if (!changed)
        CLog::GetInstance().WriteLine("CGraphics::OnWindowResized() : FAILED : the previous mode was kept");
    return changed;
}

// --- message pump -------------------------------------------------------------------------

bool CGraphics::ProcessMessages(bool mayWait)
{
    if (m_closeRequested)
        return true;
    const IGraphicsHost* app = GetApplication();
    for (;;) {
        // Without a window nothing could end a wait: never wait then.
        const bool wait = mayWait && m_window && app && !(app->IsActive() || app->IsJustPaused());
        m_events.clear();
        if (m_window)
            m_window->Poll(m_events, wait, kWaitSliceMs);
        if (m_events.empty()) {
            if (wait)
                continue;
            if (m_layoutPending)
                OnWindowResized();
            return false;
        }
        for (const Platform::SEvent& event : m_events) {
            if (event.type == Platform::EEventType::Quit)
                return true;
            WindowProcedure(event);
            if (m_closeRequested)
                return true;
        }
    }
}

// --- window procedure ---------------------------------------------------------------------

void CGraphics::WindowProcedure(const Platform::SEvent& event)
{
    using Platform::EEventType;
    switch (event.type) {
    case EEventType::Activate:
    case EEventType::Deactivate:
        OnActivation(event.type == EEventType::Activate);
        break;
    case EEventType::Close:
        RequestClose(); // the window stays until the application ends
        break;
    case EEventType::KeyDown:
    case EEventType::KeyUp:
    case EEventType::Char:
    case EEventType::FullscreenToggle:
        DispatchKey(event);
        break;
    case EEventType::Quit:
        break; // the pump's to handle
    case EEventType::Paint:
        OnPaint();
        break;
    case EEventType::Resize:
        OnWindowResized(); // a minimised window's once it is back
        break;
    default:
        DispatchMouse(event);
        break;
    }
}

void CGraphics::OnActivation(bool active)
{
    IGraphicsHost* app = GetApplication();
    const bool fullScreen = m_created && !IsWindowed() && m_window;
    // Shown again at full screen before the application hears of it.
    if (active && fullScreen)
        m_window->Restore();
    // A key's release while another window has the focus never comes
    // here: a key swallowed until its release would swallow its next
    // press too.
    if (!active)
        m_swallowedKeys.clear();
    if (app && active != app->IsActive()) {
        app->OnActivate(active);
        app->Pause(!active);
    }
    // A full-screen game that another program took the focus from gets out
    // of its way: it covers the whole display, and that program would be
    // active but hidden. (An application that stays active whatever the
    // window does, a scripted game, keeps it.)
    if (!active && fullScreen && !(app && app->IsActive()))
        m_window->Minimize();
}

void CGraphics::OnPaint()
{
    // Not left to the next frame: none may come (the focus going at full
    // screen stops them), and what the window system left there would stay.
    m_paintPending = true;
    gFlipBuffers();
}

const SPresentPlan& CGraphics::PlanPresent(bool fresh, bool flipped, EPartScaling scaling)
{
    SPresentRequest request;
    request.fresh = fresh;
    request.flipped = flipped;
    request.scaling = scaling;
    m_changedRects.clear();
    if (CDirtyRects* dirty = GetDirtyRects()) {
        if (fresh)
            dirty->ExtractScreen(m_changedRects);
        request.changed = &m_changedRects;
    }
    request.frameReady = m_frameReady;
    request.paint = m_paintPending;
    request.width = GetScreenWidth();
    request.height = GetScreenHeight();
    request.place = GetViewportInClient();
    if (m_window)
        m_window->GetClientSize(request.clientWidth, request.clientHeight);
    MakePresentPlan(request, m_presentPlan);
    if (m_presentPlan.show == SPresentPlan::Show_Window)
        m_paintPending = false;
    return m_presentPlan;
}

void CGraphics::DispatchKey(const Platform::SEvent& event)
{
    using Platform::EEventType;
    IGraphicsHost* app = GetApplication();
    const bool swallowed = m_swallowedKeys.count(event.key) != 0;
    switch (event.type) {
    case EEventType::KeyDown:
        if (app && !swallowed)
            app->OnKeyDown(event.key);
        break;
    case EEventType::KeyUp:
        if (app && !swallowed)
            app->OnKeyUp(event.key);
        m_swallowedKeys.erase(event.key);
        break;
    case EEventType::Char:
        if (app)
            app->OnChar(event.character);
        break;
    case EEventType::FullscreenToggle:
        if (app)
            app->RequestFullscreenToggle();
        // The Enter press became the toggle, so its release must not reach
        // the application either. Alt's press was passed on: its release is
        // too, or the keyboard state would keep Alt down.
        m_swallowedKeys.insert(event.key);
        break;
    default:
        break;
    }
}

void CGraphics::DispatchMouse(const Platform::SEvent& event)
{
    using Platform::EEventType;
    IGraphicsHost* app = GetApplication();
    const bool captured = m_window && m_window->HasCapture();
    switch (event.type) {
    case EEventType::MouseMove: {
        if (!captured && m_mouseLeft) {
            m_mouseLeft = false;
            if (app)
                app->OnMouseEnter();
        }
        UpdateCursor(false);
        if (app) {
            const Geometry::CPoint p = ClientToLogical(ClientToDisplay(event.x, event.y));
            app->OnMouseMove(std::clamp(p.x, 0, std::max(0, GetScreenWidth() - 1)),
                             std::clamp(p.y, 0, std::max(0, GetScreenHeight() - 1)));
        }
        SetCursorPosition(event.x, event.y);
        break;
    }
    case EEventType::MouseButtonDown:
        if (app)
            app->OnMouseButtonDown(event.button);
        if (m_window)
            m_window->SetCapture(true);
        break;
    case EEventType::MouseButtonUp:
        if (app)
            app->OnMouseButtonUp(event.button);
        if (captured)
            m_window->SetCapture(false);
        break;
    case EEventType::MouseWheel:
        if (app)
            app->OnMouseWheel(event.wheel);
        break;
    case EEventType::MouseEnter:
        UpdateCursor(false); // the application hears of it with the first move
        break;
    case EEventType::MouseLeave:
        m_mouseLeft = true;
        if (app && !captured)
            app->OnMouseLeave();
        break;
    default:
        break;
    }
}

Geometry::CPoint CGraphics::ClientToDisplay(int x, int y) const
{
    int width = 0, height = 0;
    if (m_window)
        m_window->GetClientSize(width, height);
    const int displayWidth = m_videoMode.displayWidth, displayHeight = m_videoMode.displayHeight;
    if (width > 0 && displayWidth > 0 && width != displayWidth)
        x = int(int64_t(x) * displayWidth / width);
    if (height > 0 && displayHeight > 0 && height != displayHeight)
        y = int(int64_t(y) * displayHeight / height);
    return Geometry::CPoint(x, y);
}

Geometry::CPoint CGraphics::DisplayToClient(const Geometry::CPoint& display) const
{
    int width = 0, height = 0;
    if (m_window)
        m_window->GetClientSize(width, height);
    const int displayWidth = m_videoMode.displayWidth, displayHeight = m_videoMode.displayHeight;
    int x = display.x, y = display.y;
    if (width > 0 && displayWidth > 0 && width != displayWidth)
        x = int(int64_t(x) * width / displayWidth);
    if (height > 0 && displayHeight > 0 && height != displayHeight)
        y = int(int64_t(y) * height / displayHeight);
    return Geometry::CPoint(x, y);
}

Geometry::CRect CGraphics::GetViewportInClient() const
{
    const Geometry::CRect& vp = m_videoMode.viewport;
    const int displayWidth = m_videoMode.displayWidth > 0 ? m_videoMode.displayWidth : GetScreenWidth();
    const int displayHeight = m_videoMode.displayHeight > 0 ? m_videoMode.displayHeight : GetScreenHeight();
    if (vp.GetWidth() <= 0 || vp.GetHeight() <= 0 || displayWidth <= 0 || displayHeight <= 0)
        return Geometry::CRect(0, 0, GetScreenWidth(), GetScreenHeight());
    int clientWidth = displayWidth, clientHeight = displayHeight;
    if (m_window)
        m_window->GetClientSize(clientWidth, clientHeight);
    const double sx = double(clientWidth) / displayWidth, sy = double(clientHeight) / displayHeight;
    return Geometry::CRect(int(vp.left * sx + 0.5), int(vp.top * sy + 0.5), int(vp.right * sx + 0.5),
                           int(vp.bottom * sy + 0.5));
}

// --- cursor ---------------------------------------------------------------------------------

Platform::ESystemCursor CGraphics::LoadCursorForShape(int shape)
{
    using Platform::ESystemCursor;
    // Shapes 1 to 14 in order.
    static const ESystemCursor kShapes[] = {
        ESystemCursor::Arrow,       ESystemCursor::IBeam,    ESystemCursor::Wait,     ESystemCursor::Cross,
        ESystemCursor::UpArrow,     ESystemCursor::SizeNWSE, ESystemCursor::SizeNESW, ESystemCursor::SizeWE,
        ESystemCursor::SizeNS,      ESystemCursor::SizeAll,  ESystemCursor::No,       ESystemCursor::Hand,
        ESystemCursor::AppStarting, ESystemCursor::Help,
    };
    if (shape >= 1 && shape <= int(sizeof(kShapes) / sizeof(kShapes[0])))
        return kShapes[shape - 1];
    return ESystemCursor::Arrow; // 15 (hidden over the client area) and unknown shapes
}

void CGraphics::ShowCursor(bool show, bool /*previousShow*/, int shape)
{
    if (m_window)
        m_window->SetCursor(show, LoadCursorForShape(shape));
}

void CGraphics::SetCursorShape(int shape)
{
    m_cursorShape = shape;
    UpdateCursor(false);
}

void CGraphics::UpdateCursor(bool force)
{
    if (!m_windowRecord || !m_window)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    const bool known = m_window->GetCursorPosition(x, y);
    m_window->GetClientSize(width, height);
    const bool inside = known && x >= 0 && y >= 0 && x < width && y < height;
    const IGraphicsHost* app = GetApplication();
    bool show = (app == nullptr || app->GetShowSystemCursor() != 0) ? true : !inside;
    int shape = inside ? m_cursorShape : 1;
    if (inside && shape == 15)
        show = false;
    if (shape != m_lastCursorShape || show != m_lastShow || force) {
        ShowCursor(show, m_lastShow, shape);
        m_lastCursorShape = shape;
        m_lastShow = show;
    }
}

} // namespace Engine::Graphics
