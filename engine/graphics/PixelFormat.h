// The pixel-format descriptor every image of the engine carries: how the bits
// of a pixel hold red, green, blue and alpha, or that the data is compressed
// in DXT or PVRTC blocks. Bitmaps, codecs, the pixel converter and the
// renderers' texture formats all speak this one record.
//
// The predefined descriptors are constexpr, so static initialisers of other
// modules may use them in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace Engine::Graphics {

enum EPixelFormatKind : int32_t
{
    PixelFormatKindPlain = 0,
    PixelFormatKindDXT = 1,
    PixelFormatKindPVRTC = 2,
};

struct CPixelFormat
{
    // Twelve 32-bit fields, in the order images and files carry them.
    int32_t m_redBits = 0;
    int32_t m_redShift = 0;
    int32_t m_greenBits = 0;
    int32_t m_greenShift = 0;
    int32_t m_blueBits = 0;
    int32_t m_blueShift = 0;
    int32_t m_alphaBits = 0;
    int32_t m_alphaShift = 0;
    int32_t m_bitsPerPixel = 0;
    int32_t m_kind = PixelFormatKindPlain;
    int32_t m_dxtKind = 0; // 0..4 for DXT1..DXT5
    int32_t m_pvrtc4Bit = 0; // 1: 4 bits per pixel, 0: 2

    // A plain format from four channel masks (a zero mask: no such channel).
    static CPixelFormat FromMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int32_t bitsPerPixel);
    static constexpr CPixelFormat DXT(int32_t dxtKind)
    {
        CPixelFormat f;
        f.m_kind = PixelFormatKindDXT;
        f.m_dxtKind = dxtKind;
        return f;
    }
    static constexpr CPixelFormat PVRTC(bool fourBit)
    {
        CPixelFormat f;
        f.m_kind = PixelFormatKindPVRTC;
        f.m_pvrtc4Bit = fourBit ? 1 : 0;
        return f;
    }

    constexpr bool IsPlain() const { return m_kind == PixelFormatKindPlain; }
    constexpr bool IsDXT() const { return m_kind == PixelFormatKindDXT; }
    constexpr bool IsPVRTC() const { return m_kind == PixelFormatKindPVRTC; }
    constexpr int32_t GetBytesPerPixel() const { return (m_bitsPerPixel + 7) / 8; }
    // Sum of the four channels' bits (0 for compressed formats).
    constexpr int32_t GetTotalBits() const { return m_redBits + m_greenBits + m_blueBits + m_alphaBits; }

    uint32_t GetRedMask() const { return Mask(m_redBits, m_redShift); }
    uint32_t GetGreenMask() const { return Mask(m_greenBits, m_greenShift); }
    uint32_t GetBlueMask() const { return Mask(m_blueBits, m_blueShift); }
    uint32_t GetAlphaMask() const { return Mask(m_alphaBits, m_alphaShift); }

    // A plain format whose channels fit inside its pixel of 1 to 32 bits, or
    // a compressed one of a known variant. Everything else is refused by the
    // converter: descriptors come from files too.
    bool IsValid() const;

    constexpr bool operator==(const CPixelFormat& o) const
    {
        return m_redBits == o.m_redBits && m_redShift == o.m_redShift && m_greenBits == o.m_greenBits &&
            m_greenShift == o.m_greenShift && m_blueBits == o.m_blueBits && m_blueShift == o.m_blueShift &&
            m_alphaBits == o.m_alphaBits && m_alphaShift == o.m_alphaShift && m_bitsPerPixel == o.m_bitsPerPixel &&
            m_kind == o.m_kind && m_dxtKind == o.m_dxtKind && m_pvrtc4Bit == o.m_pvrtc4Bit;
    }
    constexpr bool operator!=(const CPixelFormat& o) const { return !(*this == o); }

private:
    static uint32_t Mask(int32_t bits, int32_t shift);
};

constexpr CPixelFormat MakePlainPixelFormat(int32_t rBits, int32_t rShift, int32_t gBits, int32_t gShift, int32_t bBits,
                                            int32_t bShift, int32_t aBits, int32_t aShift, int32_t bitsPerPixel)
{
    CPixelFormat f;
    f.m_redBits = rBits;
    f.m_redShift = rShift;
    f.m_greenBits = gBits;
    f.m_greenShift = gShift;
    f.m_blueBits = bBits;
    f.m_blueShift = bShift;
    f.m_alphaBits = aBits;
    f.m_alphaShift = aShift;
    f.m_bitsPerPixel = bitsPerPixel;
    return f;
}

// Names follow the channels from the most significant bit down.
inline constexpr CPixelFormat PixelFormatPVRTC2 = CPixelFormat::PVRTC(false);
inline constexpr CPixelFormat PixelFormatPVRTC4 = CPixelFormat::PVRTC(true);
inline constexpr CPixelFormat PixelFormatDXT1 = CPixelFormat::DXT(0);
inline constexpr CPixelFormat PixelFormatDXT2 = CPixelFormat::DXT(1);
inline constexpr CPixelFormat PixelFormatDXT3 = CPixelFormat::DXT(2);
inline constexpr CPixelFormat PixelFormatDXT4 = CPixelFormat::DXT(3);
inline constexpr CPixelFormat PixelFormatDXT5 = CPixelFormat::DXT(4);
inline constexpr CPixelFormat PixelFormatR8G8B8A8 = MakePlainPixelFormat(8, 24, 8, 16, 8, 8, 8, 0, 32);
inline constexpr CPixelFormat PixelFormatR8A8B8G8 = MakePlainPixelFormat(8, 24, 8, 0, 8, 8, 8, 16, 32);
inline constexpr CPixelFormat PixelFormatR8G8B8 = MakePlainPixelFormat(8, 16, 8, 8, 8, 0, 0, 0, 24);
inline constexpr CPixelFormat PixelFormatR5G6B5 = MakePlainPixelFormat(5, 11, 6, 5, 5, 0, 0, 0, 16);
inline constexpr CPixelFormat PixelFormatR5G5B5A1 = MakePlainPixelFormat(5, 11, 5, 6, 5, 1, 1, 0, 16);
inline constexpr CPixelFormat PixelFormatR4G4B4A4 = MakePlainPixelFormat(4, 12, 4, 8, 4, 4, 4, 0, 16);
// The engine's standard format: bytes red, green, blue, alpha in memory.
inline constexpr CPixelFormat PixelFormatA8B8G8R8 = MakePlainPixelFormat(8, 0, 8, 8, 8, 16, 8, 24, 32);
inline constexpr CPixelFormat PixelFormatA8R8G8B8 = MakePlainPixelFormat(8, 16, 8, 8, 8, 0, 8, 24, 32);
inline constexpr CPixelFormat PixelFormatB8G8R8 = MakePlainPixelFormat(8, 0, 8, 8, 8, 16, 0, 0, 24);
inline constexpr CPixelFormat PixelFormatB5G6R5 = MakePlainPixelFormat(5, 0, 6, 5, 5, 11, 0, 0, 16);
inline constexpr CPixelFormat PixelFormatA1B5G5R5 = MakePlainPixelFormat(5, 0, 5, 5, 5, 10, 1, 15, 16);
inline constexpr CPixelFormat PixelFormatA4B4G4R4 = MakePlainPixelFormat(4, 0, 4, 4, 4, 8, 4, 12, 16);

// Target of the sprite files' converted pack type, by its number 0 to 4:
// A8B8G8R8, B8G8R8, A4B4G4R4, A1B5G5R5, B5G6R5; any other number gives an
// all-zero descriptor.
CPixelFormat GetConvertedPixelFormat(int32_t number);

// Bytes of one image of width x height in the format, rows packed (pitch
// width x bytes per pixel for plain formats; whole blocks for compressed
// ones). 0 for invalid formats or negative sizes. Sizes reach 64 bits, so a
// caller can compare them with what a file holds before allocating.
uint64_t GetImageDataSize(const CPixelFormat& format, int32_t width, int32_t height);

// For test failures: "{kind 0, bpp 16, r 5@11, g 6@5, b 5@0, a 0@0}" and
// the like.
void PrintTo(const CPixelFormat& format, std::ostream* out);

} // namespace Engine::Graphics
