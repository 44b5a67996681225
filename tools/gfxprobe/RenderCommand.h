// gfxprobe render: draws the reference scene or the sprites scene through
// the renderer interface, checks the picture and saves it as PNG.
#pragma once

#include "engine/core/RefPtr.h"

// argv[0] is "render". Returns the process status: 0 when every check
// passes, 1 when one fails or there is no display, 2 for a usage error or no
// renderer.
int RunRenderCommand(int argc, char** argv);

// True when a display is named; otherwise says so on stderr. Without one SDL
// opens an invisible off-screen window that never gets the focus.
bool RequireDisplay();

namespace Engine::Graphics {
class CGraphics;
class CTexture;
} // namespace Engine::Graphics

// The reference scene's 2 x 2 checker texture, for callers that draw the
// scene again and again.
Engine::ref_ptr<Engine::Graphics::CTexture> CreateCheckerTexture(Engine::Graphics::CGraphics& graphics);
// The reference scene's picture, drawn inside a scene the caller began: a
// blue clear, a red quad at (100, 100)-(200, 150), the checker (made and
// released again when none is given), the alpha and the additive squares.
void DrawReferenceFrame(Engine::Graphics::CGraphics& graphics, Engine::Graphics::CTexture* checker = nullptr);
