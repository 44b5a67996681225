// The standard application's video mode: the start-up mode from the
// defaults, the config and Settings.xml, and the choice of a full-screen
// mode within the application's size and aspect limits.
#include "engine/app/StdApplication.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

void CStdApplication::InitVideo()
{
    Graphics::CVideoMode mode;
    mode.width = m_windowWidth;
    mode.height = m_windowHeight;
    CSettings settings;
    ReadSettingsXml(settings);
    mode.verticalSync = m_verticalSync;
    mode.fullScreen = true;
    mode.colorBits = 16;
    mode.refreshRate = 85;
    ApplyConfigVideoMode(mode);
    // Settings.xml has the last word over the defaults and the config.
    if (settings.fullScreen >= 0)
        mode.fullScreen = settings.fullScreen != 0;
    if (settings.bpp32 >= 0)
        mode.colorBits = settings.bpp32 != 0 ? 24 : 16;
    // Machines without a graphics card draw OpenGL in software (so does
    // Xvfb): that is still the better renderer than the software one.
    mode.requireHardware = false;
    const uint32_t parts = InitGraphics(settings.driver, mode, GraphicsPart_All, m_requiredVideoMemory);
    if (parts != GraphicsPart_All || !m_graphics)
        throw CException("Unable to Init Graphics Window");
}

void CStdApplication::ApplyConfigVideoMode(Graphics::CVideoMode& mode)
{
    if (const CStdGameConfigFile* config = GetConfigFile()) {
        mode.fullScreen = config->IsFullScreen();
        mode.colorBits = config->Is32BitColor() ? 24 : 16;
    }
}

namespace {

struct SCandidate
{
    int width, height; // the display mode
    int ratioWidth, ratioHeight; // its size reduced
    bool exceedsDesktop;
    float ratio;
};

} // namespace

void CStdApplication::SelectBestVideoMode(Graphics::CVideoMode& mode)
{
    if (!mode.fullScreen || m_minWidth < 0 || m_minHeight < 0 || m_maxWidth < 0 || m_maxHeight < 0 || !m_graphics)
        return;
    const Platform::SDisplayMode& desktop = m_graphics->GetDesktopMode();
    int desktopX = desktop.width, desktopY = desktop.height;
    ReduceRatio(desktopX, desktopY);
    std::vector<SCandidate> candidates;
    for (const Platform::SDisplayMode& display : m_graphics->GetDisplayModes()) {
        SCandidate c{display.width, display.height, display.width, display.height, false, 0.0f};
        if (IsAcceptableVideoMode(c.width, c.height)) {
            ReduceRatio(c.ratioWidth, c.ratioHeight);
            c.exceedsDesktop = c.width > desktop.width || c.height > desktop.height;
            c.ratio = float(c.width) / float(c.height);
            candidates.push_back(c);
        }
    }
    if (candidates.empty())
        return;
    const float desktopRatio = desktopY != 0 ? float(desktopX) / float(desktopY) : 0.0f;
    std::stable_sort(candidates.begin(), candidates.end(), [desktopRatio](const SCandidate& x, const SCandidate& y) {
        if (x.exceedsDesktop != y.exceedsDesktop)
            return x.exceedsDesktop;
        const float dx = std::fabs(x.ratio - desktopRatio), dy = std::fabs(y.ratio - desktopRatio);
        if (dx != dy)
            return dx < dy;
        const int64_t ax = int64_t(x.width) * x.height, ay = int64_t(y.width) * y.height;
        return x.exceedsDesktop ? ax < ay : ax > ay;
    });
    CLog& log = CLog::GetInstance();
    {
        CLogSection section("Acceptable Video Modes");
        for (const SCandidate& c : candidates)
            log.WriteLine("%dx%d (Area = %d, Ratio = %f (%d/%d), Desktop Ratio Delta = %d)", c.width, c.height,
                          c.width * c.height, double(c.ratio), c.ratioWidth, c.ratioHeight,
                          desktopY * c.ratioWidth - desktopX * c.ratioHeight);
    }
    CLogSection section("Best Video Mode Selection");
    log.WriteLine("Before : %dx%d", mode.width, mode.height);
    mode.width = candidates.front().width;
    mode.height = candidates.front().height;
    log.WriteLine("After : %dx%d", mode.width, mode.height);
}

bool CStdApplication::IsAcceptableVideoMode(int width, int height) const
{
    // A mode without area has no ratio to test (and divides by zero).
    if (width <= 0 || height <= 0)
        return false;
    if (m_minWidth > 0 && m_minHeight > 0 && (width < m_minWidth || height < m_minHeight))
        return false;
    if (m_maxWidth > 0 && m_maxHeight > 0 && (width > m_maxWidth || height > m_maxHeight))
        return false;
    int w = width, h = height;
    ReduceRatio(w, h);
    const int a1 = m_minAspectX, b1 = m_minAspectY, a2 = m_maxAspectX, b2 = m_maxAspectY;
    if (b1 <= 0 || b2 <= 0)
        return false;
    // Integer divisions, truncating, as the limits are written.
    return b1 * w / h >= a1 && w >= a1 * h / b1 && a2 * h / b2 >= w && a2 >= b2 * w / h;
}

} // namespace Engine
