/*
 * Checks the scaling of four-byte pixels by area averaging, along with the allocation and copying
 * beneath it. Tests fill a source, resample it into a target and compare raw bytes, so truncation
 * and channel order count as much as size. A source of the requested size is copied with its
 * format, while a real resize gives the standard format.
 */
#include "engine/graphics/BitmapResampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

using namespace Engine::Graphics;

namespace {

// The byte list must hold exactly four bytes per pixel. A failed ASSERT leaves only this helper,
// not the test that called it.
void Fill(CBitmapResampler& r, uint32_t w, uint32_t h, std::initializer_list<uint8_t> bytes)
{
    r.Allocate(w, h);
    ASSERT_EQ(r.GetPixelBytes(), bytes.size());
    std::memcpy(r.GetPixels(), bytes.begin(), bytes.size());
}

std::vector<uint8_t> PixelsOf(const CBitmapResampler& r)
{
    return std::vector<uint8_t>(r.GetPixels(), r.GetPixels() + r.GetPixelBytes());
}

} // namespace

TEST(BitmapResampler, StartsEmptyInTheStandardFormat)
{
    CBitmapResampler r;
    EXPECT_EQ(r.GetWidth(), 0u);
    EXPECT_EQ(r.GetPixels(), nullptr);
    EXPECT_EQ(r.GetFormat(), PixelFormatA8B8G8R8);
}

TEST(BitmapResampler, BoxFilterWeighsPartlyCoveredPixels)
{
    // 3 x 1 -> 2 x 1: (p0 + 0.5 p1) / 1.5 and (0.5 p1 + p2) / 1.5, truncated.
    CBitmapResampler source, target;
    // First byte: (30 + 0.5 x 60) / 1.5 = 40 and (0.5 x 60 + 90) / 1.5 = 80. The third byte shows
    // the truncation, as 200 / 1.5 = 133.3 gives 133.
    Fill(source, 3, 1, {30, 0, 100, 255, 60, 1, 200, 255, 90, 2, 50, 255});
    CBitmapResampler::Resample(source, 2, 1, target);
    ASSERT_EQ(target.GetWidth(), 2u);
    EXPECT_EQ(PixelsOf(target), (std::vector<uint8_t>{40, 0, 133, 255, 80, 1, 100, 255}));

    // 1 x 2 -> 1 x 4: every target row inside one source row.
    Fill(source, 1, 2, {10, 20, 30, 40, 50, 60, 70, 80});
    CBitmapResampler::Resample(source, 1, 4, target);
    EXPECT_EQ(PixelsOf(target), (std::vector<uint8_t>{10, 20, 30, 40, 10, 20, 30, 40, 50, 60, 70, 80, 50, 60, 70, 80}));
}

TEST(BitmapResampler, ConstantImagesStayConstant)
{
    // Float sums of many partial weights must not truncate 255 to 254.
    const uint32_t sizes[][4] = {{1024, 768, 600, 450}, {1000, 333, 128, 128}, {7, 3, 1, 1}, {300, 200, 512, 256}};
    for (const auto& s : sizes) {
        CBitmapResampler source, target;
        source.Allocate(s[0], s[1]);
        std::memset(source.GetPixels(), 255, source.GetPixelBytes());
        CBitmapResampler::Resample(source, s[2], s[3], target);
        const std::vector<uint8_t> pixels = PixelsOf(target);
        // ASSERT stops at the first wrong byte, which keeps a failure from printing a line for
        // each of up to a million bytes.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 255) << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3] << " byte " << i;
    }
}

TEST(BitmapResampler, SameSizeCopiesFormatAndAll)
{
    CBitmapResampler source, target;
    Fill(source, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    source.SetFormat(PixelFormatA8R8G8B8);
    CBitmapResampler::Resample(source, 2, 1, target);
    EXPECT_EQ(target.GetFormat(), PixelFormatA8R8G8B8);
    EXPECT_EQ(PixelsOf(target), PixelsOf(source));
}

TEST(BitmapResampler, OtherFormatsAreConvertedFirst)
{
    CBitmapResampler source, target;
    Fill(source, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    source.SetFormat(PixelFormatA8R8G8B8);
    CBitmapResampler::Resample(source, 1, 1, target);
    EXPECT_EQ(target.GetFormat(), PixelFormatA8B8G8R8);
    // The first bytes average to (1 + 5) / 2 = 3 and the third to (3 + 7) / 2 = 5, then they trade
    // places. Alpha stays last: (4 + 8) / 2 = 6.
    EXPECT_EQ(PixelsOf(target), (std::vector<uint8_t>{5, 4, 3, 6})); // red and blue swapped, averaged
}

TEST(BitmapResampler, InPlaceAndEmptySources)
{
    CBitmapResampler r;
    Fill(r, 2, 2, {0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0});
    // Source and target are one object, so the source pixels must survive until the result is
    // computed: (0 + 100 + 100 + 0) / 4 = 50.
    CBitmapResampler::Resample(r, 1, 1, r);
    EXPECT_EQ(PixelsOf(r), (std::vector<uint8_t>{50, 50, 50, 50}));

    CBitmapResampler empty, target;
    // An empty source still gives a target of the requested size, 2 x 2 x 4 = 16 zero bytes.
    CBitmapResampler::Resample(empty, 2, 2, target);
    EXPECT_EQ(PixelsOf(target), std::vector<uint8_t>(16, 0));
}

TEST(BitmapResampler, AllocateKeepsPixelsForTheSameSizeAndRefusesHugeOnes)
{
    CBitmapResampler r;
    r.Allocate(4, 4);
    const uint8_t* before = r.GetPixels();
    r.Allocate(4, 4);
    EXPECT_EQ(r.GetPixels(), before);
    // At four bytes a pixel this is 2^32 bytes, which would wrap to 0 in 32 bits. The next size
    // overflows 64 bits as well.
    EXPECT_THROW(r.Allocate(1u << 15, 1u << 15), std::bad_alloc);
    EXPECT_THROW(r.Allocate(0xFFFFFFFFu, 0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(r.GetWidth(), 4u); // a failed allocation keeps the old block

    CBitmapResampler copy;
    CBitmapResampler::Copy(CBitmapResampler(), copy);
    EXPECT_EQ(copy.GetPixels(), nullptr);
}
