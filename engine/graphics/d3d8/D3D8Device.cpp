/*
 * Holds the parts of the device interface that need no device of their own: reference counting,
 * the entry to the loaded layer, size arithmetic for formats, and the helper calls for textures
 * and projections. LevelSize builds on BytesPerPixel and IsCompressed.
 */
#include "engine/graphics/d3d8/D3D8Device.h"

#include "engine/core/DirectXDrivers.h"

namespace Engine::Graphics::D3D8 {

uint32_t IUnknown8::Release()
{
    // The count starts at 1 for the creator. It is copied to a local because the member is gone
    // after the delete.
    const uint32_t remaining = --m_references;
    if (remaining == 0)
        delete this;
    return remaining;
}

IDirect3D8* Direct3DCreate8(uint32_t sdkVersion)
{
    const CDirectXDrivers::Direct3DCreateFunction create = CDirectXDrivers::GetDirect3DCreate8();
    return create ? static_cast<IDirect3D8*>(create(sdkVersion)) : nullptr;
}

uint32_t BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
        return 2;
    // LevelSize then gives a size and pitch of 0 for such a format.
    default:
        return 0;
    }
}

bool IsCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
        format == D3DFMT_DXT5;
}

uint32_t LevelSize(D3DFORMAT format, uint32_t width, uint32_t height, int32_t* pitch)
{
    uint32_t rowBytes = 0, rows = height;
    if (IsCompressed(format)) {
        const uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // Compressed formats store blocks of 4 x 4 texels, and partial blocks take full space: 10
        // x 10 in DXT1 is 3 blocks of 8 bytes by 3 rows, 72 bytes with a pitch of 24.
        rowBytes = (width + 3) / 4 * blockBytes;
        rows = (height + 3) / 4;
    } else {
        rowBytes = width * BytesPerPixel(format);
    }
    if (pitch)
        *pitch = int32_t(rowBytes);
    return rowBytes * rows;
}

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    if (levels == 0 || levels == D3DX_DEFAULT) {
        levels = 1;
        // Each side halves until it reaches 1 and then waits for the other: 256 x 64 gives 9
        // levels.
        for (uint32_t w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
            ++levels;
    }
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

D3DMATRIX* D3DXMatrixOrthoLH(D3DMATRIX* out, float width, float height, float nearZ, float farZ)
{
    *out = D3DMATRIX();
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    // Together with m[3][2] this maps nearZ to 0 and farZ to 1.
    out->m[2][2] = 1.0f / (farZ - nearZ);
    out->m[3][2] = nearZ / (nearZ - farZ);
    out->m[3][3] = 1.0f;
    return out;
}

D3DMATRIX* D3DXMatrixPerspectiveLH(D3DMATRIX* out, float width, float height, float nearZ, float farZ)
{
    *out = D3DMATRIX();
    out->m[0][0] = 2.0f * nearZ / width;
    out->m[1][1] = 2.0f * nearZ / height;
    out->m[2][2] = farZ / (farZ - nearZ);
    // Copies the view depth into w, so the later divide shrinks distant points; depth still runs
    // from 0 at nearZ to 1 at farZ.
    out->m[2][3] = 1.0f;
    out->m[3][2] = nearZ * farZ / (nearZ - farZ);
    return out;
}

} // namespace Engine::Graphics::D3D8
