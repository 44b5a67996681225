/*
 * Turns vertices added one by one into coloured segments and draws them in batches. AddVertex
 * pairs a new vertex with the previous one as the mode demands, AddSegment queues the pair, and
 * Flush clips, shifts and fades the queue into the vertex buffer. The mode is one variable for the
 * whole process, while the vertex count and the queue belong to each renderer. Callers set the
 * mode, add vertices, then call End, which leaves the segments queued until a Flush or a full
 * store.
 */
#include "engine/graphics/LineRenderer.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {
int g_lineMode = LineMode_None;

constexpr int kLineVertexBytes = 20;
constexpr uint32_t kLineFormat = VertexFormat_Position | VertexFormat_PositionRHW | VertexFormat_Diffuse; // 0xB
constexpr uint32_t kLineFormat3D = VertexFormat_Position | VertexFormat_Diffuse; // 0x9

struct SPreTransformedLineVertex
{
    float x, y, z, rhw;
    uint32_t color;
};
static_assert(sizeof(SPreTransformedLineVertex) == kLineVertexBytes, "a line vertex is 20 bytes");
} // namespace

CLineRenderer::~CLineRenderer()
{
    Done();
}

bool CLineRenderer::Init()
{
    // Without an owner the capacity stays 0 and AddSegment drops whatever it is given.
    if (!m_owner)
        return false;
    m_lineBuffer = m_owner->CreateVertexBuffer(kCapacity, kLineVertexBytes, kLineFormat, true);
    m_lineBuffer3D = m_owner->CreateVertexBuffer(kCapacity, kLineVertexBytes, kLineFormat3D, true);
    for (CVertexBuffer* buffer : {m_lineBuffer.get_raw(), m_lineBuffer3D.get_raw()})
        if (buffer)
            buffer->SetRestoreGroup(1);
    m_segments.assign(kCapacity, SLineVertex());
    m_capacity = kCapacity;
    m_queued = 0;
    return m_lineBuffer.IsValid() && m_lineBuffer3D.IsValid();
}

void CLineRenderer::Done()
{
    // Assigning a new vector gives the memory back; clear() would keep it allocated.
    m_segments = std::vector<SLineVertex>();
    m_capacity = 0;
    m_queued = 0;
    m_lineBuffer = nullptr;
    m_lineBuffer3D = nullptr;
}

ref_ptr<CVertexBuffer> CLineRenderer::GetLineBuffer() const
{
    return m_lineBuffer;
}

void CLineRenderer::SetMode(int mode)
{
    g_lineMode = mode;
}

int CLineRenderer::GetMode()
{
    return g_lineMode;
}

void CLineRenderer::AddVertex(const SLineContext& context, float x, float y, uint32_t color)
{
    SLineVertex v;
    v.x = x, v.y = y, v.z = 0, v.color = color;
    switch (g_lineMode) {
    case LineMode_Loop:
        // The first vertex is kept so that End can join the last one to it.
        if (m_count == 0)
            m_first = v;
        else
            AddSegment(context, m_last, v);
        break;
    case LineMode_Strip:
        if (m_count > 0)
            AddSegment(context, m_last, v);
        break;
    case LineMode_Lines:
        // The first and second vertex make a segment, the third and fourth the next; nothing joins
        // the second to the third.
        if (m_count % 2 == 1)
            AddSegment(context, m_last, v);
        break;
    default:
        break;
    }
    m_last = v;
    ++m_count;
}

void CLineRenderer::End(const SLineContext& context)
{
    // A loop of three vertices got two segments from AddVertex and gets its third here.
    if (g_lineMode == LineMode_Loop && m_count > 0)
        AddSegment(context, m_last, m_first);
    // SetMode does not reset the count, so without this the next figure would be joined to the end
    // of this one.
    m_count = 0;
    g_lineMode = LineMode_None;
}

void CLineRenderer::AddSegment(const SLineContext& context, const SLineVertex& a, const SLineVertex& b)
{
    // The store is empty before Init and after Done, so indexing it would run past its end.
    if (m_capacity < 2)
        return; // not started
    m_segments[size_t(m_queued++)] = a;
    m_segments[size_t(m_queued++)] = b;
    // The capacity is even and segments take two places, so the store is exactly full after 512
    // segments and is emptied before the next write.
    if (m_queued >= m_capacity)
        Flush(context);
}

namespace {
// Moves the end beyond the line coordinate = edge onto it, the other
// coordinate interpolated. Nothing unless the segment crosses the line.
void ClipAt(float& a0, float& b0, float& a1, float& b1, float edge, bool keepBelow)
{
    const bool out0 = keepBelow ? a0 > edge : a0 < edge;
    const bool out1 = keepBelow ? a1 > edge : a1 < edge;
    // Past this test exactly one end is outside, so a1 - a0 cannot be 0 below.
    if (out0 == out1)
        return;
    // From (-10, 0) to (30, 20) with edge 0, t is 10 / 40 = 0.25 and the outside end moves to (0,
    // 5).
    const float t = (edge - a0) / (a1 - a0);
    const float b = b0 + (b1 - b0) * t;
    if (out0)
        a0 = edge, b0 = b;
    else
        a1 = edge, b1 = b;
}

bool BothOutside(float x0, float y0, float x1, float y1, float left, float top, float right, float bottom)
{
    return (x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
        (y0 > bottom && y1 > bottom);
}
} // namespace

bool CLineRenderer::ClipSegment(float& x0, float& y0, float& x1, float& y1, float left, float top, float right,
                                float bottom)
{
    if (BothOutside(x0, y0, x1, y1, left, top, right, bottom))
        return false;
    ClipAt(x0, y0, x1, y1, left, false);
    ClipAt(x0, y0, x1, y1, right, true);
    ClipAt(y0, x0, y1, x1, top, false);
    ClipAt(y0, x0, y1, x1, bottom, true);
    // A segment that passed outside a corner still lies outside after the
    // cuts: tested again so that it is dropped, not drawn beyond the rectangle.
    return !BothOutside(x0, y0, x1, y1, left, top, right, bottom);
}

void CLineRenderer::Flush(const SLineContext& context)
{
    if (m_queued == 0)
        return;
    const int queued = m_queued;
    // Reset before the lock: if that fails these segments are lost, but AddSegment starts again at
    // index 0 instead of overrunning the store.
    m_queued = 0;
    if (!m_owner || !m_lineBuffer.IsValid() ||
        !m_lineBuffer->Lock(0, m_lineBuffer->GetCount() * m_lineBuffer->GetVertexSize(), true))
        return;
    const float alpha = m_owner->GetGlobalAlpha();
    // Fixed point with 256 as 1.0: alpha 0.5 gives 128, and a vertex alpha of 255 becomes 255 *
    // 128 >> 8 = 127. The cap keeps the product below within 32 bits.
    const uint32_t f = alpha > 0 ? uint32_t(std::min(alpha, 256.0f) * 256.0f) : 0u; // NaN reads as 0
    const bool rgba = m_owner->HasRGBAColorOrder();
    auto* out = static_cast<SPreTransformedLineVertex*>(m_lineBuffer->GetData());
    int written = 0;
    for (int i = 0; i + 1 < queued; i += 2) {
        SLineVertex a = m_segments[size_t(i)], b = m_segments[size_t(i + 1)];
        // Clipping comes before the offset, so the rectangle is in the caller's unshifted
        // coordinates. This one context applies to all queued segments, whichever context they
        // were added with.
        if (context.clipEnabled &&
            !ClipSegment(a.x, a.y, b.x, b.y, context.clipX, context.clipY, context.clipX + context.clipWidth,
                         context.clipY + context.clipHeight))
            continue;
        for (const SLineVertex* v : {&a, &b}) {
            uint32_t color = v->color;
            if (!rgba)
                color = (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
            const uint32_t lineAlpha = std::min<uint32_t>(((color >> 24) * f) >> 8, 255u);
            *out++ = {v->x + context.offsetX, v->y + context.offsetY, v->z + context.offsetZ, 1.0f,
                      (color & 0x00FFFFFFu) | (lineAlpha << 24)};
        }
        ++written;
    }
    m_lineBuffer->Unlock();
    // The second lock does not discard, because it reads back the vertices just written.
    if (written > 0 && m_owner->IsDirtyRectsEnabled()) {
        // Dirty-rectangle mode: the segments are kept with the frame's
        // quads, so that a changed line marks its cells and is redrawn in
        // drawing order.
        if (!m_lineBuffer->Lock(0, written * 2 * kLineVertexBytes, false))
            return;
        const auto* in = static_cast<const SPreTransformedLineVertex*>(m_lineBuffer->GetData());
        std::vector<SSpriteVertex> ends(size_t(written) * 2);
        for (size_t k = 0; k < ends.size(); ++k)
            ends[k].x = in[k].x, ends[k].y = in[k].y, ends[k].z = in[k].z, ends[k].color = in[k].color;
        m_lineBuffer->Unlock();
        m_owner->BufferLineSegments(ends.data(), written);
        return;
    }
    if (written > 0) {
        // Lines carry no texture coordinates: a texture left bound would
        // tint them with one texel.
        m_owner->SetTexture(0, nullptr);
        m_owner->DrawPrimitives(Primitive_Lines, m_lineBuffer.get_raw(), 0, written, nullptr);
    }
}

} // namespace Engine::Graphics
