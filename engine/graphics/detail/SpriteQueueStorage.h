// The storage of the process-wide sprite queue, shared by the queue's
// routines and the sprite batch. Not for use outside engine/graphics.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/detail/SpriteCells.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics::Detail {

struct SSpriteRun
{
    int quads = 0;
    int records = 0;
    CTexture* texture = nullptr; // alive, or null
    int state = 0; // flags & SPRITE_STATE_MASK
};

// Records of one texture and state that may be drawn in one run, and the
// box their quads cover.
struct SSpriteGroup
{
    CTexture* texture = nullptr;
    int state = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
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
    // Sorting: each record's quad in queue order (built[i] false when it
    // has none), its group, and the groups.
    std::vector<SSpriteVertex> builtQuads;
    std::vector<uint8_t> built;
    std::vector<int> groupOf;
    std::vector<SSpriteGroup> groups;
    std::vector<int> groupFirst;
    SPreparedQuads prepared; // what is drawn of the scratch quads
    int bufferVertices = 0;
    int nextVertex = 0;

    int Capacity() const { return int(records.size()); }
};

SSpriteQueue& GetSpriteQueue();

// Where the renderer's vertices stand against the engine's pixels.
SPixelOffset PixelOffsetOf(CGraphics& graphics);
// Draws the prepared quads through the queue's buffer: every run with
// quads binds its texture and applies its state bits in order, then draws
// its groups (opaque ones with blending off); the renderer's wanted states
// are left as the runs leave them.
void DrawPrepared(SSpriteQueue& q, CGraphics& graphics, const SPreparedQuads& prepared, const SSpriteRun* runs,
                  int runCount);
// A linear-filtered record that samples texel centres one to one loses the
// filter: point filtering reads the same texels.
void DropNeedlessFilter(CSpriteDrawState& record, CGraphics& graphics);

} // namespace Engine::Graphics::Detail
