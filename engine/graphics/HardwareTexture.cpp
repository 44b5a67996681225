/*
 * Prepares bitmap pixels for upload, rounding texture sides up to powers of two and resampling
 * only when the sizes differ.
 */
#include "engine/graphics/HardwareTexture.h"

#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/BitmapResampler.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

int CHardwareTexture::NextPowerOfTwo(int size)
{
    if (size <= 0)
        return 0;
    // Doubling turns 300 into 512 and leaves 256 as it is; the cap keeps the shift within int, so
    // larger sizes give 2^30.
    int power = 1;
    while (power < size && power < (1 << 30))
        power <<= 1;
    return power;
}

// The result owns no pixels: it points into the bitmap or into `resampled`, which must outlive its
// use.
CHardwareTexture::SUploadPixels CHardwareTexture::FitBitmap(const CBitmap& bitmap, int width, int height,
                                                            CBitmapResampler& resampled)
{
    const SUploadPixels own{bitmap.GetData().data(), bitmap.GetData().size(), bitmap.GetFormat()};
    if (bitmap.GetWidth() == width && bitmap.GetHeight() == height)
        return own;
    // Only the last bitmap is remembered, so repeated uploads of one log once.
    if (m_resizeLoggedFor != &bitmap)
        CLog::GetInstance().WriteLine("Resizing bitmap from (%d, %d) to (%d, %d)", bitmap.GetWidth(),
                                      bitmap.GetHeight(), width, height);
    m_resizeLoggedFor = &bitmap;
    CBitmapResampler source;
    source.Allocate(uint32_t(bitmap.GetWidth()), uint32_t(bitmap.GetHeight()));
    // The smaller size bounds the copy for both buffers.
    std::memcpy(source.GetPixels(), own.pixels, std::min(own.size, source.GetPixelBytes()));
    source.SetFormat(own.format);
    CBitmapResampler::Resample(source, uint32_t(width), uint32_t(height), resampled);
    return {resampled.GetPixels(), resampled.GetPixelBytes(), resampled.GetFormat()};
}

} // namespace Engine::Graphics
