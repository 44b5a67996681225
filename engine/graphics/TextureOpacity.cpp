/*
 * Boils a texture's pixels down to a few flags per cell and sums those flags into tables, so that
 * asking about a rectangle costs four table reads whatever its size. FromPixels checks the input,
 * folds the texels into cells and accumulates the tables. Classify and IsZero turn a texel
 * rectangle into cells through Cells and then test whether Count finds a cell that breaks the
 * wanted property. The finished map is handed out as const.
 */
#include "engine/graphics/TextureOpacity.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

// Sizes are rounded up so that a partial cell at the right or bottom edge counts: a width of 20
// gives 3 columns. The tables' extra first row and column stay 0 and spare the sums a border case.
CTextureOpacity::CTextureOpacity(int width, int height)
    : m_width(width), m_height(height), m_columns((width + kCell - 1) / kCell), m_rows((height + kCell - 1) / kCell),
      m_notOpaque(size_t(m_columns + 1) * size_t(m_rows + 1)), m_notTransparent(m_notOpaque.size())
{}

std::shared_ptr<const CTextureOpacity> CTextureOpacity::FromPixels(const uint8_t* pixels, size_t size, int pitch,
                                                                   const CPixelFormat& format, int width, int height,
                                                                   bool zeros)
{
    const int bytes = format.GetBytesPerPixel();
    if (!pixels || !format.IsPlain() || bytes < 1 || bytes > 4 || width <= 0 || height <= 0)
        return nullptr;
    const size_t rowBytes = size_t(width) * size_t(bytes);
    const size_t stride = pitch > 0 ? size_t(pitch) : rowBytes;
    // The last row needs only its own pixels, not a full stride, so a buffer without padding after
    // the final row is accepted.
    if (stride < rowBytes || size < stride * size_t(height - 1) + rowBytes)
        return nullptr;
    std::shared_ptr<CTextureOpacity> map(new CTextureOpacity(width, height));
    const uint32_t mask = format.GetAlphaMask();
    const int shift = format.m_alphaShift;
    // The largest alpha value, 15 for a mask of 0xF000 shifted by 12. It is 0 for a format without
    // alpha, which makes each texel opaque below.
    const uint32_t full = format.m_alphaBits > 0 ? mask >> shift : 0;
    // Per cell: any texel not opaque (bit 1), any texel not transparent (bit
    // 2), any texel not zero (bit 4).
    std::vector<uint8_t> cells(size_t(map->m_columns) * size_t(map->m_rows));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * stride;
        uint8_t* cellRow = &cells[size_t(y / kCell) * size_t(map->m_columns)];
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bytes == 4) {
                // Copied rather than read through a pointer because a row may start at an
                // unaligned address.
                std::memcpy(&pixel, row + size_t(x) * 4, 4);
            } else {
                for (int b = 0; b < bytes; ++b)
                    pixel |= uint32_t(row[size_t(x) * size_t(bytes) + size_t(b)]) << (8 * b);
            }
            const uint32_t alpha = full ? (pixel & mask) >> shift : 0;
            const bool opaque = !full || alpha == full, transparent = full && alpha == 0;
            // Flags are only ever added, so a single odd texel marks its whole cell.
            cellRow[x / kCell] |= uint8_t((opaque ? 0 : 1) | (transparent ? 0 : 2) | (pixel == 0 ? 0 : 4));
        }
    }
    const size_t columns = size_t(map->m_columns) + 1;
    if (zeros)
        map->m_notZero.assign(map->m_notOpaque.size(), 0);
    for (int cy = 0; cy < map->m_rows; ++cy)
        for (int cx = 0; cx < map->m_columns; ++cx) {
            const uint8_t cell = cells[size_t(cy) * size_t(map->m_columns) + size_t(cx)];
            const size_t at = size_t(cy + 1) * columns + size_t(cx + 1);
            // The sums above and to the left both contain the corner's sum, so it is taken off
            // once.
            const size_t up = at - columns, left = at - 1, corner = up - 1;
            map->m_notOpaque[at] =
                map->m_notOpaque[up] + map->m_notOpaque[left] - map->m_notOpaque[corner] + ((cell & 1) ? 1 : 0);
            map->m_notTransparent[at] = map->m_notTransparent[up] + map->m_notTransparent[left] -
                map->m_notTransparent[corner] + ((cell & 2) ? 1 : 0);
            if (zeros)
                map->m_notZero[at] =
                    map->m_notZero[up] + map->m_notZero[left] - map->m_notZero[corner] + ((cell & 4) ? 1 : 0);
        }
    return map;
}

uint32_t CTextureOpacity::Count(const std::vector<uint32_t>& table, int cx0, int cy0, int cx1, int cy1) const
{
    const size_t stride = size_t(m_columns) + 1;
    auto at = [&](int cx, int cy) { return table[size_t(cy) * stride + size_t(cx)]; };
    // The unsigned subtraction may wrap midway, but the final addition brings the result back to
    // the true count.
    return at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0);
}

bool CTextureOpacity::Cells(int x0, int y0, int x1, int y1, int& cx0, int& cy0, int& cx1, int& cy1) const
{
    if (x0 < 0 || y0 < 0 || x1 > m_width || y1 > m_height || x0 >= x1 || y0 >= y1)
        return false;
    cx0 = x0 / kCell, cy0 = y0 / kCell;
    // The end rounds up while the start rounds down: texels [5, 9) become cells [0, 2).
    cx1 = (x1 + kCell - 1) / kCell, cy1 = (y1 + kCell - 1) / kCell;
    return true;
}

bool CTextureOpacity::IsZero(int x0, int y0, int x1, int y1) const
{
    int cx0, cy0, cx1, cy1;
    // The test for an empty table has to come first, since Count would index into it.
    return !m_notZero.empty() && Cells(x0, y0, x1, y1, cx0, cy0, cx1, cy1) && Count(m_notZero, cx0, cy0, cx1, cy1) == 0;
}

CTextureOpacity::EKind CTextureOpacity::Classify(int x0, int y0, int x1, int y1) const
{
    int cx0, cy0, cx1, cy1;
    if (!Cells(x0, y0, x1, y1, cx0, cy0, cx1, cy1))
        return Mixed;
    if (Count(m_notOpaque, cx0, cy0, cx1, cy1) == 0)
        return Opaque;
    if (Count(m_notTransparent, cx0, cy0, cx1, cy1) == 0)
        return Transparent;
    return Mixed;
}

} // namespace Engine::Graphics
