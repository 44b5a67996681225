// A 32-bit pixel block that the renderers resample with a box filter to
// reach the texture sizes their devices take (powers of two), and that the
// sprite packer uses for animated bitmaps. Made for one resampling and
// dropped after it; no state is kept between calls.
#pragma once

#include "engine/graphics/PixelFormat.h"

#include <cstdint>
#include <memory>

namespace Engine::Graphics {

class CBitmapResampler
{
public:
    CBitmapResampler() = default;
    CBitmapResampler(const CBitmapResampler&) = delete;
    CBitmapResampler& operator=(const CBitmapResampler&) = delete;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // width x height x 4 bytes, or null before the first Allocate.
    uint8_t* GetPixels() { return m_pixels.get(); }
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    size_t GetPixelBytes() const { return size_t(m_width) * m_height * 4; }
    const CPixelFormat& GetFormat() const { return m_format; }
    // The pixels keep their bytes: this only says how to read them.
    void SetFormat(const CPixelFormat& format) { m_format = format; }

    // (Re)allocates width x height x 4 bytes; an unchanged size keeps the
    // pixels. 2^30 pixels or more throw std::bad_alloc.
    void Allocate(uint32_t width, uint32_t height);

    // Size, format and a copy of the pixels (none when the source has none).
    static void Copy(const CBitmapResampler& source, CBitmapResampler& destination);

    // destination := source scaled to width x height with a box filter, in
    // PixelFormatA8B8G8R8 (a source of another format is converted first,
    // which throws CException for pixels that do not fit the format). An
    // unchanged size copies the source as it is, format included.
    static void Resample(const CBitmapResampler& source, uint32_t width, uint32_t height,
                         CBitmapResampler& destination);

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
    CPixelFormat m_format = PixelFormatA8B8G8R8;
};

} // namespace Engine::Graphics
