// gfxprobe render: draws the reference scene through the renderer interface,
// checks the picture and saves it as PNG.
#pragma once

// argv[0] is "render". Returns the process status: 0 when every check
// passes, 1 when one fails, 2 for a usage error or no renderer, 77 without
// a display.
int RunRenderCommand(int argc, char** argv);

#include "engine/core/RefPtr.h"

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
