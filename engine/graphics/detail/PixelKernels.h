// The row loops of the pixel converter: straight copies, the red-blue swap,
// the 4-4-4-4 pack and the generic channel path, plain and dithered. Inputs
// are checked by ConvertPixels before any of these runs.
#pragma once

#include "engine/graphics/PixelFormat.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics::Detail {

struct SPixelRect
{
    int32_t width;
    int32_t height;
    const uint8_t* src;
    ptrdiff_t srcPitch;
    uint8_t* dst;
    ptrdiff_t dstPitch;
};

// One channel of the generic path: field = ((pixel >> srcShift) << dstShift) & mask.
struct SChannelPlan
{
    uint32_t srcShift = 0;
    uint32_t dstShift = 0;
    uint32_t mask = 0;
    // Dithering, for a channel that loses bits with its option on.
    bool dither = false;
    uint32_t lostShift = 0; // source shift of the lost bits
    uint32_t lostMask = 0;
    int32_t thresholdShift = 0; // > 0: threshold >> it; < 0: threshold << -it
    uint32_t unit = 0; // one step of the destination field
    const uint8_t* matrix = nullptr;
    uint32_t matrixSize = 0; // 4 or 128
    uint32_t rowOffset = 0;
    uint32_t columnOffset = 0;
};

// One term of the undithered path: ((pixel >> right) << left) & mask.
// Channels that keep or drop bits and move by the same distance share one
// term (their masks OR-ed), so byte-aligned conversions take one or two.
struct STerm
{
    uint32_t right = 0;
    uint32_t left = 0;
    uint32_t mask = 0;
    bool shared = false; // may take more channels of the same distance
};

struct SConversionPlan
{
    SChannelPlan channels[4]; // red, green, blue, alpha
    STerm terms[4];
    int32_t termCount = 0;
    uint32_t constant = 0; // bits of channels the source lacks (opaque alpha)
    int32_t srcBytes = 4;
    int32_t dstBytes = 4;
    bool dither = false;
};

// Precomputes the shifts, masks and dither tables of a src -> dst conversion.
SConversionPlan MakeConversionPlan(const CPixelFormat& src, const CPixelFormat& dst, int colorDither, int alphaDither);

void CopyRows(const SPixelRect& rect, int32_t bytesPerPixel);
void SwapRedBlueRows(const SPixelRect& rect);
void PackR4G4B4A4Rows(const SPixelRect& rect);
void ConvertGenericRows(const SPixelRect& rect, const SConversionPlan& plan);

} // namespace Engine::Graphics::Detail
