#include "engine/graphics/detail/PixelKernels.h"

#include "engine/graphics/detail/DitherMatrices.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::Graphics::Detail {

namespace {

// Pixels are little-endian words of 1 to 4 bytes; 24-bit pixels are read and
// written as 3 bytes, never past the end of a row.
template <int N> inline uint32_t Load(const uint8_t* p)
{
    if constexpr (N == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (N == 3) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else {
        return p[0];
    }
}

template <int N> inline void Store(uint8_t* p, uint32_t v)
{
    if constexpr (N == 4) {
        std::memcpy(p, &v, 4);
    } else if constexpr (N == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (N == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else {
        p[0] = static_cast<uint8_t>(v);
    }
}

using V4 = uint32_t __attribute__((vector_size(16)));

// Four pixels at a time when one side is 24-bit: three words hold four
// 3-byte pixels, which beats assembling each pixel from bytes.
template <int N> inline V4 LoadFour(const uint8_t* p)
{
    if constexpr (N == 3) {
        const uint32_t w0 = Load<4>(p), w1 = Load<4>(p + 4), w2 = Load<4>(p + 8);
        return V4{w0 & 0xFFFFFFu, (w0 >> 24) | ((w1 & 0xFFFFu) << 8), (w1 >> 16) | ((w2 & 0xFFu) << 16), w2 >> 8};
    } else {
        return V4{Load<N>(p), Load<N>(p + N), Load<N>(p + 2 * N), Load<N>(p + 3 * N)};
    }
}

// The same from one 16-byte read, for callers that know 16 bytes are there.
inline V4 LoadFour24Wide(const uint8_t* p)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
    const __m128i high = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
    return V4(_mm_and_si128(_mm_unpacklo_epi64(low, high), _mm_set1_epi32(0xFFFFFF)));
#else
    return LoadFour<3>(p);
#endif
}

// Values written to a 24-bit pixel never have bits above the 24th: every
// mask of a valid 24-bit format lies below it.
template <int N> inline void StoreFour(uint8_t* p, V4 v)
{
    if constexpr (N == 3) {
        Store<4>(p, (v[0] & 0xFFFFFFu) | (v[1] << 24));
        Store<4>(p + 4, ((v[1] >> 8) & 0xFFFFu) | (v[2] << 16));
        Store<4>(p + 8, ((v[2] >> 16) & 0xFFu) | (v[3] << 8));
    } else {
        for (int k = 0; k < 4; ++k)
            Store<N>(p + k * N, v[k]);
    }
}

// Runs convert(pixel, index) over n pixels of a row, for a pixel as uint32_t
// or, with a 24-bit side, for four pixels as the lanes of a V4: the compiler
// does not vectorise 3-byte loads and stores by itself.
template <int SB, int DB, class F> inline void ConvertSpan(const uint8_t* s, uint8_t* d, int32_t n, F convert)
{
    int32_t j = 0;
    if constexpr (SB == 3 || DB == 3) {
        for (; j + 4 <= n; j += 4) {
            // A wide read takes 16 bytes: inside the row while two more
            // pixels follow these four.
            const V4 p = SB == 3 && j + 6 <= n ? LoadFour24Wide(s + j * 3) : LoadFour<SB>(s + j * SB);
            StoreFour<DB>(d + j * DB, convert(p, j));
        }
    }
    for (; j < n; ++j)
        Store<DB>(d + j * DB, convert(Load<SB>(s + j * SB), j));
}

// Every shift and mask lives in a local, so the compiler keeps them in
// registers and can vectorise the loop (shifts by one count for all lanes);
// NT terms are applied, unused ones cost nothing.
template <int SB, int DB, int NT> void GenericRows(const SPixelRect& rect, const SConversionPlan& plan)
{
    const STerm* t = plan.terms;
    const uint32_t r0 = t[0].right, r1 = t[1].right, r2 = t[2].right, r3 = t[3].right;
    const uint32_t l0 = t[0].left, l1 = t[1].left, l2 = t[2].left, l3 = t[3].left;
    const uint32_t m0 = t[0].mask, m1 = t[1].mask, m2 = t[2].mask, m3 = t[3].mask;
    const uint32_t constant = plan.constant;
    const auto convert = [=](auto p, int32_t) {
        auto v = constant | (((p >> r0) << l0) & m0);
        if constexpr (NT > 1)
            v |= ((p >> r1) << l1) & m1;
        if constexpr (NT > 2)
            v |= ((p >> r2) << l2) & m2;
        if constexpr (NT > 3)
            v |= ((p >> r3) << l3) & m3;
        return v;
    };
    const int32_t width = rect.width, height = rect.height;
    for (int32_t y = 0; y < height; ++y)
        ConvertSpan<SB, DB>(rect.src + y * rect.srcPitch, rect.dst + y * rect.dstPitch, width, convert);
}

// Thresholds of one row, in units of each channel's lost bits, for 128
// columns (the 4 x 4 matrix repeats 32 times). Channels that do not dither
// keep 0, which never rounds up.
constexpr int32_t kThresholdRow = 128;

void FillThresholds(const SConversionPlan& plan, int32_t y, uint32_t (&thresholds)[4][kThresholdRow])
{
    for (int c = 0; c < 4; ++c) {
        const SChannelPlan& ch = plan.channels[c];
        if (!ch.dither)
            continue;
        const uint32_t n = ch.matrixSize - 1;
        const uint8_t* row = ch.matrix + ((uint32_t(y) + ch.rowOffset) & n) * ch.matrixSize;
        for (uint32_t j = 0; j < uint32_t(kThresholdRow); ++j) {
            const uint32_t t = row[(j + ch.columnOffset) & n];
            thresholds[c][j] = ch.thresholdShift >= 0 ? t >> ch.thresholdShift : t << -ch.thresholdShift;
        }
    }
}

struct SDitherChannel
{
    uint32_t srcShift, dstShift, mask, lostShift, lostMask, unit;
};

// A field at its maximum stays there: one more unit would spill into the
// next channel. T is uint32_t or V4 (four pixels, thresholds in lanes).
template <class T> inline T DitherField(T p, const SDitherChannel& c, T threshold)
{
    const T field = ((p >> c.srcShift) << c.dstShift) & c.mask;
    const T lost = (p >> c.lostShift) & c.lostMask;
    if constexpr (std::is_same_v<T, uint32_t>)
        return field + (threshold < lost && field != c.mask ? c.unit : 0u);
    else
        return field + (T(threshold < lost) & T(field != c.mask) & c.unit);
}

template <class T> inline T Thresholds(const uint32_t* row, int32_t j)
{
    if constexpr (std::is_same_v<T, uint32_t>) {
        return row[j];
    } else {
        T t;
        std::memcpy(&t, row + j, sizeof(t));
        return t;
    }
}

template <int SB, int DB> void DitheredRows(const SPixelRect& rect, const SConversionPlan& plan)
{
    SDitherChannel c[4];
    for (int k = 0; k < 4; ++k) {
        const SChannelPlan& ch = plan.channels[k];
        // lostMask 0 turns dithering off for a channel.
        c[k] = {ch.srcShift, ch.dstShift, ch.mask, ch.lostShift, ch.dither ? ch.lostMask : 0u, ch.unit};
    }
    const SDitherChannel c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    const uint32_t constant = plan.constant;
    uint32_t thresholds[4][kThresholdRow] = {};
    const int32_t width = rect.width, height = rect.height;
    for (int32_t y = 0; y < height; ++y) {
        FillThresholds(plan, y, thresholds);
        const uint32_t *t0 = thresholds[0], *t1 = thresholds[1], *t2 = thresholds[2], *t3 = thresholds[3];
        const auto convert = [=](auto p, int32_t j) {
            using T = decltype(p);
            return constant | DitherField(p, c0, Thresholds<T>(t0, j)) | DitherField(p, c1, Thresholds<T>(t1, j)) |
                DitherField(p, c2, Thresholds<T>(t2, j)) | DitherField(p, c3, Thresholds<T>(t3, j));
        };
        // Spans of 128 pixels start at multiples of 128, so a pixel's index
        // in its span is its column in the threshold row.
        for (int32_t x = 0; x < width; x += kThresholdRow)
            ConvertSpan<SB, DB>(rect.src + y * rect.srcPitch + x * SB, rect.dst + y * rect.dstPitch + x * DB,
                                std::min(kThresholdRow, width - x), convert);
    }
}

using RowsFunction = void (*)(const SPixelRect&, const SConversionPlan&);

template <template <int, int> class Pick> struct STable
{
    static constexpr RowsFunction kRows[4][4] = {
        {Pick<1, 1>::kValue, Pick<1, 2>::kValue, Pick<1, 3>::kValue, Pick<1, 4>::kValue},
        {Pick<2, 1>::kValue, Pick<2, 2>::kValue, Pick<2, 3>::kValue, Pick<2, 4>::kValue},
        {Pick<3, 1>::kValue, Pick<3, 2>::kValue, Pick<3, 3>::kValue, Pick<3, 4>::kValue},
        {Pick<4, 1>::kValue, Pick<4, 2>::kValue, Pick<4, 3>::kValue, Pick<4, 4>::kValue},
    };
};

template <int NT> struct SGenericTerms
{
    template <int SB, int DB> struct SPick
    {
        static constexpr RowsFunction kValue = &GenericRows<SB, DB, NT>;
    };
};

template <int SB, int DB> struct SPickDithered
{
    static constexpr RowsFunction kValue = &DitheredRows<SB, DB>;
};

// Thresholds of each channel are read at its own offset into the matrix, so
// the channels do not round up at the same pixels.
constexpr uint32_t kDitherOffsets[4][2] = {{33, 123}, {117, 177}, {177, 117}, {123, 33}};

void PlanDither(SChannelPlan& ch, int option, int channel, int32_t srcBits, int32_t srcShift, int32_t dstBits,
                int32_t dstShift)
{
    const int32_t lostBits = srcBits - dstBits;
    ch.dither = true;
    ch.lostShift = static_cast<uint32_t>(srcShift);
    ch.lostMask = (1u << lostBits) - 1u;
    ch.thresholdShift = 6 - lostBits;
    ch.unit = 1u << dstShift;
    ch.matrix = option == 2 ? &kDither128x128[0][0] : &kDither4x4[0][0];
    ch.matrixSize = option == 2 ? 128 : 4;
    ch.rowOffset = kDitherOffsets[channel][0];
    ch.columnOffset = kDitherOffsets[channel][1];
}

// A channel that keeps or drops bits lands at the bottom of its field, so
// ((p >> a) << b) & mask is p moved by a - b and masked: channels moving by
// the same distance can share that. A widened channel needs its low field
// bits cleared by the shift pair and keeps a term of its own.
void AddTerm(SConversionPlan& plan, const SChannelPlan& ch, bool shareable)
{
    const int64_t distance = int64_t(ch.srcShift) - int64_t(ch.dstShift);
    if (shareable) {
        const uint32_t right = uint32_t(std::max<int64_t>(distance, 0));
        const uint32_t left = uint32_t(std::max<int64_t>(-distance, 0));
        for (int32_t i = 0; i < plan.termCount; ++i) {
            STerm& term = plan.terms[i];
            if (term.shared && term.right == right && term.left == left) {
                term.mask |= ch.mask;
                return;
            }
        }
        plan.terms[plan.termCount++] = {right, left, ch.mask, true};
    } else {
        plan.terms[plan.termCount++] = {ch.srcShift, ch.dstShift, ch.mask, false};
    }
}

} // namespace

SConversionPlan MakeConversionPlan(const CPixelFormat& src, const CPixelFormat& dst, int colorDither, int alphaDither)
{
    SConversionPlan plan;
    plan.srcBytes = src.GetBytesPerPixel();
    plan.dstBytes = dst.GetBytesPerPixel();
    const int32_t srcFields[4][2] = {{src.m_redBits, src.m_redShift},
                                     {src.m_greenBits, src.m_greenShift},
                                     {src.m_blueBits, src.m_blueShift},
                                     {src.m_alphaBits, src.m_alphaShift}};
    const int32_t dstFields[4][2] = {{dst.m_redBits, dst.m_redShift},
                                     {dst.m_greenBits, dst.m_greenShift},
                                     {dst.m_blueBits, dst.m_blueShift},
                                     {dst.m_alphaBits, dst.m_alphaShift}};
    for (int c = 0; c < 4; ++c) {
        const int32_t s = srcFields[c][0], S = srcFields[c][1], d = dstFields[c][0], D = dstFields[c][1];
        if (d == 0)
            continue;
        const uint32_t mask = (d >= 32 ? 0xFFFFFFFFu : (1u << d) - 1u) << D;
        if (s == 0) {
            // Nothing to read: colour stays zero, alpha becomes opaque.
            if (c == 3)
                plan.constant |= mask;
            continue;
        }
        SChannelPlan& ch = plan.channels[c];
        ch.mask = mask;
        ch.srcShift = static_cast<uint32_t>(d < s ? S + s - d : S);
        ch.dstShift = static_cast<uint32_t>(d < s ? D : D + d - s);
        AddTerm(plan, ch, d <= s);
        const int option = c == 3 ? alphaDither : colorDither;
        if (option != 0 && d < s) {
            PlanDither(ch, option, c, s, S, d, D);
            plan.dither = true;
        }
    }
    return plan;
}

void CopyRows(const SPixelRect& rect, int32_t bytesPerPixel)
{
    const size_t rowBytes = static_cast<size_t>(rect.width) * static_cast<size_t>(bytesPerPixel);
    if (rect.srcPitch == rect.dstPitch && static_cast<size_t>(rect.srcPitch) == rowBytes) {
        std::memcpy(rect.dst, rect.src, rowBytes * static_cast<size_t>(rect.height));
        return;
    }
    for (int32_t y = 0; y < rect.height; ++y)
        std::memcpy(rect.dst + y * rect.dstPitch, rect.src + y * rect.srcPitch, rowBytes);
}

void SwapRedBlueRows(const SPixelRect& rect)
{
    const int32_t width = rect.width, height = rect.height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rect.src + y * rect.srcPitch;
        uint8_t* d = rect.dst + y * rect.dstPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = Load<4>(s + 4 * x);
            Store<4>(d + 4 * x, (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16));
        }
    }
}

void PackR4G4B4A4Rows(const SPixelRect& rect)
{
    const int32_t width = rect.width, height = rect.height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rect.src + y * rect.srcPitch;
        uint8_t* d = rect.dst + y * rect.dstPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = Load<4>(s + 4 * x);
            const uint32_t r = ((p << 8) & 0xF000u) | ((p >> 4) & 0x0F00u) | ((p >> 16) & 0x00F0u) | (p >> 28);
            Store<2>(d + 2 * x, r);
        }
    }
}

void ConvertGenericRows(const SPixelRect& rect, const SConversionPlan& plan)
{
    const int32_t s = plan.srcBytes - 1, d = plan.dstBytes - 1;
    if (plan.dither) {
        STable<SPickDithered>::kRows[s][d](rect, plan);
        return;
    }
    switch (plan.termCount) {
    case 0:
    case 1:
        STable<SGenericTerms<1>::SPick>::kRows[s][d](rect, plan);
        break;
    case 2:
        STable<SGenericTerms<2>::SPick>::kRows[s][d](rect, plan);
        break;
    case 3:
        STable<SGenericTerms<3>::SPick>::kRows[s][d](rect, plan);
        break;
    default:
        STable<SGenericTerms<4>::SPick>::kRows[s][d](rect, plan);
        break;
    }
}

} // namespace Engine::Graphics::Detail
