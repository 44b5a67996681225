// The sprite queue's storage, the quad builder and the immediate draw.
#include "engine/graphics/SpriteQueue.h"

#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/detail/SpriteQueueStorage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Graphics {

namespace Detail {
// Turns sprite draw-state records into screen quads and sends them to the device through one
// shared vertex buffer, filled from front to back and then started over. BuildQuad computes a
// record's four corners; DrawSimple has that quad judged for blending by PrepareQuad, and
// DrawPrepared uploads and draws the resulting groups run by run. In dirty-rectangle mode the quad
// goes to the graphics object instead. All functions share one static queue, and SetSpriteGraphics
// has to come first: without a graphics object InitSpriteVertexBuffer fails and BuildQuad yields
// nothing.
SSpriteQueue& GetSpriteQueue()
{
    static SSpriteQueue queue;
    return queue;
}
} // namespace Detail

using Detail::GetSpriteQueue;

// --- storage --------------------------------------------------------------------------

void SetSpriteGraphics(CGraphics* graphics)
{
    GetSpriteQueue().graphics = graphics;
}

CGraphics* GetSpriteGraphics()
{
    return GetSpriteQueue().graphics;
}

bool InitSpriteVertexBuffer()
{
    Detail::SSpriteQueue& q = GetSpriteQueue();
    if (!q.graphics)
        return false;
    q.buffer =
        q.graphics->CreateVertexBuffer(kSpriteBufferVertices, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    if (!q.buffer.IsValid()) {
        q.buffer = nullptr;
        return false;
    }
    q.buffer->SetRestoreGroup(1);
    q.scratch.assign(kSpriteBufferVertices, SSpriteVertex());
    // Recorded only once the buffer exists, since SBufferWindow::Fill derives its room from this
    // number, four vertices to a quad.
    q.bufferVertices = kSpriteBufferVertices;
    q.nextVertex = 0;
    return true;
}

// Sizes the per-record arrays once to the full capacity, with four built vertices per record. It
// needs neither the graphics object nor the vertex buffer, so the two halves can be set up and
// released separately.
bool InitSpriteQueue()
{
    Detail::SSpriteQueue& q = GetSpriteQueue();
    q.records.assign(kSpriteQueueCapacity, CSpriteDrawState());
    q.order.assign(kSpriteQueueCapacity, 0);
    q.runs.assign(kSpriteQueueCapacity, Detail::SSpriteRun());
    q.builtQuads.assign(size_t(4) * kSpriteQueueCapacity, SSpriteVertex());
    q.built.assign(kSpriteQueueCapacity, 0);
    q.groupOf.assign(kSpriteQueueCapacity, 0);
    q.groups.clear();
    q.groups.reserve(kSpriteQueueCapacity);
    q.count = 0;
    return true;
}

void DoneSpriteVertexBuffer()
{
    Detail::SSpriteQueue& q = GetSpriteQueue();
    // Assigning a fresh vector gives the memory back, where clear() would keep the capacity.
    // FreeSpriteQueue does the same, because the static queue itself lives on.
    q.scratch = std::vector<SSpriteVertex>();
    q.buffer = nullptr;
    q.bufferVertices = 0;
    q.nextVertex = 0;
}

void FreeSpriteQueue()
{
    Detail::SSpriteQueue& q = GetSpriteQueue();
    q.records = std::vector<CSpriteDrawState>();
    q.order = std::vector<int>();
    q.runs = std::vector<Detail::SSpriteRun>();
    q.builtQuads = std::vector<SSpriteVertex>();
    q.built = std::vector<uint8_t>();
    q.groupOf = std::vector<int>();
    q.groups = std::vector<Detail::SSpriteGroup>();
    q.count = 0;
}

void DoneSpriteQueue()
{
    DoneSpriteVertexBuffer();
    FreeSpriteQueue();
    // Cleared last; from here on BuildQuad and DrawSimple return early instead of using the
    // released storage.
    GetSpriteQueue().graphics = nullptr;
}

ref_ptr<CVertexBuffer> GetSpriteVertexBuffer()
{
    return GetSpriteQueue().buffer;
}

int GetSpriteNextVertex()
{
    return GetSpriteQueue().nextVertex;
}

void ResetSpriteVertices()
{
    GetSpriteQueue().nextVertex = 0;
}

int GetSpriteQueueCount()
{
    return GetSpriteQueue().count;
}

// --- device states -------------------------------------------------------------------------

namespace {
void SetStageZeroFilters(CGraphics& graphics, int filter)
{
    // Dirty-rectangle mode applies it at once and records it with the quads.
    graphics.SetTextureFilterCached(0, filter, filter);
}
} // namespace

void ApplySpriteStates(int flags, CGraphics& graphics)
{
    // Linear filtering is only switched on here. Whoever applies the states must call
    // ResetSpriteFilter after drawing, or the next quads would be filtered too.
    if (flags & SPRITE_FILTER_LINEAR)
        SetStageZeroFilters(graphics, Filter_Linear);
    if (!(flags & SPRITE_BLEND_MASK))
        return;
    // The default blend passed in never shows through: a blend bit is known to be set, so
    // BlendAfterFlags either switches blending off or sets both factors.
    const Detail::SRunBlend blend = Detail::BlendAfterFlags(flags, Detail::SRunBlend());
    if (!blend.blending) {
        graphics.Disable(Switch_AlphaBlend);
        return;
    }
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(blend.source, blend.destination);
}

void ResetSpriteFilter(CGraphics& graphics)
{
    SetStageZeroFilters(graphics, Filter_Point);
}

// --- the quad builder -----------------------------------------------------------------------

namespace {

// One axis of a quad in texture space: its size, its place in the box, and
// its texture coordinates.
struct SAxis
{
    float size = 0; // quad size in frame pixels
    float box = 0; // the frame (or the source rectangle)
    float place = 0; // where the quad starts in the box
    float t0 = 0, step = 0; // texture origin and step per pixel
};

// Steps 1 and 2: texture space and the source rectangle on one axis. False
// when nothing of the piece lies in the source.
bool ApplySource(SAxis& a, float offset, bool plain, float source, float sourceSize, bool hasSource)
{
    a.place = offset;
    if (!hasSource)
        return true;
    a.box = sourceSize;
    // A plain piece is not cut to the source; the quad takes the source's size even where that
    // exceeds the piece. With source 10, size 20 and step 1/64, the texture origin moves by 10/64
    // and the quad is 20 wide.
    if (plain) {
        a.size = sourceSize;
        a.place = 0;
        a.t0 += source * a.step;
        return true;
    }
    // Overlap of piece and source, both in frame pixels. Offset 10, piece size 20, source 15 and
    // source size 30 give first 15 and last 30: the texture origin moves 5 steps, the size becomes
    // 15 and the place 0.
    const float first = std::max(source, offset), last = std::min(source + sourceSize, offset + a.size);
    if (last <= first)
        return false;
    a.t0 += (first - offset) * a.step;
    a.size = last - first;
    a.place = first - source;
    return true;
}

// Clips [lo, hi] with texture coordinates [t0, t1] to [edge0, edge1]; the
// caller has made sure the spans overlap.
void ClipSpan(float& lo, float& hi, float& t0, float& t1, float edge0, float edge1)
{
    // The slope is taken before either end moves, so both cuts use the original one. Span 10 to 20
    // with coordinates 0 to 1, clipped to 12 and 18, becomes 0.2 to 0.8. An empty span has slope 0
    // instead of dividing by zero.
    const float span = hi - lo;
    const float perPixel = span != 0 ? (t1 - t0) / span : 0;
    if (lo < edge0) {
        t0 += (edge0 - lo) * perPixel;
        lo = edge0;
    }
    if (hi > edge1) {
        t1 -= (hi - edge1) * perPixel;
        hi = edge1;
    }
}

uint32_t DeviceColor(uint32_t color, bool rgba, int alphaFactor)
{
    // Swaps red and blue for devices that want 0xAARRGGBB: 0x80112233 becomes 0x80332211.
    if (!rgba)
        color = (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
    // A negative factor leaves the alpha alone. Factor 128 turns alpha 255 into 127; factors above
    // 256 can overshoot, hence the cap at 255.
    if (alphaFactor >= 0) {
        const uint32_t alpha = std::min<uint32_t>(((color >> 24) * uint32_t(alphaFactor)) >> 8, 255u);
        color = (color & 0x00FFFFFFu) | (alpha << 24);
    }
    return color;
}

// -1 when the global alpha is 1 (vertex alpha untouched), else trunc(alpha x 256).
int AlphaFactor(const CGraphics& graphics)
{
    const float alpha = graphics.GetGlobalAlpha();
    if (alpha == 1.0f)
        return -1;
    // The cap at 256 bounds the factor to 65536, so its product with an 8-bit alpha fits in 32
    // bits.
    return alpha > 0 ? int(std::min(alpha, 256.0f) * 256.0f) : 0; // NaN reads as 0
}

} // namespace

// Works in frame pixels first (piece, source rectangle, flips), then places the quad on screen and
// last adds the record's offset, the 2D transform and the buffer offset. False means there is
// nothing to draw, and out is then left unwritten.
bool BuildQuad(const CSpriteDrawState& r, SSpriteVertex out[4])
{
    CGraphics* graphics = GetSpriteGraphics();
    if (!graphics)
        return false;
    SAxis ax, ay;
    float ox = 0, oy = 0;
    const CAnimSprite* sprite = r.sprite;
    if (sprite && sprite->GetSpriteRecord()) {
        SSpritePiece p;
        const ISpriteRecord* record = sprite->GetSpriteRecord();
        const int frame = r.GetFrameIndex();
        if (frame >= record->GetFrameCount() || !record->GetPiece(frame, std::max(r.piece, 0), p))
            return false;
        ax = {float(p.width), float(record->GetFrameWidth(frame)), 0, p.u, p.du};
        ay = {float(p.height), float(record->GetFrameHeight(frame)), 0, p.v, p.dv};
        ox = float(p.offsetX), oy = float(p.offsetY);
    } else if (const CTexture* texture = r.texture.Get()) {
        const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
        ax = {w, w, 0, 0, w > 0 ? 1 / w : 0};
        ay = {h, h, 0, 0, h > 0 ? 1 / h : 0};
    } else {
        // With neither sprite record nor texture the quad is one unit a side, so without a source
        // rectangle the scales are its size in pixels.
        ax = {1, 1, 0, 0, 1};
        ay = {1, 1, 0, 0, 1};
    }
    if (ax.size <= 0 || ay.size <= 0 || ax.box <= 0 || ay.box <= 0)
        return false; // an empty frame or piece shows nothing
    const bool hasSource = r.sourceWidth >= 0 && r.sourceHeight >= 0;
    const bool plain = (ox == 0 && oy == 0) || !r.wholeFrame;
    // With a source rectangle the box becomes the source's size, so the mirroring and centring
    // below refer to the source, not the frame.
    if (!ApplySource(ax, r.wholeFrame ? ox : 0, plain, r.sourceX, r.sourceWidth, hasSource) ||
        !ApplySource(ay, r.wholeFrame ? oy : 0, plain, r.sourceY, r.sourceHeight, hasSource))
        return false;
    // Mirrors the piece's place within the box: box 32, size 10 and place 4 give 18. Per-piece
    // records keep their placement and have only their texture coordinates flipped.
    if (r.wholeFrame && (r.flags & SPRITE_FLIP_X))
        ax.place = std::max(ax.box - ax.size - ax.place, 0.0f);
    if (r.wholeFrame && (r.flags & SPRITE_FLIP_Y))
        ay.place = std::max(ay.box - ay.size - ay.place, 0.0f);

    float uLeft = ax.t0, uRight = ax.t0 + ax.size * ax.step;
    float vTop = ay.t0, vBottom = ay.t0 + ay.size * ay.step;
    if (r.flags & SPRITE_FLIP_X)
        std::swap(uLeft, uRight);
    if (r.flags & SPRITE_FLIP_Y)
        std::swap(vTop, vBottom);

    float xs[4], ys[4];
    if (r.angle == 0) {
        float left = r.x + ax.place * r.scaleX, top = r.y + ay.place * r.scaleY;
        if (r.centered) {
            // Here x and y name the centre of the box, not of the piece: x 100, box 32, place 4
            // and scale 2 put the left edge at 76.
            left = r.x - (ax.box / 2 - ax.place) * r.scaleX;
            top = r.y - (ay.box / 2 - ay.place) * r.scaleY;
        }
        float right = left + ax.size * r.scaleX, bottom = top + ay.size * r.scaleY;
        // The record's offset is added only at the end, so the visible area is shifted back by it
        // instead. Min and max are needed because a negative scale puts right before left.
        if (graphics->IsTransformIdentity() || graphics->IsVisibilityTestEnabled()) {
            const Geometry::CFloatRect area = graphics->GetVisibleArea();
            if (std::max(left, right) < area.left - r.offsetX || std::min(left, right) > area.right - r.offsetX ||
                std::max(top, bottom) < area.top - r.offsetY || std::min(top, bottom) > area.bottom - r.offsetY)
                return false;
        }
        // The clip rectangle is compared before offset and transform are applied, so it moves
        // along with them. Rejecting separate spans first is what ClipSpan relies on.
        if (r.clipEnabled) {
            const float clipRight = r.clipX + r.clipWidth, clipBottom = r.clipY + r.clipHeight;
            if (clipRight < std::min(left, right) || clipBottom < std::min(top, bottom) ||
                r.clipX > std::max(left, right) || r.clipY > std::max(top, bottom))
                return false;
            // A negative scale mirrors the quad: clip it in screen order.
            if (left <= right)
                ClipSpan(left, right, uLeft, uRight, r.clipX, clipRight);
            else
                ClipSpan(right, left, uRight, uLeft, r.clipX, clipRight);
            if (top <= bottom)
                ClipSpan(top, bottom, vTop, vBottom, r.clipY, clipBottom);
            else
                ClipSpan(bottom, top, vBottom, vTop, r.clipY, clipBottom);
        }
        xs[0] = xs[3] = left, xs[1] = xs[2] = right;
        ys[0] = ys[1] = top, ys[2] = ys[3] = bottom;
    } else {
        const float a = ax.size / 2, b = ay.size / 2;
        const float s = std::sin(r.angle), c = std::cos(r.angle);
        float dx = 0, dy = 0;
        if (r.wholeFrame) {
            // The vector from the piece's centre to the pivot, turned below and subtracted from
            // the pivot's screen position. For a piece filling its frame, pivotX 10 and a quarter
            // turn move the centre from (x, y) to (x + 10, y - 10). x and y are read as the
            // frame's centre here, whatever centered says.
            dx = r.pivotX - (a - ax.box / 2 + ax.place) * r.scaleX;
            dy = r.pivotY - (b - ay.box / 2 + ay.place) * r.scaleY;
        }
        const float cx = r.x + r.pivotX - (dx * c - dy * s), cy = r.y + r.pivotY - (dx * s + dy * c);
        const float hx[4] = {-a, a, a, -a}, hy[4] = {-b, -b, b, b};
        for (int i = 0; i < 4; ++i) {
            const float px = hx[i] * r.scaleX, py = hy[i] * r.scaleY;
            xs[i] = cx + px * c - py * s;
            ys[i] = cy + px * s + py * c;
        }
    }

    const float us[4] = {uLeft, uRight, uRight, uLeft}, vs[4] = {vTop, vTop, vBottom, vBottom};
    // Vertices run round the quad, top-left, top-right, bottom-right, bottom-left, while the
    // record stores bottom-left before bottom-right; hence the last two are exchanged.
    static constexpr int kColorOf[4] = {0, 1, 3, 2};
    const bool rgba = graphics->HasRGBAColorOrder();
    const int alphaFactor = AlphaFactor(*graphics);
    const float* m = graphics->GetTransform2D();
    const bool identity = graphics->IsTransformIdentity();
    float bufferX, bufferY;
    graphics->GetBufferOffset(bufferX, bufferY);
    for (int i = 0; i < 4; ++i) {
        SSpriteVertex& v = out[i];
        const float x = xs[i] + r.offsetX, y = ys[i] + r.offsetY;
        v.x = (identity ? x : m[0] * x + m[1] * y + m[2]) + bufferX;
        v.y = (identity ? y : m[3] * x + m[4] * y + m[5]) + bufferY;
        v.z = 0;
        v.rhw = 1;
        v.color = DeviceColor(r.colors[kColorOf[i]], rgba, alphaFactor);
        v.u = us[i];
        v.v = vs[i];
    }
    return true;
}

// --- the immediate draw ------------------------------------------------------------------------

bool CoversOpaque(const CSpriteDrawState& record, float left, float top, float right, float bottom)
{
    CGraphics* graphics = GetSpriteQueue().graphics;
    // A record that needs the transformed path is not described by one quad, so the answer is no.
    // False means only that coverage is not established.
    if (!graphics || (record.sprite && record.sprite->NeedsTransform(record)))
        return false;
    SSpriteVertex quad[4];
    if (!BuildQuad(record, quad))
        return false;
    CSpriteDrawState resolved(record);
    resolved.ResolveTexture();
    return Detail::CoversOpaque(quad, resolved.texture.Get(), (record.flags & SPRITE_FILTER_LINEAR) != 0,
                                Detail::PixelOffsetOf(*graphics), left, top, right, bottom);
}

void DrawSimple(const CSpriteDrawState& record)
{
    Detail::SSpriteQueue& q = GetSpriteQueue();
    CGraphics* graphics = q.graphics;
    if (!graphics)
        return;
    SSpriteVertex quad[4];
    if (!BuildQuad(record, quad))
        return;
    CSpriteDrawState resolved(record);
    resolved.ResolveTexture();
    // Has to follow ResolveTexture, since a record without a texture keeps its filter, and precede
    // every use of the flags below.
    Detail::DropNeedlessFilter(resolved, *graphics);
    if (graphics->IsDirtyRectsEnabled()) {
        ApplySpriteStates(resolved.flags, *graphics);
        graphics->BufferSpriteQuad(quad, resolved.texture.Get());
        if (resolved.flags & SPRITE_FILTER_LINEAR)
            ResetSpriteFilter(*graphics);
        return;
    }
    if (!q.buffer.IsValid())
        return;
    Detail::SSpriteRun run;
    run.texture = resolved.texture.Get();
    run.state = resolved.flags & SPRITE_STATE_MASK;
    // One quad is counted even if PrepareQuad then drops it all; DrawPrepared still sets the
    // texture and states for the run.
    run.records = run.quads = 1;
    // Starts from the blending currently wanted, because a record without blend bits inherits it.
    const Detail::SRunBlend blend = Detail::BlendAfterFlags(run.state, Detail::WantedBlend(*graphics));
    q.prepared.Clear();
    Detail::PrepareQuad(quad, run.texture, (run.state & SPRITE_FILTER_LINEAR) != 0, blend,
                        Detail::PixelOffsetOf(*graphics), 0, q.prepared);
    Detail::DrawPrepared(q, *graphics, q.prepared, &run, 1);
    if (q.nextVertex >= q.bufferVertices)
        q.nextVertex = 0;
}

// --- prepared quads ------------------------------------------------------------------------------

namespace Detail {

SPixelOffset PixelOffsetOf(CGraphics& graphics)
{
    SPixelOffset offset;
    graphics.GetBufferOffset(offset.x, offset.y);
    return offset;
}

// On texel centres linear filtering yields the same texels as point filtering, so the flag can go
// without changing the picture. It stays when the texture has no opacity map, as
// SamplesTexelCentres then says no.
void DropNeedlessFilter(CSpriteDrawState& record, CGraphics& graphics)
{
    if (!(record.flags & SPRITE_FILTER_LINEAR) || !record.texture.Get())
        return;
    SSpriteVertex quad[4];
    if (BuildQuad(record, quad) && SamplesTexelCentres(quad, record.texture.Get(), PixelOffsetOf(graphics)))
        record.flags &= ~SPRITE_FILTER_LINEAR;
}

namespace {

// The prepared quads in the buffer: [first, end) of them from buffer quad
// at on. Quads that do not fit behind the next vertex start the buffer
// over; more than it holds go in pieces.
struct SBufferWindow
{
    int first = 0, end = 0, at = 0;

    bool Fill(SSpriteQueue& q, const SPreparedQuads& prepared, int from)
    {
        const int capacity = q.bufferVertices / 4, total = prepared.GetQuadCount();
        // With a capacity of 100 quads and 90 used, 15 more start over at 0 rather than being
        // split. 250 quads go as 100, 100 and 50, one window per call.
        int room = capacity - q.nextVertex / 4;
        if (total - from > room) {
            q.nextVertex = 0;
            room = capacity;
        }
        const int count = std::min(total - from, room);
        const int bytes = int(sizeof(SSpriteVertex));
        if (count <= 0 || !q.buffer->Lock(q.nextVertex * bytes, 4 * count * bytes, q.nextVertex == 0))
            return false;
        std::memcpy(q.buffer->GetData(), &prepared.vertices[size_t(from) * 4],
                    size_t(4 * count) * sizeof(SSpriteVertex));
        q.buffer->Unlock();
        // The window's place is taken before the cursor moves past it. A failed lock returns
        // earlier and leaves the window as it was.
        first = from, end = from + count, at = q.nextVertex / 4;
        q.nextVertex += 4 * count;
        return true;
    }
};

} // namespace

void DrawPrepared(SSpriteQueue& q, CGraphics& graphics, const SPreparedQuads& prepared, const SSpriteRun* runs,
                  int runCount)
{
    if (!q.buffer.IsValid())
        return;
    SBufferWindow window;
    bool failed = false;
    // Walks the groups once across all runs, so they must be stored in ascending run order; a
    // group out of order would hold up those behind it.
    size_t g = 0;
    for (int r = 0; r < runCount; ++r) {
        const SSpriteRun& run = runs[r];
        if (run.quads == 0)
            continue;
        graphics.SetTexture(0, run.texture);
        ApplySpriteStates(run.state, graphics);
        // Read after the run's states are applied, so inherited blending counts too. If the run
        // does not blend, the switch is left alone for opaque groups as well.
        const bool runBlending = WantedBlend(graphics).blending;
        bool unblended = false;
        for (; g < prepared.groups.size() && prepared.groups[g].run == r; ++g) {
            const SCellGroup& group = prepared.groups[g];
            if (group.opaque != unblended && runBlending) {
                graphics.SetSwitch(Switch_AlphaBlend, !group.opaque);
                unblended = group.opaque;
            }
            for (int first = group.first, left = group.quads; left > 0 && !failed;) {
                // Refills only when the quad lies outside the window, so several groups can share
                // one upload. A group of 30 starting at quad 90 of a window ending at 100 is drawn
                // as 10, then 20 after a refill.
                if ((first < window.first || first >= window.end) && !window.Fill(q, prepared, first)) {
                    // Stops further drawing, but the loops run on so that each run's blending and
                    // filter are still put back.
                    failed = true;
                    break;
                }
                const int count = std::min(left, window.end - first);
                graphics.DrawPrimitives(Primitive_Quads, q.buffer.get_raw(), window.at + (first - window.first), count,
                                        nullptr);
                first += count, left -= count;
            }
        }
        // The next run may carry no blend bits and inherit this state, so blending must be on
        // again.
        if (unblended)
            graphics.Enable(Switch_AlphaBlend);
        if (run.state & SPRITE_FILTER_LINEAR)
            ResetSpriteFilter(graphics);
    }
}

} // namespace Detail

} // namespace Engine::Graphics
