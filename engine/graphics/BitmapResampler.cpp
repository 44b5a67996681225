/*
 * Scales four-byte pixel blocks by averaging the source area under each target pixel. Resample
 * hands an unchanged size to Copy, converts other formats to PixelFormatA8B8G8R8, sizes the
 * destination and then runs BoxFilter. The filter gets its cell ranges and weights for both axes
 * from MakeSpans, so it can sum rows first and columns second.
 */
#include "engine/graphics/BitmapResampler.h"

#include "engine/graphics/PixelConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Engine::Graphics {

namespace {

// The source cells one target cell covers along an axis, with the weights
// of its first and last cell (cells between weigh 1).
struct SCellSpan
{
    uint32_t first;
    uint32_t last;
    float firstWeight;
    float lastWeight;
};

// Target cell i covers the source interval [i * scale, (i + 1) * scale). Scaling 3 cells to 2
// gives scale 1.5: cell 0 takes source 0 at weight 1 and source 1 at 0.5, cell 1 takes source 1 at
// 0.5 and source 2 at 1. The weights of a span add up to scale, which BoxFilter divides out again.
// sourceSize must not be 0, since sourceSize - 1 would wrap.
std::vector<SCellSpan> MakeSpans(uint32_t sourceSize, uint32_t targetSize, float scale)
{
    std::vector<SCellSpan> spans(targetSize);
    for (uint32_t i = 0; i < targetSize; ++i) {
        const float from = float(i) * scale, to = float(i + 1) * scale;
        SCellSpan& span = spans[i];
        span.first = std::min(uint32_t(from), sourceSize - 1);
        // The last interval ends exactly at sourceSize, one past the last cell, so the index is
        // clamped. An interval ending on a whole number further in gets a last cell of weight 0.
        span.last = std::min(uint32_t(to), sourceSize - 1);
        // The second bound matters when enlarging: at scale 0.5 the interval 0 to 0.5 lies inside
        // one cell and must weigh 0.5, not 1.
        span.firstWeight = std::min(1.0f - (from - std::floor(from)), to - from);
        span.lastWeight = to - float(span.last);
    }
    return spans;
}

float Weight(const SCellSpan& span, uint32_t k)
{
    // The first cell is tested before the last because a span may have just one cell, and then
    // firstWeight alone holds its true share. For the interval 1.5 to 2 in a 2-cell source that is
    // 0.5, while lastWeight is 1.
    if (k == span.first)
        return span.firstWeight;
    return k == span.last ? span.lastWeight : 1.0f;
}

// Float sums of many weights land a hair below whole numbers; without this
// an opaque image would come out with alpha 254 after truncation.
constexpr float kTruncationSlack = 1.0f / 1024.0f;

void BoxFilter(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* target, uint32_t width,
               uint32_t height)
{
    const float sx = float(sourceWidth) / float(width), sy = float(sourceHeight) / float(height);
    // One target pixel covers sx * sy source pixels, so this turns the weighted sum into an
    // average.
    const float normaliser = 1.0f / (sx * sy);
    const std::vector<SCellSpan> rows = MakeSpans(sourceHeight, height, sy);
    const std::vector<SCellSpan> columns = MakeSpans(sourceWidth, width, sx);
    std::vector<float> line(size_t(sourceWidth) * 4);
    for (uint32_t i = 0; i < height; ++i) {
        // Rows of the span summed into one line, then columns of the line.
        std::fill(line.begin(), line.end(), 0.0f);
        for (uint32_t r = rows[i].first; r <= rows[i].last; ++r) {
            const float w = Weight(rows[i], r);
            const uint8_t* src = source + size_t(r) * sourceWidth * 4;
            for (size_t k = 0; k < line.size(); ++k)
                line[k] += w * float(src[k]);
        }
        uint8_t* out = target + size_t(i) * width * 4;
        for (uint32_t j = 0; j < width; ++j) {
            float sum[4] = {0, 0, 0, 0};
            for (uint32_t c = columns[j].first; c <= columns[j].last; ++c) {
                const float w = Weight(columns[j], c);
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += w * line[size_t(c) * 4 + ch];
            }
            for (int ch = 0; ch < 4; ++ch)
                out[4 * j + ch] = uint8_t(std::min(255.0f, sum[ch] * normaliser + kTruncationSlack));
        }
    }
}

} // namespace

void CBitmapResampler::Allocate(uint32_t width, uint32_t height)
{
    if (width == m_width && height == m_height && (m_pixels || width == 0 || height == 0))
        return;
    // The 64-bit product of two 32-bit sizes cannot overflow, so the limit is tested on the true
    // count.
    const uint64_t count = uint64_t(width) * height;
    if (count >= (uint64_t(1) << 30))
        throw std::bad_alloc();
    // Size fields change after the allocation, so a throw leaves the old block and its size
    // intact. New pixels are uninitialised.
    m_pixels.reset(count ? new uint8_t[count * 4] : nullptr);
    m_width = width;
    m_height = height;
}

void CBitmapResampler::Copy(const CBitmapResampler& source, CBitmapResampler& destination)
{
    if (&source == &destination)
        return;
    destination.Allocate(source.m_width, source.m_height);
    destination.m_format = source.m_format;
    if (source.m_pixels && destination.m_pixels)
        std::memcpy(destination.m_pixels.get(), source.m_pixels.get(), source.GetPixelBytes());
}

void CBitmapResampler::Resample(const CBitmapResampler& source, uint32_t width, uint32_t height,
                                CBitmapResampler& destination)
{
    if (width == source.m_width && height == source.m_height) {
        Copy(source, destination);
        return;
    }
    // Allocate would free the source pixels before they were read, so the result goes to a
    // temporary whose buffer is then moved in. The nested call has distinct objects and does not
    // come back here.
    if (&source == &destination) {
        CBitmapResampler result;
        Resample(source, width, height, result);
        destination.m_pixels = std::move(result.m_pixels);
        destination.m_width = width;
        destination.m_height = height;
        destination.m_format = result.m_format;
        return;
    }
    std::vector<uint8_t> converted;
    const uint8_t* pixels = source.GetPixels();
    if (pixels && source.m_format != PixelFormatA8B8G8R8) {
        converted.resize(source.GetPixelBytes());
        ConvertPixels(int32_t(source.m_width), int32_t(source.m_height), source.m_format, pixels,
                      source.GetPixelBytes(), 0, PixelFormatA8B8G8R8, converted.data(), converted.size(), 0, 0, 0);
        pixels = converted.data();
    }
    destination.Allocate(width, height);
    destination.m_format = PixelFormatA8B8G8R8;
    // A target width or height of 0 has no pixels, and returning here keeps BoxFilter from
    // dividing by zero.
    if (!destination.m_pixels)
        return;
    if (!pixels) {
        // Nothing to sample from: a transparent black image.
        std::memset(destination.m_pixels.get(), 0, destination.GetPixelBytes());
        return;
    }
    BoxFilter(pixels, source.m_width, source.m_height, destination.m_pixels.get(), width, height);
}

} // namespace Engine::Graphics
