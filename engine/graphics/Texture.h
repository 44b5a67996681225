// The handle drawing code holds on a device texture: sprite draw states keep
// one per piece. Handles come from the renderer's texture manager, which
// shares device textures by name; giving a handle back lowers the share
// count there (CTextureManager::ReleaseTexture), dropping it only lets go of
// the device reference.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

namespace Engine::Graphics {

class CHardwareTexture;
class CTextureManager;

class CTexture : public CReferenced
{
public:
    CTexture(CHardwareTexture* hardwareTexture, CTextureManager* manager, int width, int height);
    ~CTexture() override;

    CHardwareTexture* GetHardwareTexture() const { return m_hardwareTexture.get_raw(); }
    CTextureManager* GetManager() const { return m_manager; }
    // The source bitmap's size: devices may hold a larger (power-of-two)
    // copy scaled to fit, so texture coordinates are worked out against the
    // image, never against the device's storage.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    friend class CTextureManager;
    ref_ptr<CHardwareTexture> m_hardwareTexture;
    CTextureManager* m_manager;
    int m_width, m_height;
};

} // namespace Engine::Graphics
