// A texture that can be drawn into, or (default flag) the window's own back
// buffer. The texture's sides are equal powers of two; the image covers the
// part given by the U/V bounds.
#pragma once

#include "engine/graphics/BaseHardwareTexture.h"

namespace Engine::Graphics {

class CRenderTarget : public CBaseHardwareTexture
{
public:
    CRenderTarget(CGraphics* graphics, int width, int height, bool isDefault)
        : CBaseHardwareTexture(graphics), m_width(width), m_height(height), m_default(isDefault)
    {}

    virtual void CopyFromBackBuffer() = 0;
    virtual float GetLeftU() const = 0;
    virtual float GetTopV() const = 0;
    virtual float GetRightU() const = 0;
    virtual float GetBottomV() const = 0;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }
    bool IsDefault() const { return m_default; }

protected:
    int m_width, m_height; // as requested
    int m_textureWidth = 0, m_textureHeight = 0;
    bool m_default;
};

} // namespace Engine::Graphics
