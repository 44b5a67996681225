// A device that draws nothing and remembers what it was asked: every draw
// with its quads, texture and blend state, every texture and buffer made.
// Tests and lumotool use it to see the library's output without a renderer;
// with recording off it is the null device of the benchmarks.
#pragma once

#include "particles/LumoGraphics.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LumoParticles {

struct SParticleVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SParticleVertex) == 28, "particle vertices are 28 bytes");

class CRecordingDevice : public LumoGraphics::IDevice
{
public:
    class CTexture : public LumoGraphics::ITexture
    {
    public:
        CTexture(CRecordingDevice* device, int width, int height, uint32_t firstPixel)
            : m_device(device), m_width(width), m_height(height), m_firstPixel(firstPixel)
        {}
        ~CTexture() override;
        int32_t Invalidate() override
        {
            ++m_invalidated;
            return 0;
        }
        CRecordingDevice* m_device;
        int m_width, m_height;
        uint32_t m_firstPixel;
        int m_invalidated = 0;
    };

    class CBuffer : public LumoGraphics::IVertexBuffer2
    {
    public:
        CBuffer(CRecordingDevice* device, int count, int vertexSize, unsigned format)
            : m_device(device), m_bytes(size_t(count) * size_t(vertexSize)), m_format(format)
        {}
        int32_t Copy(const void* data, int offsetBytes, int sizeBytes, bool discard) override;
        CRecordingDevice* m_device;
        std::vector<uint8_t> m_bytes;
        unsigned m_format;
    };

    struct SDraw
    {
        int firstQuad = 0;
        int quadCount = 0;
        const LumoGraphics::ITexture* texture = nullptr;
        int blendSource = -1, blendDestination = -1;
        std::vector<SParticleVertex> vertices; // 4 per quad, when recording
    };

    int32_t SetRenderState(int state, int value) override;
    int32_t SetBlendFunc(int src, int dst) override;
    int32_t CreateVertexBuffer(LumoGraphics::IVertexBuffer2** out, int count, int vertexSize, unsigned format,
                               int reserved) override;
    int32_t CreateIndexBuffer(void** out, int, int) override
    {
        *out = nullptr;
        return 0;
    }
    int32_t CreateTexture(LumoGraphics::ITexture** out, LumoGraphics::CBitmap* bitmap, int reserved) override;
    int32_t CreateBitmap(LumoGraphics::CBitmap** out, void* pixels, int width, int height, int format) override;
    int32_t SetMeshTransform(const float m[12]) override;
    int32_t SetTexture(int stage, LumoGraphics::ITexture* texture) override;
    int32_t Draw(LumoGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved) override;
    bool IsColorRGBA() override { return m_rgba; }

    // Settings.
    bool m_rgba = true;
    bool m_record = true; // keep the vertices of every draw
    int32_t m_copyResult = 0; // a negative value makes every Copy fail with it

    // What happened.
    std::vector<SDraw> m_draws;
    std::vector<const LumoGraphics::ITexture*> m_textureCalls;
    std::vector<std::vector<float>> m_meshTransforms;
    int m_renderStateCalls = 0;
    int m_texturesAlive = 0;
    int m_texturesCreated = 0;
    int m_buffersCreated = 0;
    int64_t m_quadsDrawn = 0;

    // Quad counts of every draw, in order.
    std::vector<int> GetQuadCounts() const;
    void Clear();

private:
    const LumoGraphics::ITexture* m_texture = nullptr;
    int m_blend[2] = {-1, -1};
};

} // namespace LumoParticles
