/*
 * Builds, checks and measures pixel-format descriptors. Channel masks are turned into bit counts
 * and shifts, and masks are rebuilt from those on request. The validity check comes before any
 * size arithmetic, so a descriptor with wild field values yields size 0 instead of a bogus byte
 * count.
 */
#include "engine/graphics/PixelFormat.h"

#include "engine/graphics/PVRTCDecoder.h"

#include <ostream>

namespace Engine::Graphics {

namespace {

struct SChannelField
{
    int32_t bits;
    int32_t shift;
};

// The field spans the lowest to the highest set bit, so gaps inside a mask count as part of it.
// 0xF800 has low 11 and high 15, giving 5 bits at shift 11.
SChannelField FieldFromMask(uint32_t mask)
{
    // The bit-scan builtins are undefined for zero.
    if (mask == 0)
        return {0, 0};
    const int32_t low = __builtin_ctz(mask);
    const int32_t high = 31 - __builtin_clz(mask);
    return {high - low + 1, low};
}

bool IsValidChannel(int32_t bits, int32_t shift, int32_t pixelBits)
{
    if (bits == 0)
        return shift >= 0 && shift < 32;
    // Subtracting instead of adding bits and shift avoids signed overflow on huge values; bits is
    // already known to fit pixelBits here.
    return bits > 0 && shift >= 0 && bits <= pixelBits && shift <= pixelBits - bits;
}

} // namespace

CPixelFormat CPixelFormat::FromMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int32_t bitsPerPixel)
{
    const SChannelField r = FieldFromMask(red), g = FieldFromMask(green), b = FieldFromMask(blue),
                        a = FieldFromMask(alpha);
    return MakePlainPixelFormat(r.bits, r.shift, g.bits, g.shift, b.bits, b.shift, a.bits, a.shift, bitsPerPixel);
}

uint32_t CPixelFormat::Mask(int32_t bits, int32_t shift)
{
    if (bits <= 0 || shift < 0 || shift >= 32)
        return 0;
    // Shifting a 32-bit value by 32 is undefined, so a full-width field gets its mask directly.
    const uint32_t field = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    return field << shift;
}

bool CPixelFormat::IsValid() const
{
    switch (m_kind) {
    case PixelFormatKindPlain: {
        // Runs first so that the rounding up in GetBytesPerPixel cannot overflow.
        if (m_bitsPerPixel < 1 || m_bitsPerPixel > 32)
            return false;
        // A channel may use the padding bits of a partial last byte.
        const int32_t pixelBits = GetBytesPerPixel() * 8;
        return IsValidChannel(m_redBits, m_redShift, pixelBits) &&
            IsValidChannel(m_greenBits, m_greenShift, pixelBits) &&
            IsValidChannel(m_blueBits, m_blueShift, pixelBits) && IsValidChannel(m_alphaBits, m_alphaShift, pixelBits);
    }
    case PixelFormatKindDXT:
        return m_dxtKind >= 0 && m_dxtKind <= 4;
    case PixelFormatKindPVRTC:
        return m_pvrtc4Bit == 0 || m_pvrtc4Bit == 1;
    default:
        return false;
    }
}

CPixelFormat GetConvertedPixelFormat(int32_t number)
{
    switch (number) {
    case 0:
        return PixelFormatA8B8G8R8;
    case 1:
        return PixelFormatB8G8R8;
    case 2:
        return PixelFormatA4B4G4R4;
    case 3:
        return PixelFormatA1B5G5R5;
    case 4:
        return PixelFormatB5G6R5;
    default:
        // Zero bits per pixel makes this descriptor fail IsValid.
        return CPixelFormat();
    }
}

uint64_t GetImageDataSize(const CPixelFormat& format, int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || !format.IsValid())
        return 0;
    // Widened before the rounding below, so width + 3 cannot overflow.
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    switch (format.m_kind) {
    case PixelFormatKindDXT:
        // Partial blocks count whole: 5 x 5 pixels take 2 x 2 blocks, 32 bytes for kind 0 and 64
        // for the others.
        return ((w + 3) / 4) * ((h + 3) / 4) * (format.m_dxtKind == 0 ? 8u : 16u);
    case PixelFormatKindPVRTC:
        return GetPVRTCDataSize(width, height, format.m_pvrtc4Bit != 0);
    default:
        // Cannot wrap: both sides are below 2^31 and a pixel has at most 4 bytes.
        return w * h * static_cast<uint64_t>(format.GetBytesPerPixel());
    }
}

void PrintTo(const CPixelFormat& f, std::ostream* out)
{
    *out << "{kind " << f.m_kind << ", bpp " << f.m_bitsPerPixel << ", r " << f.m_redBits << "@" << f.m_redShift
         << ", g " << f.m_greenBits << "@" << f.m_greenShift << ", b " << f.m_blueBits << "@" << f.m_blueShift << ", a "
         << f.m_alphaBits << "@" << f.m_alphaShift << ", dxt " << f.m_dxtKind << ", pvrtc4 " << f.m_pvrtc4Bit << "}";
}

} // namespace Engine::Graphics
