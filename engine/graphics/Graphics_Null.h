// The renderer without a device: it owns a real main window (so the message
// pump, the cursor and the video-mode fit all run) but draws nothing.
// Buffers live in memory, textures are not made. Headless tools and tests
// run the engine on it; the recording test renderer builds on it.
#pragma once

#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

// Between Create and Destroy there is a window and a current render target; outside them
// gBeginScene refuses. State setters have empty bodies, so a derived renderer can override just
// the calls it wants to observe.
class CGraphics_Null : public CGraphics
{
public:
    explicit CGraphics_Null(Input::CInputState* windowRecord);
    ~CGraphics_Null() override;

    bool Create(const char* caption, const CVideoMode& mode) override;
    void Destroy() override;
    bool ChangeVideoMode(const CVideoMode& mode) override;
    bool InitDriverLibrary() override { return true; }
    void DoneDriverLibrary() override {}

    void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int format, int count, int usage) override;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height) override;
    // Fixes the sprite colour layout as 0xAABBGGRR, so opaque red is 0xFF0000FF.
    bool HasRGBAColorOrder() override { return true; }
    void gClear(int /*flags*/) override {}
    // True from the moment Create has its window and default target until Destroy ends.
    bool gBeginScene() override { return m_created; }
    // Marks a frame as ready for gFlipBuffers to count; ChangeVideoMode clears the mark, so a flip
    // straight after a mode change adds nothing until a scene has ended again.
    void gEndScene() override { m_frameReady = true; }
    void gFlipBuffers() override;

    void SetRenderTarget(CRenderTarget* target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override;
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override;
    void SetTexture(int stage, CTexture* texture) override;

    void SetLight(int, const SLight&) override {}
    void SetMaterial(int, const SMaterial&) override {}
    void SetFog(const SFog&) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float, float, float) override {}
    void SetOrtho2(float, float, float, float) override {}
    void SetRenderTargetTexture(int, CRenderTarget*) override {}
    void SetTextureAddress(int, int, int) override {}
    // Empty, yet SetTexture calls it for stages above 0 and whenever dirty rectangles are on, so
    // an override sees those requests.
    void SetTextureFilter(int, int, int, int, int) override {}
    void SetCullMode(int) override {}
    void SetFrontFace(int) override {}
    void gSwitch(int, bool) override {}
    void SetDeviceBlendFunc(int, int, int) override {}
    void SetDepthFunc(int) override {}
    void SetColorMaterial(int) override {}
    void SetLightModel(int) override {}
    void SetAmbientLight(float, float, float, float) override {}
    void SetLightModel2(int) override {}
    void SetColorWriteMask(bool, bool, bool, bool) override {}
    void SetAlphaFunc(int, float) override {}
    void SetShadeModel(int) override {}
    void SetStencilWriteMask(uint32_t) override {}
    void SetStencilOp(int, int, int) override {}
    void SetStencilFunc(int, int, uint32_t) override {}
    void SetTexGen(int, int) override {}
    void SetTextureMatrix(int, const SMatrix34&) override {}
    void SetTextureStageCombine(int, int, int, int, uint32_t, int, uint32_t) override {}

    // Running total over the object's life: neither Destroy nor ChangeVideoMode resets it, so
    // compare two readings to measure one frame.
    int GetDrawCount() const { return m_drawCount; }
    int GetPresentCount() const { return m_presentCount; }

private:
    // Made by Create at the fitted display size and kept until Destroy; SetRenderTarget falls back
    // to it.
    ref_ptr<CRenderTarget> m_defaultTarget;
    // Holds its own reference, so a target stays alive while it is current even if its creator
    // lets go.
    ref_ptr<CRenderTarget> m_target;
    int m_drawCount = 0;
    // Flips that found a finished frame; the others leave it unchanged.
    int m_presentCount = 0;
};

} // namespace Engine::Graphics
