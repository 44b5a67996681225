/*
 * Wraps Direct3D 8 resources as engine device objects: vertex and index buffers, textures and
 * render targets. Vertex buffers and render targets lie in the default pool, so ReleaseResources
 * gives them up before a device reset and Restore makes them again. Index buffers and textures lie
 * in the managed pool and live through the reset. A texture is made along one path, from
 * SetParameters through Restore to CreateFromBitmap. A failed creation nulls the pointer concerned
 * and throws a CException, so a null pointer stands for "not on the device" throughout.
 */
#include "engine/graphics/d3d8/DeviceObjects_D3D8.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/BitmapResampler.h"
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/TextureOpacity.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

using namespace D3D8;

namespace {

// The downcast is unchecked. It holds because the constructors here accept only a CGraphics_D3D8.
// The result is null when the object has no renderer, so call it only where that is ruled out, or
// go through Device.
CGraphics_D3D8* Renderer(CDeviceObject* object)
{
    return static_cast<CGraphics_D3D8*>(object->GetGraphics());
}

// Gives null both for an object without a renderer and for a renderer that has no device yet. The
// Restore methods take null as "do nothing now".
IDirect3DDevice8* Device(CDeviceObject* object)
{
    return object->GetGraphics() ? Renderer(object)->GetDevice() : nullptr;
}

// The cast to int matches the %d in the callers' formats; the value is a reference count.
void WriteLog(const char* format, uint32_t count)
{
    CLog::GetInstance().WriteLine(format, int(count));
}

} // namespace

// --- vertex buffers ---------------------------------------------------------------------------

CVertexBuffer_D3D8::CVertexBuffer_D3D8(CGraphics_D3D8* graphics, int count, int vertexSize, uint32_t format,
                                       bool dynamic)
    : CVertexBuffer(graphics, count, vertexSize, format, dynamic)
{
    // Without a device Restore returns quietly, so a buffer can be constructed with nothing behind
    // it. GetBuffer is null then and Lock returns false.
    Restore();
}

// The qualified call names this class's version explicitly, which is also the one that a call from
// a destructor would reach.
CVertexBuffer_D3D8::~CVertexBuffer_D3D8()
{
    CVertexBuffer_D3D8::ReleaseResources();
}

// Gives up the device buffer together with its contents. Restore makes an empty one, so the
// vertices have to be written again afterwards.
void CVertexBuffer_D3D8::ReleaseResources()
{
    // A buffer still mapped is unlocked before its reference goes. m_data points into the mapped
    // memory and must not outlive it, hence the reset below.
    if (m_locked && m_buffer)
        m_buffer->Unlock();
    m_locked = false;
    m_data = nullptr;
    SafeRelease(m_buffer);
}

// Makes the buffer from the count, vertex size and format kept in the base class. It does nothing
// when a buffer exists, so repeated calls neither leak nor lose vertices.
void CVertexBuffer_D3D8::Restore()
{
    IDirect3DDevice8* device = Device(this);
    if (m_buffer || !device)
        return;
    // Dynamic whatever the flag: the sprite path rewrites every buffer.
    const HRESULT result =
        device->CreateVertexBuffer(uint32_t(GetCount()) * uint32_t(GetVertexSize()), D3DUSAGE_DYNAMIC,
                                   CGraphics_D3D8::GetFVF(GetFormat()), D3DPOOL_DEFAULT, &m_buffer);
    if (Failed(result)) {
        // A null pointer lets a later Restore try again and makes Lock refuse.
        m_buffer = nullptr;
        throw CException("CVertexBuffer_D3D8::CreateVertexBuffer() : FAILED");
    }
}

// Maps a byte range for writing and leaves the pointer in GetData until Unlock. A missing buffer
// or a range outside it returns false; a refusal by the device throws. Callers therefore have to
// handle both outcomes.
bool CVertexBuffer_D3D8::Lock(int offset, int size, bool discard)
{
    // The sum is taken in 64 bits: an offset and a size of 2,000,000,000 each add up to
    // 4,000,000,000, which would overflow an int and could slip past the test.
    if (!m_buffer || offset < 0 || size < 0 || int64_t(offset) + size > int64_t(GetCount()) * GetVertexSize())
        return false;
    uint8_t* data = nullptr;
    // With discard the old contents are given up and the device may hand out fresh memory without
    // waiting. Otherwise NOOVERWRITE promises that vertices already handed to pending draws stay
    // untouched, and the caller has to keep that promise.
    const HRESULT result =
        m_buffer->Lock(uint32_t(offset), uint32_t(size), &data, discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
    if (Failed(result))
        throw CException(FormatString("CVertexBuffer_D3D8::Lock() : %s", D3D8ResultName(result)));
    m_data = data;
    m_locked = true;
    return true;
}

// Without a lock this only clears the fields, so an extra call does no harm. The pointer from
// GetData is dead afterwards.
void CVertexBuffer_D3D8::Unlock()
{
    if (m_locked && m_buffer)
        m_buffer->Unlock();
    m_locked = false;
    m_data = nullptr;
}

// --- index buffers ----------------------------------------------------------------------------

CIndexBuffer_D3D8::CIndexBuffer_D3D8(CGraphics_D3D8* graphics, int format, int count, int usage)
    : CIndexBuffer(graphics, format, count), m_indexSize(format == 2 ? 2 : 4), m_usage(usage)
{
    // Format 2 makes 2-byte indices and format 3 makes 4-byte ones: 1024 indices of format 2 take
    // 2048 bytes. A negative count is treated as zero. Unlike a vertex buffer, an index buffer
    // cannot wait for a device: with none the result is preset to a failure and the constructor
    // throws.
    IDirect3DDevice8* device = graphics->GetDevice();
    const HRESULT result = device
        ? device->CreateIndexBuffer(uint32_t(m_indexSize) * uint32_t(std::max(count, 0)), 0,
                                    format == 3 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_buffer)
        : D3DERR_INVALIDCALL;
    if (Failed(result)) {
        m_buffer = nullptr;
        throw CException("CIndexBuffer_D3D8::CreateIndexBuffer() : FAILED");
    }
}

// Unlock comes first so that a buffer still mapped is not released under its lock.
CIndexBuffer_D3D8::~CIndexBuffer_D3D8()
{
    Unlock();
    SafeRelease(m_buffer);
}

// Maps the whole buffer, which is what an offset and size of zero ask for. A device failure is
// logged and returned as false, where the vertex buffer's Lock throws.
bool CIndexBuffer_D3D8::Lock()
{
    if (!m_buffer)
        return false;
    uint8_t* data = nullptr;
    const HRESULT result = m_buffer->Lock(0, 0, &data, 0);
    if (Failed(result)) {
        CLog::GetInstance().WriteLine("CIndexBuffer_D3D8::Lock() : %s", D3D8ResultName(result));
        return false;
    }
    m_data = data;
    m_locked = true;
    return true;
}

void CIndexBuffer_D3D8::Unlock()
{
    if (m_locked && m_buffer)
        m_buffer->Unlock();
    m_locked = false;
    m_data = nullptr;
}

// --- textures ---------------------------------------------------------------------------------

CHardwareTexture_D3D8::CHardwareTexture_D3D8(CGraphics_D3D8* graphics) : CHardwareTexture(graphics) {}

CHardwareTexture_D3D8::~CHardwareTexture_D3D8()
{
    CHardwareTexture_D3D8::ReleaseResources();
}

// Returns whether a texture is on the device at the end. Without a bitmap it stops early, yet the
// parameters are stored already. A texture that exists is kept, because Restore then returns at
// once; a new bitmap is uploaded only after ReleaseResources.
bool CHardwareTexture_D3D8::SetParameters(const SHardwareTextureParams& params)
{
    m_params = params;
    if (!m_params.bitmap)
        return false;
    Restore();
    return m_texture != nullptr;
}

void CHardwareTexture_D3D8::ReleaseResources()
{
    SafeRelease(m_texture);
    SetOpacity(nullptr); // the device holds no texels of it now
}

// Picks the size and uploads the bitmap. The sides are cut to the device's limits, raised to
// powers of two and made equal: 300 x 100 becomes 512 x 128 and then 512 x 512. It does nothing
// while a texture exists or while the device or the bitmap is missing.
void CHardwareTexture_D3D8::Restore()
{
    if (m_texture || !Device(this) || !m_params.bitmap)
        return;
    CLogSection section("CGraphics_D3D8::CHardwareTexture_D3D8::Restore()");
    int width = m_params.bitmap->GetWidth(), height = m_params.bitmap->GetHeight();
    D3DCAPS8 caps;
    if (Renderer(this)->GetDeviceCaps(caps)) {
        // A limit of zero is taken as "not reported" and does not cut the size.
        if (caps.MaxTextureWidth)
            width = std::min(width, int(caps.MaxTextureWidth));
        if (caps.MaxTextureHeight)
            height = std::min(height, int(caps.MaxTextureHeight));
    }
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
    width = height = std::max(width, height);
    ReleaseResources();
    CreateFromBitmap(width, height);
    // Only after a completed upload, since CreateFromBitmap throws before this point when it
    // fails. A bitmap cleared here has to be filled again before another upload, as
    // CreateFromBitmap refuses an empty one.
    if (m_params.discardPixelsAfterUpload)
        m_params.bitmap->Clear();
}

// Fits the bitmap to the given size, picks a device format, creates the texture and converts the
// pixels straight into its locked top level. Each failure path releases the texture, so m_texture
// is either complete or null.
void CHardwareTexture_D3D8::CreateFromBitmap(int width, int height)
{
    CBitmap& bitmap = *m_params.bitmap;
    if (bitmap.IsEmpty())
        throw CException(
            FormatString("Graphics::CHardwareTexture_D3D8::CreateInternal(...) : Bitmap is not loaded (%d, %d)",
                         bitmap.GetWidth(), bitmap.GetHeight()));
    // Declared out here so that it lives until the conversion: the source pixels may lie in it.
    CBitmapResampler resampled;
    const SUploadPixels source = FitBitmap(bitmap, width, height, resampled);

    CGraphics_D3D8* graphics = Renderer(this);
    // The index refers to the renderer's format list. The cast below relies on SetupTextureFormats
    // filling that list with CTextureFormat_D3D8 objects only.
    const int index = graphics->ChooseTextureFormat(source.format, m_params.minAlphaBits);
    const auto& target = static_cast<const CTextureFormat_D3D8&>(*graphics->GetTextureFormats()[size_t(index)]);
    // Without mip-maps one level: a chain whose lower levels are never
    // filled would show garbage under a mip filter.
    HRESULT result =
        D3DXCreateTexture(graphics->GetDevice(), uint32_t(width), uint32_t(height), m_params.mipMaps ? D3DX_DEFAULT : 1,
                          0, target.GetD3DFormat(), D3DPOOL_MANAGED, &m_texture);
    if (Failed(result)) {
        m_texture = nullptr;
        throw CException(FormatString("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : %s : %s",
                                      "D3DPOOL_MANAGED", D3D8ResultName(result)));
    }
    // Always throws, so the code after each use can count on the step having succeeded.
    auto fail = [this](const char* step, HRESULT failure) {
        SafeRelease(m_texture);
        throw CException(FormatString("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : %s : %s", step,
                                      D3D8ResultName(failure)));
    };
    D3DSURFACE_DESC desc;
    result = m_texture->GetLevelDesc(0, &desc);
    if (Failed(result))
        fail("GetLevelDesc(...)", result);
    D3DLOCKED_RECT locked;
    result = m_texture->LockRect(0, &locked, nullptr, 0);
    if (Failed(result))
        fail("LockRect(...)", result);
    if (!locked.pBits) {
        m_texture->UnlockRect(0);
        SafeRelease(m_texture);
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : LockRect(...) : FAILED : NULL "
                         "buffer pointer");
    }
    const CPixelFormat& targetFormat = target.GetPixelFormat();
    // The size follows the locked pitch, because the device may pad its rows beyond width times
    // bytes per pixel.
    const uint64_t bytes = GetPixelBufferSize(targetFormat, width, height, locked.Pitch);
    // The opacity is read from the converted texels, so it has to happen before the unlock. If
    // anything in here throws, the level must be unlocked before the texture is released, and the
    // exception then goes on to the caller.
    try {
        ConvertPixels(width, height, source.format, source.pixels, source.size, 0, targetFormat, locked.pBits,
                      size_t(bytes), locked.Pitch, m_params.colorDither, m_params.alphaDither);
        // Lower mip levels average their texels: only one level is mapped.
        SetOpacity(m_params.mipMaps
                       ? nullptr
                       : CTextureOpacity::FromPixels(static_cast<const uint8_t*>(locked.pBits), size_t(bytes),
                                                     locked.Pitch, targetFormat, width, height));
    } catch (...) {
        m_texture->UnlockRect(0);
        SafeRelease(m_texture);
        throw;
    }
    result = m_texture->UnlockRect(0);
    if (Failed(result))
        fail("UnlockRect(...)", result);
    // Stored last, so the size changes only with a finished upload.
    m_width = width;
    m_height = height;
}

// --- render targets ---------------------------------------------------------------------------

CRenderTarget_D3D8::CRenderTarget_D3D8(CGraphics_D3D8* graphics, int width, int height, bool isDefault)
    : CRenderTarget(graphics, width, height, isDefault)
{}

CRenderTarget_D3D8::~CRenderTarget_D3D8()
{
    CRenderTarget_D3D8::ReleaseResources();
    m_default = false;
}

// Makes the texture, takes its top level as the surface to draw on and adds a depth surface if the
// renderer itself uses one. The three messages let Create and Restore report failures under their
// own names. What was made before a failing step stays held until ReleaseResources.
void CRenderTarget_D3D8::CreateSurfaces(const char* failure, const char* surfaceFailure, const char* depthFailure)
{
    CGraphics_D3D8* graphics = Renderer(this);
    IDirect3DDevice8* device = graphics->GetDevice();
    const D3DPRESENT_PARAMETERS& parameters = graphics->GetPresentParameters();
    if (!device ||
        Failed(D3DXCreateTexture(device, uint32_t(m_textureWidth), uint32_t(m_textureHeight), 1, D3DUSAGE_RENDERTARGET,
                                 parameters.BackBufferFormat, D3DPOOL_DEFAULT, &m_texture))) {
        m_texture = nullptr;
        throw CException(failure);
    }
    if (Failed(m_texture->GetSurfaceLevel(0, &m_surface))) {
        m_surface = nullptr;
        throw CException(surfaceFailure);
    }
    // Without automatic depth m_depth stays null, and SetActive then binds the target with no
    // depth surface.
    if (parameters.EnableAutoDepthStencil &&
        Failed(device->CreateDepthStencilSurface(uint32_t(m_textureWidth), uint32_t(m_textureHeight),
                                                 parameters.AutoDepthStencilFormat, parameters.MultiSampleType,
                                                 &m_depth))) {
        m_depth = nullptr;
        throw CException(depthFailure);
    }
}

// Keeps the requested size for the viewport and uses a square power-of-two texture around it: 640
// x 480 lies in a 1024 x 1024 texture. Call it on a target that holds nothing, as CreateSurfaces
// overwrites the pointers without releasing them.
void CRenderTarget_D3D8::Create(int width, int height)
{
    const int size =
        std::max(CHardwareTexture_D3D8::NextPowerOfTwo(width), CHardwareTexture_D3D8::NextPowerOfTwo(height));
    m_textureWidth = m_textureHeight = size;
    m_width = width;
    m_height = height;
    CreateSurfaces("CRenderTarget_D3D8::Create(...) : FAILED",
                   "CRenderTarget_D3D8::Create(...) : GetSurfaceLevel(...) : FAILED",
                   "CRenderTarget_D3D8::Create(...) : CreateDepthStencilSurface(...) : FAILED");
}

// Takes references to the surfaces bound on the device at this moment, so it has to run while the
// device still draws to its back buffer, as it does straight after creation. A missing depth
// surface is accepted here.
void CRenderTarget_D3D8::CreateDefault()
{
    m_default = true;
    IDirect3DDevice8* device = Device(this);
    if (!device || Failed(device->GetRenderTarget(&m_surface))) {
        m_surface = nullptr;
        throw CException("CRenderTarget_D3D8::CreateDefault() : FAILED");
    }
    if (Failed(device->GetDepthStencilSurface(&m_depth)))
        m_depth = nullptr;
}

// Drops the references and logs the counts left. The stored sizes and the default flag stay,
// because Restore works from them. The back buffer's references have to go too: a reset fails
// while they are held.
void CRenderTarget_D3D8::ReleaseResources()
{
    if (m_depth)
        WriteLog("m_pd3dZBuffer->Release() : %d", SafeRelease(m_depth));
    if (m_surface)
        WriteLog("m_pd3dSurface->Release() : %d", SafeRelease(m_surface));
    if (m_texture)
        WriteLog("m_pd3dTexture->Release() : %d", SafeRelease(m_texture));
}

// The default target fetches the device's surfaces again, and another target builds its own from
// the stored size. A target that already holds its surfaces is left alone.
void CRenderTarget_D3D8::Restore()
{
    IDirect3DDevice8* device = Device(this);
    if (m_texture || !device)
        return;
    if (m_default) {
        if (m_surface)
            return;
        if (Failed(device->GetRenderTarget(&m_surface))) {
            m_surface = nullptr;
            throw CException("CRenderTarget_D3D8::Restore() : GetRenderTarget(...) : FAILED");
        }
        if (Renderer(this)->GetPresentParameters().EnableAutoDepthStencil &&
            Failed(device->GetDepthStencilSurface(&m_depth))) {
            m_depth = nullptr;
            throw CException("CRenderTarget_D3D8::Restore() : GetDepthStencilSurface(...) : FAILED");
        }
        return;
    }
    // Create has never run on this target, so there is no size to build from.
    if (m_textureWidth <= 0)
        return;
    CreateSurfaces("CRenderTarget_D3D8::Restore() : D3DXCreateTexture(...) : FAILED",
                   "CRenderTarget_D3D8::Restore() : GetSurfaceLevel(...) : FAILED",
                   "CRenderTarget_D3D8::Restore() : CreateDepthStencilSurface(...) : FAILED");
}

// Copies the back buffer's top left part, unscaled, into this target's top left. Without both
// surfaces nothing is copied.
void CRenderTarget_D3D8::CopyFromBackBuffer()
{
    IDirect3DDevice8* device = Device(this);
    auto* defaultTarget = static_cast<CRenderTarget_D3D8*>(Renderer(this)->GetDefaultRenderTarget().get_raw());
    if (!device || !defaultTarget || !defaultTarget->m_surface || !m_surface)
        return;
    const POINT origin{0, 0};
    D3DSURFACE_DESC desc;
    defaultTarget->m_surface->GetDesc(&desc);
    // The copy is cut to what both surfaces hold: an 800 x 600 back buffer and a 1024 x 1024
    // texture give 800 x 600.
    const RECT whole{0, 0, int32_t(std::min(desc.Width, uint32_t(m_textureWidth))),
                     int32_t(std::min(desc.Height, uint32_t(m_textureHeight)))};
    device->CopyRects(defaultTarget->m_surface, &whole, 1, m_surface, &origin);
}

// Binds the surfaces and sets the viewport, but leaves the record of the current target to
// CGraphics_D3D8::SetRenderTarget. If the renderer already names this target as current, nothing
// is bound.
void CRenderTarget_D3D8::SetActive()
{
    CGraphics_D3D8* graphics = Renderer(this);
    IDirect3DDevice8* device = graphics->GetDevice();
    if (!device || graphics->GetRenderTarget().get_raw() == this)
        return;
    if (Failed(device->SetRenderTarget(m_surface, m_depth)))
        throw CException("CRenderTarget_D3D8::SetActive() : FAILED");
    // Binding a target makes the viewport cover the whole surface, so it is narrowed afterwards:
    // to the logical screen for the back buffer, and to the requested size for a texture, which
    // may be larger.
    D3DVIEWPORT8 viewport;
    viewport.Width = uint32_t(m_default ? graphics->GetScreenWidth() : m_width);
    viewport.Height = uint32_t(m_default ? graphics->GetScreenHeight() : m_height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (Failed(device->SetViewport(&viewport)))
        throw CException("CRenderTarget_D3D8::SetActive() : SetViewport(...) : FAILED");
}

} // namespace Engine::Graphics
