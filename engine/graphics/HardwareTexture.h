// A texture on the device made from a bitmap, re-created from its
// parameters after a reset.
#pragma once

#include "engine/graphics/BaseHardwareTexture.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine::Graphics {

class CBitmap;
class CBitmapResampler;
class CTextureOpacity;

class CHardwareTexture : public CBaseHardwareTexture
{
public:
    using CBaseHardwareTexture::CBaseHardwareTexture;

    // Stores the parameters and creates the texture (Restore).
    virtual bool SetParameters(const SHardwareTextureParams& params) = 0;
    // Frees the device texture; the source bitmap stays referenced.
    virtual void Unload() { ReleaseResources(); }
    // Uploads the bitmap's pixels again into the existing texture.
    virtual void Update() = 0;

    const SHardwareTextureParams& GetParameters() const { return m_params; }
    // Where the texels the device holds are opaque or transparent; null
    // when the back end does not know (compressed or mipmapped pixels).
    const CTextureOpacity* GetOpacity() const { return m_opacity.get(); }

    // The next power of two (0 stays 0): the device textures' sides.
    static int NextPowerOfTwo(int size);

protected:
    struct SUploadPixels
    {
        const uint8_t* pixels;
        size_t size;
        CPixelFormat format;
    };

    // The pixels a width x height texture takes from the bitmap: its own
    // when the sizes match, else a box-filtered copy that lives in
    // `resampled` (the resize is logged).
    static SUploadPixels FitBitmap(const CBitmap& bitmap, int width, int height, CBitmapResampler& resampled);

    // Back ends set it from each upload's pixels in the device's format.
    void SetOpacity(std::shared_ptr<const CTextureOpacity> opacity) { m_opacity = std::move(opacity); }

    SHardwareTextureParams m_params;

private:
    std::shared_ptr<const CTextureOpacity> m_opacity;
};

} // namespace Engine::Graphics
