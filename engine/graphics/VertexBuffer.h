// Vertices on the device. The sprite queue streams quads through one
// dynamic buffer (restore group 1).
#pragma once

#include "engine/graphics/DeviceObject.h"

#include <cstdint>

namespace Engine::Graphics {

class CVertexBuffer : public CDeviceObject
{
public:
    CVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic)
        : CDeviceObject(graphics), m_count(count), m_vertexSize(vertexSize), m_format(format), m_dynamic(dynamic)
    {}

    // Byte range; discard: the old contents may go. False when the buffer
    // cannot be written now (device lost, range outside the buffer).
    virtual bool Lock(int offset, int size, bool discard) = 0;
    virtual void Unlock() = 0;
    // The memory of the last successful lock; null otherwise.
    virtual void* GetData() = 0;

    int GetCount() const { return m_count; }
    int GetVertexSize() const { return m_vertexSize; }
    uint32_t GetFormat() const { return m_format; }
    bool IsDynamic() const { return m_dynamic; }

private:
    int m_count;
    int m_vertexSize;
    uint32_t m_format; // EVertexFormat bits
    bool m_dynamic;
};

} // namespace Engine::Graphics
