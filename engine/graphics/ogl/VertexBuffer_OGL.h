// Vertices of the OpenGL renderer, kept in client memory and handed to the
// driver as client arrays at each draw.
#pragma once

#include "engine/graphics/MemoryBuffers.h"

namespace Engine::Graphics {

class CVertexBuffer_OGL : public CMemoryVertexBuffer
{
public:
    // Throws CException for a size outside 0 .. 1 GiB.
    CVertexBuffer_OGL(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic);
};

} // namespace Engine::Graphics
