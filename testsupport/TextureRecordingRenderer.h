// A renderer whose textures are recorded instead of made on a device: each
// texture keeps its parameters, counts its uploads and remembers the first
// pixel of the last one, and discards its bitmap's pixels as a device
// texture does. A released texture is lost as a reset device's is: only
// Restore makes it again, and only from its bitmap's pixels. Shared by the
// sprite-file tests and benchmarks.
#pragma once

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/TextureManager.h"

#include <vector>

namespace Engine::Graphics::Testing {

class CFakeHardwareTexture : public CHardwareTexture
{
public:
    using CHardwareTexture::CHardwareTexture;
    bool SetParameters(const SHardwareTextureParams& params) override
    {
        m_params = params;
        Upload();
        return true;
    }
    void ReleaseResources() override { lost = true; }
    void Restore() override
    {
        if (!lost)
            return;
        if (!m_params.bitmap || m_params.bitmap->IsEmpty()) {
            ++emptyRestores;
            return;
        }
        lost = false;
        Upload();
    }
    void Update() override
    {
        if (!lost && m_params.bitmap && !m_params.bitmap->IsEmpty())
            Upload();
    }

    int uploads = 0;
    uint32_t firstPixel = 0; // of the last upload
    bool lost = false;
    int emptyRestores = 0; // restores that found no pixels to make the texture from

private:
    void Upload()
    {
        ++uploads;
        if (m_params.bitmap && !m_params.bitmap->IsEmpty())
            firstPixel = m_params.bitmap->GetPixels()[0];
        if (m_params.discardPixelsAfterUpload && m_params.bitmap)
            m_params.bitmap->Clear();
    }
};

class CTextureRecordingGraphics : public CGraphics_Null
{
public:
    CTextureRecordingGraphics() : CGraphics_Null(nullptr)
    {
        m_textureManager = new CTextureManager(this);
        m_textureManager->AddRef();
    }
    ~CTextureRecordingGraphics() override
    {
        DropResourceManagers();
        m_textureManager->Release();
        m_textureManager = nullptr;
    }
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override
    {
        if (failTextures)
            return nullptr;
        ref_ptr<CFakeHardwareTexture> texture(new CFakeHardwareTexture(this));
        texture->SetParameters(params);
        textures.push_back(texture);
        return texture;
    }

    bool failTextures = false;
    std::vector<ref_ptr<CFakeHardwareTexture>> textures;
};

} // namespace Engine::Graphics::Testing
