// The renderer's line batcher. Vertices are added one at a time in the mode
// the caller set (strip, closed loop or separate lines); each segment is
// stored with its two coloured vertices. When the store is full, or when the
// caller flushes, the segments are clipped to the caller's rectangle, moved
// by its offset, faded by the global alpha and drawn as one line list.
// Main thread only; Init runs from the graphics start-up.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/LineContext.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

enum ELineMode : int
{
    LineMode_None = 0,
    LineMode_Strip = 1,
    LineMode_Loop = 2, // closed by End
    LineMode_Lines = 3, // every second vertex ends a segment
};

struct SLineVertex
{
    float x = 0, y = 0, z = 0;
    uint32_t color = 0xFF000000; // 0xAABBGGRR
};

class CLineRenderer
{
public:
    static constexpr int kCapacity = 1024; // vertices: 512 segments

    explicit CLineRenderer(CGraphics* owner) : m_owner(owner) {}
    ~CLineRenderer();
    CLineRenderer(const CLineRenderer&) = delete;
    CLineRenderer& operator=(const CLineRenderer&) = delete;

    // Creates the two vertex buffers and the segment store; false when the
    // renderer gives no buffer.
    bool Init();
    // Frees the store and releases the buffers.
    void Done();

    // The process-wide drawing mode; the caller sets it before adding vertices.
    static void SetMode(int mode);
    static int GetMode();

    // Opaque black unless a colour is given.
    void AddVertex(const SLineContext& context, float x, float y, uint32_t color = 0xFF000000);
    // Closes a loop; ends the figure and the mode.
    void End(const SLineContext& context);
    // Flushes once the store is full.
    void AddSegment(const SLineContext& context, const SLineVertex& a, const SLineVertex& b);
    void Flush(const SLineContext& context);

    int GetQueuedVertices() const { return m_queued; }
    ref_ptr<CVertexBuffer> GetLineBuffer() const;

    // Clips a segment to the rectangle; false when nothing of it is inside.
    static bool ClipSegment(float& x0, float& y0, float& x1, float& y1, float left, float top, float right,
                            float bottom);

private:
    CGraphics* m_owner;
    ref_ptr<CVertexBuffer> m_lineBuffer; // x, y, z, rhw, colour: format 0xB
    ref_ptr<CVertexBuffer> m_lineBuffer3D; // x, y, z, colour: format 0x9; not drawn
    std::vector<SLineVertex> m_segments; // two per segment
    int m_queued = 0;
    int m_capacity = 0;
    SLineVertex m_first, m_last;
    int m_count = 0;
};

} // namespace Engine::Graphics
