// gfxprobe's sprites scene: sprite instances, batches and the line batcher
// drawn through a renderer, and the checks of the picture they make.
#pragma once

#include "tools/gfxprobe/PictureCheck.h"

namespace Engine::Graphics {
class CGraphics;
}

namespace GfxProbe {

// The sprite queue and the line batcher on the renderer; false when a
// buffer cannot be made.
bool StartSprites(Engine::Graphics::CGraphics& graphics);
void StopSprites(Engine::Graphics::CGraphics& graphics);
// Begins a scene over the whole screen cleared to black, the sprite vertices
// reset, without lighting, depth test or culling.
void BeginBlackScene(Engine::Graphics::CGraphics& graphics);
// Draws one frame (not presented); returns the segments the line loop made.
int DrawSpritesScene(Engine::Graphics::CGraphics& graphics);
bool CheckSpritesScene(const SPicture& picture, int segments);

} // namespace GfxProbe
