/*
 * Draws rectangles, triangles and lines into a 32-bit surface by reducing each shape to pixels
 * clipped to the surface and its clip rectangle. Rectangles and triangles become row spans, and a
 * row function picked once per primitive by blend mode and modulation handles each span; lines
 * blend pixel by pixel through BlendPixel. Scaled and triangle texels are first gathered into a
 * short stack buffer, while one-to-one copies hand the texture row over directly. The SSE2 and
 * scalar paths must agree to the bit, because where a span is cut decides which of them handles a
 * given pixel. Nothing is remembered between calls.
 */
#include "engine/graphics/sftw/Rasterizer.h"

#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/TextureOpacity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::Graphics::Software {

namespace {

// Masking with this leaves an empty byte above each kept one, so two channels can be added or
// multiplied in one 32-bit operation without carrying into each other. The other two channels go
// through the same mask after a shift by 8.
constexpr uint32_t kEven = 0x00FF00FFu; // bytes 0 and 2, in 16-bit fields

// Two bytes per 16-bit field: each field saturates at 255.
inline uint32_t SaturateFields(uint32_t sum)
{
    // A field holds at most 255 + 255 = 510, so bit 8 alone tells that it overflowed. Multiplying
    // that bit by 0xFF fills the low byte: 200 + 100 = 0x12C has the bit set, and 0x2C | 0xFF
    // gives 255.
    const uint32_t overflow = (sum >> 8) & 0x00010001u;
    return (sum | (overflow * 0xFFu)) & kEven;
}

inline uint32_t AddSaturate(uint32_t d, uint32_t s)
{
    const uint32_t lo = SaturateFields((d & kEven) + (s & kEven));
    const uint32_t hi = SaturateFields(((d >> 8) & kEven) + ((s >> 8) & kEven));
    return lo | (hi << 8);
}

// Per byte (x x f) >> 8 for one factor f <= 256.
inline uint32_t Scale(uint32_t x, uint32_t f)
{
    const uint32_t lo = (((x & kEven) * f) >> 8) & kEven;
    // The product's upper byte already sits where bytes 1 and 3 belong, so masking replaces the
    // shift down and back up. With f at most 256 a field reaches 255 x 256 = 65280 and cannot
    // spill into its neighbour.
    const uint32_t hi = ((x >> 8) & kEven) * f & ~kEven;
    return lo | hi;
}

// Combines one source pixel s with one frame buffer pixel d. The mode is a template argument, so
// the choice is made at compile time and costs nothing per pixel. In the four blending modes a
// source of 0 returns d unchanged, which CopyRect relies on when it skips zero texels.
template <int Mode> inline uint32_t Blend(uint32_t d, uint32_t s)
{
    const uint32_t a = s >> 24;
    if constexpr (Mode == BlendMode_Copy) {
        return s;
    } else if constexpr (Mode == BlendMode_Add) {
        return AddSaturate(d, s);
    } else if constexpr (Mode == BlendMode_Premultiplied) {
        // The factor 256 - a keeps d exactly at alpha 0 (times 256, shifted by 8) and removes it
        // at alpha 255, where d x 1 >> 8 is 0 for each byte.
        return AddSaturate(s, Scale(d, 256 - a));
    } else if constexpr (Mode == BlendMode_Alpha) {
        // D + floor((S - D) f / 256) = (D (256 - f) + S f) >> 8, which stays
        // below 65536 in every field, with f = a + 1, but 0 for a transparent
        // source, which leaves D as it is rather than a step darker.
        const uint32_t f = a + (a != 0);
        const uint32_t lo = (((d & kEven) * (256 - f) + (s & kEven) * f) >> 8) & kEven;
        const uint32_t hi = (((d >> 8) & kEven) * (256 - f) + ((s >> 8) & kEven) * f) & ~kEven;
        return lo | hi;
    } else {
        // No special case is needed for alpha 0: the factor is then 1, and a byte times 1 shifted
        // by 8 is 0, so nothing is added.
        return AddSaturate(d, Scale(s, a + 1));
    }
}

// The + 1 makes a colour byte of 255 an exact identity (s x 256 >> 8), while 0 still gives 0. A
// byte of 127 halves: 200 x 128 >> 8 = 100.
inline uint32_t Modulate(uint32_t s, uint32_t k)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((((s >> shift) & 0xFFu) * (((k >> shift) & 0xFFu) + 1)) >> 8) << shift;
    return r;
}

#if defined(__SSE2__)
// Four pixels at a time, two in eight 16-bit lanes: the same formulas as
// Blend and Modulate, every intermediate below 65536 in its lane, and the
// saturation of the adding modes done by the final pack.
inline __m128i Unpack(__m128i pixels, bool high)
{
    const __m128i zero = _mm_setzero_si128();
    return high ? _mm_unpackhi_epi8(pixels, zero) : _mm_unpacklo_epi8(pixels, zero);
}

// The lanes of k + 1 for each channel of the colour k.
inline __m128i ModulationLanes(uint32_t k)
{
    // Both pixels of the unpacked half are the same colour, so one register serves the low and the
    // high pair in BlendFour.
    return _mm_add_epi16(Unpack(_mm_set1_epi32(int(k)), false), _mm_set1_epi16(1));
}

template <int Mode> inline __m128i BlendLanes(__m128i d, __m128i s)
{
    // Copies lane 3 of each pixel, its alpha, over all four of that pixel's lanes, so that each
    // channel is multiplied by its own pixel's alpha.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    if constexpr (Mode == BlendMode_Copy) {
        return s;
    } else if constexpr (Mode == BlendMode_Add) {
        return _mm_add_epi16(d, s);
    } else if constexpr (Mode == BlendMode_Premultiplied) {
        // The shift must be the logical one: products go up to 65280, which an arithmetic shift
        // would take for negative numbers.
        return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), a)), 8));
    } else if constexpr (Mode == BlendMode_Alpha) {
        // min(a, 1) is the lane form of (a != 0), giving the same factor as the scalar code: 0 for
        // alpha 0, otherwise a + 1.
        const __m128i f = _mm_add_epi16(a, _mm_min_epi16(a, _mm_set1_epi16(1)));
        const __m128i dPart = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), f));
        const __m128i sPart = _mm_mullo_epi16(s, f);
        return _mm_srli_epi16(_mm_add_epi16(dPart, sPart), 8);
    } else {
        return _mm_add_epi16(d, _mm_srli_epi16(_mm_mullo_epi16(s, _mm_add_epi16(a, _mm_set1_epi16(1))), 8));
    }
}

template <int Mode, bool Modulated> inline __m128i BlendFour(__m128i d, __m128i s, __m128i k)
{
    __m128i low = Unpack(s, false), high = Unpack(s, true);
    if constexpr (Modulated) {
        low = _mm_srli_epi16(_mm_mullo_epi16(low, k), 8);
        high = _mm_srli_epi16(_mm_mullo_epi16(high, k), 8);
    }
    // The pack clamps each signed 16-bit lane to 0..255. Lanes arrive as at most 510, well inside
    // the positive range, so an overflowing sum becomes 255 just as in SaturateFields.
    return _mm_packus_epi16(BlendLanes<Mode>(Unpack(d, false), low), BlendLanes<Mode>(Unpack(d, true), high));
}
#endif

// Blends n source pixels onto dst, with k as the modulating colour. Source and destination must
// not overlap, since the plain copy is a memcpy and the vector loop reads four pixels before
// writing any.
template <int Mode, bool Modulated> void BlendRowT(uint32_t* dst, const uint32_t* src, int n, uint32_t k)
{
    if constexpr (Mode == BlendMode_Copy && !Modulated) {
        std::memcpy(dst, src, size_t(n) * 4);
    } else {
        int i = 0;
#if defined(__SSE2__)
        const __m128i lanes = ModulationLanes(k);
        // Spans start at any column, hence the unaligned loads and stores. Up to three pixels
        // remain for the scalar loop, which gives the values the vector loop would have given.
        for (; i + 4 <= n; i += 4) {
            auto* d = reinterpret_cast<__m128i*>(dst + i);
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(d, BlendFour<Mode, Modulated>(_mm_loadu_si128(d), s, lanes));
        }
#endif
        for (; i < n; ++i) {
            uint32_t s = src[i];
            if constexpr (Modulated)
                s = Modulate(s, k);
            dst[i] = Blend<Mode>(dst[i], s);
        }
    }
}

// The counterpart of BlendRowT for one constant source pixel. The colour is used as it comes, so
// the unmodulated BlendFour is taken and its last argument has no effect.
template <int Mode> void FillRowT(uint32_t* dst, int n, uint32_t s)
{
    if constexpr (Mode == BlendMode_Copy) {
        std::fill(dst, dst + n, s);
    } else {
        int i = 0;
#if defined(__SSE2__)
        const __m128i source = _mm_set1_epi32(int(s)), none = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            auto* d = reinterpret_cast<__m128i*>(dst + i);
            _mm_storeu_si128(d, BlendFour<Mode, false>(_mm_loadu_si128(d), source, none));
        }
#endif
        for (; i < n; ++i)
            dst[i] = Blend<Mode>(dst[i], s);
    }
}

using RowFunction = void (*)(uint32_t*, const uint32_t*, int, uint32_t);
using FillFunction = void (*)(uint32_t*, int, uint32_t);

RowFunction SelectRow(int mode, bool modulated)
{
    // The row index is the numeric value of EBlendMode, so the table must follow that enum's
    // order. A mode outside 0..4 falls back to copying, as it does in SelectFill and BlendPixel.
    static const RowFunction kRows[5][2] = {
        {BlendRowT<0, false>, BlendRowT<0, true>}, {BlendRowT<1, false>, BlendRowT<1, true>},
        {BlendRowT<2, false>, BlendRowT<2, true>}, {BlendRowT<3, false>, BlendRowT<3, true>},
        {BlendRowT<4, false>, BlendRowT<4, true>},
    };
    return kRows[mode >= 0 && mode <= 4 ? mode : 0][modulated ? 1 : 0];
}

FillFunction SelectFill(int mode)
{
    static const FillFunction kFills[5] = {FillRowT<0>, FillRowT<1>, FillRowT<2>, FillRowT<3>, FillRowT<4>};
    return kFills[mode >= 0 && mode <= 4 ? mode : 0];
}

inline int Cover(float v)
{
    // Gives the first column or row whose centre lies at or beyond v: 10 and 10.5 give 10, 10.6
    // gives 11. Using it for both the start and the excluded end lets shapes that share an edge
    // value meet without a gap or a pixel drawn twice.
    return int(std::ceil(v - 0.5f));
}

inline uint32_t* Row(const SSurface& surface, int y)
{
    // The pitch counts bytes, so the row is found through a byte pointer. Widening y first keeps
    // the product from overflowing an int.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch);
}

// The columns [x0, x1) and rows [y0, y1) a routine may draw: the surface
// cut to its clip.
struct SBounds
{
    int x0, y0, x1, y1;
};

SBounds Bounds(const SSurface& surface)
{
    // The result may be empty or reversed when the clip misses the surface; Usable rejects that
    // before any drawing routine depends on it.
    return {std::max(0, surface.clipLeft), std::max(0, surface.clipTop), std::min(surface.width, surface.clipRight),
            std::min(surface.height, surface.clipBottom)};
}

bool Usable(const SSurface& surface)
{
    const SBounds b = Bounds(surface);
    return surface.pixels && surface.width > 0 && surface.height > 0 && b.x0 < b.x1 && b.y0 < b.y1;
}

bool Usable(const STexels& texture)
{
    return texture.texels && texture.width > 0 && texture.height > 0;
}

// Gathered texels are blended in runs of this many pixels.
constexpr int kRun = 256;

} // namespace

int ChooseBlendMode(bool blending, int source, int destination)
{
    // With the switch off the factors are not looked at, so stale factors cannot turn a copy into
    // a blend.
    if (!blending)
        return BlendMode_Copy;
    if (source == Blend_One && destination == Blend_One)
        return BlendMode_Add;
    if (source == Blend_One && destination == Blend_InvSrcAlpha)
        return BlendMode_Premultiplied;
    if (source == Blend_SrcAlpha && destination == Blend_InvSrcAlpha)
        return BlendMode_Alpha;
    if (source == Blend_SrcAlpha && destination == Blend_One)
        return BlendMode_AddAlpha;
    return BlendMode_Copy;
}

uint32_t ModulatePixel(uint32_t s, uint32_t k)
{
    return Modulate(s, k);
}

// The run-time form of Blend, used by DrawLine for single pixels. The default case covers the copy
// mode and unknown values.
uint32_t BlendPixel(int mode, uint32_t d, uint32_t s)
{
    switch (mode) {
    case BlendMode_Add:
        return Blend<BlendMode_Add>(d, s);
    case BlendMode_Premultiplied:
        return Blend<BlendMode_Premultiplied>(d, s);
    case BlendMode_Alpha:
        return Blend<BlendMode_Alpha>(d, s);
    case BlendMode_AddAlpha:
        return Blend<BlendMode_AddAlpha>(d, s);
    default:
        return s;
    }
}

void FillRect(const SSurface& surface, float x0, float y0, float x1, float y1, int mode, uint32_t color)
{
    // The comparisons are negated so that a NaN coordinate is refused along with empty and
    // reversed rectangles; NaN must not reach the conversion to int in Cover.
    if (!Usable(surface) || !(x0 < x1) || !(y0 < y1))
        return;
    int c0 = Cover(x0), c1 = Cover(x1), r0 = Cover(y0), r1 = Cover(y1);
    const SBounds b = Bounds(surface);
    // Equal covers mean that no pixel centre is inside: 10.6 to 11.4 gives 11 and 11, and nothing
    // is drawn.
    if (c0 >= c1 || r0 >= r1 || c1 <= b.x0 || r1 <= b.y0 || c0 >= b.x1 || r0 >= b.y1)
        return;
    c0 = std::max(c0, b.x0), r0 = std::max(r0, b.y0);
    c1 = std::min(c1, b.x1), r1 = std::min(r1, b.y1);
    const FillFunction fill = SelectFill(mode);
    for (int r = r0; r < r1; ++r)
        fill(Row(surface, r) + c0, c1 - c0, color);
}

void CopyRect(const SSurface& surface, const STexels& texture, float x0, float y0, float x1, float y1, int32_t s0,
              int32_t t0, int mode, uint32_t color)
{
    if (!Usable(surface) || !Usable(texture) || !(x0 < x1) || !(y0 < y1))
        return;
    int c0 = Cover(x0), c1 = Cover(x1), r0 = Cover(y0), r1 = Cover(y1);
    const SBounds b = Bounds(surface);
    if (c1 < b.x0 || r1 < b.y0 || c0 >= b.x1 || r0 >= b.y1 || c0 >= c1 || r0 >= r1)
        return;
    // The texel under the first pixel's centre. At one texel per pixel the centre's distance from
    // the corner is also the distance in the texture: x0 = 10 and s0 = 0 give 0.5 x 65536 = 32768,
    // which shifts down to texel 0. Later columns add 1 each, so no fraction has to be carried.
    int64_t u = int64_t((double(c0) + 0.5 - x0) * 65536.0 + s0) >> 16;
    int64_t v = int64_t((double(r0) + 0.5 - y0) * 65536.0 + t0) >> 16;
    // Clipped pixels go with their texels, and so do pixels whose texels
    // lie outside the texture: the rectangle never reads past it.
    const int64_t skipX = std::max<int64_t>({0, b.x0 - c0, -u});
    // The larger skip wins, since one shift can satisfy both the clip and the texture edge. For
    // the columns, c0 = -3 with u = 0 and a clip starting at 0 skips 3, so column 0 shows texel 3.
    const int64_t skipY = std::max<int64_t>({0, b.y0 - r0, -v});
    c0 += int(skipX), u += skipX;
    r0 += int(skipY), v += skipY;
    // Uses the already advanced c0 and u, so it must follow the skips. A texture 4 wide with u at
    // 3 has one texel left and allows one pixel.
    c1 = int(std::min<int64_t>({c1, b.x1, c0 + (texture.width - u)}));
    r1 = int(std::min<int64_t>({r1, b.y1, r0 + (texture.height - v)}));
    if (c0 >= c1 || r0 >= r1)
        return;
    // Asked after clipping, so the question concerns exactly the texels that would be read; a
    // visible part can be all zero in a texture that is not.
    if (texture.opacity && texture.opacity->IsZero(int(u), int(v), int(u) + (c1 - c0), int(v) + (r1 - r0))) {
        // Every texel read would be 0, and so would every source pixel,
        // modulated or not: a copy writes 0, the blending modes leave the
        // pixels as they are.
        if (mode == BlendMode_Copy)
            for (int r = r0; r < r1; ++r)
                std::fill_n(Row(surface, r) + c0, c1 - c0, 0u);
        return;
    }
    // The neutral colour selects the unmodulated row, which in copy mode is a plain memcpy.
    const RowFunction row = SelectRow(mode, color != kNoModulation);
    for (int r = r0; r < r1; ++r, ++v)
        row(Row(surface, r) + c0, texture.texels + size_t(v) * size_t(texture.width) + size_t(u), c1 - c0, color);
}

void ScaleRect(const SSurface& surface, const STexels& texture, float x0, float y0, float x1, float y1, int32_t s0,
               int32_t t0, int32_t s1, int32_t t1, int mode, uint32_t color)
{
    if (!Usable(surface) || !Usable(texture) || !(x0 < x1) || !(y0 < y1))
        return;
    int c0 = Cover(x0), c1 = Cover(x1), r0 = Cover(y0), r1 = Cover(y1);
    const SBounds b = Bounds(surface);
    if (c1 <= b.x0 || r1 <= b.y0 || c0 >= b.x1 || r0 >= b.y1 || c0 >= c1 || r0 >= r1)
        return;
    // A rectangle thinner than 1/65536 pixel can still straddle a pixel centre and pass the cover
    // test. Its texture step would be enormous, so it is dropped before the divisions.
    if (int64_t(double(x0) * 65536.0) == int64_t(double(x1) * 65536.0) ||
        int64_t(double(y0) * 65536.0) == int64_t(double(y1) * 65536.0))
        return;
    const double w = double(x1) - x0, h = double(y1) - y0;
    const int64_t ds = int64_t((double(s1) - s0) / w), dt = int64_t((double(t1) - t0) / h);
    // The start is worked out for the unclipped first column, and clipping then advances it by
    // whole steps. Computing it afresh at the clipped column would round differently from the
    // truncated step and could change texels with the clip. Example: 4 texels over 5 pixels step
    // by 52428 from 26214, giving texels 0, 1, 1, 2, 3.
    int64_t s = int64_t((double(s1) - s0) * (c0 + 0.5 - x0) / w + s0);
    int64_t t = int64_t((double(t1) - t0) * (r0 + 0.5 - y0) / h + t0);
    if (c0 < b.x0)
        s += ds * (b.x0 - c0), c0 = b.x0;
    if (r0 < b.y0)
        t += dt * (b.y0 - r0), r0 = b.y0;
    c1 = std::min(c1, b.x1), r1 = std::min(r1, b.y1);
    const RowFunction row = SelectRow(mode, color != kNoModulation);
    // Positions outside the texture (float noise at the far edge) take the
    // nearest texel: nothing is read past it.
    const int64_t maxU = texture.width - 1, maxV = texture.height - 1;
    uint32_t run[kRun];
    for (int r = r0; r < r1; ++r, t += dt) {
        // Rows are clamped like columns, so rounding in t repeats the first or last texture row
        // instead of leaving the texture.
        const uint32_t* texels = texture.texels + size_t(std::clamp<int64_t>(t >> 16, 0, maxV)) * size_t(texture.width);
        uint32_t* dst = Row(surface, r);
        // Each row restarts from the same s, while ss runs on across the kRun pieces, so splitting
        // a long row does not disturb its sampling.
        int64_t ss = s;
        for (int c = c0; c < c1; c += kRun) {
            const int n = std::min(kRun, c1 - c);
            for (int i = 0; i < n; ++i, ss += ds)
                run[i] = texels[std::clamp<int64_t>(ss >> 16, 0, maxU)];
            row(dst + c, run, n, color);
        }
    }
}

namespace {

struct SEdgePoint
{
    // The position on an edge at one row centre; s and t are already scaled to 16.16 units but
    // kept as floats.
    float x, s, t;
};

// The point of the edge a -> b (a above b) at height y. The same division
// for every edge, so that two triangles sharing an edge find the same x.
SEdgePoint OnEdge(const STriangleVertex& a, const STriangleVertex& b, float y)
{
    const float h = b.y - a.y;
    // A level edge yields its first point instead of dividing by zero.
    const float f = h != 0 ? (y - a.y) / h : 0.0f;
    return {a.x + (b.x - a.x) * f, a.s + (b.s - a.s) * f, a.t + (b.t - a.t) * f};
}

// Drops leading and trailing pixels whose position (p, stepping by dp) lies
// outside [lo, hi]; along the span the position is linear, so what stays is
// one run.
void Trim(int64_t& p, int64_t dp, int64_t lo, int64_t hi, int64_t& q, int64_t dq, int& start, int& count)
{
    // p and q advance together so that the coordinate not being tested stays in step with the
    // pixel. Positions -100, -40, 20, 80, 140 against [0, 100] lose two in front and one behind,
    // leaving start + 2 and a count of 2. The count may reach 0, and then nothing is drawn.
    while (count > 0 && (p < lo || p > hi))
        p += dp, q += dq, ++start, --count;
    while (count > 0) {
        const int64_t last = p + dp * (count - 1);
        if (last >= lo && last <= hi)
            break;
        --count;
    }
}

} // namespace

void DrawTriangle(const SSurface& surface, const STexels& texture, const STriangleVertex vertices[3], uint32_t color,
                  int mode)
{
    if (!Usable(surface))
        return;
    // Works on a copy sorted by y, so that each edge is handed to OnEdge with its upper end first
    // whatever order the caller used. Two triangles sharing an edge depend on this to compute
    // identical x values.
    STriangleVertex p[3] = {vertices[0], vertices[1], vertices[2]};
    if (p[1].y < p[0].y)
        std::swap(p[0], p[1]);
    if (p[2].y < p[0].y)
        std::swap(p[0], p[2]);
    if (p[2].y < p[1].y)
        std::swap(p[1], p[2]);
    for (STriangleVertex& v : p)
        v.s *= 65536.0f, v.t *= 65536.0f;
    const int r0 = Cover(p[0].y), r2 = Cover(p[2].y);
    const SBounds bounds = Bounds(surface);
    if (r2 < bounds.y0 || r0 >= bounds.y1 || r0 == r2)
        return;
    const bool textured = Usable(texture);
    const RowFunction row = SelectRow(mode, color != kNoModulation);
    const FillFunction fill = SelectFill(mode);
    const int64_t maxS = int64_t(texture.width) * 65536 - 1, maxT = int64_t(texture.height) * 65536 - 1;
    uint32_t run[kRun];
    for (int r = std::max(r0, bounds.y0), end = std::min(r2, bounds.y1); r < end; ++r) {
        const float yc = float(r) + 0.5f;
        SEdgePoint a = OnEdge(p[0], p[2], yc);
        // The edge p0 to p2 spans the full height, and the other side changes edge at the middle
        // vertex. A row centre exactly at p1.y takes the lower edge, which begins at that vertex.
        SEdgePoint b = yc < p[1].y ? OnEdge(p[0], p[1], yc) : OnEdge(p[1], p[2], yc);
        // The middle vertex may lie on either side of the long edge, so left and right are settled
        // per row, texture positions included.
        if (b.x < a.x)
            std::swap(a, b);
        int c0 = Cover(a.x);
        // The right end is clipped at once, but the left end stays unclipped until s and t are
        // known for the true first column.
        const int c1 = std::min(Cover(b.x), bounds.x1);
        if (c0 >= c1 || c0 >= bounds.x1 || c1 <= bounds.x0)
            continue;
        uint32_t* dst = Row(surface, r);
        if (!textured) {
            c0 = std::max(c0, bounds.x0);
            fill(dst + c0, c1 - c0, color);
            continue;
        }
        // Positive here: the span holds at least one column, so b.x must be greater than a.x and
        // the divisions below are defined.
        const double dx = double(b.x) - a.x;
        const int64_t ds = int64_t((double(b.s) - a.s) / dx), dt = int64_t((double(b.t) - a.t) / dx);
        const double f = (c0 + 0.5 - a.x) / dx;
        int64_t s = int64_t(a.s + f * (double(b.s) - a.s));
        int64_t t = int64_t(a.t + f * (double(b.t) - a.t));
        // Whole steps from the unclipped start, as in ScaleRect, keep each visible pixel's texel
        // independent of the clip.
        if (c0 < bounds.x0)
            s += ds * (bounds.x0 - c0), t += dt * (bounds.x0 - c0), c0 = bounds.x0;
        // Samples stay inside the texture and between the span's end values.
        const int64_t sl = int64_t(a.s), sr = int64_t(b.s), tl = int64_t(a.t), tr = int64_t(b.t);
        int count = c1 - c0;
        // Each call passes the other coordinate as the follower, and the second starts from the
        // run the first left. Pixels that fail are left undrawn, not clamped as in ScaleRect, and
        // afterwards the gathering loop can index the texture without checks.
        Trim(s, ds, std::max<int64_t>(0, std::min(sl, sr)), std::min(maxS, std::max(sl, sr)), t, dt, c0, count);
        Trim(t, dt, std::max<int64_t>(0, std::min(tl, tr)), std::min(maxT, std::max(tl, tr)), s, ds, c0, count);
        for (int done = 0; done < count; done += kRun) {
            const int n = std::min(kRun, count - done);
            for (int i = 0; i < n; ++i, s += ds, t += dt)
                run[i] = texture.texels[size_t(t >> 16) * size_t(texture.width) + size_t(s >> 16)];
            row(dst + c0 + done, run, n, color);
        }
    }
}

void DrawLine(const SSurface& surface, float x0, float y0, float x1, float y1, uint32_t color, int mode)
{
    // Infinite or NaN ends have no defined conversion to int, so such a line is dropped whole.
    if (!Usable(surface) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    // Walk the major axis in increasing order, one pixel per centre crossed.
    float a0 = steep ? y0 : x0, b0 = steep ? x0 : y0, a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    if (a1 < a0)
        std::swap(a0, a1), std::swap(b0, b1);
    const SBounds b = Bounds(surface);
    const int majorLow = steep ? b.y0 : b.x0, majorHigh = steep ? b.y1 : b.x1;
    const int minorLow = steep ? b.x0 : b.y0, minorHigh = steep ? b.x1 : b.y1;
    // Cover makes the range half open: a level line from x = 10 to 20 draws columns 10 to 19.
    // After the swap above, the end left out is the one with the larger major coordinate,
    // whichever way the caller gave the line.
    const int first = std::max(Cover(a0), majorLow), last = std::min(Cover(a1), majorHigh);
    if (first >= last)
        return;
    // At least one centre lies between the ends, so a1 is greater than a0 and the division is
    // defined.
    const double slope = (double(b1) - b0) / (double(a1) - a0);
    for (int m = first; m < last; ++m) {
        // Each position is computed from the original end point, not from the clipped start or the
        // previous pixel, so clipping does not shift the line and rounding does not build up along
        // it.
        const int minor = int(std::floor(b0 + (m + 0.5 - a0) * slope));
        if (minor < minorLow || minor >= minorHigh)
            continue;
        uint32_t* pixel = steep ? Row(surface, m) + minor : Row(surface, minor) + m;
        *pixel = BlendPixel(mode, *pixel, color);
    }
}

} // namespace Engine::Graphics::Software
