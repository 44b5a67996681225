// Vertices of the OpenGL renderer, kept in client memory and handed to the
// driver as client arrays at each draw.
#pragma once

#include "engine/graphics/VertexBuffer.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CVertexBuffer_OGL : public CVertexBuffer
{
public:
    CVertexBuffer_OGL(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic);

    bool Lock(int offset, int size, bool discard) override;
    void Unlock() override { m_locked = nullptr; }
    void* GetData() override { return m_locked; }
    void ReleaseResources() override {}
    void Restore() override {}

    const uint8_t* GetArray() const { return m_bytes.data(); }
    size_t GetByteSize() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    uint8_t* m_locked = nullptr;
};

} // namespace Engine::Graphics
