// PVRTC 2- and 4-bit decoding for the pixel converter.
//
// The data is a grid of 64-bit blocks (8 x 4 pixels at 2 bits per pixel,
// 4 x 4 at 4 bits) in Morton (twiddled) order. The format needs power-of-two
// grids of at least 2 x 2 blocks, so an image of any other size is decoded
// as the top-left corner of the smallest such grid that covers it; the data
// must hold that whole grid.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// Bytes of PVRTC data for an image of width x height (0 for negative sizes
// and for an empty image).
uint64_t GetPVRTCDataSize(int32_t width, int32_t height, bool fourBit);

// Decodes into the engine's standard 32-bit pixels (bytes red, green, blue,
// alpha), rows pitch bytes apart; the caller has sized the pixels. Data
// shorter than GetPVRTCDataSize or a negative size throw CException.
void DecodePVRTC(int32_t width, int32_t height, bool fourBit, const void* data, size_t dataSize, void* pixels,
                 int32_t pitch);

} // namespace Engine::Graphics
