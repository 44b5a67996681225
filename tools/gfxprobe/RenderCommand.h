// gfxprobe render: draws the reference scene or the sprites scene through
// the renderer interface, checks the picture and saves it as PNG.
#pragma once

#include "engine/core/RefPtr.h"

#include <functional>
#include <string>

// argv[0] is "render". Returns the process status: 0 when every check
// passes, 1 when one fails, there is no display or no renderer, 2 for a
// usage error.
int RunRenderCommand(int argc, char** argv);

// True when a display is named; otherwise says so on stderr. Without one SDL
// opens an invisible off-screen window that never gets the focus.
bool RequireDisplay();

namespace Engine::Input {
class CInputState;
}

namespace Engine::Graphics {
class CGraphics;
class CTexture;
} // namespace Engine::Graphics

namespace GfxProbe {

struct SPicture;
using Factory = std::function<Engine::Graphics::CGraphics*(Engine::Input::CInputState*)>;
using Reader = std::function<bool(Engine::Graphics::CGraphics&, SPicture&)>;

// The renderer of a driver's short name ("OpenGL", "SFTW") and the reader
// of its picture; false for another name.
bool FindDriver(const std::string& name, Factory& factory, Reader& reader);

// The software renderer also runs on SDL's dummy video driver, named on
// purpose: nothing is shown and nothing waits for a window.
bool IsHeadless(const std::string& driver);

} // namespace GfxProbe

// The reference scene's 2 x 2 checker texture, for callers that draw the
// scene again and again.
Engine::ref_ptr<Engine::Graphics::CTexture> CreateCheckerTexture(Engine::Graphics::CGraphics& graphics);
// The reference scene's picture, drawn inside a scene the caller began: a
// blue clear, a red quad at (100, 100)-(200, 150), the checker (made and
// released again when none is given), the alpha and the additive squares.
void DrawReferenceFrame(Engine::Graphics::CGraphics& graphics, Engine::Graphics::CTexture* checker = nullptr);
