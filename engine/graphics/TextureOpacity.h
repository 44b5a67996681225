// Where a device texture is opaque and where it is fully transparent, by
// cells of 8 x 8 texels, read from the pixels as the device holds them. The
// sprite queue asks it about the texels a part of a quad samples: an opaque
// part can be drawn without blending and a transparent part left out, and
// the picture stays the same to the last bit.
#pragma once

#include "engine/graphics/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Graphics {

class CTextureOpacity
{
public:
    enum EKind
    {
        Mixed, // some texel neither fully opaque nor fully transparent, or not known
        Opaque, // every texel's alpha is the format's largest
        Transparent, // every texel's alpha is 0
    };

    static constexpr int kCell = 8;

    // From width x height pixels of a plain format, rows pitch bytes apart
    // (0: packed); a format without alpha bits is opaque throughout. Null
    // when the pixels are too few or the format is not plain. zeros: where
    // every byte of the texels is 0 is known too (IsZero).
    static std::shared_ptr<const CTextureOpacity> FromPixels(const uint8_t* pixels, size_t size, int pitch,
                                                             const CPixelFormat& format, int width, int height,
                                                             bool zeros = false);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The texels [x0, x1) x [y0, y1): Mixed when any part of the rectangle
    // lies outside the texture, which the device would wrap or clamp.
    // Answers by whole cells, so a rectangle that cuts into a mixed cell is
    // Mixed even where it misses the cell's odd texels.
    EKind Classify(int x0, int y0, int x1, int y1) const;
    // Every byte of the texels [x0, x1) x [y0, y1) is 0, by whole cells as
    // Classify answers; false outside the texture and for a map made
    // without zeros.
    bool IsZero(int x0, int y0, int x1, int y1) const;

private:
    CTextureOpacity(int width, int height);
    // Cells of [cx0, cx1) x [cy0, cy1) in a table of counts.
    uint32_t Count(const std::vector<uint32_t>& table, int cx0, int cy0, int cx1, int cy1) const;

    int m_width, m_height;
    int m_columns, m_rows;
    // Range [x0, x1) x [y0, y1) of texels as cells; false when it is empty
    // or reaches outside the texture.
    bool Cells(int x0, int y0, int x1, int y1, int& cx0, int& cy0, int& cx1, int& cy1) const;

    // Summed-area tables, (columns + 1) x (rows + 1): how many cells above
    // and left of each corner are not opaque, not transparent, and (when
    // asked for) not zero.
    std::vector<uint32_t> m_notOpaque, m_notTransparent, m_notZero;
};

} // namespace Engine::Graphics
