// The line part of the controls' drawing context: what the line batcher
// reads of the caller. The controls' CDrawContext holds one.
#pragma once

namespace Engine::Graphics {

class CGraphics;

struct SLineContext
{
    CGraphics* graphics = nullptr;
    // Asks for untransformed vertices; every caller leaves it off and lines
    // are always drawn pre-transformed.
    bool untransformed = false;
    float offsetX = 0, offsetY = 0, offsetZ = 0; // added to every vertex
    bool clipEnabled = false;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

} // namespace Engine::Graphics
