/*
 * Draws on small in-memory canvases with the software rasterizer and compares the resulting pixels
 * with expected ones. The first tests expect values worked out by hand: which columns and rows a
 * shape covers, what a blend yields, which texel lands where. The later ones draw over seeded
 * noise and compare with a second source: BlendPixel and ModulatePixel applied pixel by pixel, or
 * another canvas drawn without a clip or without an opacity map. The single-pixel functions thus
 * act as the reference for whole rows, so their own hand-worked cases matter to the row test too.
 * Each test builds its own canvases and textures and shares no state with the others.
 */
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/TextureOpacity.h"
#include "engine/graphics/sftw/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Engine::Graphics;
using namespace Engine::Graphics::Software;

namespace {

// A pixel buffer together with the surface that describes it to the rasterizer. The surface points
// into the vector's storage, so the vector must not be resized, and a copied canvas would have a
// surface still pointing at the original's pixels.
struct SCanvas
{
    SCanvas(int w, int h, uint32_t fill = 0) : pixels(size_t(w) * size_t(h), fill)
    {
        // The last value is the length of a row in bytes, four for each 32-bit pixel. The clip
        // fields are not set here and keep their defaults; the clip test sets them afterwards.
        surface = {pixels.data(), w, h, w * 4};
    }
    // Rows lie one after another without padding, so the index is y times the width plus x. There
    // is no bounds check: the caller keeps x and y on the canvas.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(surface.width) + size_t(x)]; }
    // The columns of a row that differ from the background.
    std::vector<int> Columns(int y, uint32_t background = 0) const
    {
        std::vector<int> out;
        // Columns are gathered in ascending order, so the result compares directly with Range. A
        // pixel drawn in the background value counts as undrawn, so a test has to draw in some
        // other colour.
        for (int x = 0; x < surface.width; ++x)
            if (At(x, y) != background)
                out.push_back(x);
        return out;
    }

    std::vector<uint32_t> pixels;
    SSurface surface;
};

// Both ends are included, and the result is empty when last is below first.
std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

} // namespace

// A column is covered when its centre, x + 0.5, is at or right of the left edge and strictly left
// of the right edge. From 10.4 to 20.4 the centres 10.5 to 19.5 qualify, giving columns 10 to 19.
// From 10.5 to 20.5 the centre on the left edge counts and the one on the right edge does not, so
// two rectangles meeting there would not both draw the column. The case starting at -5 is cut at
// column 0.
TEST(Rasterizer, RectanglesCoverTheColumnsWhoseCentresTheyContain)
{
    struct SCase
    {
        float x0, x1;
        int first, last;
    } cases[] = {{10.4f, 20.4f, 10, 19}, {10.6f, 20.6f, 11, 20}, {10.5f, 20.5f, 10, 19}, {-5.0f, 3.0f, 0, 2}};
    for (const SCase& c : cases) {
        SCanvas canvas(32, 4);
        FillRect(canvas.surface, c.x0, 0.6f, c.x1, 2.4f, BlendMode_Copy, 0xFF112233);
        EXPECT_EQ(canvas.Columns(1), Range(c.first, c.last)) << c.x0 << " to " << c.x1;
        EXPECT_TRUE(canvas.Columns(0).empty() && canvas.Columns(2).empty()); // rows 0.6 to 2.4: row 1 only
    }
}

TEST(Rasterizer, PixelOperationsFollowTheSixteenBitLaneFormulas)
{
    // The arithmetic is checked on all four bytes, alpha included. For white at alpha 128 over
    // black, a colour byte gives 255 x 129 / 256 = 128 and the alpha byte 128 x 129 / 256 = 64,
    // hence 0x40808080. Alpha 0 needs its own cases: a factor of a + 1 = 1 would turn the
    // difference 64 - 128 into -0.25, which rounds down to -1 and would darken the destination by
    // one.
    struct SCase
    {
        int mode;
        uint32_t d, s, want;
        const char* what;
    } cases[] = {
        {BlendMode_Alpha, 0x10203040, 0xFFA0B0C0, 0xFFA0B0C0, "alpha 255 replaces"},
        {BlendMode_Alpha, 0x80808080, 0x00404040, 0x80808080, "alpha 0 and S < D: D"},
        {BlendMode_Alpha, 0x80808080, 0x00000000, 0x80808080, "alpha 0, black: D"},
        {BlendMode_Alpha, 0x80808080, 0x00FFFFFF, 0x80808080, "alpha 0 and S > D: D"},
        {BlendMode_Alpha, 0x80808080, 0x01000000, 0x7F7F7F7F, "alpha 1 over grey: floor(-128 x 2 / 256)"},
        {BlendMode_Alpha, 0x00000000, 0x80FFFFFF, 0x40808080, "white at 128 over black: 128"},
        {BlendMode_Premultiplied, 0x10F02030, 0x00204060, 0x10FF6090, "alpha 0 adds, saturating"},
        {BlendMode_Add, 0x80808080, 0x80808080, 0xFFFFFFFF, "additive saturates"},
        {BlendMode_AddAlpha, 0x00000000, 0x80FFFFFF, 0x40808080, "S x (a + 1) / 256 added"},
        {BlendMode_Copy, 0x12345678, 0x9ABCDEF0, 0x9ABCDEF0, "copy"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(BlendPixel(c.mode, c.d, c.s), c.want) << c.what;
    // Both results fit texel x (colour + 1) / 256 rounded down, byte by byte. A colour byte of 255
    // therefore leaves the texel byte as it is, and 0x80 by 0x7F gives 128 x 128 / 256 = 64, where
    // multiplying by 127 would give 63.
    EXPECT_EQ(ModulatePixel(0xFFFFFFFF, 0x80FF0000), 0x80FF0000u);
    EXPECT_EQ(ModulatePixel(0x80808080, 0x7F000080), 0x40000040u);
}

TEST(Rasterizer, BlendModesComeFromTheFactorPair)
{
    // With blending off the factors are ignored: this same pair gives BlendMode_Alpha once
    // blending is on.
    EXPECT_EQ(ChooseBlendMode(false, Blend_SrcAlpha, Blend_InvSrcAlpha), BlendMode_Copy);
    EXPECT_EQ(ChooseBlendMode(true, Blend_One, Blend_One), BlendMode_Add);
    EXPECT_EQ(ChooseBlendMode(true, Blend_One, Blend_InvSrcAlpha), BlendMode_Premultiplied);
    EXPECT_EQ(ChooseBlendMode(true, Blend_SrcAlpha, Blend_InvSrcAlpha), BlendMode_Alpha);
    EXPECT_EQ(ChooseBlendMode(true, Blend_SrcAlpha, Blend_One), BlendMode_AddAlpha);
    // A pair with no mode of its own falls back to a plain copy.
    EXPECT_EQ(ChooseBlendMode(true, Blend_DestColor, Blend_Zero), BlendMode_Copy);
}

TEST(Rasterizer, CopiesClipAtTheScreenEdgesWithoutShiftingTheTexture)
{
    // A texture whose texel i holds i + 1.
    std::vector<uint32_t> texels(16 * 4);
    // The value depends on the column only, so these checks reveal a sideways shift but not a
    // vertical one. Adding 1 keeps texel 0 distinct from the canvas background of 0.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i % 16 + 1);
    const STexels texture{texels.data(), 16, 4};
    SCanvas canvas(12, 6);
    // The rectangle starts 8 columns left of the canvas, so column 0 must show texel 8, which
    // holds 9. Restarting the texture at the clipped edge would put 1 there instead.
    CopyRect(canvas.surface, texture, -8, 4, 8, 8, 0, 0, BlendMode_Copy, kNoModulation);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.At(x, 4), uint32_t(x + 9)) << x;
    EXPECT_EQ(canvas.At(8, 4), 0u);
    // Past the right and bottom edges: drawn up to the last column and row.
    SCanvas edge(12, 6);
    CopyRect(edge.surface, texture, 4, 3, 20, 7, 0, 0, BlendMode_Copy, kNoModulation);
    // Column 11 is 7 columns into the rectangle, so it shows texel 7, which holds 8.
    EXPECT_EQ(edge.At(11, 5), 8u);
    EXPECT_EQ(edge.At(4, 3), 1u);
}

TEST(Rasterizer, ScaledCopyStepsThroughTheTexture)
{
    const uint32_t texels[4] = {1, 2, 3, 4}; // a 2 x 2 checker
    SCanvas canvas(40, 40);
    // The texture coordinates are 16.16 fixed point, so 2 << 16 is two texels. Spread over 32
    // pixels, each step is 1/16 texel, and the texel changes 16 pixels in, between columns 19 and
    // 20 and between rows 19 and 20.
    ScaleRect(canvas.surface, {texels, 2, 2}, 4, 4, 36, 36, 0, 0, 2 << 16, 2 << 16, BlendMode_Copy, kNoModulation);
    EXPECT_EQ(canvas.At(19, 19), 1u);
    EXPECT_EQ(canvas.At(20, 19), 2u);
    EXPECT_EQ(canvas.At(19, 20), 3u);
    EXPECT_EQ(canvas.At(35, 35), 4u);
    EXPECT_EQ(canvas.At(36, 35), 0u);
}

TEST(Rasterizer, TrianglesShareEdgesAndSkipFlatOnes)
{
    SCanvas flat(16, 16);
    const STriangleVertex line[3] = {{1, 5, 0, 0}, {9, 5, 0, 0}, {14, 5, 0, 0}};
    // Empty texels mean no texture: the triangle is filled with the colour alone. Its three
    // corners share y = 5, so it has no area and must leave the rows on both sides of that line
    // untouched.
    DrawTriangle(flat.surface, {}, line, 0xFF404040, BlendMode_Copy);
    EXPECT_TRUE(flat.Columns(5).empty() && flat.Columns(4).empty());

    // Two triangles over a square, split along a slanted diagonal, drawn
    // additively: no pixel twice, none left out.
    SCanvas canvas(32, 32, 0xFF000000);
    // Both triangles use exactly the same two corners for the diagonal but run along it in
    // opposite directions, so coverage must not depend on the direction of an edge.
    const STriangleVertex a[3] = {{2.3f, 3.1f, 0, 0}, {29.7f, 3.1f, 0, 0}, {29.7f, 27.9f, 0, 0}};
    const STriangleVertex b[3] = {{2.3f, 3.1f, 0, 0}, {29.7f, 27.9f, 0, 0}, {2.3f, 27.9f, 0, 0}};
    DrawTriangle(canvas.surface, {}, a, 0x00404040, BlendMode_Add);
    DrawTriangle(canvas.surface, {}, b, 0x00404040, BlendMode_Add);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The same centre rule as for rectangles: centres from 2.5 to 29.5 lie between 2.3 and
            // 29.7, and rows 3 to 27 between 3.1 and 27.9. One hit adds 0x40 to each colour byte;
            // a pixel drawn by both triangles would read 0x80, and one missed by both 0x00.
            const bool inside = x >= 2 && x < 30 && y >= 3 && y < 28;
            ASSERT_EQ(canvas.At(x, y), inside ? 0xFF404040u : 0xFF000000u) << x << ", " << y;
        }
}

TEST(Rasterizer, TriangleSpansNeverReadOutsideTheTexture)
{
    // Coordinates far outside a 2 x 2 texture: the spans are trimmed to it.
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    SCanvas canvas(64, 64);
    // The u coordinate runs from -3 to 5 over 64 pixels, an eighth of a texel per column, and v
    // does the same per row. Only columns and rows from about 24 to 40 fall on the texture, and
    // part of that square lies within the triangle, so something must be drawn.
    const STriangleVertex v[3] = {{0, 0, -3, -3}, {64, 0, 5, -3}, {0, 64, -3, 5}};
    DrawTriangle(canvas.surface, {texels, 2, 2}, v, kNoModulation, BlendMode_Copy);
    int drawn = 0;
    for (uint32_t p : canvas.pixels)
        if (p != 0) {
            ++drawn;
            ASSERT_TRUE(p == texels[0] || p == texels[1] || p == texels[2] || p == texels[3]);
        }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(canvas.At(0, 0), 0u); // at texel -3: trimmed
}

TEST(Rasterizer, LinesDrawOnePixelPerColumn)
{
    SCanvas canvas(16, 16);
    DrawLine(canvas.surface, 2, 3.5f, 12, 3.5f, 0xFF00FF00, BlendMode_Copy);
    // The end point is left out: a line from 2 to 12 fills columns 2 to 11, so lines joined end to
    // end do not draw the shared pixel twice.
    EXPECT_EQ(canvas.Columns(3), Range(2, 11));
    // A steep line steps by rows instead, with one pixel in each of rows 6 to 9.
    DrawLine(canvas.surface, 5.5f, 6, 5.5f, 10, 0xFF00FF00, BlendMode_Copy);
    for (int y = 6; y < 10; ++y)
        EXPECT_EQ(canvas.Columns(y), std::vector<int>{5}) << y;
    DrawLine(canvas.surface, -100, -100, 100, 100, 0xFF00FF00, BlendMode_Copy); // clipped, not written outside
    EXPECT_EQ(canvas.At(15, 15), 0xFF00FF00u);
}

namespace {

// Pixels of every kind: seeded, so that a failure repeats.
std::vector<uint32_t> Noise(size_t count, uint32_t seed)
{
    std::vector<uint32_t> out(count);
    uint32_t x = seed;
    for (uint32_t& p : out) {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so higher bits are folded
        // into them. The state x itself stays unmixed and carries on to the next pixel.
        p = x ^ (x >> 13);
        // Alpha 0 and 255 come often in sprites: a quarter of each.
        const uint32_t pick = (x >> 7) & 3;
        if (pick == 0)
            p &= 0x00FFFFFFu;
        else if (pick == 1)
            p |= 0xFF000000u;
    }
    return out;
}

} // namespace

// Rows are blended several pixels at a time: each pixel of a copied row
// and of a filled one is still the pixel operation on its own, whatever
// the row's length, the mode and the colour.
TEST(Rasterizer, EveryPixelOfARowIsThePixelOperationOnIt)
{
    const std::vector<uint32_t> texels = Noise(64, 7);
    const STexels texture{texels.data(), 16, 4};
    // Counting through the modes relies on their values being consecutive from BlendMode_Copy to
    // BlendMode_AddAlpha; a mode added outside that range would not be tested here.
    for (int mode = BlendMode_Copy; mode <= BlendMode_AddAlpha; ++mode)
        for (const uint32_t colour : {kNoModulation, 0xFF808080u, 0x7F10E0FFu, 0x00FFFFFFu})
            for (int length = 1; length <= 13; ++length) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", colour " << std::hex << colour << std::dec
                                                  << ", " << length << " pixels");
                SCanvas copied(16, 4), filled(16, 4);
                // The seed differs for each pair of mode and length, since lengths stay below 100.
                // Both canvases start from the same noise, which is kept for working out the
                // expected pixels.
                const std::vector<uint32_t> before = Noise(64, uint32_t(100 * mode + length));
                std::copy(before.begin(), before.end(), copied.pixels.begin());
                std::copy(before.begin(), before.end(), filled.pixels.begin());
                CopyRect(copied.surface, texture, 1, 1, float(1 + length), 2, 0, 0, mode, colour);
                FillRect(filled.surface, 1, 2, float(1 + length), 3, mode, colour);
                for (int x = 0; x < 16; ++x) {
                    const bool inRow = x >= 1 && x < 1 + length;
                    const uint32_t d1 = before[16 + size_t(x)], d2 = before[32 + size_t(x)];
                    // The copy starts at column 1 with texel 0, so column x shows texel x - 1. At
                    // x = 0 the subtraction wraps round, and the mask turns it into index 63,
                    // which is valid; that texel is not used, because column 0 is outside the row.
                    const uint32_t s = texels[size_t(x - 1) & 63];
                    // kNoModulation means the texel is taken unchanged, so the expected value
                    // skips ModulatePixel. For the filled row the same constant is just an
                    // ordinary colour.
                    const uint32_t source = colour == kNoModulation ? s : ModulatePixel(s, colour);
                    ASSERT_EQ(copied.At(x, 1), inRow ? BlendPixel(mode, d1, source) : d1) << "copied, column " << x;
                    ASSERT_EQ(filled.At(x, 2), inRow ? BlendPixel(mode, d2, colour) : d2) << "filled, column " << x;
                }
            }
}

// A clip leaves pixels out and changes none it lets through: every
// primitive drawn with it shows, inside it, what it shows without it, and
// nothing outside it.
TEST(Rasterizer, AClipLeavesTheOtherPixelsAsTheyWouldBe)
{
    const std::vector<uint32_t> texels = Noise(32 * 32, 3);
    const STexels texture{texels.data(), 32, 32};
    // The corners lie beyond the left, right and bottom edges, so the triangle is cut by the
    // canvas itself as well as by the clip.
    const STriangleVertex triangle[3] = {
        {-3.3f, 2.7f, 1.5f, 0.25f}, {40.2f, 9.9f, 30.7f, 7.3f}, {11.6f, 37.1f, 5.1f, 31.9f}};
    const struct
    {
        const char* what;
        // A plain function pointer lets one loop run every primitive, but its lambdas cannot
        // capture anything: the texture and the triangle have to come in as arguments.
        void (*draw)(const SSurface&, const STexels&, const STriangleVertex*);
    } primitives[] = {
        {"solid rectangle",
         [](const SSurface& s, const STexels&, const STriangleVertex*) {
             FillRect(s, 1.3f, -2.0f, 30.6f, 29.4f, BlendMode_Alpha, 0x80C08040u);
         }},
        {"copied rectangle",
         [](const SSurface& s, const STexels& t, const STriangleVertex*) {
             CopyRect(s, t, -1.0f, 2.0f, 31.0f, 33.0f, 0, 0, BlendMode_Alpha, 0xFFE0C0A0u);
         }},
        {"scaled rectangle",
         [](const SSurface& s, const STexels& t, const STriangleVertex*) {
             // The texture starts part way into a texel, at 0.5 across and 0.75 down, and the
             // rectangle starts above the canvas, so a clip that restarted or rounded the stepping
             // would show as different texels.
             ScaleRect(s, t, 0.7f, -3.1f, 35.3f, 30.2f, 1 << 15, 3 << 14, 31 << 16, 29 << 16, BlendMode_AddAlpha,
                       kNoModulation);
         }},
        {"textured triangle",
         [](const SSurface& s, const STexels& t, const STriangleVertex* v) {
             DrawTriangle(s, t, v, kNoModulation, BlendMode_Alpha);
         }},
        {"solid triangle",
         [](const SSurface& s, const STexels&, const STriangleVertex* v) {
             DrawTriangle(s, {}, v, 0xFF204060u, BlendMode_Copy);
         }},
        {"line",
         [](const SSurface& s, const STexels&, const STriangleVertex*) {
             DrawLine(s, -4.2f, 30.5f, 37.9f, 1.2f, 0xFFFFFFFFu, BlendMode_Copy);
         }},
    };
    const struct
    {
        // Left and top are inside the clip, right and bottom are not. The clips may reach past the
        // canvas: -10 to 9 leaves columns 0 to 8. The last one has left equal to right, so it is
        // empty and the canvas must keep its noise.
        int left, top, right, bottom;
    } clips[] = {{0, 0, 32, 32}, {5, 7, 19, 23}, {-10, 12, 9, 50}, {20, -4, 40, 3}, {8, 8, 8, 20}};
    for (const auto& p : primitives)
        for (const auto& c : clips) {
            SCOPED_TRACE(::testing::Message()
                         << p.what << ", clip " << c.left << "," << c.top << " to " << c.right << "," << c.bottom);
            SCanvas whole(32, 32), clipped(32, 32);
            const std::vector<uint32_t> before = Noise(32 * 32, 11);
            std::copy(before.begin(), before.end(), whole.pixels.begin());
            std::copy(before.begin(), before.end(), clipped.pixels.begin());
            clipped.surface.clipLeft = c.left, clipped.surface.clipTop = c.top;
            clipped.surface.clipRight = c.right, clipped.surface.clipBottom = c.bottom;
            p.draw(whole.surface, texture, triangle);
            p.draw(clipped.surface, texture, triangle);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                    ASSERT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : before[size_t(y) * 32 + size_t(x)])
                        << x << ", " << y;
                }
        }
}

// Texels known to be 0 are not read: a copy of them puts what a copy
// reading them puts, in every mode, with and without a colour.
TEST(Rasterizer, ACopyOfZerosKnownAsSuchPutsWhatReadingThemPuts)
{
    // The left half 0, the right half anything.
    std::vector<uint32_t> texels = Noise(32 * 16, 5);
    for (int y = 0; y < 16; ++y)
        std::fill_n(&texels[size_t(y) * 32], 16, 0u);
    // The map is built from the same bytes the copies use, so the texels must not change
    // afterwards. The texture below holds only a plain pointer to it, so the map has to outlive
    // the copies.
    const auto map = CTextureOpacity::FromPixels(reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4, 0,
                                                 PixelFormatA8B8G8R8, 32, 16, true);
    ASSERT_TRUE(map);
    STexels known{texels.data(), 32, 16, map.get()};
    const STexels read{texels.data(), 32, 16};
    for (int mode = BlendMode_Copy; mode <= BlendMode_AddAlpha; ++mode)
        for (const uint32_t colour : {kNoModulation, 0x80FF4020u})
            for (const float right : {16.0f, 24.0f}) { // the zeros alone, then some of the rest too
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << ", colour " << std::hex << colour << std::dec << ", to " << right);
                SCanvas withMap(32, 16), without(32, 16);
                const std::vector<uint32_t> before = Noise(32 * 16, uint32_t(mode + 1));
                std::copy(before.begin(), before.end(), withMap.pixels.begin());
                std::copy(before.begin(), before.end(), without.pixels.begin());
                // Not reading a texel does not always mean leaving the pixel alone: BlendMode_Copy
                // must still write 0 over the noise, while a zero source leaves the destination as
                // it was in the blending modes.
                CopyRect(withMap.surface, known, 0, 0, right, 16, 0, 0, mode, colour);
                CopyRect(without.surface, read, 0, 0, right, 16, 0, 0, mode, colour);
                // The whole canvases are compared, so a pixel changed to the right of the
                // rectangle in only one of them also fails.
                EXPECT_EQ(withMap.pixels, without.pixels);
            }
}
