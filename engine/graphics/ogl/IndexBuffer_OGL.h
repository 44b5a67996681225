// Indices of the OpenGL renderer in client memory: 16-bit for the 16-bit
// format, 32-bit for every other.
#pragma once

#include "engine/graphics/IndexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CIndexBuffer_OGL : public CIndexBuffer
{
public:
    CIndexBuffer_OGL(CGraphics* graphics, int format, int count, int usage);

    bool Lock() override;
    void Unlock() override { m_locked = false; }
    void* GetData() override { return m_locked ? m_bytes.data() : nullptr; }
    void ReleaseResources() override {}
    void Restore() override {}

    int GetIndexSize() const { return m_indexSize; }
    int GetUsage() const { return m_usage; }
    const uint8_t* GetArray() const { return m_bytes.data(); }

    // The largest index of the whole buffer, kept from one Unlock to the
    // next Lock so that a draw checks its indices without reading them.
    uint32_t GetLargestIndex() const;
    // The largest of count indices from index first (inside the buffer).
    uint32_t GetLargestIndex(size_t first, size_t count) const;

private:
    int m_indexSize;
    int m_usage;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
    mutable bool m_largestKnown = false;
    mutable uint32_t m_largest = 0;
};

} // namespace Engine::Graphics
