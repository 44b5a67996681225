// gfxprobe render --scene dirty: a renderer in dirty-rectangle mode (the
// software renderer, or one on a device that keeps its back buffer). A
// clear and a 32 x 32 sprite at (100, 100) for seven frames (frame 4 moves
// it to (101, 100), frame 6 back, frame 7 to (448, 336)), with the window's
// events pumped between frames; each present prints "frame N: R
// rectangles, P pixels" and the counts are checked: frame 1 shows the whole
// screen, frames 3 and 5 nothing, frames 4 and 6 the 192 x 96 pixels of the
// cells both places touch, frame 7 the 192 x 96 block of the cells the
// sprite left and the 128 x 96 of those it came to. Its last place starts on
// a cell's corner that a full screen of 1024 x 768 scales into the middle of
// a display pixel (448 x 1.28 = 573.44, 336 x 1.28 = 430.08), a pixel that
// shows the sprite: a scaled present of the changed cells that rounded
// their edges inward would leave the sprite's first column and row out.
// The picture left is the last frame; with repaintLast it is presented
// whole, as after the window system asked for the window again.
#pragma once

#include "tools/gfxprobe/RenderCommand.h"

namespace GfxProbe {

// True when every check passed; the last frame, read by reader, is left in
// picture.
bool RunDirtyScene(Engine::Graphics::CGraphics& graphics, SPicture& picture, const Reader& reader, bool repaintLast);

} // namespace GfxProbe
