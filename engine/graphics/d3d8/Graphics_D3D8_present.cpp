// How the Direct3D 8 renderer shows a frame: it carries out the plan the
// base makes for every renderer (PresentPlan.h), whole or only the
// rectangles that changed, at the logical size or scaled into the picture's
// place (a letterbox's viewport, or a window resized from outside).
// What the plan rests on lies elsewhere: the translation reports no
// hardware rasterisation when it can present without a swap
// (PrefersDirtyRects reads it), the frame (CStdApplication) enters the
// base's dirty-rectangle mode on that and marks and redraws the changed
// cells each frame, the base (CGraphics) leaves the mode on a draw it did
// not record and turns the window's paint request into a whole present, and
// the translation's Present (Direct3DDevice8_OGL_present.cpp) shows a part
// without a swap or swaps a whole frame. docs/DEVELOPING.md lists them,
// file by file.
#include "engine/graphics/d3d8/Graphics_D3D8.h"

namespace Engine::Graphics {

using namespace D3D8;

void CGraphics_D3D8::gFlipBuffers()
{
    if (!m_device)
        return;
    // The device keeps its back buffer through a present whenever frames
    // are redrawn in parts: the renderer takes that mode only on a device
    // that says so (PrefersDirtyRects).
    const SPresentPlan& plan = PlanPresent(m_freshFrame, false, EPartScaling::WholeSteps);
    if (plan.show == SPresentPlan::Show_Nothing)
        return;
    m_freshFrame = false;
    bool shown = true;
    switch (plan.show) {
    case SPresentPlan::Show_Parts:
        // The device keeps the rest of its back buffer, in a letterbox too
        // (its COPY swap effect keeps it).
        for (const SPresentPart& part : plan.parts) {
            const SCellRect &from = part.picture, &to = part.window;
            const RECT source{from.left, from.top, from.right, from.bottom};
            const RECT destination{to.left, to.top, to.right, to.bottom};
            shown = Succeeded(m_device->Present(&source, &destination, nullptr, nullptr)) && shown;
        }
        break;
    case SPresentPlan::Show_Picture:
    case SPresentPlan::Show_Window:
        // A back buffer larger than the picture (a letterbox's holds the
        // display) is shown from the picture's rectangle even where that
        // lands on its own place.
        if (plan.scaled || !BackBufferIsThePicture())
            shown = PresentScaled(plan.place, plan.show == SPresentPlan::Show_Window);
        else
            shown = Succeeded(m_device->Present(nullptr, nullptr, nullptr, nullptr));
        break;
    case SPresentPlan::Show_Nothing:
        break;
    }
    // A lost device shows nothing: the window keeps what the window system
    // left there, or the frame before, until a present shows all of it.
    if (!shown)
        RepeatPaint();
}

bool CGraphics_D3D8::BackBufferIsThePicture() const
{
    return int(m_presentParameters.BackBufferWidth) == m_videoMode.width &&
        int(m_presentParameters.BackBufferHeight) == m_videoMode.height;
}

bool CGraphics_D3D8::PresentScaled(const Geometry::CRect& v, bool withBars)
{
    const RECT source{0, 0, m_videoMode.width, m_videoMode.height};
    const RECT destination{v.left, v.top, v.right, v.bottom};
    bool shown = Succeeded(m_device->Present(&source, &destination, nullptr, nullptr));
    if (!withBars || !IsDirtyRectsEnabled())
        return shown;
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
            shown = Succeeded(m_device->Present(&black, &bar, nullptr, nullptr)) && shown;
        } else if (barWidth <= displayWidth && height + barHeight <= displayHeight) {
            const RECT black{0, height, barWidth, height + barHeight};
            shown = Succeeded(m_device->Present(&black, &bar, nullptr, nullptr)) && shown;
        }
    }
    return shown;
}

} // namespace Engine::Graphics
