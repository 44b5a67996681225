// Vertex and index buffers in plain memory, for back ends without a device
// that could lose them: release and restore keep the bytes.
#pragma once

#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CMemoryVertexBuffer : public CVertexBuffer
{
public:
    // count x vertexSize bytes, none for a negative count or size.
    CMemoryVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic);
    bool Lock(int offset, int size, bool discard) override;
    void Unlock() override { m_locked = nullptr; }
    void* GetData() override { return m_locked; }
    void ReleaseResources() override {}
    void Restore() override {}
    const uint8_t* GetBytes() const { return m_bytes.data(); }
    size_t GetByteCount() const { return m_bytes.size(); }

protected:
    // For a back end that checks the size its own way.
    CMemoryVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic, size_t bytes);

private:
    std::vector<uint8_t> m_bytes;
    uint8_t* m_locked = nullptr;
};

class CMemoryIndexBuffer : public CIndexBuffer
{
public:
    CMemoryIndexBuffer(CGraphics* graphics, int format, int count);
    bool Lock() override;
    void Unlock() override { m_locked = false; }
    void* GetData() override { return m_locked ? m_bytes.data() : nullptr; }
    void ReleaseResources() override {}
    void Restore() override {}

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

} // namespace Engine::Graphics
