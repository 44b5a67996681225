// Converting a block of pixels from one pixel format to another: plain
// formats of 1 to 4 bytes per pixel, with optional ordered dithering when
// bits are dropped, DXT and PVRTC sources decoded, and DXT targets compressed.
#pragma once

#include "engine/graphics/PixelFormat.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// Dither options.
enum EDither : int
{
    DitherNone = 0,
    DitherOrdered4x4 = 1, // every value other than 0 and 2
    DitherNoise128 = 2,
};

// Converts width x height pixels. A pitch of 0 means width x bytes per pixel;
// compressed data is always a packed run of blocks and ignores its pitch.
// srcSize and dstSize are the bytes the two buffers hold: pixel data may come
// from files, so a buffer too small for the block, a negative size or pitch,
// an invalid format and a PVRTC target (no encoder) throw CException, and
// nothing is read or written outside the buffers.
//
// A channel the source lacks becomes zero colour or opaque alpha; fewer
// destination bits keep the top bits, more put the source bits at the top
// (no bit replication: R5G6B5 red 31 becomes 248). colorDither covers red,
// green and blue, alphaDither alpha (see EDither).
//
// Source and destination may be the same buffer only when both formats have
// the same bytes per pixel and the same pitch.
void ConvertPixels(int32_t width, int32_t height, const CPixelFormat& srcFormat, const void* src, size_t srcSize,
                   int32_t srcPitch, const CPixelFormat& dstFormat, void* dst, size_t dstSize, int32_t dstPitch,
                   int colorDither, int alphaDither);

// Bytes a buffer needs for width x height pixels at the pitch (0: packed
// rows). For compressed formats the pitch is ignored. 0 for invalid input.
uint64_t GetPixelBufferSize(const CPixelFormat& format, int32_t width, int32_t height, int32_t pitch);

} // namespace Engine::Graphics
