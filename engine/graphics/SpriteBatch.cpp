// The sprite batch: queueing, rendering in sorted runs, the queued draw
// calls, and the transformed path that splits tiled, wrapped and multi-piece
// records into simple ones.
#include "engine/graphics/SpriteBatch.h"

#include "engine/core/Profiling.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/detail/SpriteQueueStorage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Engine::Graphics {

using Detail::GetSpriteQueue;
using Detail::SSpriteQueue;
using Detail::SSpriteRun;

void CSpriteBatch::SetClipRect(float x, float y, float width, float height)
{
    m_clipX = x, m_clipY = y, m_clipWidth = width, m_clipHeight = height;
}

CSpriteDrawState& CSpriteBatch::AllocRecord()
{
    SSpriteQueue& q = GetSpriteQueue();
    if (q.records.empty())
        InitSpriteQueue(); // a queue that was never started still takes records
    if (q.nextVertex / 4 + q.count >= q.Capacity()) {
        Render(m_sort);
        q.nextVertex = 0;
    }
    return q.records[size_t(q.count++)];
}

void CSpriteBatch::FinishRecord()
{
    SSpriteQueue& q = GetSpriteQueue();
    if (q.count == 0)
        return;
    const CSpriteDrawState& last = q.records[size_t(q.count - 1)];
    if (!last.sprite || !last.sprite->NeedsTransform(last))
        return;
    const CSpriteDrawState record(last);
    --q.count;
    DrawTransformed(*record.sprite, record, this);
}

void CSpriteBatch::Flush()
{
    const Engine::Profiling::CScope profile(Engine::Profiling::Section_Sprites);
    if (GetSpriteQueue().count > 0)
        Render(m_sort);
}

namespace {

// A texture that is null or no longer alive counts as null.
CTexture* AliveTexture(const CSpriteDrawState& record)
{
    return record.texture.Get();
}

// How far back a record looks for a group to join; past that it starts a
// new one (a queue of many textures would otherwise cost its square).
constexpr int kGroupsPassed = 64;

bool Overlaps(const Detail::SSpriteGroup& group, float left, float top, float right, float bottom)
{
    return group.left < right && left < group.right && group.top < bottom && top < group.bottom;
}

// Groups the queue by texture and state without changing the picture: a
// record joins the latest group of its kind unless a record of a later
// group overlaps it, so overlapping sprites keep their queue order (their
// translucent edges blend in that order) whatever the textures' addresses
// are. The order becomes the groups one after another, each in queue order.
void SortQueue(SSpriteQueue& q)
{
    q.groups.clear();
    for (int i = 0; i < q.count; ++i) {
        const CSpriteDrawState& r = q.records[size_t(i)];
        SSpriteVertex* quad = &q.builtQuads[size_t(i) * 4];
        q.built[size_t(i)] = BuildQuad(r, quad) ? 1 : 0;
        // Nothing to draw covers nothing: its box is empty the other way round.
        float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
        for (int k = 0; k < 4 && q.built[size_t(i)]; ++k) {
            left = std::min(left, quad[k].x), right = std::max(right, quad[k].x);
            top = std::min(top, quad[k].y), bottom = std::max(bottom, quad[k].y);
        }
        CTexture* texture = AliveTexture(r);
        const int state = r.flags & SPRITE_STATE_MASK;
        int joined = -1;
        const int last = int(q.groups.size()) - 1;
        for (int g = last; g >= 0 && g >= last - kGroupsPassed; --g) {
            const Detail::SSpriteGroup& group = q.groups[size_t(g)];
            if (group.texture == texture && group.state == state) {
                joined = g;
                break;
            }
            if (Overlaps(group, left, top, right, bottom))
                break;
        }
        if (joined < 0) {
            joined = int(q.groups.size());
            Detail::SSpriteGroup group;
            group.texture = texture, group.state = state;
            group.left = left, group.top = top, group.right = right, group.bottom = bottom;
            q.groups.push_back(group);
        } else {
            Detail::SSpriteGroup& group = q.groups[size_t(joined)];
            group.left = std::min(group.left, left), group.right = std::max(group.right, right);
            group.top = std::min(group.top, top), group.bottom = std::max(group.bottom, bottom);
        }
        q.groupOf[size_t(i)] = joined;
    }
    // Counting sort by group: the first slot of each group, then the records.
    std::vector<int>& first = q.groupFirst;
    first.assign(q.groups.size() + 1, 0);
    for (int i = 0; i < q.count; ++i)
        ++first[size_t(q.groupOf[size_t(i)]) + 1];
    for (size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    for (int i = 0; i < q.count; ++i)
        q.order[size_t(first[size_t(q.groupOf[size_t(i)])]++)] = i;
}

// Cuts the order into runs and builds their quads into the scratch array
// (sorted queues copy the quads the sort built). Returns the number of runs;
// each run's quads follow the earlier runs'.
int BuildRuns(SSpriteQueue& q, bool sorted, int& quads)
{
    int runCount = 0;
    quads = 0;
    for (int i = 0; i < q.count;) {
        const CSpriteDrawState& first = q.records[size_t(q.order[size_t(i)])];
        SSpriteRun& run = q.runs[size_t(runCount++)];
        run = SSpriteRun();
        run.texture = AliveTexture(first);
        run.state = first.flags & SPRITE_STATE_MASK;
        for (; i < q.count; ++i) {
            const int index = q.order[size_t(i)];
            const CSpriteDrawState& r = q.records[size_t(index)];
            if (AliveTexture(r) != run.texture || (r.flags & SPRITE_STATE_MASK) != run.state)
                break;
            ++run.records;
            SSpriteVertex* out = &q.scratch[size_t(quads) * 4];
            const bool built = sorted ? q.built[size_t(index)] != 0 : BuildQuad(r, out);
            if (!built)
                continue;
            if (sorted)
                std::memcpy(out, &q.builtQuads[size_t(index) * 4], 4 * sizeof(SSpriteVertex));
            ++run.quads;
            ++quads;
        }
    }
    return runCount;
}

void BufferRuns(SSpriteQueue& q, CGraphics& graphics, int runCount)
{
    int quad = 0;
    for (int i = 0; i < runCount; ++i) {
        const SSpriteRun& run = q.runs[size_t(i)];
        for (int k = 0; k < run.quads; ++k, ++quad) {
            ApplySpriteStates(run.state, graphics);
            graphics.BufferSpriteQuad(&q.scratch[size_t(quad) * 4], run.texture);
            if (run.state & SPRITE_FILTER_LINEAR)
                ResetSpriteFilter(graphics);
        }
    }
}

void DrawRuns(SSpriteQueue& q, CGraphics& graphics, int runCount, int quads)
{
    if (quads == 0 || !q.buffer.IsValid())
        return;
    // Each run is judged with the blending it will be drawn with: the
    // renderer's wanted state as the runs before it leave it.
    q.prepared.Clear();
    Detail::SRunBlend blend = Detail::WantedBlend(graphics);
    const Detail::SPixelOffset offset = Detail::PixelOffsetOf(graphics);
    int quad = 0;
    for (int i = 0; i < runCount; ++i) {
        const SSpriteRun& run = q.runs[size_t(i)];
        if (run.quads == 0)
            continue;
        blend = Detail::BlendAfterFlags(run.state, blend);
        const bool linear = (run.state & SPRITE_FILTER_LINEAR) != 0;
        for (int k = 0; k < run.quads; ++k, ++quad)
            Detail::PrepareQuad(&q.scratch[size_t(quad) * 4], run.texture, linear, blend, offset, i, q.prepared);
    }
    Detail::DrawPrepared(q, graphics, q.prepared, q.runs.data(), runCount);
}

} // namespace

void CSpriteBatch::Render(bool sort)
{
    SSpriteQueue& q = GetSpriteQueue();
    CGraphics* graphics = q.graphics;
    if (q.count == 0)
        return;
    if (!graphics || q.scratch.empty()) {
        q.count = 0; // nothing to draw with: the records are dropped
        return;
    }
    const bool dirty = graphics->IsDirtyRectsEnabled();
    for (int i = 0; i < q.count; ++i) {
        CSpriteDrawState& r = q.records[size_t(i)];
        r.clipEnabled = false;
        r.ResolveTexture();
        q.order[size_t(i)] = i;
        r.offsetX += m_offsetX;
        r.offsetY += m_offsetY;
        if (m_clipEnabled) {
            r.clipEnabled = true;
            r.clipX = m_clipX, r.clipY = m_clipY, r.clipWidth = m_clipWidth, r.clipHeight = m_clipHeight;
        }
        Detail::DropNeedlessFilter(r, *graphics);
    }
    const bool sorted = sort && q.count > 1 && !graphics->IsSoftware();
    if (sorted)
        SortQueue(q);
    int quads = 0;
    const int runCount = BuildRuns(q, sorted, quads);
    if (dirty)
        BufferRuns(q, *graphics, runCount);
    else
        DrawRuns(q, *graphics, runCount, quads);
    q.count = 0;
}

// --- queued draw calls ----------------------------------------------------------------------

CSpriteDrawState& CSpriteBatch::Start(const CAnimSprite& sprite, float x, float y)
{
    CSpriteDrawState& r = AllocRecord();
    r.Assign(sprite.drawState);
    r.x = x;
    r.y = y;
    return r;
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, float x, float y, uint32_t color)
{
    Start(sprite, x, y).SetColor(color);
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, int flags)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.SetColor(color);
    r.flags = flags;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, SCentered, float x, float y, uint32_t color)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.SetColor(color);
    r.centered = true;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX, float scaleY)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.SetColor(color);
    r.scaleX = scaleX, r.scaleY = scaleY;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX, float scaleY,
                        int flags)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.SetColor(color);
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.flags = flags;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, SCentered, float x, float y, uint32_t color, float scaleX,
                        float scaleY, int flags)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.SetColor(color);
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.flags = flags;
    r.centered = true;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, float x, float y, float angle, float scaleX, float scaleY, int flags)
{
    CSpriteDrawState& r = Start(sprite, x, y);
    r.angle = angle;
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.flags = flags;
    r.centered = true;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, const Geometry::CVector2& p, uint32_t color)
{
    Draw(sprite, p.x, p.y, color);
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, SCentered, const Geometry::CVector2& p, uint32_t color)
{
    Draw(sprite, kCentered, p.x, p.y, color);
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, const Geometry::CVector2& p, float angle, float scaleX, float scaleY,
                        const Geometry::CVector2& pivot, float sourceX, float sourceY, float sourceWidth,
                        float sourceHeight, uint32_t color, int flags)
{
    CSpriteDrawState& r = Start(sprite, p.x, p.y);
    r.angle = angle;
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.pivotX = pivot.x, r.pivotY = pivot.y;
    r.sourceX = sourceX, r.sourceY = sourceY, r.sourceWidth = sourceWidth, r.sourceHeight = sourceHeight;
    r.SetColor(color);
    r.flags = flags;
    r.centered = true;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, int x, int y)
{
    Start(sprite, float(x), float(y));
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, int x, int y, float sourceX, float sourceY, int sourceWidth,
                        int sourceHeight, int flags)
{
    CSpriteDrawState& r = Start(sprite, float(x), float(y));
    r.sourceX = sourceX, r.sourceY = sourceY, r.sourceWidth = float(sourceWidth), r.sourceHeight = float(sourceHeight);
    r.flags = flags;
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, SSourceSize, int sourceWidth, int sourceHeight, uint32_t color)
{
    CSpriteDrawState& r = Start(sprite, 0, 0);
    r.sourceX = r.sourceY = 0;
    r.sourceWidth = float(sourceWidth), r.sourceHeight = float(sourceHeight);
    r.SetColor(color);
    FinishRecord();
}

void CSpriteBatch::Draw(const CAnimSprite& sprite, int x, int y, uint32_t color, int scaleX, int scaleY)
{
    CSpriteDrawState& r = Start(sprite, float(x), float(y));
    r.SetColor(color);
    r.scaleX = float(scaleX), r.scaleY = float(scaleY);
    FinishRecord();
}

void CSpriteBatch::DrawGradient(const CAnimSprite& sprite, int x, int y, int scaleX, int scaleY)
{
    CSpriteDrawState& r = Start(sprite, float(x), float(y));
    r.scaleX = float(scaleX), r.scaleY = float(scaleY);
    r.colors[0] = 0xFF6A240A, r.colors[1] = 0xFFEFC9A5, r.colors[2] = 0xFF6A240A, r.colors[3] = 0xFFEFC9A5;
    FinishRecord();
}

// --- the transformed path ----------------------------------------------------------------------

namespace {

// The tiles of one axis: which repetitions of the frame the source covers.
struct STiles
{
    float size = 0; // W: the drawn size in frame pixels
    float frame = 0; // Wf: the frame's size
    float origin = 0; // u: the wrapped source origin
    int count = 0;
    int home = 0; // the tile that shows the frame itself; may lie outside [0, count)
};

STiles MakeTiles(float source, float sourceSize, float frameSize, bool wrap)
{
    STiles t;
    t.frame = frameSize;
    t.size = sourceSize >= 0 ? sourceSize : frameSize;
    t.origin = std::fmod(source, frameSize);
    if (t.origin < 0)
        t.origin += frameSize;
    double first, last;
    if (wrap) {
        first = std::floor(-t.origin / frameSize);
        last = std::ceil(t.size / frameSize);
    } else {
        first = std::floor(source / frameSize);
        last = std::ceil((t.size + source) / frameSize);
    }
    // Far-off sources would make counts beyond any screen: nothing is drawn.
    const double count = last - first;
    t.count = count > 0 && count < 1e6 && std::isfinite(count) ? int(count) : 0;
    t.home = t.count > 0 && first <= 0 && first > -1e6 ? int(-first) : -1;
    return t;
}

// One piece on one tile along an axis: the visible part within [0, W].
struct SSpan
{
    float start = 0; // in box space, after clipping
    float cut = 0; // amount cut off at the start (the new source origin)
    float visible = 0;
};

bool PlacePiece(const STiles& t, int tile, float pieceOffset, float pieceSize, SSpan& out)
{
    const float q = float(tile) * t.frame - t.origin + pieceOffset;
    if (pieceSize <= 0 || q + pieceSize < 0 || q > t.size)
        return false;
    out.start = std::max(q, 0.0f);
    out.cut = out.start - q;
    out.visible = std::min(q + pieceSize, t.size) - out.start;
    return out.visible > 0;
}

// The local reference point on one axis, in frame pixels.
float LocalReference(float size, float pivot, float scale, bool flip, bool centered)
{
    const float o = scale != 0 ? pivot / scale : 0;
    if (centered)
        return flip ? size / 2 - o : size / 2 + o;
    return flip ? size - o : o;
}

// The local point of a clipped piece that the new record is placed by.
float LocalPoint(const SSpan& span, bool flip, bool byCentre)
{
    if (byCentre)
        return span.start + span.visible / 2;
    return flip ? span.start + span.visible : span.start;
}

void Emit(const CSpriteDrawState& record, CSpriteBatch* target)
{
    if (target)
        target->AllocRecord().Assign(record);
    else
        DrawSimple(record);
}

} // namespace

void DrawTransformed(const CAnimSprite& sprite, const CSpriteDrawState& record, CSpriteBatch* target)
{
    const ISpriteRecord* spriteRecord = sprite.GetSpriteRecord();
    const int frame = record.GetFrameIndex();
    if (!spriteRecord || frame >= spriteRecord->GetFrameCount())
        return;
    const float frameW = float(spriteRecord->GetFrameWidth(frame)), frameH = float(spriteRecord->GetFrameHeight(frame));
    if (frameW <= 0 || frameH <= 0)
        return; // no tile of a frame without size
    const bool flipX = (record.flags & SPRITE_FLIP_X) != 0, flipY = (record.flags & SPRITE_FLIP_Y) != 0;
    const STiles tx = MakeTiles(record.sourceX, record.sourceWidth, frameW, (record.flags & SPRITE_WRAP_X) != 0);
    const STiles ty = MakeTiles(record.sourceY, record.sourceHeight, frameH, (record.flags & SPRITE_WRAP_Y) != 0);
    if (double(tx.count) * double(ty.count) > 1e6)
        return;

    const float s = std::sin(record.angle), c = std::cos(record.angle);
    float ex = c * record.scaleX, ey = s * record.scaleX;
    float hx = -s * record.scaleY, hy = c * record.scaleY;
    if (flipX)
        ex = -ex, ey = -ey;
    if (flipY)
        hx = -hx, hy = -hy;
    const float o = LocalReference(tx.size, record.pivotX, record.scaleX, flipX, record.centered);
    const float m = LocalReference(ty.size, record.pivotY, record.scaleY, flipY, record.centered);
    const float originX = record.x + record.pivotX - (o * ex + m * hx);
    const float originY = record.y + record.pivotY - (o * ey + m * hy);
    // A rotated record is placed by its centre (the quad builder turns it
    // about the centre).
    const bool byCentre = record.centered || record.angle != 0;

    const int pieces = spriteRecord->GetPieceCount(frame);
    for (int i = 0; i < pieces; ++i) {
        SSpritePiece piece;
        if (!spriteRecord->GetPiece(frame, i, piece))
            continue;
        for (int j = 0; j < ty.count; ++j) {
            SSpan sy;
            if (!PlacePiece(ty, j, float(piece.offsetY), float(piece.height), sy))
                continue;
            for (int k = 0; k < tx.count; ++k) {
                SSpan sx;
                if (!PlacePiece(tx, k, float(piece.offsetX), float(piece.width), sx))
                    continue;
                const bool home = k == tx.home && j == ty.home;
                if (!home && (record.flags & SPRITE_NO_REPEAT))
                    continue;
                CSpriteDrawState out(record);
                out.piece = i;
                out.sourceX = sx.cut, out.sourceY = sy.cut;
                out.sourceWidth = sx.visible, out.sourceHeight = sy.visible;
                out.pivotX = out.pivotY = 0;
                out.wholeFrame = false;
                out.centered = byCentre;
                const float lx = LocalPoint(sx, flipX, byCentre), ly = LocalPoint(sy, flipY, byCentre);
                out.x = originX + lx * ex + ly * hx;
                out.y = originY + lx * ey + ly * hy;
                if (!home && (record.flags & SPRITE_REPEAT_FILL) && record.sourceWidth >= 0) {
                    out.sprite = &CAnimSprite::GetEmpty();
                    out.texture = nullptr;
                    out.scaleX = record.scaleX * sx.visible, out.scaleY = record.scaleY * sy.visible;
                    out.sourceX = out.sourceY = 0;
                    out.sourceWidth = out.sourceHeight = -1;
                }
                Emit(out, target);
            }
        }
    }
}

} // namespace Engine::Graphics
