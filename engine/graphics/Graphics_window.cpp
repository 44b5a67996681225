// The renderer's main window: creation and style, what the window's events
// ask of the renderer (layout, paint, full screen left and taken again; the
// application's window procedure in engine/app calls these), the pointer's
// place on the logical screen and its shape.
#include "engine/graphics/Graphics.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/input/InputState.h"
#include "engine/platform/Environment.h"

#include <algorithm>

namespace Engine::Graphics {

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
    // The size the window has now, not the event's: a mode change's own
    // resize may come in steps, and only the last one counts.
    if (m_window)
        m_window->GetClientSize(width, height);
    m_layoutPending = false;
    // While the player is away from the full-screen game (until
    // ReturnToFullScreen), the sizes the window passes through lay nothing
    // out: a manager iconifies it, or tiles it beside the program the
    // player went to, and a layout for that size would be made (a device
    // reset, the textures loaded again) only to be made again on the way
    // back. A size the manager gives the window while the player is in the
    // game is laid out.
    if (m_created && m_window && m_window->IsAwayFromFullScreen()) {
        m_layoutPending = true;
        return;
    }
    if (!m_created || width <= 0 || height <= 0 || (width == m_layoutWidth && height == m_layoutHeight))
        return;
    // A minimised window shows nothing, and a Direct3D 8 device that lost
    // itself with the window (a real one at full screen; the translation
    // never does) refuses every reset, even back to the old mode. It is
    // laid out once the pump's events are handled after it is back
    // (LayOutPendingSize).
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
    // (a monitor plugged in, another program's mode change), or a size of
    // its own choosing (a tile, a window it took out of full screen): the
    // picture is laid out for the window as a start at that size lays it
    // out for the desktop. The display's modes are the window's only while
    // it covers the display: a mode of the picture's size shown in a tile
    // would be stretched over it.
    m_displayModes.clear();
    EnumVideoModes();
    if (width != m_desktopMode.width || height != m_desktopMode.height)
        m_displayModes.clear();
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

// --- the window's side of its events ---------------------------------------------------
// The application's window procedure (engine/app) decides what each event
// means and calls these; none of them reads an event.

bool CGraphics::IsShownAtFullScreen() const
{
    return m_created && !IsWindowed() && m_window;
}

void CGraphics::ReturnToFullScreen()
{
    if (!IsShownAtFullScreen())
        return;
    const bool minimised = m_window->IsMinimized();
    // The window decides whether it must be placed again: a window manager
    // that carried the minimise out shows it again, one that ignored it (a
    // tiling manager) left it out of full screen, and it may have gone to
    // an icon and back before the events were read.
    if (!m_window->ComeBackToFullScreen()) {
        CLog::GetInstance().WriteLine("CGraphics::ReturnToFullScreen() : at full screen still : nothing placed");
        return;
    }
    CLog::GetInstance().WriteLine("CGraphics::ReturnToFullScreen() : %s : placed at full screen again",
                                  minimised ? "minimised" : "not minimised");
    // The sizes the window passed through while away were not laid out.
    // Back at full screen it covers the display again: the picture needs
    // laying out only when the display itself changed meanwhile.
    if (!m_layoutPending)
        return;
    Platform::SDisplayMode desktop;
    if (m_modeSource && m_modeSource->GetDesktopMode(desktop) && desktop.width == m_layoutWidth &&
        desktop.height == m_layoutHeight)
        m_layoutPending = false;
}

void CGraphics::StepAsideFromFullScreen()
{
    if (!IsShownAtFullScreen())
        return;
    using EStepAside = Platform::CAwayFromFullScreen::EStepAside;
    switch (m_window->StepAsideFromFullScreen()) {
    case EStepAside::FocusBack:
        CLog::GetInstance().WriteLine("CGraphics::StepAsideFromFullScreen() : the focus is back : nothing asked");
        break;
    case EStepAside::OwnRequest:
        CLog::GetInstance().WriteLine(
            "CGraphics::StepAsideFromFullScreen() : the window manager moved the focus for a request of the window's "
            "own : nothing asked");
        break;
    case EStepAside::NobodyHasIt:
        CLog::GetInstance().WriteLine(
            "CGraphics::StepAsideFromFullScreen() : no program has the keyboard : nothing asked until one has it");
        break;
    case EStepAside::Minimised:
        CLog::GetInstance().WriteLine("CGraphics::StepAsideFromFullScreen() : minimised already : nothing asked");
        break;
    case EStepAside::MinimiseLanding:
        CLog::GetInstance().WriteLine(
            "CGraphics::StepAsideFromFullScreen() : its own minimise is landing, and is undone : nothing asked");
        break;
    case EStepAside::AskMinimise:
        CLog::GetInstance().WriteLine("CGraphics::StepAsideFromFullScreen() : the window is asked to minimise");
        break;
    case EStepAside::NotAtFullScreen:
        break;
    }
}

Geometry::CPoint CGraphics::PointerToScreen(int x, int y) const
{
    const Geometry::CPoint p = ClientToLogical(ClientToDisplay(x, y));
    return Geometry::CPoint(std::clamp(p.x, 0, std::max(0, GetScreenWidth() - 1)),
                            std::clamp(p.y, 0, std::max(0, GetScreenHeight() - 1)));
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
