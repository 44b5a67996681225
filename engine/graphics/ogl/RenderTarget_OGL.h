// A texture the OpenGL renderer draws into, or (default) the window itself.
// Drawing into a target draws into the top-left corner of the back buffer;
// leaving the target copies that corner into its texture, which therefore
// holds the image bottom-up.
#pragma once

#include "engine/graphics/RenderTarget.h"

namespace Engine::Graphics {

class CGraphics_OGL;

class CRenderTarget_OGL : public CRenderTarget
{
public:
    // The window's own target when isDefault; otherwise a square power-of-two
    // texture large enough for width x height.
    CRenderTarget_OGL(CGraphics_OGL* graphics, int width, int height, bool isDefault);
    ~CRenderTarget_OGL() override;

    void CopyFromBackBuffer() override;
    float GetLeftU() const override { return 0; }
    float GetTopV() const override;
    float GetRightU() const override;
    float GetBottomV() const override { return 0; }
    // The texture survives a mode change: the context is kept.
    void ReleaseResources() override {}
    void Restore() override {}

    int GetName() const { return m_name; }
    void SetName(int name) { m_name = name; }

private:
    int m_name = -1;
};

} // namespace Engine::Graphics
