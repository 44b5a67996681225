/*
 * Checks ConvertPixels, which turns an image from one pixel format into another, with optional
 * dithering. Most tests build a small source, run it through Convert and compare the bytes with
 * hand-worked values, with a plain per-channel reference or with the generic row kernel called
 * directly. The dither tests also read the threshold tables to predict which pixels are raised.
 * The rest cover row pitches, block-compressed sources and the sizes, pitches and formats that
 * must be refused with a CException.
 */
#include "engine/graphics/PixelConversion.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/graphics/detail/DitherMatrices.h"
#include "engine/graphics/detail/PixelKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

using Bytes = std::vector<uint8_t>;

// Converts into a buffer of exactly the needed size, so that AddressSanitizer
// sees any write or read past either end.
Bytes Convert(int32_t w, int32_t h, const CPixelFormat& from, const Bytes& src, const CPixelFormat& to,
              int colorDither = 0, int alphaDither = 0)
{
    // The 0xCD fill makes bytes the conversion left unwritten stand out; a pitch of 0 means rows
    // packed without padding.
    Bytes dst(GetPixelBufferSize(to, w, h, 0), 0xCD);
    ConvertPixels(w, h, from, src.data(), src.size(), 0, to, dst.data(), dst.size(), 0, colorDither, alphaDither);
    return dst;
}

uint16_t Word16(const Bytes& b, size_t i)
{
    // i counts pixels, not bytes. The little-endian load gives the same value on every host.
    return LoadLE16(&b[2 * i]);
}

Bytes Words16(std::initializer_list<uint16_t> words)
{
    // Low byte first, the order Word16 reads back.
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(uint8_t(w));
        b.push_back(uint8_t(w >> 8));
    }
    return b;
}

Bytes NoisePixels(size_t count)
{
    // Four bytes per pixel are enough for formats of up to 32 bits; narrower ones use the front of
    // the buffer.
    Bytes b(count * 4);
    // A xorshift generator with a fixed start, so failures repeat. The start must not be zero,
    // since zero would only ever produce zero.
    uint32_t x = 2463534242u;
    for (uint8_t& v : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = uint8_t(x >> 24);
    }
    return b;
}

uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    // Puts a pixel of one to four bytes together with the first byte lowest, so the format's
    // shifts can be applied directly to the result.
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// The channel rules written out plainly: top bits kept, or the source bits
// at the top of a wider field; a missing colour is 0, a missing alpha opaque.
uint32_t ReferencePixel(const CPixelFormat& from, const CPixelFormat& to, uint32_t p)
{
    // Rows are red, green, blue, alpha, in the same order in both tables, so index 3 is alpha in
    // the loop below.
    const int32_t src[4][2] = {{from.m_redBits, from.m_redShift},
                               {from.m_greenBits, from.m_greenShift},
                               {from.m_blueBits, from.m_blueShift},
                               {from.m_alphaBits, from.m_alphaShift}};
    const int32_t dst[4][2] = {{to.m_redBits, to.m_redShift},
                               {to.m_greenBits, to.m_greenShift},
                               {to.m_blueBits, to.m_blueShift},
                               {to.m_alphaBits, to.m_alphaShift}};
    uint64_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const int32_t s = src[c][0], d = dst[c][0];
        // A channel the target lacks leaves no bits behind.
        if (d == 0)
            continue;
        // Built in 64 bits so that a field as wide as 32 bits would not overflow the shift.
        const uint64_t full = (uint64_t(1) << d) - 1;
        uint64_t field = 0;
        if (s == 0)
            field = c == 3 ? full : 0;
        else {
            const uint64_t v = (p >> src[c][1]) & ((uint64_t(1) << s) - 1);
            // From 8 to 5 bits 128 becomes 128 >> 3 = 16; from 5 to 8 bits 31 becomes 31 << 3 =
            // 248, not 255.
            field = d < s ? v >> (s - d) : v << (d - s);
        }
        out |= field << dst[c][1];
    }
    return uint32_t(out);
}

} // namespace

TEST(ConvertPixels, EveryPlainPairFollowsTheChannelRules)
{
    // Each format is both source and target, same-format pairs included. The last entry has ten
    // bits per colour and two of alpha, so it also makes 8-bit channels the narrower side.
    const CPixelFormat formats[] = {
        PixelFormatR8G8B8A8,
        PixelFormatR8A8B8G8,
        PixelFormatR8G8B8,
        PixelFormatR5G6B5,
        PixelFormatR5G5B5A1,
        PixelFormatR4G4B4A4,
        PixelFormatA8B8G8R8,
        PixelFormatA8R8G8B8,
        PixelFormatB8G8R8,
        PixelFormatB5G6R5,
        PixelFormatA1B5G5R5,
        PixelFormatA4B4G4R4,
        CPixelFormat::FromMasks(0xE0, 0x1C, 0x03, 0, 8), // R3G3B2
        CPixelFormat::FromMasks(0, 0, 0, 0xFF, 8), // alpha only
        CPixelFormat::FromMasks(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, 32),
    };
    const int32_t w = 11, h = 3; // rows of 4 + 4 + 3 for the four-pixel paths
    for (const CPixelFormat& from : formats) {
        const Bytes src = NoisePixels(size_t(w) * h);
        for (const CPixelFormat& to : formats) {
            // Cut to the source format's own size, so that a read past the end leaves the buffer:
            // 33 pixels are 66 bytes at 16 bits, while src has 132.
            const Bytes exact(src.begin(), src.begin() + ptrdiff_t(GetPixelBufferSize(from, w, h, 0)));
            const Bytes out = Convert(w, h, from, exact, to);
            for (int i = 0; i < w * h; ++i) {
                const int fromBytes = from.GetBytesPerPixel();
                const uint32_t p = ReadPixel(&src[size_t(i) * size_t(fromBytes)], fromBytes);
                ASSERT_EQ(ReadPixel(&out[size_t(i) * size_t(to.GetBytesPerPixel())], to.GetBytesPerPixel()),
                          ReferencePixel(from, to, p))
                    << ::testing::PrintToString(from) << " -> " << ::testing::PrintToString(to) << " pixel " << i;
            }
        }
    }
}

TEST(ConvertPixels, ChannelsWidenWithoutReplicationAndMissingAlphaIsOpaque)
{
    // Full red 31 becomes 248 and full green 63 becomes 252: the low bits stay zero.
    const Bytes out = Convert(2, 1, PixelFormatR5G6B5, Words16({0xF800, 0x07E0}), PixelFormatA8B8G8R8);
    EXPECT_EQ(out, (Bytes{248, 0, 0, 255, 0, 252, 0, 255}));

    // Red is the top nibble and alpha the lowest, so 1, 3, 5, 7 each move to the high half of a
    // byte; replication would give 0x11 for the first.
    const Bytes wide = Convert(1, 1, PixelFormatR4G4B4A4, Words16({0x1357}), PixelFormatA8B8G8R8);
    EXPECT_EQ(wide, (Bytes{0x10, 0x30, 0x50, 0x70}));

    // An alpha-only 8-bit source: colour zero, alpha kept.
    const CPixelFormat a8 = CPixelFormat::FromMasks(0, 0, 0, 0xFF, 8);
    EXPECT_EQ(Convert(2, 1, a8, Bytes{0x40, 0xC0}, PixelFormatA8B8G8R8), (Bytes{0, 0, 0, 0x40, 0, 0, 0, 0xC0}));
}

TEST(ConvertPixels, NarrowingKeepsTopBits)
{
    const Bytes src = {255, 128, 8, 0x80, 16, 255, 0, 0x7F};
    const Bytes r5g6b5 = Convert(2, 1, PixelFormatA8B8G8R8, src, PixelFormatR5G6B5);
    // 255 >> 3 = 31, 128 >> 2 = 32 and 8 >> 3 = 1: green has six bits here and so loses only two.
    EXPECT_EQ(Word16(r5g6b5, 0), (31 << 11) | (32 << 5) | 1);
    EXPECT_EQ(Word16(r5g6b5, 1), (2 << 11) | (63 << 5));
    const Bytes r5g5b5a1 = Convert(2, 1, PixelFormatA8B8G8R8, src, PixelFormatR5G5B5A1);
    // One bit of alpha is the source's top bit, so 0x80 gives 1 and 0x7F gives 0.
    EXPECT_EQ(Word16(r5g5b5a1, 0) & 1, 1);
    EXPECT_EQ(Word16(r5g5b5a1, 1) & 1, 0);
    EXPECT_EQ(Word16(Convert(1, 1, PixelFormatA8B8G8R8, {0x12, 0x34, 0x56, 0x78}, PixelFormatR4G4B4A4), 0), 0x1357);
}

TEST(ConvertPixels, TwentyFourBitPixelsAreThreeBytes)
{
    // R8G8B8 keeps blue in the first byte; the buffers are exactly 6 bytes.
    const Bytes rgb = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13};
    // The target has red in its first byte, so each group of three is reversed and an opaque alpha
    // appended.
    const Bytes abgr = Convert(2, 1, PixelFormatR8G8B8, rgb, PixelFormatA8B8G8R8);
    EXPECT_EQ(abgr, (Bytes{0x03, 0x02, 0x01, 255, 0x13, 0x12, 0x11, 255}));
    EXPECT_EQ(Convert(2, 1, PixelFormatA8B8G8R8, abgr, PixelFormatR8G8B8), rgb);
    // The two 24-bit formats differ only in which end red is on.
    EXPECT_EQ(Convert(2, 1, PixelFormatR8G8B8, rgb, PixelFormatB8G8R8), (Bytes{3, 2, 1, 0x13, 0x12, 0x11}));

    // Rows long enough for the four-at-a-time path, plus a tail of one.
    const int32_t w = 9, h = 2;
    const Bytes src = NoisePixels(size_t(w) * h);
    const Bytes packed = Convert(w, h, PixelFormatA8B8G8R8, src, PixelFormatB8G8R8);
    const Bytes back = Convert(w, h, PixelFormatB8G8R8, packed, PixelFormatA8B8G8R8);
    const Bytes dithered = Convert(w, h, PixelFormatB8G8R8, packed, PixelFormatA4B4G4R4, 1, 1);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // B8G8R8 has its colour bytes in the same order as A8B8G8R8, so packing just drops every
        // fourth byte.
        EXPECT_EQ(0, std::memcmp(&packed[3 * i], &src[4 * i], 3)) << i;
        EXPECT_EQ(0, std::memcmp(&back[4 * i], &src[4 * i], 3)) << i;
        EXPECT_EQ(back[4 * i + 3], 255) << i;
        EXPECT_EQ(Word16(dithered, i) >> 12, 15) << i; // missing alpha: opaque, never dithered
    }
}

TEST(ConvertPixels, FastPathsMatchTheGenericPath)
{
    // 37 is not a multiple of four, so each row ends in a tail after any four-pixel steps.
    const int32_t w = 37, h = 5;
    const Bytes src = NoisePixels(size_t(w) * h);
    const CPixelFormat targets[] = {PixelFormatA8R8G8B8, PixelFormatR4G4B4A4, PixelFormatA8B8G8R8};
    for (const CPixelFormat& to : targets) {
        const Bytes fast = Convert(w, h, PixelFormatA8B8G8R8, src, to);
        Bytes generic(fast.size());
        const Detail::SPixelRect rect{w, h, src.data(), w * 4, generic.data(), w * to.GetBytesPerPixel()};
        // Calls the kernel with an undithered plan, which bypasses whatever path ConvertPixels
        // picks for the pair.
        Detail::ConvertGenericRows(rect, Detail::MakeConversionPlan(PixelFormatA8B8G8R8, to, 0, 0));
        EXPECT_EQ(fast, generic) << to.m_bitsPerPixel;
    }
    // The swap is its own inverse.
    const Bytes swapped = Convert(w, h, PixelFormatA8B8G8R8, src, PixelFormatA8R8G8B8);
    // Red and blue trade places, so doing it twice restores the source.
    EXPECT_EQ(swapped[0], src[2]);
    EXPECT_EQ(Convert(w, h, PixelFormatA8R8G8B8, swapped, PixelFormatA8B8G8R8), src);
}

TEST(ConvertPixels, PitchesSkipRowPadding)
{
    // 2 x 2 pixels, source rows 12 bytes apart, destination rows 6.
    Bytes src(12 + 8, 0xEE);
    const uint8_t pixels[4][4] = {
        {0x10, 0x20, 0x30, 0x40}, {0x50, 0x60, 0x70, 0x80}, {0x90, 0xA0, 0xB0, 0xC0}, {0xD0, 0xE0, 0xF0, 0x00}};
    std::memcpy(&src[0], pixels[0], 8);
    std::memcpy(&src[12], pixels[2], 8);
    // The last row carries no padding: 6 bytes for the first row and 4 for the second.
    Bytes dst(6 + 4, 0xCD);
    ConvertPixels(2, 2, PixelFormatA8B8G8R8, src.data(), src.size(), 12, PixelFormatR4G4B4A4, dst.data(), dst.size(), 6,
                  0, 0);
    // The first pixel narrows to 0x1234, stored as 0x34, 0x12. The two 0xCD bytes are row padding,
    // which must stay untouched.
    EXPECT_EQ(dst, (Bytes{0x34, 0x12, 0x78, 0x56, 0xCD, 0xCD, 0xBC, 0x9A, 0xF0, 0xDE}));
    Bytes copy(src.size(), 0);
    // With equal formats the pitch still counts: the second row has to land at byte 12.
    ConvertPixels(2, 2, PixelFormatA8B8G8R8, src.data(), src.size(), 12, PixelFormatA8B8G8R8, copy.data(), copy.size(),
                  12, 0, 0);
    EXPECT_EQ(0, std::memcmp(&copy[12], pixels[2], 8));
}

TEST(ConvertPixels, OrderedDitherRoundsUpWhereTheThresholdIsBelowTheLostBits)
{
    const int32_t n = 8;
    Bytes src(size_t(n) * n * 4, 0);
    for (size_t i = 0; i < src.size(); i += 4)
        src[i] = 4; // red 4: three lost bits 100
    const Bytes out = Convert(n, n, PixelFormatA8B8G8R8, src, PixelFormatR5G6B5, 1, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The table is entered at an offset: 33 is 1 and 123 is 3 modulo 4, so pixel (0, 0)
            // reads row 1, column 3. The shift brings the value to the scale of the three lost
            // bits, where a threshold of 0 to 3 raises red from 0 to 1.
            const int threshold = Detail::kDither4x4[(y + 33) % 4][(x + 123) % 4] >> 3;
            EXPECT_EQ(Word16(out, size_t(y * n + x)), threshold < 4 ? 1 << 11 : 0) << x << "," << y;
        }
}

TEST(ConvertPixels, DitherNeverSpillsIntoTheNextChannel)
{
    const int32_t n = 16;
    for (int option : {1, 2, 5}) {
        Bytes src(size_t(n) * n * 4);
        for (size_t i = 0; i < src.size(); i += 4) {
            // Red and alpha are full, so their lost bits are all ones and would round up without a
            // limit at the top value. Green and blue are 0 and have nothing to round.
            src[i] = 255;
            src[i + 1] = src[i + 2] = 0;
            src[i + 3] = 0xFF;
        }
        const Bytes r565 = Convert(n, n, PixelFormatA8B8G8R8, src, PixelFormatR5G6B5, option, option);
        const Bytes r4444 = Convert(n, n, PixelFormatA8B8G8R8, src, PixelFormatR4G4B4A4, option, option);
        for (int i = 0; i < n * n; ++i) {
            ASSERT_EQ(Word16(r565, size_t(i)), 0xF800) << option;
            // Alpha sits in the lowest nibble, so 15 + 1 would carry into blue and show up here.
            ASSERT_EQ(Word16(r4444, size_t(i)), 0xF00F) << option;
        }
    }
}

TEST(ConvertPixels, NoiseDitherUsesTheWhole128Pattern)
{
    // Every threshold takes the same share of the pattern.
    int counts[64] = {};
    for (const auto& row : Detail::kDither128x128)
        for (uint8_t t : row)
            ++counts[t];
    // 128 x 128 entries shared among 64 thresholds make 256 of each.
    for (int c : counts)
        ASSERT_EQ(c, 256);

    // The image is as large as the pattern, so each entry is used exactly once.
    const int32_t n = 128;
    Bytes src(size_t(n) * n * 4, 0);
    for (size_t i = 0; i < src.size(); i += 4)
        src[i + 2] = 4; // blue 4
    const Bytes out = Convert(n, n, PixelFormatA8B8G8R8, src, PixelFormatR5G6B5, 2, 0);
    int raised = 0;
    bool period4 = true;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint16_t v = Word16(out, size_t(y * n + x));
            raised += v == 1;
            // Compares each pixel with its counterpart in the top left 4 x 4 tile; the flag would
            // stay true if the small ordered table had been used.
            period4 = period4 && v == Word16(out, size_t((y % 4) * n + x % 4));
        }
    // Blue 4 has lost bits worth 4 of 8, the same as 32 of 64, so half the pixels go from 0 to 1.
    EXPECT_EQ(raised, n * n / 2); // thresholds below 32 of 64
    EXPECT_FALSE(period4);
}

TEST(ConvertPixels, CompressedSources)
{
    // One DXT1 block, both colours red: a 2 x 2 image holds the whole block.
    const Bytes block = {0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00};
    // Equal compressed formats give the block back byte for byte, with no second round of
    // compression.
    EXPECT_EQ(Convert(2, 2, PixelFormatDXT1, block, PixelFormatDXT1), block);
    const Bytes abgr = Convert(2, 2, PixelFormatDXT1, block, PixelFormatA8B8G8R8);
    // The block's red of 31 widens to 248, by the same rule as for plain formats.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Bytes(abgr.begin() + 4 * i, abgr.begin() + 4 * i + 4), (Bytes{248, 0, 0, 255}));
    const Bytes r565 = Convert(2, 2, PixelFormatDXT1, block, PixelFormatR5G6B5);
    EXPECT_EQ(Word16(r565, 3), 0xF800);
    // Into DXT5 and back: squish rounds for decoders that replicate bits,
    // so red may come back one 5-bit step lower.
    const Bytes dxt5 = Convert(2, 2, PixelFormatDXT1, block, PixelFormatDXT5);
    const Bytes back = Convert(2, 2, PixelFormatDXT5, dxt5, PixelFormatA8B8G8R8);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], abgr[i], 8) << i;
}

TEST(ConvertPixels, RejectsWhatDoesNotFit)
{
    Bytes src(16), dst(16);
    // The sizes are only claims passed to ConvertPixels; both real buffers stay at 16 bytes, which
    // is exactly 2 x 2 pixels of four bytes.
    auto convert = [&](int32_t w, int32_t h, const CPixelFormat& from, size_t srcSize, int32_t srcPitch,
                       const CPixelFormat& to, size_t dstSize, int32_t dstPitch) {
        ConvertPixels(w, h, from, src.data(), srcSize, srcPitch, to, dst.data(), dstSize, dstPitch, 0, 0);
    };
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 15, 0, PixelFormatA8B8G8R8, 16, 0), CException);
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 16, 0, PixelFormatA8B8G8R8, 15, 0), CException);
    // A row of two pixels needs 8 bytes, so a pitch of 4 would make rows overlap. Negative pitches
    // are refused as well.
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 16, 4, PixelFormatA8B8G8R8, 16, 0), CException);
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 16, -8, PixelFormatA8B8G8R8, 16, 0), CException);
    EXPECT_THROW(convert(-1, 2, PixelFormatA8B8G8R8, 16, 0, PixelFormatA8B8G8R8, 16, 0), CException);
    // Five pixels take two DXT1 blocks across, 16 bytes, so 15 is one short.
    EXPECT_THROW(convert(5, 4, PixelFormatDXT1, 15, 0, PixelFormatA8B8G8R8, 16, 0), CException);
    // PVRTC4 is refused as a target, as are an empty source format and DXT(9).
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 16, 0, PixelFormatPVRTC4, 16, 0), CException);
    EXPECT_THROW(convert(2, 2, CPixelFormat(), 16, 0, PixelFormatA8B8G8R8, 16, 0), CException);
    EXPECT_THROW(convert(2, 2, PixelFormatA8B8G8R8, 16, 0, CPixelFormat::DXT(9), 16, 0), CException);
    // The last row needs only its own pixels, not a whole pitch.
    EXPECT_NO_THROW(convert(1, 2, PixelFormatA8B8G8R8, 12, 8, PixelFormatA8B8G8R8, 8, 0));
    // An empty image touches no memory, so null buffers of size 0 are accepted.
    EXPECT_NO_THROW(ConvertPixels(0, 0, PixelFormatA8B8G8R8, nullptr, 0, 0, PixelFormatR5G6B5, nullptr, 0, 0, 0, 0));
}
