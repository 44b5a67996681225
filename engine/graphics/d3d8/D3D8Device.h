// The Direct3D 8-shaped device interface the D3D8 renderer is written
// against: the Direct3D object, the device and its resources, with counted
// references (Release answers the count that remains). Two implementations
// exist: a translation onto OpenGL, which draws, and a recording device for
// tests. The window handles of the interface are the engine's windows
// (Platform::IWindow).
// Main thread only.
#pragma once

#include "engine/graphics/d3d8/D3D8Types.h"

#include <cstdint>

namespace Engine::Graphics::D3D8 {

class IDirect3DDevice8;

class IUnknown8
{
public:
    uint32_t AddRef() { return ++m_references; }
    // Deletes the object when the count reaches 0.
    uint32_t Release();
    uint32_t GetReferenceCount() const { return m_references; }

protected:
    IUnknown8() = default;
    virtual ~IUnknown8() = default;
    IUnknown8(const IUnknown8&) = delete;
    IUnknown8& operator=(const IUnknown8&) = delete;

private:
    uint32_t m_references = 1;
};

class IDirect3DResource8 : public IUnknown8
{
public:
    virtual D3DRESOURCETYPE GetType() = 0;
    virtual D3DPOOL GetPool() = 0;
};

class IDirect3DSurface8 : public IDirect3DResource8
{
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // A null rectangle locks the whole surface.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8
{
public:
    virtual uint32_t GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8
{
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // A new reference to the level's surface.
    virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface8** surface) = 0;
    virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8
{
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    // A size of 0 locks from the offset to the end.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual uint32_t GetLength() = 0;
    virtual uint32_t GetFVF() = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8
{
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    virtual HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual uint32_t GetLength() = 0;
    virtual D3DFORMAT GetFormat() = 0;
};

class IDirect3DDevice8 : public IUnknown8
{
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* destination, void* window, const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;

    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) = 0;
    virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) = 0;
    virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) = 0;
    virtual HRESULT CreateImageSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                       IDirect3DSurface8** surface) = 0;
    // Null rectangles copy the whole source to (0, 0).
    virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                              IDirect3DSurface8* destination, const POINT* destinationPoints) = 0;

    virtual HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) = 0;
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** target) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(uint32_t index, const D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(uint32_t index, int32_t enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;

    virtual HRESULT SetVertexShader(uint32_t fvf) = 0;
    virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer8* buffer, uint32_t stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount,
                                         uint32_t startIndex, uint32_t primitiveCount) = 0;

    virtual HRESULT SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDirect3DSurface8* image) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
    // The previous visibility.
    virtual int32_t ShowCursor(int32_t show) = 0;
};

class IDirect3D8 : public IUnknown8
{
public:
    virtual uint32_t GetAdapterModeCount(uint32_t adapter) = 0;
    virtual HRESULT EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// Makes the Direct3D object through the "d3d8.dll" layer's entry, which
// the loader (CDirectXDrivers::D3D8Init) holds while the layer has users;
// null without it, or when the layer refuses (another SDK version, no
// device behind it).
IDirect3D8* Direct3DCreate8(uint32_t sdkVersion);

// The helper library's calls the renderer uses.
// Levels 0 or D3DX_DEFAULT make the whole chain down to 1 x 1.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);
// Left-handed projections, row-vector convention.
D3DMATRIX* D3DXMatrixOrthoLH(D3DMATRIX* out, float width, float height, float nearZ, float farZ);
D3DMATRIX* D3DXMatrixPerspectiveLH(D3DMATRIX* out, float width, float height, float nearZ, float farZ);

// Releases the object and clears the pointer; the count that remained
// (0 for null).
template <class T> uint32_t SafeRelease(T*& object)
{
    if (!object)
        return 0;
    const uint32_t remaining = object->Release();
    object = nullptr;
    return remaining;
}

} // namespace Engine::Graphics::D3D8
