// The OpenGL back end of the renderer: an OpenGL 1.1 context (newer entry
// points looked up by name) on the main window, textures uploaded at power-
// of-two sizes, render targets copied out of the back buffer, and vertex
// and index data drawn from client arrays. The engine's render states map
// to OpenGL in Graphics_OGL_states.cpp. Main thread only: the context is
// current on it from Create to Destroy.
#pragma once

#include "engine/core/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ogl/GLDriverPath.h"
#include "engine/graphics/ogl/GLEntryPoints.h"
#include "engine/graphics/ogl/GLPresentPolicy.h"
#include "engine/graphics/ogl/GLTexelProgram.h"

#include <memory>

namespace Engine::Platform {
class CGLContext;
}

namespace Engine::Graphics {

class CRenderTarget_OGL;

class CGraphics_OGL : public CGraphics
{
public:
    explicit CGraphics_OGL(Input::CInputState* windowRecord);
    ~CGraphics_OGL() override;

    // The window is shown over the whole desktop in full screen, so the
    // logical screen is fitted into it.
    bool SupportsLetterbox() override { return true; }
    bool IsSoftware() override { return false; }
    bool PrefersDirtyRects() override { return m_path.presentWithoutSwap; }
    void SetLight(int index, const SLight& light) override;
    void SetMaterial(int face, const SMaterial& material) override;
    void SetFog(const SFog& fog) override;
    void SetViewMatrix(const SMatrix34& matrix) override;
    void SetWorldMatrix(const SMatrix34& matrix) override;
    void SetPerspective(float width, float height, float zNear, float zFar) override;
    void SetOrtho(float width, float height, float zNear, float zFar) override;
    void SetOrtho2(float width, float height, float zNear, float zFar) override;
    void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int format, int count, int usage) override;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height) override;
    bool HasRGBAColorOrder() override { return true; }
    void gClear(int flags) override;
    bool gBeginScene() override { return m_created; }
    void gEndScene() override;
    void gFlipBuffers() override;
    bool IsPresentPaced() const override { return m_swapWaits; }
    // Frames are shown without swapping the back buffer (see below).
    bool PresentsKeepingBackBuffer() const { return m_path.presentWithoutSwap; }
    // The choices made for the driver (a software rasteriser's, or none).
    const SGLDriverPath& GetDriverPath() const { return m_path; }
    bool InitDriverLibrary() override { return true; }
    void DoneDriverLibrary() override {}
    bool ChangeVideoMode(const CVideoMode& mode) override;
    bool Create(const char* caption, const CVideoMode& mode) override;
    void Destroy() override;
    void SetRenderTarget(CRenderTarget* target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override;
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override;
    void SetRenderTargetTexture(int stage, CRenderTarget* target) override;
    void SetTexture(int stage, CTexture* texture) override;
    void SetTextureAddress(int stage, int u, int v) override;
    void SetTextureFilter(int stage, int min, int mag, int mip, int skipMask) override;
    void SetCullMode(int mode) override;
    void SetFrontFace(int winding) override;
    void gSwitch(int index, bool on) override;
    void SetDeviceBlendFunc(int source, int destination, int skipMask) override;
    void SetDepthFunc(int compare) override;
    void SetColorMaterial(int source) override;
    void SetLightModel(int value) override;
    void SetAmbientLight(float r, float g, float b, float a) override;
    void SetLightModel2(int value) override;
    void SetColorWriteMask(bool r, bool g, bool b, bool a) override;
    void SetAlphaFunc(int compare, float reference) override;
    void SetShadeModel(int model) override;
    void SetStencilWriteMask(uint32_t mask) override;
    void SetStencilOp(int fail, int depthFail, int pass) override;
    void SetStencilFunc(int compare, int reference, uint32_t mask) override;
    void SetTexGen(int stage, int mode) override;
    void SetTextureMatrix(int stage, const SMatrix34& matrix) override;
    void SetTextureStageCombine(int stage, int operation, int channel, int argument1, uint32_t constant1, int argument2,
                                uint32_t constant2) override;

    const SGLEntryPoints& GetEntryPoints() const { return m_gl; }
    const Platform::CGLContext* GetContext() const { return m_context.get(); }
    const CString& GetExtensions() const { return m_extensions; }
    bool HasExtension(const char* name) const;
    // Selects texture unit GL_TEXTURE0 + stage when the driver can.
    void SelectTextureUnit(int stage);
    // The viewport of the logical screen in the window's pixels (GL's
    // bottom-left origin).
    void ApplyScreenViewport();
    // Both buffers black before the first picture of a letterbox or a mode.
    void BlackenBuffers();
    void BlankWindow() override;
    // The height of the back buffer that render targets draw into the
    // top-left corner of.
    int GetBackBufferHeight() const;

    // The steps of Create, public for the tests of each one.
    bool CheckDriver();
    bool TestGL();
    static bool ParseVersion(const char* version, int& major, int& minor);

private:
    bool CreateContext();
    void WarmUpRasteriser();
    void LoadDriverInfo();
    void DetermineVideoMemory();
    void SetupTextureFormats();
    bool FinishCreate();
    void FailCreate();
    void TearDown();
    // Bits of the arrays it enabled: 1 vertex, 2 normal, 4 colour, 8 specular,
    // 16 << stage texture coordinates.
    int EnableClientArrays(CVertexBuffer* vertices);
    void DisableClientArrays(int enabledMask);
    // Stage 0's texture environment for a draw of the vertices [first,
    // first + count): replace where it gives the picture modulate would.
    // True when unit 0 replaces with its texel and no other unit textures.
    bool ChooseTextureEnv(CVertexBuffer* vertices, int64_t first, int64_t count);
    bool QuadsMapTexelsOneToOne(CVertexBuffer* vertices, int64_t first, int64_t count) const;
    // The fill counter's record of a draw about to be made (indices null
    // when the draw is not indexed).
    void CountDrawFill(CVertexBuffer* vertices, CIndexBuffer* indices, int type, int start, int count) const;
    // The back buffer is undefined after a swap, so a frame is copied
    // before it is swapped in and drawn again for a request to paint. False
    // when there is nothing to copy.
    bool KeepFrame();
    void ShowKeptFrame();
    void DeleteKeptFrame();
    // Shows the whole back buffer without swapping it.
    void PresentKeepingBackBuffer();
    // Shows the plan's parts of the frame just drawn.
    void PresentParts(const SPresentPlan& plan);

    std::unique_ptr<Platform::CGLContext> m_context;
    CString m_extensions;
    SMatrix34 m_world, m_view; // identity at construction
    SGLEntryPoints m_gl;
    CGLTexelProgram m_texelProgram;
    bool m_noTexture[4] = {true, true, true, true};
    bool m_stageCombines[4] = {}; // SetTextureStageCombine chose the stage's environment
    ref_ptr<CRenderTarget_OGL> m_defaultTarget;
    ref_ptr<CRenderTarget_OGL> m_currentTarget;
    bool m_swapWaits = false; // the swap interval of 1 took effect
    CGLPresentPolicy m_present; // a frame is fresh from gEndScene on
    unsigned m_keptFrame = 0; // texture name, 0 before the first copy
    int m_keptWidth = 0, m_keptHeight = 0; // the copied client area
    int m_keptTextureWidth = 0, m_keptTextureHeight = 0;
    // On a software rasteriser whose driver can show the back buffer
    // without a swap, frames are presented that way (presentWithoutSwap):
    // the back buffer keeps the last frame, so a re-present needs no
    // copy of it (and the swap interval has nothing to wait on).
    SGLDriverPath m_path;
};

} // namespace Engine::Graphics
