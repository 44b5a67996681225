/*
 * Records graphics calls instead of carrying them out. SetTexture and SetBlendFunc keep the
 * current state, which Draw copies into its record together with the vertices that Copy earlier
 * put in the buffer. Textures count themselves out through the device in their destructor, so the
 * device must outlive them.
 */
#include "particles/RecordingDevice.h"

#include <cstring>

namespace LumoParticles {

CRecordingDevice::CTexture::~CTexture()
{
    --m_device->m_texturesAlive;
}

int32_t CRecordingDevice::CBuffer::Copy(const void* data, int offsetBytes, int sizeBytes, bool)
{
    // The forced result comes before the range check: with m_copyResult at -7 even a bad range
    // returns -7, and the buffer stays untouched.
    if (m_device->m_copyResult < 0)
        return m_device->m_copyResult;
    // Negatives are ruled out first because they would turn into huge sizes; the sum is taken in
    // size_t so that two large ints don't overflow.
    if (offsetBytes < 0 || sizeBytes < 0 || size_t(offsetBytes) + size_t(sizeBytes) > m_bytes.size())
        return -2;
    if (sizeBytes > 0)
        std::memcpy(m_bytes.data() + offsetBytes, data, size_t(sizeBytes));
    return 0;
}

int32_t CRecordingDevice::SetRenderState(int, int)
{
    ++m_renderStateCalls;
    return 0;
}

int32_t CRecordingDevice::SetBlendFunc(int src, int dst)
{
    m_blend[0] = src;
    m_blend[1] = dst;
    return 0;
}

int32_t CRecordingDevice::CreateVertexBuffer(LumoGraphics::IVertexBuffer2** out, int count, int vertexSize,
                                             unsigned format, int)
{
    *out = new CBuffer(this, count, vertexSize, format);
    ++m_buffersCreated;
    return 0;
}

int32_t CRecordingDevice::CreateTexture(LumoGraphics::ITexture** out, LumoGraphics::CBitmap* bitmap, int)
{
    uint32_t first = 0;
    if (bitmap->m_pixels && bitmap->m_width > 0 && bitmap->m_height > 0)
        std::memcpy(&first, bitmap->m_pixels, 4);
    *out = new CTexture(this, bitmap->m_width, bitmap->m_height, first);
    ++m_texturesAlive;
    ++m_texturesCreated;
    return 0;
}

int32_t CRecordingDevice::CreateBitmap(LumoGraphics::CBitmap** out, void* pixels, int width, int height, int format)
{
    *out = new LumoGraphics::CBitmap(pixels, width, height, format);
    return 0;
}

int32_t CRecordingDevice::SetMeshTransform(const float m[12])
{
    if (m_record)
        m_meshTransforms.emplace_back(m, m + 12);
    return 0;
}

int32_t CRecordingDevice::SetTexture(int, LumoGraphics::ITexture* texture)
{
    m_texture = texture;
    if (m_record)
        m_textureCalls.push_back(texture);
    return 0;
}

int32_t CRecordingDevice::Draw(LumoGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount, int)
{
    // Counted with recording off too, so the total works for runs that keep no draws.
    m_quadsDrawn += quadCount;
    if (!m_record)
        return 0;
    SDraw draw;
    draw.firstQuad = firstQuad;
    draw.quadCount = quadCount;
    draw.texture = m_texture;
    draw.blendSource = m_blend[0];
    draw.blendDestination = m_blend[1];
    // A buffer of another type, or a range past its end, leaves the vertices empty but the draw is
    // still recorded.
    auto* own = dynamic_cast<CBuffer*>(buffer);
    if (own) {
        const size_t from = size_t(firstQuad) * 4 * sizeof(SParticleVertex);
        const size_t bytes = size_t(quadCount) * 4 * sizeof(SParticleVertex);
        if (from + bytes <= own->m_bytes.size()) {
            draw.vertices.resize(size_t(quadCount) * 4);
            std::memcpy(draw.vertices.data(), own->m_bytes.data() + from, bytes);
        }
    }
    m_draws.push_back(std::move(draw));
    return 0;
}

std::vector<int> CRecordingDevice::GetQuadCounts() const
{
    std::vector<int> counts;
    for (const SDraw& draw : m_draws)
        counts.push_back(draw.quadCount);
    return counts;
}

// The created and alive counts survive, and so do the current texture and blend state: a Draw
// after Clear still records what was set before it.
void CRecordingDevice::Clear()
{
    m_draws.clear();
    m_textureCalls.clear();
    m_meshTransforms.clear();
    m_renderStateCalls = 0;
    m_quadsDrawn = 0;
}

} // namespace LumoParticles
