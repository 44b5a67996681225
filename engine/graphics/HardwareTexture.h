// A texture on the device made from a bitmap, re-created from its
// parameters after a reset.
#pragma once

#include "engine/graphics/BaseHardwareTexture.h"
#include "engine/graphics/HardwareTextureParams.h"

namespace Engine::Graphics {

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

protected:
    SHardwareTextureParams m_params;
};

} // namespace Engine::Graphics
