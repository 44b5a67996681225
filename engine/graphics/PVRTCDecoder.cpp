#include "engine/graphics/PVRTCDecoder.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <vector>

namespace Engine::Graphics {

namespace {

// Modulation weights are eighths of colour B over colour A.
constexpr uint8_t kWeights[4] = {0, 3, 5, 8};
constexpr uint8_t kPunchThroughWeights[4] = {0, 4, 4, 8};
constexpr uint8_t kTransparent = 0x80; // flag beside a weight: punch-through pixel
constexpr uint8_t kUnknown = 0xFF; // 2-bit mode: weight still to interpolate

struct SGrid
{
    uint32_t blocksX = 0, blocksY = 0;
    uint32_t blockWidth = 0; // pixels; blocks are 4 pixels high
    uint32_t PixelsX() const { return blocksX * blockWidth; }
    uint32_t PixelsY() const { return blocksY * 4; }
};

struct SBlockColours
{
    int a[4];
    int b[4];
};

uint64_t NextPowerOfTwo(uint64_t v)
{
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

bool MakeGrid(int32_t width, int32_t height, bool fourBit, SGrid& grid)
{
    if (width <= 0 || height <= 0)
        return false;
    grid.blockWidth = fourBit ? 4 : 8;
    const uint64_t columns = (uint64_t(width) + grid.blockWidth - 1) / grid.blockWidth;
    const uint64_t rows = (uint64_t(height) + 3) / 4;
    grid.blocksX = static_cast<uint32_t>(std::max<uint64_t>(2, NextPowerOfTwo(columns)));
    grid.blocksY = static_cast<uint32_t>(std::max<uint64_t>(2, NextPowerOfTwo(rows)));
    return true;
}

// Block (x, y) of a w x h grid: the bits of x and y interleaved (y lowest)
// up to the smaller dimension, the larger dimension's remaining bits above.
uint64_t TwiddledIndex(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    const uint32_t smaller = std::min(w, h);
    uint64_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit)
            index |= uint64_t(1) << (2 * shift);
        if (x & bit)
            index |= uint64_t(1) << (2 * shift + 1);
    }
    const uint64_t rest = (w > h ? x : y) >> shift;
    return index | rest << (2 * shift);
}

int Widen5(uint32_t v)
{
    return int((v << 3) | (v >> 2));
}
int Widen4(uint32_t v)
{
    return int(v * 17);
}
int Widen3(uint32_t v)
{
    return int((v << 5) | (v << 2) | (v >> 1));
}

// Colour B: the high half of the colour word; opaque 5-5-5 or 3-4-4-4 ARGB.
void UnpackColourB(uint32_t word, int* out)
{
    const uint32_t c = word >> 16;
    if (c & 0x8000) {
        out[0] = Widen5((c >> 10) & 31);
        out[1] = Widen5((c >> 5) & 31);
        out[2] = Widen5(c & 31);
        out[3] = 255;
    } else {
        out[0] = Widen4((c >> 8) & 15);
        out[1] = Widen4((c >> 4) & 15);
        out[2] = Widen4(c & 15);
        out[3] = Widen4(((c >> 12) & 7) << 1);
    }
}

// Colour A: the low half, one bit shorter in blue (bit 0 is the mode flag).
void UnpackColourA(uint32_t word, int* out)
{
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        out[0] = Widen5((c >> 10) & 31);
        out[1] = Widen5((c >> 5) & 31);
        out[2] = Widen4((c >> 1) & 15);
        out[3] = 255;
    } else {
        out[0] = Widen4((c >> 8) & 15);
        out[1] = Widen4((c >> 4) & 15);
        out[2] = Widen3((c >> 1) & 7);
        out[3] = Widen4(((c >> 12) & 7) << 1);
    }
}

void UnpackModulation4(uint32_t mod, bool punchThrough, uint8_t* map, uint32_t stride)
{
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t v = (mod >> (2 * i)) & 3;
        uint8_t w = punchThrough ? kPunchThroughWeights[v] : kWeights[v];
        if (punchThrough && v == 2)
            w |= kTransparent;
        map[(i / 4) * stride + i % 4] = w;
    }
}

// 2 bits per pixel: one bit each, or (mode flag set) two bits for every
// other pixel in a checkerboard and the rest interpolated from neighbours.
// Returns the interpolation mode: 0 both directions, 1 horizontal, 2 vertical.
int UnpackModulation2(uint32_t mod, bool checkerboard, uint8_t* map, uint32_t stride)
{
    if (!checkerboard) {
        for (uint32_t i = 0; i < 32; ++i)
            map[(i / 8) * stride + i % 8] = (mod >> i) & 1 ? 8 : 0;
        return 0;
    }
    int mode = 0;
    // The lowest bits of two stored values double as the mode; each value
    // then takes its other bit twice.
    if (mod & 1) {
        mode = (mod & (1u << 20)) ? 2 : 1;
        mod = (mod & (1u << 21)) ? (mod | (1u << 20)) : (mod & ~(1u << 20));
    }
    mod = (mod & 2) ? (mod | 1) : (mod & ~1u);
    uint32_t stored = 0;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            map[y * stride + x] = ((x + y) & 1) ? kUnknown : kWeights[(mod >> (2 * stored++)) & 3];
    return mode;
}

class CDecoder
{
public:
    CDecoder(const SGrid& grid, bool fourBit) : m_grid(grid), m_fourBit(fourBit) {}

    void Unpack(const uint8_t* data);
    void Write(int32_t width, int32_t height, uint8_t* pixels, int32_t pitch) const;

private:
    void Interpolate(const std::vector<uint8_t>& modes);
    uint8_t At(int64_t x, int64_t y) const;
    void Pixel(uint32_t x, uint32_t y, uint8_t* out) const;

    SGrid m_grid;
    bool m_fourBit;
    std::vector<SBlockColours> m_colours; // blocks row by row
    std::vector<uint8_t> m_weights; // every pixel of the grid
};

void CDecoder::Unpack(const uint8_t* data)
{
    const uint32_t stride = m_grid.PixelsX();
    m_colours.resize(size_t(m_grid.blocksX) * m_grid.blocksY);
    m_weights.assign(size_t(stride) * m_grid.PixelsY(), 0);
    std::vector<uint8_t> modes(m_colours.size(), 0);
    for (uint32_t by = 0; by < m_grid.blocksY; ++by) {
        for (uint32_t bx = 0; bx < m_grid.blocksX; ++bx) {
            const uint8_t* block = data + 8 * TwiddledIndex(bx, by, m_grid.blocksX, m_grid.blocksY);
            const uint32_t mod = LoadLE32(block), colour = LoadLE32(block + 4);
            const size_t index = size_t(by) * m_grid.blocksX + bx;
            UnpackColourA(colour, m_colours[index].a);
            UnpackColourB(colour, m_colours[index].b);
            uint8_t* map = &m_weights[size_t(by) * 4 * stride + size_t(bx) * m_grid.blockWidth];
            if (m_fourBit)
                UnpackModulation4(mod, (colour & 1) != 0, map, stride);
            else
                modes[index] = static_cast<uint8_t>(UnpackModulation2(mod, (colour & 1) != 0, map, stride));
        }
    }
    if (!m_fourBit)
        Interpolate(modes);
}

uint8_t CDecoder::At(int64_t x, int64_t y) const
{
    const int64_t w = m_grid.PixelsX(), h = m_grid.PixelsY();
    x = (x + w) % w;
    y = (y + h) % h;
    return m_weights[size_t(y) * size_t(w) + size_t(x)];
}

// Missing weights sit on the odd squares of the checkerboard, so every
// neighbour they read is a stored one (of this block or the next, wrapping).
void CDecoder::Interpolate(const std::vector<uint8_t>& modes)
{
    const uint32_t w = m_grid.PixelsX(), h = m_grid.PixelsY();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t& weight = m_weights[size_t(y) * w + x];
            if (weight != kUnknown)
                continue;
            const int mode = modes[size_t(y / 4) * m_grid.blocksX + x / 8];
            const int left = At(int64_t(x) - 1, y), right = At(int64_t(x) + 1, y);
            const int up = At(x, int64_t(y) - 1), down = At(x, int64_t(y) + 1);
            if (mode == 1)
                weight = static_cast<uint8_t>((left + right + 1) / 2);
            else if (mode == 2)
                weight = static_cast<uint8_t>((up + down + 1) / 2);
            else
                weight = static_cast<uint8_t>((left + right + up + down + 2) / 4);
        }
    }
}

// Colours A and B are upscaled bilinearly between the centres of the four
// nearest blocks (wrapping at the edges), then mixed by the pixel's weight.
void CDecoder::Pixel(uint32_t x, uint32_t y, uint8_t* out) const
{
    const int64_t bw = m_grid.blockWidth;
    const int64_t sx = int64_t(x) - bw / 2, sy = int64_t(y) - 2;
    const int64_t bx0 = (sx >= 0 ? sx / bw : -1), by0 = (sy >= 0 ? sy / 4 : -1);
    const int fx = int(sx - bx0 * bw), fy = int(sy - by0 * 4);
    const uint32_t x0 = uint32_t((bx0 + m_grid.blocksX) % m_grid.blocksX), x1 = (x0 + 1) % m_grid.blocksX;
    const uint32_t y0 = uint32_t((by0 + m_grid.blocksY) % m_grid.blocksY), y1 = (y0 + 1) % m_grid.blocksY;
    const SBlockColours* c[4] = {
        &m_colours[size_t(y0) * m_grid.blocksX + x0], &m_colours[size_t(y0) * m_grid.blocksX + x1],
        &m_colours[size_t(y1) * m_grid.blocksX + x0], &m_colours[size_t(y1) * m_grid.blocksX + x1]};
    const int wx[2] = {int(bw) - fx, fx}, wy[2] = {4 - fy, fy};
    const int total = int(bw) * 4;
    const uint8_t weight = m_weights[size_t(y) * m_grid.PixelsX() + x];
    const int m = weight & 0x0F;
    for (int ch = 0; ch < 4; ++ch) {
        int a = 0, b = 0;
        for (int k = 0; k < 4; ++k) {
            const int f = wx[k & 1] * wy[k >> 1];
            a += f * c[k]->a[ch];
            b += f * c[k]->b[ch];
        }
        a = (a + total / 2) / total;
        b = (b + total / 2) / total;
        out[ch] = static_cast<uint8_t>((a * (8 - m) + b * m + 4) / 8);
    }
    if (weight & kTransparent)
        out[3] = 0;
}

void CDecoder::Write(int32_t width, int32_t height, uint8_t* pixels, int32_t pitch) const
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x)
            Pixel(uint32_t(x), uint32_t(y), row + 4 * static_cast<ptrdiff_t>(x));
    }
}

} // namespace

uint64_t GetPVRTCDataSize(int32_t width, int32_t height, bool fourBit)
{
    SGrid grid;
    if (!MakeGrid(width, height, fourBit, grid))
        return 0;
    return uint64_t(grid.blocksX) * grid.blocksY * 8;
}

void DecodePVRTC(int32_t width, int32_t height, bool fourBit, const void* data, size_t dataSize, void* pixels,
                 int32_t pitch)
{
    if (width < 0 || height < 0)
        throw CException(FormatString("DecodePVRTC(...) : FAILED : bad size %dx%d", width, height));
    SGrid grid;
    if (!MakeGrid(width, height, fourBit, grid))
        return;
    const uint64_t needed = uint64_t(grid.blocksX) * grid.blocksY * 8;
    if (dataSize < needed)
        throw CException(FormatString("DecodePVRTC(...) : FAILED : %zu bytes of data, %llu needed", dataSize,
                                      static_cast<unsigned long long>(needed)));
    CDecoder decoder(grid, fourBit);
    decoder.Unpack(static_cast<const uint8_t*>(data));
    decoder.Write(width, height, static_cast<uint8_t*>(pixels), pitch);
}

} // namespace Engine::Graphics
