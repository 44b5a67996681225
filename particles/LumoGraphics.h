// The device interface through which the particle library reaches any
// renderer: the host supplies an IDevice with its textures and vertex
// buffers; the library only copies quads into one shared buffer and asks the
// device to draw them. Operations return signed codes, negative = failure.
#pragma once

#include <cstdint>

namespace LumoGraphics {

// A device failure: the message of the failing step and the device's code.
class CLumoGraphicsException
{
public:
    CLumoGraphicsException(const char* message, int32_t code);
    CLumoGraphicsException(const CLumoGraphicsException& other);
    CLumoGraphicsException& operator=(const CLumoGraphicsException& other);
    ~CLumoGraphicsException();

    const char* GetExceptionMessage() const { return m_message; }
    int32_t GetCode() const { return m_code; }

private:
    char* m_message = nullptr;
    int32_t m_code = 0;
};

// An image handed to the device: 32-bit pixels (bytes red, green, blue,
// alpha), not owned.
class CBitmap
{
public:
    CBitmap(void* pixels, int32_t width, int32_t height, int32_t format)
        : m_pixels(pixels), m_width(width), m_height(height), m_format(format)
    {}
    virtual ~CBitmap() = default;

    void* m_pixels;
    int32_t m_width;
    int32_t m_height;
    int32_t m_format;
};

class IDeviceObject
{
public:
    virtual int32_t Restore() { return 0; }
    virtual int32_t Invalidate() { return 0; }
    virtual ~IDeviceObject() = default;
};

class ITexture : public IDeviceObject
{};

class IVertexBuffer2 : public IDeviceObject
{
public:
    virtual int32_t Copy(const void* data, int offsetBytes, int sizeBytes, bool discard) = 0;
};

// A host's plain buffer, for hosts that only offer raw access; the default
// CreateVertexBuffer wraps it in a CVertexBuffer2Adaptor.
class IRawVertexBuffer
{
public:
    virtual int32_t Restore() { return 0; }
    virtual int32_t Invalidate() { return 0; }
    // Non-zero: no access now.
    virtual int32_t BeginAccess() = 0;
    virtual int32_t EndAccess() = 0;
    virtual uint8_t* GetBase() = 0;
    virtual ~IRawVertexBuffer() = default;
};

class CVertexBuffer2Adaptor : public IVertexBuffer2
{
public:
    explicit CVertexBuffer2Adaptor(IRawVertexBuffer* raw) : m_raw(raw) {}
    ~CVertexBuffer2Adaptor() override { delete m_raw; }
    int32_t Restore() override { return m_raw->Restore(); }
    int32_t Invalidate() override { return m_raw->Invalidate(); }
    int32_t Copy(const void* data, int offsetBytes, int sizeBytes, bool discard) override;
    IRawVertexBuffer* GetRaw() const { return m_raw; }

private:
    IRawVertexBuffer* m_raw;
};

// Vertex format bits of CreateVertexBuffer.
enum : unsigned
{
    kFormatPosition = 1u << 0,
    kFormatTransformed = 1u << 2,
    kFormatColorTex1 = 1u << 3,
    kFormatDynamic = 1u << 16,
};
constexpr unsigned kParticleVertexFormat = 0x1000D;
constexpr unsigned kMeshVertexFormat = 0x10009;

// Blend factors of SetBlendFunc.
enum EBlend : int
{
    Blend_Zero = 0,
    Blend_One = 1,
    Blend_SrcColor = 2,
    Blend_InvSrcColor = 3,
    Blend_SrcAlpha = 4,
    Blend_InvSrcAlpha = 5,
    Blend_DestAlpha = 6,
    Blend_InvDestAlpha = 7,
    Blend_DestColor = 8,
};

class IDevice
{
public:
    virtual int32_t SetRenderState(int state, int value) = 0;
    virtual int32_t SetBlendFunc(int src, int dst) = 0;
    // Default: not available.
    virtual int32_t CreateRawVertexBuffer(IRawVertexBuffer** out, int count, int vertexSize, unsigned format);
    // Default: a raw buffer wrapped in a CVertexBuffer2Adaptor.
    virtual int32_t CreateVertexBuffer(IVertexBuffer2** out, int count, int vertexSize, unsigned format, int reserved);
    virtual int32_t CreateIndexBuffer(void** out, int count, int format) = 0;
    virtual int32_t CreateTexture(ITexture** out, CBitmap* bitmap, int reserved) = 0;
    virtual int32_t CreateBitmap(CBitmap** out, void* pixels, int width, int height, int format) = 0;
    virtual int32_t SetMeshTransform(const float m[12]) = 0;
    virtual int32_t SetTexture(int stage, ITexture* texture) = 0;
    // Default: not available.
    virtual int32_t DrawRaw(IRawVertexBuffer* buffer, int firstVertex, int quadCount);
    // Default: DrawRaw on the adaptor's raw buffer.
    virtual int32_t Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved);
    virtual bool IsColorRGBA() = 0;
    virtual ~IDevice() = default;
};

} // namespace LumoGraphics
