/*
 * Redraws only the parts of the screen that differ between two recorded frames. Quads found in
 * just one of the frames mark the grid cells they touch, the marked cells are joined into pixel
 * rectangles, and the current frame's quads are drawn again inside them in recorded order.
 * RedrawDirty cuts and draws each quad at once; RedrawDirtyInBatches also leaves out what later
 * quads hide and collects the pieces into larger draws. Resize has to size the grid before
 * anything is marked, and marks stay set until Clear. The extraction methods share scratch
 * storage, so one extraction has to finish before the next starts.
 */
#include "engine/graphics/DirtyRects.h"

#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/detail/SpriteCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Graphics {

namespace {

// The rectangles of one quad's redraw (process-wide scratch storage).
std::vector<SCellRect> g_redrawRects;

// Room for two triangles clipped against four edges (at most five pieces
// each).
constexpr int kRedrawVertices = 32;

// The point at t between a (t = 0) and b (t = 1). Position, texture coordinates and colour are
// mixed; whatever else a vertex holds comes from a.
SSpriteVertex Lerp(const SSpriteVertex& a, const SSpriteVertex& b, float t)
{
    SSpriteVertex v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.z = a.z + (b.z - a.z) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    if (a.color != b.color) {
        // An integer weight of 0 to 255. At t = 0.5 it is 127, and a channel going from 0 to 255
        // becomes 127 x 255 >> 8 = 126. At t = 1 the same channel reaches 254, so a caller that
        // wants b itself has to take b instead of mixing.
        const int w = int(t * 255.5f);
        uint32_t color = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int c0 = int((a.color >> shift) & 0xFF), c1 = int((b.color >> shift) & 0xFF);
            const int c = c0 + ((w * (c1 - c0)) >> 8);
            color |= uint32_t(std::clamp(c, 0, 255)) << shift;
        }
        v.color = color;
    }
    return v;
}

struct STriangle
{
    SSpriteVertex v[3];
};

// Keeps the part of each triangle on the inner side of one edge: axis 0 is
// x, 1 is y; keepBelow keeps coordinates up to the edge, else from it.
void ClipTriangles(std::vector<STriangle>& triangles, int axis, float edge, bool keepBelow)
{
    auto coord = [axis](const SSpriteVertex& v) { return axis == 0 ? v.x : v.y; };
    // A corner exactly on the edge counts as inside, so a triangle that only touches the edge is
    // kept without a cut.
    auto outside = [&](const SSpriteVertex& v) { return keepBelow ? coord(v) > edge : coord(v) < edge; };
    auto cut = [&](const SSpriteVertex& a, const SSpriteVertex& b) {
        // Called only with a inside and b strictly outside, so the two coordinates differ and the
        // divisor is not zero.
        return Lerp(a, b, (edge - coord(a)) / (coord(b) - coord(a)));
    };
    std::vector<STriangle> kept;
    for (const STriangle& t : triangles) {
        int out = 0;
        for (const SSpriteVertex& v : t.v)
            out += outside(v) ? 1 : 0;
        if (out == 0) {
            kept.push_back(t);
        } else if (out == 1) {
            int o = 0;
            while (!outside(t.v[o]))
                ++o;
            // Two corners remain and the cut leaves a four-sided piece a, b, pb, pa, stored as two
            // triangles. Taking the corners in cyclic order from the outside one keeps the
            // triangle's winding.
            const SSpriteVertex& a = t.v[(o + 1) % 3];
            const SSpriteVertex& b = t.v[(o + 2) % 3];
            const SSpriteVertex pa = cut(a, t.v[o]), pb = cut(b, t.v[o]);
            kept.push_back({{a, b, pb}});
            kept.push_back({{a, pb, pa}});
        } else if (out == 2) {
            int i = 0;
            while (outside(t.v[i]))
                ++i;
            // One corner remains, so the piece is a single smaller triangle with the same winding.
            // A triangle with all three corners outside matches no branch and is dropped.
            const SSpriteVertex& in = t.v[i];
            const SSpriteVertex& b = t.v[(i + 1) % 3];
            const SSpriteVertex& c = t.v[(i + 2) % 3];
            kept.push_back({{in, cut(in, b), cut(in, c)}});
        }
    }
    triangles.swap(kept);
}

// Moves one side of an upright rectangle onto the clip edge when it lies
// beyond it; the texture coordinate moves in proportion.
void ClipSide(float& near, float& nearTex, float far, float farTex, float edge, bool keepBelow)
{
    if (keepBelow ? near > edge : near < edge) {
        // The texture coordinate has to move first, because it is worked out from the old
        // position. With near 0, far 10, edge 4 and texture 0 to 1 it becomes 0.4. ClipUpright has
        // already turned away quads wholly beyond the edge, so far and near differ here.
        nearTex = nearTex + (farTex - nearTex) * (edge - near) / (far - near);
        near = edge;
    }
}

// Axis-aligned with one colour: clipping it keeps it a quad of one colour.
bool IsUprightAndUniform(const SSpriteVertex q[4])
{
    // Corners run around the quad: 0 and 3 share one side's x, 1 and 2 the other's, 0 and 1 share
    // one y, 2 and 3 the other. Exact comparison is meant: the slightest slant sends the quad down
    // the triangle path.
    return q[0].x == q[3].x && q[1].x == q[2].x && q[0].y == q[1].y && q[2].y == q[3].y && q[0].color == q[1].color &&
        q[0].color == q[2].color && q[0].color == q[3].color;
}

// The part of an upright quad inside [left, right) x [top, bottom), its
// texture coordinates moved in proportion; false when nothing is inside.
bool ClipUpright(const SSpriteVertex q[4], float left, float top, float right, float bottom, SSpriteVertex out[4])
{
    float x0 = q[0].x, x1 = q[1].x, y0 = q[0].y, y1 = q[2].y;
    // A quad that only touches the rectangle's border is outside. The min and max are needed
    // because a mirrored quad has x0 above x1 or y0 above y1.
    if (std::max(x0, x1) <= left || std::min(x0, x1) >= right || std::max(y0, y1) <= top || std::min(y0, y1) >= bottom)
        return false;
    // Texture coordinates of the corners, per side.
    float u0 = q[0].u, u1 = q[1].u, v0 = q[0].v, v1 = q[2].v;
    // The second cut of each axis measures against the original opposite side, not the one just
    // moved, so both cuts follow the same texture slope. For x 0 to 100, u 0 to 1 and a clip of 32
    // to 64, u becomes 0.32 and 0.64.
    const float ox0 = x0, ox1 = x1, oy0 = y0, oy1 = y1;
    const float ou0 = u0, ou1 = u1, ov0 = v0, ov1 = v1;
    // In a mirrored quad the sides swap edges: with x0 = 90 and x1 = 10, x0 is the right side and
    // is cut at right, x1 at left. This keeps the mirroring in the result.
    const bool increasingX = x0 <= x1, increasingY = y0 <= y1;
    ClipSide(x0, u0, ox1, ou1, increasingX ? left : right, !increasingX);
    ClipSide(x1, u1, ox0, ou0, increasingX ? right : left, increasingX);
    ClipSide(y0, v0, oy1, ov1, increasingY ? top : bottom, !increasingY);
    ClipSide(y1, v1, oy0, ov0, increasingY ? bottom : top, increasingY);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        out[i] = q[i];
        out[i].x = xs[i], out[i].y = ys[i], out[i].u = us[i], out[i].v = vs[i];
    }
    return true;
}

// How the renderer draws what the redraw hands it.
struct SDevice
{
    Detail::SPixelOffset offset; // where the quads' vertices stand in the engine's pixels
    // The software rasteriser: the nearest texel whatever the filter, and
    // quads that cannot be cut exactly clipped to the changed rectangles.
    bool software = false;

    explicit SDevice(CGraphics& graphics) : software(graphics.IsSoftware())
    {
        graphics.GetBufferOffset(offset.x, offset.y);
    }
    // The filter the renderer samples the quad with.
    bool Linear(const SBufferedQuad& q) const { return q.linear != 0 && !software; }
};

// True when the parts of the quad inside whole pixel rectangles show what
// the whole quad shows there: upright quads of one colour without a texture,
// drawn texel for pixel, or filtered linearly by a device (a cut moves the
// texture coordinates by a rounding, which moves a filtered colour by less
// than a step). Elsewhere that rounding can pick a neighbouring texel.
bool CutsExactly(const SBufferedQuad& q, const SDevice& device)
{
    // Lines and slanted or shaded quads are refused before their texture is looked at. Callers
    // rely on a line never being exact.
    if (q.kind != Buffered_Quad || !IsUprightAndUniform(q.vertices))
        return false;
    if (!q.texture)
        return true;
    return device.Linear(q) || Detail::SamplesTexelCentres(q.vertices, q.texture.get_raw(), device.offset);
}

// True when the quad, drawn as recorded, leaves nothing of what lay under
// [left, right) x [top, bottom) (the engine's pixels). margin: pixels
// around the area whose texels count too.
bool Hides(const SBufferedQuad& q, const SDevice& device, double margin, double left, double top, double right,
           double bottom)
{
    const Detail::SPixelOffset& offset = device.offset;
    // Blending over with opaque source pixels writes the source as it is.
    const bool over = q.dstBlend == Blend_InvSrcAlpha && (q.srcBlend == Blend_SrcAlpha || q.srcBlend == Blend_One);
    // With any other blending the result may still depend on what lies below, so the quad does not
    // count as hiding it.
    if (q.kind != Buffered_Quad || (q.blendOn && !over))
        return false;
    if (q.texture)
        return Detail::CoversOpaque(q.vertices, q.texture.get_raw(), device.Linear(q), offset, left - margin,
                                    top - margin, right + margin, bottom + margin);
    const SSpriteVertex* v = q.vertices;
    // Without a texture only the shape and the alpha matter, and margin plays no part as there are
    // no texels to reach. The corners may differ in colour, which is why IsUprightAndUniform is
    // not used here.
    if (!(v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x))
        return false;
    // Alpha is checked only when blending is on; an unblended quad replaces what is below whatever
    // its alpha.
    for (int i = 0; i < 4 && q.blendOn; ++i)
        if ((v[i].color >> 24) != 0xFF)
            return false;
    // The vertices carry the device's offset while the area is in the engine's pixels, so the
    // offset comes off before they are compared.
    const double x0 = double(std::min(v[0].x, v[1].x)) - offset.x, x1 = double(std::max(v[0].x, v[1].x)) - offset.x;
    const double y0 = double(std::min(v[0].y, v[2].y)) - offset.y, y1 = double(std::max(v[0].y, v[2].y)) - offset.y;
    return x0 <= left && x1 >= right && y0 <= top && y1 >= bottom;
}

Detail::SRunBlend BlendOf(const SBufferedQuad& quad)
{
    Detail::SRunBlend blend;
    blend.blending = quad.blendOn != 0;
    blend.source = quad.srcBlend;
    blend.destination = quad.dstBlend;
    return blend;
}

// The quads a batch holds at most before it is drawn.
constexpr int kBatchQuads = 1024;

} // namespace

CDirtyRects::CDirtyRects(CGraphics* graphics) : m_graphics(graphics)
{
    Resize();
}

CDirtyRects::~CDirtyRects() = default;

// Both buffers come back by themselves: EnsureBuffer and DrawBatch create theirs again when they
// find it missing.
void CDirtyRects::ReleaseBuffers()
{
    m_vertices = nullptr;
    m_batchVertices = nullptr;
}

void CDirtyRects::Resize()
{
    const int width = m_graphics ? m_graphics->GetScreenWidth() : 0;
    const int height = m_graphics ? m_graphics->GetScreenHeight() : 0;
    if (width == m_lastWidth && height == m_lastHeight)
        return;
    // Stored even when the cell counts turn out the same, since the last column and row are
    // trimmed to this exact size.
    m_lastWidth = width;
    m_lastHeight = height;
    m_invCellWidth = 1.0f / kCellWidth;
    m_invCellHeight = 1.0f / kCellHeight;
    // Rounded up, so a screen one pixel wider than a whole number of cells gets another column. A
    // null renderer counts as 0 x 0 and gives an empty grid.
    const int columns = std::max(0, (width + kCellWidth - 1) / kCellWidth);
    const int rows = std::max(0, (height + kCellHeight - 1) / kCellHeight);
    // The same number of cells keeps the grid together with its marks; a different number starts
    // with a clean one.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    m_cells.assign(size_t(columns) * size_t(rows), 0);
    m_scratch.assign(m_cells.size(), 0);
    m_hiddenBelow.assign(m_cells.size(), 0);
    // ExtractScratch divides this into four arrays, each with one entry per column and one to
    // spare.
    m_work.assign(4 * size_t(columns + 1), 0);
}

void CDirtyRects::Clear()
{
    std::fill(m_cells.begin(), m_cells.end(), 0);
}

void CDirtyRects::MarkAll()
{
    std::fill(m_cells.begin(), m_cells.end(), 1);
}

// Turns pixel bounds into a range of cells whose right and bottom are inclusive. They are rounded
// up, so the range reaches one cell further than the area: an edge 1.5 cells in lies in cell 1 and
// gives 2. The result may lie off the grid and has to pass ClipCells before it is used as an
// index.
SCellRect CDirtyRects::ToCells(float left, float top, float right, float bottom) const
{
    // Each product is rounded to a float before the floor or the ceiling.
    auto low = [](float v) { return int32_t(std::floor(v)); };
    auto high = [](float v) { return int32_t(std::ceil(v)); };
    const float l = left * m_invCellWidth, r = right * m_invCellWidth;
    const float t = top * m_invCellHeight, b = bottom * m_invCellHeight;
    // Far-off or non-finite positions are kept off the grid without
    // overflowing the conversion.
    auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0e6f, 1.0e6f) : -1.0e6f; };
    // The members are in the order left, right, top, bottom. A non-finite right or bottom becomes
    // -1000000 and makes ClipCells refuse the range, while a non-finite left or top is later
    // pulled up to 0.
    return {low(bound(l)), high(bound(r)), low(bound(t)), high(bound(b))};
}

// Cuts the range to the grid in place and answers false when nothing remains. Mark, AnyDirty,
// AllDirty and the extraction methods index the cells without checks, so they depend on this
// having answered true.
bool CDirtyRects::ClipCells(SCellRect& c) const
{
    if (c.bottom < 0 || c.right < 0 || c.left >= m_columns || c.top >= m_rows)
        return false;
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, m_columns - 1);
    c.bottom = std::min(c.bottom, m_rows - 1);
    // Catches what the first test lets through: inverted ranges, and an empty grid, where right
    // becomes -1 while left is 0.
    return c.left <= c.right && c.top <= c.bottom;
}

void CDirtyRects::Mark(const SCellRect& c)
{
    for (int row = c.top; row <= c.bottom; ++row)
        std::fill_n(m_cells.begin() + ptrdiff_t(row) * m_columns + c.left, c.right - c.left + 1, uint8_t(1));
}

bool CDirtyRects::AnyDirty(const SCellRect& c) const
{
    for (int row = c.top; row <= c.bottom; ++row)
        for (int column = c.left; column <= c.right; ++column)
            if (IsDirty(column, row))
                return true;
    return false;
}

// Appends rectangles in pixels that together cover exactly the dirty cells of the range. It works
// on a copy, because ExtractScratch erases cells as it goes while the marks are still needed for
// the following quads.
void CDirtyRects::Extract(const SCellRect& cells, std::vector<SCellRect>& out)
{
    const int width = cells.right - cells.left + 1, height = cells.bottom - cells.top + 1;
    if (width <= 0 || height <= 0)
        return;
    // The copy is packed at the width of the range, not of the whole grid; ExtractScratch reads it
    // with that same width.
    for (int row = 0; row < height; ++row)
        std::memcpy(&m_scratch[size_t(row) * size_t(width)],
                    &m_cells[size_t(cells.top + row) * size_t(m_columns) + size_t(cells.left)], size_t(width));
    ExtractScratch(cells, out);
}

void CDirtyRects::ExtractScreen(std::vector<SCellRect>& out)
{
    Resize();
    if (m_columns <= 0 || m_rows <= 0)
        return;
    // The list may already hold rectangles of the caller's; only those added here are trimmed.
    const size_t first = out.size();
    Extract({0, m_columns - 1, 0, m_rows - 1}, out);
    for (size_t i = first; i < out.size(); ++i) {
        // The last column and row can stick out of the screen. If cells were 64 pixels wide, a
        // screen of 100 would give a right edge of 128, cut back to 100.
        out[i].right = std::min(out[i].right, m_lastWidth);
        out[i].bottom = std::min(out[i].bottom, m_lastHeight);
    }
}

// Like Extract, but also leaves out cells where a quad recorded after this one hides everything.
// It needs the m_hiddenBelow values of the current redraw.
void CDirtyRects::ExtractVisible(const SCellRect& cells, int quad, std::vector<SCellRect>& out)
{
    const int width = cells.right - cells.left + 1, height = cells.bottom - cells.top + 1;
    if (width <= 0 || height <= 0)
        return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const size_t cell = size_t(cells.top + row) * size_t(m_columns) + size_t(cells.left + column);
            // The hiding quad itself is still drawn: a cell holding 5 drops quads 0 to 4 and keeps
            // 5 and later. A cell holding 0 drops none, whether quad 0 hides it or no quad does.
            m_scratch[size_t(row) * size_t(width) + size_t(column)] =
                m_cells[cell] != 0 && m_hiddenBelow[cell] <= quad ? 1 : 0;
        }
    ExtractScratch(cells, out);
}

// Covers the dirty cells in m_scratch with few rectangles by taking the largest one, erasing it
// and searching again. Each row is treated as the base of a histogram of dirty runs above it, and
// the best rectangle under that histogram is compared with the best so far. Each round takes at
// least one cell, so the loop ends. What is left in m_scratch afterwards has no meaning.
void CDirtyRects::ExtractScratch(const SCellRect& cells, std::vector<SCellRect>& out)
{
    const int width = cells.right - cells.left + 1, height = cells.bottom - cells.top + 1;
    uint16_t* heights = m_work.data();
    uint16_t* leftLimit = heights + width + 1;
    uint16_t* rightLimit = leftLimit + width + 1;
    uint16_t* stack = rightLimit + width + 1;
    for (;;) {
        std::fill_n(heights, width, uint16_t(0));
        int dirty = 0, best = 0, bestLeft = 0, bestRight = 0, bestRow = 0, bestHeight = 0;
        for (int row = 0; row < height; ++row) {
            const uint8_t* line = &m_scratch[size_t(row) * size_t(width)];
            for (int column = 0; column < width; ++column) {
                // The number of dirty cells in a row going up from here, broken by the first clean
                // one.
                heights[column] = line[column] ? uint16_t(heights[column] + 1) : uint16_t(0);
                dirty += line[column] ? 1 : 0;
            }
            // The nearest lower column on each side, with a stack.
            int top = 0;
            for (int column = 0; column < width; ++column) {
                // Equal heights are popped too, so a rectangle spreads across neighbours at least
                // as tall. With heights 2, 1, 2 the middle column reaches from 0 to 2 for an area
                // of 3, and each outer column stays alone with 2.
                while (top > 0 && heights[stack[top - 1]] >= heights[column])
                    --top;
                leftLimit[column] = top > 0 ? uint16_t(stack[top - 1] + 1) : uint16_t(0);
                stack[top++] = uint16_t(column);
            }
            top = 0;
            for (int column = width - 1; column >= 0; --column) {
                while (top > 0 && heights[stack[top - 1]] >= heights[column])
                    --top;
                rightLimit[column] = top > 0 ? uint16_t(stack[top - 1] - 1) : uint16_t(width - 1);
                stack[top++] = uint16_t(column);
            }
            for (int column = 0; column < width; ++column) {
                const int area = heights[column] * (rightLimit[column] - leftLimit[column] + 1);
                // Among equal areas the first one found wins, which makes the result depend on the
                // marks alone. Clean columns have area 0 and never win.
                if (area > best) {
                    best = area;
                    bestLeft = leftLimit[column];
                    bestRight = rightLimit[column];
                    bestRow = row;
                    bestHeight = heights[column];
                }
            }
        }
        if (dirty == 0)
            return;
        const int firstRow = bestRow - bestHeight + 1;
        // From cells to pixels: right and bottom are exclusive from here on, hence the + 1, unlike
        // in the cell range that came in.
        out.push_back({kCellWidth * (cells.left + bestLeft), kCellWidth * (cells.left + bestRight + 1),
                       kCellHeight * (cells.top + firstRow), kCellHeight * (cells.top + bestRow + 1)});
        // The rectangle held all the dirty cells that were left, which saves another scan just to
        // find none.
        if (best == dirty)
            return;
        // Erasing what was taken keeps the rectangles from overlapping; a blended quad would
        // otherwise be drawn twice on the shared pixels.
        for (int row = firstRow; row <= bestRow; ++row)
            std::fill_n(&m_scratch[size_t(row) * size_t(width) + size_t(bestLeft)], bestRight - bestLeft + 1,
                        uint8_t(0));
    }
}

// The offset (dx, dy) is taken off to get from vertex positions to the engine's pixels. The redraw
// that follows has to find its cells with the same offset, or it would miss marked ones.
void CDirtyRects::MarkBounds(const SBufferedQuad& quad, float dx, float dy)
{
    float left, top, right, bottom;
    quad.GetBounds(left, top, right, bottom);
    SCellRect cells = ToCells(left - dx, top - dy, right - dx, bottom - dy);
    if (ClipCells(cells))
        Mark(cells);
}

// Both directions are needed: a quad that moved has to be erased at its old place, known from the
// previous frame, and drawn at its new one. Marks are added to those already set, so cells marked
// beforehand are redrawn too.
void CDirtyRects::MarkChanges(const CBufferedSpritesContainer& current, const CBufferedSpritesContainer& previous,
                              float dx, float dy)
{
    for (const SBufferedQuad& quad : previous.GetQuads())
        if (!current.Contains(quad))
            MarkBounds(quad, dx, dy);
    for (const SBufferedQuad& quad : current.GetQuads())
        if (!previous.Contains(quad))
            MarkBounds(quad, dx, dy);
}

// The direct way, without an offset and without leaving out hidden quads. Unchanged quads over
// dirty cells are drawn again as well, because the layers there have to be built up anew from the
// first to the last.
void CDirtyRects::RedrawDirty(const CBufferedSpritesContainer& current, CGraphics& graphics,
                              const CBufferedSpritesContainer& previous)
{
    MarkChanges(current, previous, 0, 0);
    for (const SBufferedQuad& quad : current.GetQuads()) {
        float left, top, right, bottom;
        quad.GetBounds(left, top, right, bottom);
        SCellRect cells = ToCells(left, top, right, bottom);
        if (!ClipCells(cells) || !AnyDirty(cells))
            continue;
        g_redrawRects.clear();
        Extract(cells, g_redrawRects);
        if (g_redrawRects.empty())
            continue;
        graphics.SetDeviceBlendFunc(quad.srcBlend, quad.dstBlend, 0);
        graphics.gSwitch(Switch_AlphaBlend, quad.blendOn != 0);
        graphics.SetTexture(0, quad.kind == Buffered_Line ? nullptr : quad.texture.get_raw());
        for (const SCellRect& clip : g_redrawRects) {
            if (quad.kind == Buffered_Line)
                RedrawLine(graphics, quad, clip);
            else
                RedrawQuad(graphics, quad, clip);
        }
    }
}

// False when the buffer could not be created; the callers then draw nothing.
bool CDirtyRects::EnsureBuffer(CGraphics& graphics)
{
    if (!m_vertices.IsValid())
        m_vertices =
            graphics.CreateVertexBuffer(kRedrawVertices, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    return m_vertices.IsValid();
}

// Draws the part of one quad inside the clip rectangle. Texture and blending have to be set by the
// caller.
void CDirtyRects::RedrawQuad(CGraphics& graphics, const SBufferedQuad& quad, const SCellRect& clip)
{
    const SSpriteVertex* q = quad.vertices;
    const float left = float(clip.left), right = float(clip.right), top = float(clip.top), bottom = float(clip.bottom);
    if (!EnsureBuffer(graphics))
        return;
    // An upright quad of one colour remains a single quad after the cut; the others go through the
    // triangle clipper below.
    if (IsUprightAndUniform(q)) {
        SSpriteVertex piece[4];
        if (!ClipUpright(q, left, top, right, bottom, piece) ||
            !m_vertices->Lock(0, 4 * int(sizeof(SSpriteVertex)), true))
            return;
        std::copy(piece, piece + 4, static_cast<SSpriteVertex*>(m_vertices->GetData()));
        m_vertices->Unlock();
        graphics.DrawPrimitives(Primitive_Quads, m_vertices.get_raw(), 0, 1, nullptr);
        return;
    }
    // Split along the diagonal from corner 0 to corner 2, then cut by the four edges in turn, each
    // working on what the one before left.
    std::vector<STriangle> triangles = {{{q[0], q[1], q[2]}}, {{q[0], q[2], q[3]}}};
    ClipTriangles(triangles, 0, left, false);
    ClipTriangles(triangles, 0, right, true);
    ClipTriangles(triangles, 1, top, false);
    ClipTriangles(triangles, 1, bottom, true);
    // The buffer holds 32 / 3 = 10 whole triangles, and the limit keeps the copy below inside it.
    const int count = std::min(int(triangles.size()), kRedrawVertices / 3);
    if (count == 0 || !m_vertices->Lock(0, count * 3 * int(sizeof(SSpriteVertex)), true))
        return;
    auto* out = static_cast<SSpriteVertex*>(m_vertices->GetData());
    for (int i = 0; i < count; ++i)
        std::copy(triangles[size_t(i)].v, triangles[size_t(i)].v + 3, out + 3 * i);
    m_vertices->Unlock();
    graphics.DrawPrimitives(Primitive_Triangles, m_vertices.get_raw(), 0, count, nullptr);
}

void CDirtyRects::RedrawLine(CGraphics& graphics, const SBufferedQuad& line, const SCellRect& clip, float offsetX,
                             float offsetY)
{
    SSpriteVertex a = line.vertices[0], b = line.vertices[1];
    // The clip rectangle is in the engine's pixels, so the offset is taken off for the cutting and
    // put back before drawing.
    a.x -= offsetX, a.y -= offsetY, b.x -= offsetX, b.y -= offsetY;
    // Liang-Barsky against the rectangle.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    // For each side, p is how fast the line runs outwards through it and q how far inside it the
    // start lies. With x from 0 to 100 and a clip of 20 to 60, the left side gives -20 / -100 =
    // 0.2 for t0 and the right one 60 / 100 = 0.6 for t1.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - float(clip.left), float(clip.right) - a.x, a.y - float(clip.top),
                        float(clip.bottom) - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, so there is no crossing to divide for: the line lies wholly
        // outside it or is not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    // The line leaves before it enters, or only touches a corner; either way nothing is drawn.
    if (t0 >= t1 || !EnsureBuffer(graphics))
        return;
    // An end already inside is used as it is, since Lerp at t = 1 would not quite reach its
    // colour.
    SSpriteVertex from = t0 > 0 ? Lerp(a, b, t0) : a, to = t1 < 1 ? Lerp(a, b, t1) : b;
    from.x += offsetX, from.y += offsetY, to.x += offsetX, to.y += offsetY;
    if (!m_vertices->Lock(0, 2 * int(sizeof(SSpriteVertex)), true))
        return;
    auto* out = static_cast<SSpriteVertex*>(m_vertices->GetData());
    out[0] = from;
    out[1] = to;
    m_vertices->Unlock();
    graphics.DrawPrimitives(Primitive_Lines, m_vertices.get_raw(), 0, 1, nullptr);
}

// --- the batched redraw -------------------------------------------------------------

struct CDirtyRects::SBatch
{
    CGraphics& graphics;
    SDevice device;
    // Waits for DrawBatch. Its cell groups name their run by index into runs, so the two are
    // filled and emptied together.
    Detail::SPreparedQuads prepared;
    // The record whose texture, blending and filter each run draws with.
    std::vector<const SBufferedQuad*> runs;

    // Gives the index of the run to draw the quad with, opening a new one when its state differs.
    // Only the last run is compared, because joining an earlier one would change the drawing
    // order: states A, A, B, A make three runs. The quad's address is kept, so the recorded quads
    // must not move before DrawBatch.
    int RunFor(const SBufferedQuad& quad)
    {
        if (!runs.empty()) {
            const SBufferedQuad& last = *runs.back();
            // Blend factors are ignored when blending is off, and the fill layer counts only while
            // filling is being measured, so neither splits a run needlessly.
            if (last.texture.get_raw() == quad.texture.get_raw() && last.blendOn == quad.blendOn &&
                last.linear == quad.linear && (!FillCounter::IsEnabled() || last.fillLayer == quad.fillLayer) &&
                (!quad.blendOn || (last.srcBlend == quad.srcBlend && last.dstBlend == quad.dstBlend)))
                return int(runs.size()) - 1;
        }
        runs.push_back(&quad);
        return int(runs.size()) - 1;
    }
};

void CDirtyRects::RedrawDirtyInBatches(const CBufferedSpritesContainer& current, CGraphics& graphics,
                                       const CBufferedSpritesContainer& previous)
{
    SBatch batch{graphics, SDevice(graphics), {}, {}};
    const float dx = batch.device.offset.x, dy = batch.device.offset.y;
    MarkChanges(current, previous, dx, dy);
    // Comes after the marking, which it extends, and before the search for hiding quads, which
    // looks at dirty cells only.
    GrowOverUncutQuads(current, batch);
    const std::vector<SBufferedQuad>& quads = current.GetQuads();

    // Each dirty cell remembers the last quad that hides it whole; the
    // quads before that one are not drawn there.
    std::fill(m_hiddenBelow.begin(), m_hiddenBelow.end(), 0);
    // Goes through the quads in drawing order, so a later hiding quad overwrites an earlier one.
    for (size_t i = 0; i < quads.size(); ++i) {
        const SBufferedQuad& quad = quads[i];
        // A cheap first test for quads that Hides would refuse anyway, before their cells are
        // visited.
        if (quad.kind != Buffered_Quad || (quad.blendOn && quad.dstBlend != Blend_InvSrcAlpha))
            continue;
        float left, top, right, bottom;
        quad.GetBounds(left, top, right, bottom);
        SCellRect cells = ToCells(left - dx, top - dy, right - dx, bottom - dy);
        if (!ClipCells(cells))
            continue;
        // A software piece of a quad that cannot be cut exactly samples as
        // its cut falls, a hundredth of a texel at most off the whole
        // quad's texels: those of a pixel around the cell count too.
        const double margin = batch.device.software && !CutsExactly(quad, batch.device) ? 1.0 : 0.0;
        for (int row = cells.top; row <= cells.bottom; ++row)
            for (int column = cells.left; column <= cells.right; ++column) {
                if (!IsDirty(column, row))
                    continue;
                // The cell's pixels on the screen.
                const double x0 = column * kCellWidth, y0 = row * kCellHeight;
                // Only the part of a cell on the screen has to be hidden; otherwise a quad ending
                // at the screen's edge would never hide the last column or row.
                const double x1 = std::min(x0 + kCellWidth, double(m_lastWidth));
                const double y1 = std::min(y0 + kCellHeight, double(m_lastHeight));
                if (Hides(quad, batch.device, margin, x0, y0, x1, y1))
                    m_hiddenBelow[size_t(row) * size_t(m_columns) + size_t(column)] = int32_t(i);
            }
    }

    for (size_t i = 0; i < quads.size(); ++i) {
        const SBufferedQuad& quad = quads[i];
        float left, top, right, bottom;
        quad.GetBounds(left, top, right, bottom);
        SCellRect cells = ToCells(left - dx, top - dy, right - dx, bottom - dy);
        if (ClipCells(cells) && AnyDirty(cells))
            AddPieces(batch, quad, int(i), cells);
    }
    // Draws what the last, partly filled batch still holds.
    DrawBatch(batch);
    // DrawBatch may have left linear filtering on, so the filter is put back to point sampling.
    graphics.SetTextureFilter(0, Filter_Point, Filter_Point, Filter_MipNone, 0);
}

// Sends the visible parts of one quad the way that suits it: RedrawAsCut for software quads that
// cannot be cut exactly, an immediate draw for lines, the batch for the rest. Both immediate ways
// draw the waiting batch first, which keeps the recorded order.
void CDirtyRects::AddPieces(SBatch& batch, const SBufferedQuad& quad, int index, const SCellRect& cells)
{
    const SDevice& device = batch.device;
    const bool exact = CutsExactly(quad, device);
    // Lines are never exact, so with the software rasteriser they leave here and the line branch
    // below serves devices only.
    if (device.software && !exact) {
        RedrawAsCut(batch, quad, index, cells);
        return;
    }
    g_redrawRects.clear();
    ExtractVisible(cells, index, g_redrawRects);
    if (g_redrawRects.empty())
        return;
    const float dx = device.offset.x, dy = device.offset.y;
    if (quad.kind == Buffered_Line) {
        // Drawn whole (its cells are all dirty), in its turn.
        DrawBatch(batch);
        CGraphics& graphics = batch.graphics;
        graphics.SetDeviceBlendFunc(quad.srcBlend, quad.dstBlend, 0);
        graphics.gSwitch(Switch_AlphaBlend, quad.blendOn != 0);
        graphics.SetTexture(0, nullptr);
        graphics.NoteRedrawStates(quad.blendOn != 0, false);
        const FillCounter::CFillLayerScope layer(quad.fillLayer);
        RedrawLine(graphics, quad, {0, m_lastWidth, 0, m_lastHeight}, dx, dy);
        return;
    }
    const Detail::SRunBlend blend = BlendOf(quad);
    const int run = batch.RunFor(quad);
    const bool linear = device.Linear(quad);
    // A quad that cannot be cut exactly lies in dirty cells only (see
    // GrowOverUncutQuads) and goes whole, also where a later quad hides it.
    if (!exact) {
        Detail::PrepareQuad(quad.vertices, quad.texture.get_raw(), linear, blend, device.offset, run, batch.prepared);
    } else {
        for (const SCellRect& clip : g_redrawRects) {
            SSpriteVertex piece[4];
            // The rectangles are in the engine's pixels and the vertices are not, so the offset is
            // added to the clip edges.
            if (ClipUpright(quad.vertices, float(clip.left) + dx, float(clip.top) + dy, float(clip.right) + dx,
                            float(clip.bottom) + dy, piece))
                Detail::PrepareQuad(piece, quad.texture.get_raw(), linear, blend, device.offset, run, batch.prepared);
        }
    }
    // Checked after all pieces of the quad are in, so the count can pass kBatchQuads; DrawBatch
    // copes by drawing in portions.
    if (batch.prepared.GetQuadCount() >= kBatchQuads)
        DrawBatch(batch);
}

void CDirtyRects::RedrawAsCut(SBatch& batch, const SBufferedQuad& quad, int index, const SCellRect& cells)
{
    // Left out where the batches leave it out: blending it would not move
    // a pixel.
    if (quad.kind == Buffered_Quad &&
        Detail::AddsNothing(quad.vertices, quad.texture.get_raw(), batch.device.Linear(quad), BlendOf(quad),
                            batch.device.offset))
        return;
    // Kept apart from g_redrawRects because both lists are needed at once: one says where to cut,
    // the other where to show.
    m_visibleRects.clear();
    ExtractVisible(cells, index, m_visibleRects);
    if (m_visibleRects.empty())
        return;
    g_redrawRects.clear();
    // Takes all dirty cells, hidden ones included, so the cuts fall at the same places whether or
    // not something hides the quad.
    Extract(cells, g_redrawRects);
    // The quads waiting in the batch were recorded earlier and have to lie underneath.
    DrawBatch(batch);
    CGraphics& graphics = batch.graphics;
    const bool line = quad.kind == Buffered_Line;
    graphics.SetDeviceBlendFunc(quad.srcBlend, quad.dstBlend, 0);
    graphics.gSwitch(Switch_AlphaBlend, quad.blendOn != 0);
    graphics.SetTexture(0, line ? nullptr : quad.texture.get_raw());
    graphics.NoteRedrawStates(quad.blendOn != 0, false);
    const FillCounter::CFillLayerScope layer(quad.fillLayer);
    // Each piece as the renderer has always cut it, shown only where no
    // later quad hides it.
    for (const SCellRect& piece : g_redrawRects)
        for (const SCellRect& visible : m_visibleRects) {
            const int left = std::max(piece.left, visible.left), right = std::min(piece.right, visible.right);
            const int top = std::max(piece.top, visible.top), bottom = std::min(piece.bottom, visible.bottom);
            if (left >= right || top >= bottom)
                continue;
            // Visible rectangles do not overlap, so with the clip working each pixel is drawn
            // once. When the renderer answers that it did not clip, the whole piece has been
            // drawn, and another round would blend it a second time.
            const bool clipped = graphics.SetDrawClip(left, top, right, bottom);
            if (line)
                RedrawLine(graphics, quad, piece);
            else
                RedrawQuad(graphics, quad, piece);
            if (!clipped)
                break; // drawn over the whole piece
        }
    // Without this the last clip rectangle would also cut the drawing that follows.
    graphics.ClearDrawClip();
}

// Marks all cells of each partly dirty quad that cannot be cut exactly, so that AddPieces can draw
// it whole without touching a clean cell.
void CDirtyRects::GrowOverUncutQuads(const CBufferedSpritesContainer& current, const SBatch& batch)
{
    const SDevice& device = batch.device;
    if (device.software)
        return; // it cuts them (see RedrawAsCut)
    const std::vector<SBufferedQuad>& quads = current.GetQuads();
    const Detail::SPixelOffset& offset = device.offset;
    // Newly marked cells can make another such quad partly dirty, even one already passed, so the
    // passes repeat until one changes nothing. That point comes because each growth marks at least
    // one clean cell of a finite grid.
    for (bool grew = true; grew;) {
        grew = false;
        for (const SBufferedQuad& quad : quads) {
            float left, top, right, bottom;
            quad.GetBounds(left, top, right, bottom);
            SCellRect cells = ToCells(left - offset.x, top - offset.y, right - offset.x, bottom - offset.y);
            // Wholly dirty quads are skipped, otherwise grew would be set in each pass and the
            // loop would not end. The exactness test may have to look at the texture and so comes
            // last.
            if (!ClipCells(cells) || !AnyDirty(cells) || AllDirty(cells) || CutsExactly(quad, device))
                continue;
            Mark(cells);
            grew = true;
        }
    }
}

bool CDirtyRects::AllDirty(const SCellRect& c) const
{
    for (int row = c.top; row <= c.bottom; ++row)
        for (int column = c.left; column <= c.right; ++column)
            if (!IsDirty(column, row))
                return false;
    return true;
}

// Draws the collected quads in order, at most 1024 per buffer fill, and leaves the batch empty. If
// the buffer cannot be created or locked, the remaining quads are dropped, not kept for a later
// call.
void CDirtyRects::DrawBatch(SBatch& batch)
{
    CGraphics& graphics = batch.graphics;
    Detail::SPreparedQuads& prepared = batch.prepared;
    const int total = prepared.GetQuadCount();
    if (total > 0 && !m_batchVertices.IsValid())
        m_batchVertices =
            graphics.CreateVertexBuffer(4 * kBatchQuads, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    // No run has this index, so the first group sets its texture, filter and blend factors.
    int appliedRun = -1;
    for (int from = 0; from < total && m_batchVertices.IsValid(); from += kBatchQuads) {
        const int count = std::min(kBatchQuads, total - from);
        const int bytes = 4 * count * int(sizeof(SSpriteVertex));
        if (!m_batchVertices->Lock(0, bytes, true))
            break;
        std::memcpy(m_batchVertices->GetData(), &prepared.vertices[size_t(from) * 4], size_t(bytes));
        m_batchVertices->Unlock();
        for (const Detail::SCellGroup& group : prepared.groups) {
            // A group can straddle two portions. One starting at 1000 with 50 quads has 24 drawn
            // from the first portion, and the other 26 from the start of the second.
            const int first = std::max(group.first, from), end = std::min(group.first + group.quads, from + count);
            if (first >= end)
                continue;
            const SBufferedQuad& state = *batch.runs[size_t(group.run)];
            if (group.run != appliedRun) {
                appliedRun = group.run;
                graphics.SetTexture(0, state.texture.get_raw());
                const int filter = state.linear ? Filter_Linear : Filter_Point;
                graphics.SetTextureFilter(0, filter, filter, Filter_MipNone, 0);
                graphics.SetDeviceBlendFunc(state.srcBlend, state.dstBlend, 0);
            }
            // Set for each group and not just for each run, because groups of the same run can
            // differ in opaque; an opaque one is drawn without blending.
            graphics.gSwitch(Switch_AlphaBlend, state.blendOn != 0 && !group.opaque);
            graphics.NoteRedrawStates(state.blendOn != 0 && !group.opaque, state.linear != 0);
            const FillCounter::CFillLayerScope layer(state.fillLayer);
            // The start is counted from the beginning of the portion, since the buffer holds only
            // that part of the quads.
            graphics.DrawPrimitives(Primitive_Quads, m_batchVertices.get_raw(), first - from, end - first, nullptr);
        }
    }
    prepared.Clear();
    batch.runs.clear();
}

} // namespace Engine::Graphics
