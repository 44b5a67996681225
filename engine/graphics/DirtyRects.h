// Dirty rectangles: the screen as a grid of 64 x 48-pixel cells. At the end
// of a frame the quads that appeared or disappeared since the shown frame
// mark their cells; every quad of the frame that touches a marked cell is
// drawn again, clipped to the marked area, and the presenting code copies
// only the marked area. A static scene costs only the hash comparisons.
//
// Every renderer draws them in batches (RedrawDirtyInBatches): a part of a
// quad whose texels are opaque without blending, a transparent part not at
// all (where blending it would not move a pixel either), and nothing of a
// quad in a cell that a later quad hides with opaque pixels, so that a
// renderer that rasterises in software fills each changed pixel about
// once. RedrawDirty draws every clipped quad one by one, as they come; the
// batches cut the quads whose picture depends on the cut where it would
// have cut them on the software renderer.
//
// Cell rectangles and pixel rectangles are {left, right, top, bottom}; cell
// ranges are inclusive, pixel rectangles end exclusively.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CBufferedSpritesContainer;
class CGraphics;
class CVertexBuffer;
struct SBufferedQuad;

struct SCellRect
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

class CDirtyRects : public CReferenced
{
public:
    static constexpr int kCellWidth = 64, kCellHeight = 48;

    explicit CDirtyRects(CGraphics* graphics);
    ~CDirtyRects() override;
    CDirtyRects(const CDirtyRects&) = delete;
    CDirtyRects& operator=(const CDirtyRects&) = delete;

    // Follows the renderer's screen size; a new grid size starts clean.
    void Resize();
    // Every cell clean.
    void Clear();
    SCellRect ToCells(float left, float top, float right, float bottom) const;
    // False when nothing of the rectangle is on the grid; otherwise clamps it.
    bool ClipCells(SCellRect& cells) const;
    void Mark(const SCellRect& cells);
    void MarkAll();
    bool IsDirty(int column, int row) const { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)] != 0; }
    bool AnyDirty(const SCellRect& cells) const;
    // The dirty cells of the range as pixel rectangles, largest first,
    // appended to out. The grid is not changed.
    void Extract(const SCellRect& cells, std::vector<SCellRect>& out);
    // Every dirty cell as pixel rectangles cut to the screen, largest first,
    // appended to out: what a frame presents.
    void ExtractScreen(std::vector<SCellRect>& out);
    // Marks the cells of quads that differ between the two frames, then
    // draws again every quad of this frame that touches a marked cell,
    // clipped to the marked rectangles.
    void RedrawDirty(const CBufferedSpritesContainer& current, CGraphics& graphics,
                     const CBufferedSpritesContainer& previous);
    // The same picture, drawn in batches with the hidden parts left out.
    void RedrawDirtyInBatches(const CBufferedSpritesContainer& current, CGraphics& graphics,
                              const CBufferedSpritesContainer& previous);
    // Releases the vertex buffer of the redraws (before the renderer goes).
    void ReleaseBuffers();

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }

private:
    struct SBatch;

    // Marks the cells of the quads in one frame and not in the other; the
    // quads' vertices stand offset from the engine's pixels by (dx, dy).
    void MarkChanges(const CBufferedSpritesContainer& current, const CBufferedSpritesContainer& previous, float dx,
                     float dy);
    void MarkBounds(const SBufferedQuad& quad, float dx, float dy);
    // Extract over the cells of the range that are dirty and not hidden from
    // the quad of index quad (m_hiddenBelow).
    void ExtractVisible(const SCellRect& cells, int quad, std::vector<SCellRect>& out);
    // Extract's work over m_scratch, which holds the range's cells row by row.
    void ExtractScratch(const SCellRect& cells, std::vector<SCellRect>& out);
    void AddPieces(SBatch& batch, const SBufferedQuad& quad, int index, const SCellRect& cells);
    // The software renderer's redraw of a line or of a quad that cannot be
    // cut exactly, whose pixels then depend on where it is cut: cut at
    // every dirty rectangle of its cells (Extract), as RedrawDirty cuts it,
    // and each piece drawn only inside the cells no later quad hides, with
    // the renderer's draw clip.
    void RedrawAsCut(SBatch& batch, const SBufferedQuad& quad, int index, const SCellRect& cells);
    // Marks the cells of every quad that lies partly in dirty cells and
    // cannot be cut there exactly, until none is left: such quads are drawn
    // whole (by a device; the software renderer cuts them as it always has).
    void GrowOverUncutQuads(const CBufferedSpritesContainer& current, const SBatch& batch);
    bool AllDirty(const SCellRect& cells) const;
    void RedrawQuad(CGraphics& graphics, const SBufferedQuad& quad, const SCellRect& clip);
    // Clipped to the pixel rectangle clip, which stands at (dx, dy) in the
    // line's vertex coordinates.
    void RedrawLine(CGraphics& graphics, const SBufferedQuad& line, const SCellRect& clip, float dx = 0, float dy = 0);
    void DrawBatch(SBatch& batch);
    bool EnsureBuffer(CGraphics& graphics);

    CGraphics* m_graphics;
    float m_invCellWidth = 1.0f / kCellWidth, m_invCellHeight = 1.0f / kCellHeight;
    int m_lastWidth = -1, m_lastHeight = -1;
    int m_columns = -1, m_rows = -1;
    std::vector<uint8_t> m_cells;
    std::vector<uint8_t> m_scratch;
    std::vector<SCellRect> m_visibleRects; // of RedrawAsCut
    std::vector<uint16_t> m_work; // heights, left limits, right limits, stack
    // Per cell, the index of the last quad of the frame that hides all
    // before it there (0: none does).
    std::vector<int32_t> m_hiddenBelow;
    ref_ptr<CVertexBuffer> m_vertices; // the clipped pieces of one quad
    ref_ptr<CVertexBuffer> m_batchVertices; // the batched redraw's pieces
};

} // namespace Engine::Graphics
