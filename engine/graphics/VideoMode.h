// The one description of a screen mode: what the application asks for
// (logical size, colour depth, full screen) and what the renderer fitted to
// the desktop (display size, aspect, viewport, letterbox). Copied whole.
#pragma once

#include "engine/reflection/Rect.h"

namespace Engine::Graphics {

class CVideoMode
{
public:
    int windowX = 0, windowY = 0; // desktop pixels, used with keepPosition
    int width = 0, height = 0; // the logical screen the game draws in
    int colorBits = 0; // 16 or 24
    int alphaBits = 0; // 0 or 8; 24 + 8 is a 32-bit mode
    int depthBits = 0, stencilBits = 0;
    int reserved = 0; // copied along; nothing reads it
    int refreshRate = 0; // Hz; 0 the default
    bool fullScreen = false;
    bool verticalSync = false;
    bool keepPosition = false; // place at (windowX, windowY) instead of centring
    bool centre = true; // centre a window smaller than the desktop; else top-left
    bool requireHardware = true;
    bool forceFullScreen = false, forceWindowed = false; // applied before fitting
    int displayWidth = 0, displayHeight = 0; // the back buffer; in full screen the display mode
    int aspectWidth = 0, aspectHeight = 1; // the display size reduced by its GCD
    Geometry::CRect viewport; // where the logical screen lands, display pixels
    bool letterbox = false; // shown in the viewport of a desktop-sized display
};

// (width, height) divided by their greatest common divisor (Euclid's
// algorithm): 1920 x 1080 gives 16 x 9; a height of 0 gives (1, 0) and
// (0, 0) stays (0, 0).
void ReduceRatio(int& width, int& height);

} // namespace Engine::Graphics
