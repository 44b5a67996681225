// How the Direct3D 8 renderer shows a frame: whole, or only the rectangles
// that changed, at the logical size or scaled into a letterbox's viewport
// (or over a window resized from outside).
// gFlipBuffers makes that choice last, each frame; what it rests on lies
// elsewhere: the translation reports no hardware rasterisation when it can
// present without a swap (PrefersDirtyRects reads it), the frame
// (CStdApplication) enters the base's dirty-rectangle mode on that and marks
// and redraws the changed cells each frame, the base (CGraphics) leaves the
// mode on a draw it did not record and asks for a whole present when the
// window is to be painted again, and the translation's Present
// (Direct3DDevice8_OGL_present.cpp) shows a part without a swap or swaps
// a whole frame. docs/DEVELOPING.md lists them, file by file.
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include "engine/graphics/DirtyRects.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Engine::Graphics {

using namespace D3D8;

namespace {

// A scale whose whole steps are coarser than this (an odd desktop size)
// shows the whole picture rather than parts grown to its steps.
constexpr int kMaxScaleStep = 64;

} // namespace

void CGraphics_D3D8::gFlipBuffers()
{
    if (!m_frameReady || !m_device)
        return;
    const bool fresh = m_freshFrame;
    m_freshFrame = false;
    Geometry::CRect place;
    const bool scaled = GetShownPlace(place);
    if (CDirtyRects* dirty = GetDirtyRects(); dirty && fresh && !TakeWholePresent()) {
        // Only what changed; the device keeps the rest of its back buffer,
        // in a letterbox too (its COPY swap effect keeps it).
        static std::vector<SCellRect> rects; // main thread only; kept between frames
        rects.clear();
        dirty->ExtractScreen(rects);
        int stepX = 1, stepY = 1;
        if (scaled && !GetScaleSteps(place, stepX, stepY)) {
            PresentScaled(place, false);
            return;
        }
        for (const SCellRect& r : rects)
            if (r.left < r.right && r.top < r.bottom)
                PresentPart(RECT{r.left, r.top, r.right, r.bottom}, scaled ? &place : nullptr, stepX, stepY);
        return;
    }
    if (scaled)
        PresentScaled(place, true);
    else
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool CGraphics_D3D8::GetShownPlace(Geometry::CRect& place) const
{
    // The letterbox's viewport; or a window that a program outside gave
    // another size than its mode's shows the picture scaled over it, as the
    // window procedure maps the pointer.
    place = GetViewportInClient();
    return m_videoMode.letterbox || place.left != 0 || place.top != 0 || place.right != m_videoMode.width ||
        place.bottom != m_videoMode.height;
}

bool CGraphics_D3D8::GetScaleSteps(const Geometry::CRect& place, int& stepX, int& stepY) const
{
    // The logical pixels of a step land on whole display pixels.
    const int width = m_videoMode.width, height = m_videoMode.height;
    const int shownWidth = place.GetWidth(), shownHeight = place.GetHeight();
    if (width <= 0 || height <= 0 || shownWidth <= 0 || shownHeight <= 0)
        return false;
    stepX = width / std::gcd(width, shownWidth);
    stepY = height / std::gcd(height, shownHeight);
    return stepX <= kMaxScaleStep && stepY <= kMaxScaleStep;
}

void CGraphics_D3D8::PresentPart(const RECT& part, const Geometry::CRect* place, int stepX, int stepY)
{
    if (!place) {
        m_device->Present(&part, &part, nullptr, nullptr);
        return;
    }
    // The part grows to whole steps of the scale, so that it lands on whole
    // display pixels and shows exactly what the whole picture scaled would
    // show there.
    const int width = m_videoMode.width, height = m_videoMode.height;
    auto down = [](int value, int step) { return std::max(value, 0) / step * step; };
    auto up = [](int value, int step, int limit) { return std::min((value + step - 1) / step * step, limit); };
    const RECT source{down(part.left, stepX), down(part.top, stepY), up(part.right, stepX, width),
                      up(part.bottom, stepY, height)};
    const Geometry::CRect& v = *place;
    auto x = [&](int logical) { return v.left + int(int64_t(logical) * v.GetWidth() / width); };
    auto y = [&](int logical) { return v.top + int(int64_t(logical) * v.GetHeight() / height); };
    const RECT destination{x(source.left), y(source.top), x(source.right), y(source.bottom)};
    m_device->Present(&source, &destination, nullptr, nullptr);
}

void CGraphics_D3D8::PresentScaled(const Geometry::CRect& v, bool withBars)
{
    const RECT source{0, 0, m_videoMode.width, m_videoMode.height};
    const RECT destination{v.left, v.top, v.right, v.bottom};
    m_device->Present(&source, &destination, nullptr, nullptr);
    if (!withBars || !IsDirtyRectsEnabled())
        return;
    // The device shows only the destination: the bars beside it, which the
    // window system may have painted over, come from the back buffer's parts
    // right of and below the picture, black since the mode change (a frame
    // clears the whole back buffer only when it is drawn whole, and draws
    // only inside the logical screen: ApplyScreenViewport).
    const int width = m_videoMode.width, height = m_videoMode.height;
    const int displayWidth = int(m_presentParameters.BackBufferWidth);
    const int displayHeight = int(m_presentParameters.BackBufferHeight);
    const RECT bars[4] = {{0, 0, v.left, displayHeight},
                          {v.right, 0, displayWidth, displayHeight},
                          {0, 0, displayWidth, v.top},
                          {0, v.bottom, displayWidth, displayHeight}};
    for (const RECT& bar : bars) {
        const int barWidth = bar.right - bar.left, barHeight = bar.bottom - bar.top;
        if (barWidth <= 0 || barHeight <= 0)
            continue;
        if (width + barWidth <= displayWidth && barHeight <= displayHeight) {
            const RECT black{width, 0, width + barWidth, barHeight};
            m_device->Present(&black, &bar, nullptr, nullptr);
        } else if (barWidth <= displayWidth && height + barHeight <= displayHeight) {
            const RECT black{0, height, barWidth, height + barHeight};
            m_device->Present(&black, &bar, nullptr, nullptr);
        }
    }
}

} // namespace Engine::Graphics
