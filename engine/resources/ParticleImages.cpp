/*
 * Connects the particle library to the engine's bitmap codecs, decoding images from memory and
 * encoding pixels as PNG.
 */
#include "engine/resources/ParticleImages.h"

#include "engine/resources/BitmapIO.h"

#include <climits>

namespace Engine::Resources {

bool DecodeParticleImage(const uint8_t* data, size_t size, LumoParticles::SDecodedImage& image)
{
    // The memory file takes its size as an int32_t, so a larger buffer is refused before the cast
    // could change its value.
    if (!data || size == 0 || size > size_t(INT32_MAX))
        return false;
    CBitmapIO::CImage decoded;
    CBitmapIO::CMemoryFile file(data, int32_t(size));
    if (!CBitmapIO::Load(decoded, file, false, true, true))
        return false;
    // Only plain 32-bit pixels reach the device.
    if (!decoded.m_format.IsPlain() || decoded.m_format.GetBytesPerPixel() != 4 ||
        decoded.m_data.size() < size_t(decoded.m_width) * size_t(decoded.m_height) * 4)
        return false;
    // Written only after every check, so a false return leaves the caller's image as it was.
    image.width = decoded.m_width;
    image.height = decoded.m_height;
    image.pixels = std::move(decoded.m_data);
    return true;
}

std::vector<uint8_t> EncodeParticleImage(const uint8_t* pixels, int width, int height)
{
    CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    // The rows must be packed without padding: 16 by 8 pixels read exactly 512 bytes.
    image.m_data.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> png;
    CBitmapIO::WritePNG(image, png, true, -1);
    return png;
}

} // namespace Engine::Resources
