// The Direct3D 8 back end's device objects: vertex and index buffers,
// managed textures uploaded from bitmaps at square power-of-two sizes,
// render targets, and the texture formats the device accepts.
#pragma once

#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/d3d8/D3D8Device.h"

namespace Engine::Graphics {

class CGraphics_D3D8;

// Pairs an engine pixel format with the device's name for it. An upload needs both: the device
// format creates the texture, and the pixel format steers the conversion into it.
class CTextureFormat_D3D8 : public CTextureFormat
{
public:
    CTextureFormat_D3D8(const CPixelFormat& format, D3D8::D3DFORMAT d3dFormat)
        : CTextureFormat(format), m_d3dFormat(d3dFormat)
    {}
    D3D8::D3DFORMAT GetD3DFormat() const { return m_d3dFormat; }

private:
    D3D8::D3DFORMAT m_d3dFormat;
};

// Lies in the default pool, so a device reset needs it released first, and its vertices are lost.
// The pointer from GetData is valid only between a successful Lock and the Unlock.
class CVertexBuffer_D3D8 : public CVertexBuffer
{
public:
    // Made on the device at once.
    CVertexBuffer_D3D8(CGraphics_D3D8* graphics, int count, int vertexSize, uint32_t format, bool dynamic);
    ~CVertexBuffer_D3D8() override;

    void ReleaseResources() override;
    void Restore() override;
    bool Lock(int offset, int size, bool discard) override;
    void Unlock() override;
    void* GetData() override { return m_data; }

    D3D8::IDirect3DVertexBuffer8* GetBuffer() const { return m_buffer; }

private:
    D3D8::IDirect3DVertexBuffer8* m_buffer = nullptr;
    void* m_data = nullptr;
    bool m_locked = false;
};

class CIndexBuffer_D3D8 : public CIndexBuffer
{
public:
    // A managed buffer, made once: it survives resets.
    CIndexBuffer_D3D8(CGraphics_D3D8* graphics, int format, int count, int usage);
    ~CIndexBuffer_D3D8() override;

    void ReleaseResources() override {}
    void Restore() override {}
    bool Lock() override;
    void Unlock() override;
    void* GetData() override { return m_data; }

    D3D8::IDirect3DIndexBuffer8* GetBuffer() const { return m_buffer; }
    int GetIndexSize() const { return m_indexSize; }
    int GetUsage() const { return m_usage; }

private:
    // Bytes per index: 2 for format 2, otherwise 4.
    int m_indexSize;
    // Kept for GetUsage alone; the device buffer is created with a usage of 0.
    int m_usage;
    D3D8::IDirect3DIndexBuffer8* m_buffer = nullptr;
    void* m_data = nullptr;
    bool m_locked = false;
};

// Uploads on SetParameters and keeps the parameters, so that Restore can build the texture again
// after a release, provided the bitmap still has its pixels.
class CHardwareTexture_D3D8 : public CHardwareTexture
{
public:
    explicit CHardwareTexture_D3D8(CGraphics_D3D8* graphics);
    ~CHardwareTexture_D3D8() override;

    bool SetParameters(const SHardwareTextureParams& params) override;
    void ReleaseResources() override;
    // Makes and uploads the texture when it has none.
    void Restore() override;
    // In the managed pool: a reset keeps it.
    bool SurvivesModeChange() const override { return true; }
    void Update() override {}

    D3D8::IDirect3DTexture8* GetTexture() const { return m_texture; }
    int GetTextureWidth() const { return m_width; }
    int GetTextureHeight() const { return m_height; }

private:
    void CreateFromBitmap(int width, int height);

    D3D8::IDirect3DTexture8* m_texture = nullptr;
    // The size of the texture and not of the bitmap. It stays at zero until the first upload
    // succeeds and is not cleared by a release.
    int m_width = 0, m_height = 0;
};

// Either a texture that can be drawn to and then drawn with, or the device's back buffer, for
// which GetTexture is null. The drawn picture fills only the top left of the texture.
class CRenderTarget_D3D8 : public CRenderTarget
{
public:
    CRenderTarget_D3D8(CGraphics_D3D8* graphics, int width, int height, bool isDefault);
    ~CRenderTarget_D3D8() override;

    void Create(int width, int height);
    // Stands for the device's back buffer.
    void CreateDefault();
    void ReleaseResources() override;
    void Restore() override;
    void CopyFromBackBuffer() override;
    // Call it through the renderer's SetRenderTarget, which also records the target as current.
    void SetActive();
    float GetLeftU() const override { return 0; }
    float GetTopV() const override { return 0; }
    // The share of the texture that the picture covers: 640 in 1024 gives 0.625. A target with no
    // texture size gives 0 instead of dividing by zero.
    float GetRightU() const override { return m_textureWidth ? float(m_width) / float(m_textureWidth) : 0; }
    float GetBottomV() const override { return m_textureHeight ? float(m_height) / float(m_textureHeight) : 0; }

    D3D8::IDirect3DTexture8* GetTexture() const { return m_texture; }
    D3D8::IDirect3DSurface8* GetSurface() const { return m_surface; }

private:
    void CreateSurfaces(const char* failure, const char* surfaceFailure, const char* depthFailure);

    // The top level of m_texture, or the back buffer for the default target.
    D3D8::IDirect3DSurface8* m_surface = nullptr;
    D3D8::IDirect3DTexture8* m_texture = nullptr;
    // Null when the target is used without depth.
    D3D8::IDirect3DSurface8* m_depth = nullptr;
};

} // namespace Engine::Graphics
