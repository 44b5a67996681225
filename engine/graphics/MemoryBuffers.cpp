/*
 * Keeps vertex and index data in byte vectors sized once at construction; Lock makes GetData
 * return a pointer into them and Unlock makes it return null again.
 */
#include "engine/graphics/MemoryBuffers.h"

#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Graphics {

// Negative values are clamped before the multiplication, since cast to size_t they would become
// huge sizes.
CMemoryVertexBuffer::CMemoryVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic)
    : CMemoryVertexBuffer(graphics, count, vertexSize, format, dynamic,
                          size_t(count > 0 ? count : 0) * size_t(vertexSize > 0 ? vertexSize : 0))
{}

CMemoryVertexBuffer::CMemoryVertexBuffer(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic,
                                         size_t bytes)
    : CVertexBuffer(graphics, count, vertexSize, format, dynamic), m_bytes(bytes)
{}

bool CMemoryVertexBuffer::Lock(int offset, int size, bool /*discard*/)
{
    // The sum is taken in size_t, where two large int values cannot overflow as they could in int.
    if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > m_bytes.size())
        return false;
    m_locked = m_bytes.data() + offset;
    return true;
}

CMemoryIndexBuffer::CMemoryIndexBuffer(CGraphics* graphics, int format, int count)
    : CIndexBuffer(graphics, format, count), m_bytes(size_t(count > 0 ? count : 0) * (format == Index_32 ? 4u : 2u))
{}

bool CMemoryIndexBuffer::Lock()
{
    m_locked = true;
    return true;
}

} // namespace Engine::Graphics
