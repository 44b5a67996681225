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

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0x00FFFFFF; }
};

class CChecker
{
public:
    explicit CChecker(const SPicture& picture) : m_picture(picture) {}

    // Every pixel of the rectangle (right and bottom exclusive) has the colour.
    void Solid(const char* name, int left, int top, int right, int bottom, uint32_t rgb)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (m_picture.At(x, y) != rgb)
                    return Fail(name, x, y, rgb);
        Pass(name);
    }
    void Grey(const char* name, int x, int y, int value, int tolerance)
    {
        const uint32_t c = m_picture.At(x, y);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((c >> shift) & 0xFF) - value) > tolerance)
                return Fail(name, x, y, uint32_t(value * 0x010101));
        Pass(name);
    }
    // Some pixel within radius of (x, y) is not black.
    void Lit(const char* name, int x, int y, int radius)
    {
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
