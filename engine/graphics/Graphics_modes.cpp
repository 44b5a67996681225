// Display modes: the list the system offers, fitting a requested mode to it
// and to the desktop (with letterboxing), the steps back ends share to take
// a mode, and mapping points between the window's client area and the
// logical screen.
#include "engine/graphics/Graphics.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/GraphicsHost.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Engine::Graphics {

namespace {

void LogMode(const char* when, const CVideoMode& mode)
{
    CLog::GetInstance().WriteLine("%s: %dx%dx%d %d Hz %s", when, mode.displayWidth, mode.displayHeight, mode.colorBits,
                                  mode.refreshRate, mode.fullScreen ? "Fullscreen" : "Windowed");
}

bool g_modesLogged = false;

} // namespace

void ReduceRatio(int& w, int& h)
{
    // Magnitudes in 64 bits: sizes come from documents too, and the
    // magnitude of INT_MIN does not fit an int.
    int64_t a = w < 0 ? -int64_t(w) : w, b = h < 0 ? -int64_t(h) : h;
    while (b != 0) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    if (a != 0) {
        w = int(w / a);
        h = int(h / a);
    }
}

namespace {

// The whole desktop as the display, the picture as large as it fits in the
// middle (bars left and right, or above and below).
void LetterboxOnDesktop(const Platform::SDisplayMode& desktop, CVideoMode& mode)
{
    int dw = desktop.width, dh = desktop.height;
    ReduceRatio(dw, dh);
    mode.letterbox = true;
    mode.displayWidth = desktop.width;
    mode.displayHeight = desktop.height;
    mode.aspectWidth = dw;
    mode.aspectHeight = dh;
    // At least a pixel of picture, however small or thin the desktop: an
    // empty viewport would map no point and scale nothing.
    if (int64_t(desktop.width) * mode.height >= int64_t(desktop.height) * mode.width) {
        const int picture = std::max(1, int(int64_t(desktop.height) * mode.width / mode.height));
        const int left = (desktop.width - picture) / 2;
        mode.viewport = Geometry::CRect(left, 0, left + picture, desktop.height);
    } else {
        const int picture = std::max(1, int(int64_t(desktop.width) * mode.height / mode.width));
        const int top = (desktop.height - picture) / 2;
        mode.viewport = Geometry::CRect(0, top, desktop.width, top + picture);
    }
}

} // namespace

void CGraphics::SetDisplayModeSource(std::unique_ptr<Platform::IDisplayModeSource> source)
{
    m_modeSource = std::move(source);
    m_displayModes.clear();
}

void CGraphics::EnumVideoModes()
{
    if (!m_displayModes.empty())
        return;
    CLogSection section("CGraphics::EnumVideoModes()");
    if (!m_modeSource)
        m_modeSource = Platform::CreateSystemDisplayModeSource();
    Platform::SDisplayMode desktop;
    if (!m_modeSource->GetDesktopMode(desktop))
        desktop = Platform::SDisplayMode();
    std::vector<Platform::SDisplayMode> modes = m_modeSource->GetModes();
    // The video system now and then answers with no modes at all while it
    // settles (seen after re-creating the renderer); a second ask gets them.
    if (modes.empty())
        modes = m_modeSource->GetModes();
    for (const Platform::SDisplayMode& mode : modes) {
        if (mode.bitsPerPixel >= 16) {
            m_displayModes.push_back(mode);
            m_displayModes.back().reserved = 0;
        }
    }
    desktop.reserved = 0;
    m_desktopMode = desktop;
    if (!g_modesLogged) {
        g_modesLogged = true;
        LogVideoModes();
    }
}

bool CGraphics::HasDesktop() const
{
    if (m_desktopMode.width > 0 && m_desktopMode.height > 0)
        return true;
    CLog::GetInstance().WriteLine("CGraphics::Create() : No desktop to show a window on");
    return false;
}

void CGraphics::LogVideoModes() const
{
    CLog& log = CLog::GetInstance();
    log.WriteLine("Desktop Video Mode : %dx%dx%d %d Hz", m_desktopMode.width, m_desktopMode.height,
                  m_desktopMode.bitsPerPixel, m_desktopMode.refreshRate);
    CLogSection section("Available Video Modes");
    const size_t n = m_displayModes.size();
    const size_t rows = (n + 3) / 4;
    for (size_t r = 0; r < rows; ++r) {
        std::string line;
        for (size_t c = 0; c < 4; ++c) {
            const size_t i = r + c * rows;
            if (i >= n)
                continue;
            const Platform::SDisplayMode& m = m_displayModes[i];
            if (c > 0)
                line += ", ";
            line += FormatString("%4dx%4dx%d %3d Hz", m.width, m.height, m.bitsPerPixel, m.refreshRate).c_str();
        }
        log.WriteLine("%s", line.c_str());
    }
}

void CGraphics::FitVideoMode(const Platform::SDisplayMode& desktop, CVideoMode& mode, bool letterboxAllowed)
{
    int dw = desktop.width, dh = desktop.height, lw = mode.width, lh = mode.height;
    ReduceRatio(dw, dh);
    ReduceRatio(lw, lh);
    // Only with sizes to compare: a zero side would divide by zero.
    const bool comparable = lh > 0 && dh > 0 && mode.height > 0;
    if (letterboxAllowed && mode.fullScreen && comparable && (dh * lw / lh < dw || lw < lh * dw / dh)) {
        mode.letterbox = true;
        mode.displayWidth = desktop.width;
        mode.displayHeight = desktop.height;
        mode.aspectWidth = dw;
        mode.aspectHeight = dh;
        const int picture = std::max(1, int(int64_t(desktop.height) * mode.width / mode.height));
        const int left = (desktop.width - picture) / 2;
        mode.viewport = Geometry::CRect(left, 0, left + picture, desktop.height);
        return;
    }
    mode.letterbox = false;
    mode.displayWidth = mode.width;
    mode.displayHeight = mode.height;
    mode.aspectWidth = lw;
    mode.aspectHeight = lh;
    mode.viewport = Geometry::CRect(0, 0, mode.width, mode.height);
}

void CGraphics::AdjustVideoMode(CVideoMode& mode)
{
    if (mode.forceWindowed)
        mode.fullScreen = false;
    if (mode.forceFullScreen)
        mode.fullScreen = true;
    CLogSection section("CGraphics::AdjustVideoMode");
    if (IGraphicsHost* app = GetApplication())
        app->SelectBestVideoMode(mode);
    FitVideoMode(m_desktopMode, mode, m_letterboxAllowed && SupportsLetterbox());
    LogMode("Before", mode);
    if (mode.displayWidth > m_desktopMode.width || mode.displayHeight > m_desktopMode.height)
        mode.fullScreen = true;
    if (mode.fullScreen) {
        int wanted = mode.colorBits > 16 ? 32 : 16;
        int refresh = mode.refreshRate;
        bool sizeListed = false, depthListed = false;
        int lastDepth = -1;
        for (const Platform::SDisplayMode& m : m_displayModes) {
            if (m.width != mode.displayWidth || m.height != mode.displayHeight)
                continue;
            sizeListed = true;
            lastDepth = m.bitsPerPixel;
            depthListed = depthListed || m.bitsPerPixel == wanted;
        }
        if (!depthListed)
            wanted = sizeListed ? lastDepth : -1;
        int highest = -1;
        for (const Platform::SDisplayMode& m : m_displayModes)
            if (m.width == mode.displayWidth && m.height == mode.displayHeight && m.bitsPerPixel == wanted)
                highest = std::max(highest, m.refreshRate);
        if (uint32_t(refresh) > uint32_t(highest)) // -1 is no limit
            refresh = highest;
        const bool desktopUsable = m_desktopMode.width > 0 && m_desktopMode.height > 0 &&
            m_desktopMode.bitsPerPixel >= 16 && mode.width > 0 && mode.height > 0;
        if (highest == -1 && desktopUsable && m_letterboxAllowed && SupportsLetterbox()) {
            // No mode of the picture's size, but the back end shows full
            // screen as a desktop-sized window: the picture stays full
            // screen, scaled into the desktop, down into one smaller than
            // the picture (a display switched to a small mode, a window
            // manager's odd size).
            LetterboxOnDesktop(m_desktopMode, mode);
            wanted = m_desktopMode.bitsPerPixel >= 24 ? 32 : 16;
            highest = m_desktopMode.refreshRate;
            if (uint32_t(refresh) > uint32_t(highest))
                refresh = highest;
        }
        if (highest == -1) {
            if (mode.displayWidth < m_desktopMode.width && mode.displayHeight < m_desktopMode.height) {
                mode.forceFullScreen = false;
                mode.forceWindowed = true;
                mode.fullScreen = false;
            } else {
                throw CException(
                    FormatString("Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode %dx%dx%d",
                                 mode.displayWidth, mode.displayHeight, wanted));
            }
        }
        mode.colorBits = uint32_t(wanted) < 24u ? 16 : 24;
        mode.alphaBits = wanted == 32 ? 8 : 0;
        if (mode.fullScreen)
            mode.refreshRate = refresh;
    } else {
        mode.colorBits = m_desktopMode.bitsPerPixel >= 24 ? 24 : 16;
        mode.alphaBits = m_desktopMode.bitsPerPixel == 32 ? 8 : 0;
    }
    LogMode("After", mode);
}

bool CGraphics::TakeCreationMode(const CVideoMode& mode)
{
    EnumVideoModes();
    if (!HasDesktop())
        return false;
    m_videoMode = mode;
    m_videoMode.forceFullScreen = m_videoMode.forceWindowed = false;
    AdjustVideoMode(m_videoMode);
    return true;
}

uint64_t CGraphics::BeginModeChange(const CVideoMode& requested)
{
    CVideoMode mode = requested;
    AdjustVideoMode(mode);
    const uint64_t start = StopwatchNow();
    m_modeChangeLostTextures = ReleaseDeviceObjectsLostByReset();
    m_videoMode = mode;
    ApplyWindowStyle(m_videoMode);
    return start;
}

void CGraphics::FinishModeChange(uint64_t since)
{
    ResetDirtyRects();
    m_frameReady = false;
    RestoreDeviceObjects(1);
    AfterDeviceRestore(m_modeChangeLostTextures);
    RestoreDeviceObjects(0);
    m_modeChangeLostTextures = false;
    ShiftStopwatch(since);
}

uint64_t CGraphics::StopwatchNow()
{
    CStopwatch& timer = CStopwatch::GetInstance();
    return timer.IsRunning() ? timer.GetElapsedMicroseconds() : 0;
}

void CGraphics::ShiftStopwatch(uint64_t since)
{
    CStopwatch& timer = CStopwatch::GetInstance();
    if (timer.IsRunning()) {
        const uint64_t now = timer.GetElapsedMicroseconds();
        if (now > since)
            timer.ShiftStart(now - since);
    }
}

int CGraphics::GetRefreshRate() const
{
    // Full screen covers the desktop without switching the display, so the
    // desktop's rate holds in both states. Rates outside what displays run
    // at are reports of "unknown" (some X servers give 0 or 1).
    const int hz = m_desktopMode.refreshRate;
    return hz >= 24 && hz <= 500 ? hz : 60;
}

Geometry::CPoint CGraphics::ClientToLogical(const Geometry::CPoint& client) const
{
    const Geometry::CRect& vp = m_videoMode.viewport;
    const int64_t w = vp.GetWidth(), h = vp.GetHeight();
    // An empty viewport (no mode yet) maps nothing: the point stays as it is.
    const int x = w != 0 ? int(m_videoMode.width * int64_t(client.x - vp.left) / w) : client.x;
    const int y = h != 0 ? int(m_videoMode.height * int64_t(client.y - vp.top) / h) : client.y;
    return Geometry::CPoint(x, y);
}

Geometry::CPoint CGraphics::LogicalToClient(const Geometry::CPoint& logical) const
{
    const Geometry::CRect& vp = m_videoMode.viewport;
    const int64_t w = vp.GetWidth(), h = vp.GetHeight();
    const int x = m_videoMode.width != 0 ? int(w * logical.x / m_videoMode.width + vp.left) : logical.x;
    const int y = m_videoMode.height != 0 ? int(h * logical.y / m_videoMode.height + vp.top) : logical.y;
    return Geometry::CPoint(x, y);
}

} // namespace Engine::Graphics
