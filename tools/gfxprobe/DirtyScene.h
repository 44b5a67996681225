// gfxprobe render --scene dirty: the software renderer in dirty-rectangle
// mode. A clear and a 32 x 32 sprite at (100, 100) for six frames (frame 4
// moves it to (101, 100), frame 6 back), with the window's events pumped
// between frames; each present prints "frame N: R rectangles, P pixels" and
// the counts are checked: frame 1 shows the whole screen, frames 3 and 5
// nothing, frames 4 and 6 the 192 x 96 pixels of the cells both places
// touch.
#pragma once

#include <string>

namespace Engine::Graphics {
class CGraphics;
}

namespace GfxProbe {

struct SPicture;

// True when every check passed; the last frame is left in picture.
bool RunDirtyScene(Engine::Graphics::CGraphics& graphics, SPicture& picture);

} // namespace GfxProbe
