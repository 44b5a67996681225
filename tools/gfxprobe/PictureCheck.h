// The picture a renderer drew, read back from its back buffer, and the
// checks the probe scenes make on it. Each check prints "ok <name>" or
// "FAILED <name>: <detail>".
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace GfxProbe {

struct SPicture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xAABBGGRR, rows top to bottom
    // A renderer that draws a full screen scaled into the desktop reads back
    // the scaled picture: the logical screen (logicalWidth x logicalHeight)
    // lies in its screen rectangle. Left at zero, the picture's pixels are
    // the logical screen's.
    int screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    int logicalWidth = 0, logicalHeight = 0;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0x00FFFFFF; }
    // The first picture column (row) whose pixel centre lies at or beyond
    // the logical column's (row's) left (top) edge: a logical rectangle's
    // columns run from the picture's column of its left to that of its right.
    int ColumnAt(int logicalX) const { return Edge(logicalX, screenLeft, screenRight, logicalWidth); }
    int RowAt(int logicalY) const { return Edge(logicalY, screenTop, screenBottom, logicalHeight); }

private:
    static int Edge(int logical, int low, int high, int size)
    {
        if (size <= 0 || high <= low)
            return logical;
        // The smallest p with (p + 0.5 - low) * size >= logical * (high - low).
        const int64_t n = 2 * int64_t(logical) * (high - low) + (2 * int64_t(low) - 1) * size, d = 2 * int64_t(size);
        return int(n >= 0 ? (n + d - 1) / d : -(-n / d));
    }
};

class CChecker
{
public:
    explicit CChecker(const SPicture& picture) : m_picture(picture) {}

    // The points and rectangles checked are logical pixels; a failure names
    // the picture's pixel.
    // Every pixel of the rectangle (right and bottom exclusive) has the colour.
    void Solid(const char* name, int left, int top, int right, int bottom, uint32_t rgb)
    {
        const SPicture& p = m_picture;
        for (int y = p.RowAt(top); y < p.RowAt(bottom); ++y)
            for (int x = p.ColumnAt(left); x < p.ColumnAt(right); ++x)
                if (m_picture.At(x, y) != rgb)
                    return Fail(name, x, y, rgb);
        Pass(name);
    }
    void Grey(const char* name, int x, int y, int value, int tolerance)
    {
        x = m_picture.ColumnAt(x), y = m_picture.RowAt(y);
        const uint32_t c = m_picture.At(x, y);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((c >> shift) & 0xFF) - value) > tolerance)
                return Fail(name, x, y, uint32_t(value * 0x010101));
        Pass(name);
    }
    // Some pixel within radius of (x, y) is not black.
    void Lit(const char* name, int x, int y, int radius)
    {
        x = m_picture.ColumnAt(x), y = m_picture.RowAt(y);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (m_picture.At(x + dx, y + dy) != 0)
                    return Pass(name);
        Fail(name, x, y, 0xFFFFFF);
    }
    void Expect(const char* name, bool passed, const char* detail)
    {
        if (passed)
            return Pass(name);
        std::printf("FAILED %s: %s\n", name, detail);
        m_passed = false;
    }
    bool Passed() const { return m_passed; }

private:
    void Pass(const char* name) { std::printf("ok %s\n", name); }
    void Fail(const char* name, int x, int y, uint32_t wanted)
    {
        std::printf("FAILED %s: pixel (%d, %d) is %06X, wanted %06X (0xBBGGRR)\n", name, x, y, m_picture.At(x, y),
                    wanted);
        m_passed = false;
    }

    const SPicture& m_picture;
    bool m_passed = true;
};

} // namespace GfxProbe
