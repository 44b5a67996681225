// A sprite texture on the OpenGL device. Sizes are powers of two: other
// bitmaps are resampled once at upload. The source size is remembered, so
// that after a release the texture can be re-created empty when the pixels
// were discarded, and filled again by Update when they are reloaded.
#pragma once

#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics_OGL;
class CTextureFormat_OGL;

class CHardwareTexture_OGL : public CHardwareTexture
{
public:
    explicit CHardwareTexture_OGL(CGraphics_OGL* graphics);
    ~CHardwareTexture_OGL() override;

    bool SetParameters(const SHardwareTextureParams& params) override;
    // Re-uploads the bitmap as Restore does; skipped when its pixels are gone.
    void Update() override;
    void ReleaseResources() override;
    void Restore() override;
    // The context and its textures stay with the window whatever its mode.
    bool SurvivesModeChange() const override { return true; }

    // The GL texture name; -1 when none.
    int GetName() const { return m_name; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }

private:
    // Throws CException when the pixels cannot be prepared.
    void Upload();
    void UploadMipMaps(const uint8_t* pixels, size_t size, const CPixelFormat& format);
    void UploadLevel(const uint8_t* pixels, size_t size, const CPixelFormat& format);
    void DiscardPixels();

    int m_name = -1;
    int m_sourceWidth = 0, m_sourceHeight = 0;
    CPixelFormat m_sourceFormat = PixelFormatA8B8G8R8;
    int m_textureWidth = 0, m_textureHeight = 0;
};

} // namespace Engine::Graphics
