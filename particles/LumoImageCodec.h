// The image files inside effect files (shape frames, mesh images) are read
// and written by the host's codecs: the library takes a decoder from the
// host that owns them (the engine's resources, a tool, a test), and the
// writers that draw frames take an encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LumoParticles {

// 32-bit pixels, width x height x 4 bytes, red first.
struct SDecodedImage
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// False when the bytes are not an image the host reads as 32-bit pixels.
using ImageDecoder = bool (*)(const uint8_t* data, size_t size, SDecodedImage& image);
// 32-bit pixels (as above) written as an image file.
using ImageEncoder = std::vector<uint8_t> (*)(const uint8_t* pixels, int width, int height);

} // namespace LumoParticles
