// The software back end of the renderer: everything is drawn by the engine's
// own rasteriser into a frame buffer in memory (bytes blue, green, red,
// alpha; pitch 4 x width), which is copied into the window's surface
// through the platform layer. It answers IsSoftware, so the application
// runs it in dirty-rectangle mode: only changed cells are drawn and shown.
// It keeps the blend switch and blend factors; lighting, fog, matrices,
// depth and stencil state, filters and stage combining are accepted and
// ignored. Main thread only.
#pragma once

#include "engine/graphics/Graphics.h"

#include <vector>

namespace Engine::Graphics {

class CRenderTarget_SFTW;

class CGraphics_SFTW : public CGraphics
{
public:
    explicit CGraphics_SFTW(Input::CInputState* windowRecord);
    ~CGraphics_SFTW() override;

    // Full screen covers the desktop: the frame buffer keeps the logical
    // size and is shown scaled into the viewport, with bars beside it.
    bool SupportsLetterbox() override { return true; }
    bool IsSoftware() override { return true; }
    bool SetDrawClip(int left, int top, int right, int bottom) override;
    void ClearDrawClip() override { m_clipped = false; }
    void SetLight(int, const SLight&) override {}
    void SetMaterial(int, const SMaterial&) override {}
    void SetFog(const SFog&) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float, float, float) override {}
    void SetOrtho2(float, float, float, float) override {}
    void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int format, int count, int usage) override;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int, int) override { return nullptr; }
    // Vertex colours come with blue in the low byte, as the frame buffer
    // stores them.
    bool HasRGBAColorOrder() override { return !m_blueFirst; }
    void gClear(int flags) override;
    bool gBeginScene() override { return true; }
    void gEndScene() override { m_frameReady = m_freshFrame = true; }
    void gFlipBuffers() override;
    bool InitDriverLibrary() override { return true; }
    void DoneDriverLibrary() override {}
    bool ChangeVideoMode(const CVideoMode& mode) override;
    bool Create(const char* caption, const CVideoMode& mode) override;
    void Destroy() override;
    void SetRenderTarget(CRenderTarget* target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override;
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override { return nullptr; }
    void SetRenderTargetTexture(int, CRenderTarget*) override {}
    void SetTexture(int stage, CTexture* texture) override;
    void SetTextureAddress(int, int, int) override {}
    void SetTextureFilter(int, int, int, int, int) override {}
    void SetCullMode(int) override {}
    void SetFrontFace(int) override {}
    void gSwitch(int index, bool on) override;
    void SetDeviceBlendFunc(int source, int destination, int skipMask) override;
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
    // Builds the frame buffer; the created flag.
    bool InitSFTW();
    // The frame buffer again for the current mode.
    void ResizeBuffer();

    int GetPitch() const { return m_pitch; }
    uint32_t* GetFrameBuffer() { return m_frame.empty() ? nullptr : m_frame.data(); }
    int GetBlendMode() const;
    CTexture* GetStageTexture(int stage) const { return stage >= 0 && stage < 4 ? m_stages[stage].get_raw() : nullptr; }
    int GetLastPresentRects() const { return m_lastPresentRects; }
    int64_t GetLastPresentPixels() const { return m_lastPresentPixels; }

protected:
    void BlankWindow() override;

private:
    bool InitFrameBuffer();
    void DoneFrameBuffer();

    int m_presentationMode = -1; // 0: through the window surface
    int m_pitch = 0;
    std::vector<uint32_t> m_frame;
    bool m_blendOn = false;
    bool m_clipped = false;
    Geometry::CRect m_clip; // of SetDrawClip
    int m_srcBlend = Blend_SrcAlpha, m_dstBlend = Blend_InvSrcAlpha;
    ref_ptr<CRenderTarget_SFTW> m_defaultTarget;
    ref_ptr<CRenderTarget> m_currentTarget;
    ref_ptr<CTexture> m_stages[4];
    bool m_blueFirst = false; // the frame buffer's byte order: blue, green, red, alpha
    bool m_freshFrame = false; // drawn since the last present
    int m_lastPresentRects = 0;
    int64_t m_lastPresentPixels = 0;
};

} // namespace Engine::Graphics
