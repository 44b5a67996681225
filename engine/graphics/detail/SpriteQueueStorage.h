// The storage of the process-wide sprite queue, shared by the queue's
// routines and the sprite batch. Not for use outside engine/graphics.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/VertexBuffer.h"

#include <vector>

namespace Engine::Graphics::Detail {

struct SSpriteRun
{
    int quads = 0;
    int records = 0;
    CTexture* texture = nullptr; // alive, or null
    int state = 0; // flags & SPRITE_STATE_MASK
};

struct SSpriteQueue
{
    CGraphics* graphics = nullptr;
    std::vector<CSpriteDrawState> records; // capacity() of the queue = records.size()
    int count = 0;
    std::vector<int> order;
    std::vector<SSpriteRun> runs;
    ref_ptr<CVertexBuffer> buffer;
    std::vector<SSpriteVertex> scratch;
    int bufferVertices = 0;
    int nextVertex = 0;

    int Capacity() const { return int(records.size()); }
};

SSpriteQueue& GetSpriteQueue();

} // namespace Engine::Graphics::Detail
