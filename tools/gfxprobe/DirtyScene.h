// gfxprobe render --scene dirty: a renderer in dirty-rectangle mode (the
// software renderer, or one on a device that keeps its back buffer). A
// clear and a 32 x 32 sprite at (100, 100) for seven frames (frame 4 moves
// it to (101, 100), frame 6 back, frame 7 to (300, 400)), with the window's
// events pumped between frames; each present prints "frame N: R
// rectangles, P pixels" and the counts are checked: frame 1 shows the whole
// screen, frames 3 and 5 nothing, frames 4 and 6 the 192 x 96 pixels of the
// cells both places touch, frame 7 the two 192 x 96 blocks of the cells each
// place touches. The picture left is the last frame; with repaintLast it is
// presented whole, as after the window system asked for the window again.
#pragma once

#include "tools/gfxprobe/RenderCommand.h"

namespace GfxProbe {

// True when every check passed; the last frame, read by reader, is left in
// picture.
bool RunDirtyScene(Engine::Graphics::CGraphics& graphics, SPicture& picture, const Reader& reader, bool repaintLast);

} // namespace GfxProbe
