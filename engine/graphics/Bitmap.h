// A 32-bit image in memory: the form in which sprite bitmaps, particle
// textures and loose images reach the renderer. Rows run top to bottom;
// each pixel's bytes are red, green, blue, alpha unless the pixel format
// says otherwise (DXT and PVRTC data stays compressed).
//
// Files become bitmaps through the image codecs (engine/resources, which
// sits above this module: see BitmapLoad.h there).
#pragma once

#include "engine/core/Referenced.h"
#include "engine/graphics/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CBitmap : public CReferenced
{
public:
    CBitmap() = default;

    // width x height standard pixels, all zero. On a bad size or when memory
    // runs out, logs "Engine::Graphics::CBitmap::Create() : Can't allocate
    // %lld bytes!" and returns false, keeping the old pixels.
    [[nodiscard]] bool Create(int32_t width, int32_t height);
    // Takes over decoded data of width x height in format; data holds at
    // least GetImageDataSize bytes (the codecs guarantee it).
    void Adopt(int32_t width, int32_t height, const CPixelFormat& format, std::vector<uint8_t>&& data);
    // Hands the data out, leaving the bitmap empty (0 x 0).
    std::vector<uint8_t> Detach();
    // Frees the pixels: 0 x 0.
    void Clear();

    // Swaps the first and third byte of every pixel and toggles the flag.
    // Only 32-bit plain pixels are swapped: for compressed or narrower data
    // the call does nothing, since swapping its bytes would corrupt it.
    void SwapRedBlue();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const CPixelFormat& GetFormat() const { return m_format; }
    bool IsRedBlueSwapped() const { return m_redBlueSwapped; }
    bool IsEmpty() const { return m_data.empty(); }
    // Pixels of 32-bit formats (the buffer is allocated with new, so it is
    // aligned for them); the raw bytes of any format.
    uint32_t* GetPixels() { return reinterpret_cast<uint32_t*>(m_data.data()); }
    const uint32_t* GetPixels() const { return reinterpret_cast<const uint32_t*>(m_data.data()); }
    const std::vector<uint8_t>& GetData() const { return m_data; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_data;
    bool m_redBlueSwapped = false;
    CPixelFormat m_format = PixelFormatA8B8G8R8;
};

} // namespace Engine::Graphics
