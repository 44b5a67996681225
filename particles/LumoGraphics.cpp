/*
 * Supplies the graphics exception and the default behaviour behind the device interface. A host
 * that offers only raw buffers overrides CreateRawVertexBuffer and DrawRaw: CreateVertexBuffer
 * wraps its buffer in an adaptor, the adaptor's Copy writes into it, and Draw takes it out again.
 * Left as they are, the two raw calls return 1, meaning not available.
 */
#include "particles/LumoGraphics.h"

#include <cstring>

namespace LumoGraphics {

namespace {
char* CopyMessage(const char* message)
{
    if (!message)
        return nullptr;
    const size_t size = std::strlen(message) + 1;
    char* copy = new char[size];
    std::memcpy(copy, message, size);
    return copy;
}
} // namespace

CLumoGraphicsException::CLumoGraphicsException(const char* message, int32_t code)
    : m_message(CopyMessage(message)), m_code(code)
{}

CLumoGraphicsException::CLumoGraphicsException(const CLumoGraphicsException& other)
    : m_message(CopyMessage(other.m_message)), m_code(other.m_code)
{}

CLumoGraphicsException& CLumoGraphicsException::operator=(const CLumoGraphicsException& other)
{
    if (this != &other) {
        // Allocated before the old text is freed, so a throw here changes nothing.
        char* copy = CopyMessage(other.m_message);
        delete[] m_message;
        m_message = copy;
        m_code = other.m_code;
    }
    return *this;
}

CLumoGraphicsException::~CLumoGraphicsException()
{
    delete[] m_message;
}

// Any non-zero code from BeginAccess ends the copy without a matching EndAccess. The range is not
// checked here; it must lie inside the buffer.
int32_t CVertexBuffer2Adaptor::Copy(const void* data, int offsetBytes, int sizeBytes, bool /*discard*/)
{
    const int32_t rc = m_raw->BeginAccess();
    if (rc != 0)
        return rc;
    std::memcpy(m_raw->GetBase() + offsetBytes, data, size_t(sizeBytes));
    return m_raw->EndAccess();
}

int32_t IDevice::CreateRawVertexBuffer(IRawVertexBuffer** /*out*/, int /*count*/, int /*vertexSize*/,
                                       unsigned /*format*/)
{
    return 1;
}

int32_t IDevice::CreateVertexBuffer(IVertexBuffer2** out, int count, int vertexSize, unsigned format, int)
{
    IRawVertexBuffer* raw = nullptr;
    const int32_t rc = CreateRawVertexBuffer(&raw, count, vertexSize, format);
    if (rc != 0 || !raw) {
        *out = nullptr;
        // Turns every failure negative: 1 becomes -1, -5 stays -5, and success without a buffer
        // gives -1.
        return rc != 0 ? (rc < 0 ? rc : -rc) : -1;
    }
    *out = new CVertexBuffer2Adaptor(raw);
    return 0;
}

int32_t IDevice::DrawRaw(IRawVertexBuffer* /*buffer*/, int /*firstVertex*/, int /*quadCount*/)
{
    return 1;
}

// A buffer that is not an adaptor reaches DrawRaw as null.
int32_t IDevice::Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int)
{
    auto* adaptor = dynamic_cast<CVertexBuffer2Adaptor*>(buffer);
    return DrawRaw(adaptor ? adaptor->GetRaw() : nullptr, firstQuad, quadCount);
}

} // namespace LumoGraphics
