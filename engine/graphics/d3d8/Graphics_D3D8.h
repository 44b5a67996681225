// The Direct3D 8 back end of the renderer, written against the Direct3D
// 8-shaped device interface: the device made through Direct3DCreate8, one
// shared 2048-quad index buffer, the device-loss and reset protocol, a
// letterboxed present and a device cursor in full screen. The engine's
// render states map to device states in Graphics_D3D8_states.cpp.
// Main thread only.
#pragma once

#include "engine/graphics/Graphics.h"
#include "engine/graphics/d3d8/D3D8Device.h"

namespace Engine::Graphics {

class CRenderTarget_D3D8;

class CGraphics_D3D8 : public CGraphics
{
public:
    static constexpr int kQuadCapacity = 2048;

    explicit CGraphics_D3D8(Input::CInputState* windowRecord);
    ~CGraphics_D3D8() override;

    bool SupportsLetterbox() override { return true; }
    void ShowCursor(bool show, bool previousShow, int shape) override;
    void SetCursorPosition(int x, int y) override;
    bool IsSoftware() override { return false; }
    bool PrefersDirtyRects() override;
    void SetLight(int index, const SLight& light) override;
    void SetMaterial(int face, const SMaterial& material) override;
    void SetFog(const SFog& fog) override;
    void SetViewMatrix(const SMatrix34& matrix) override;
    void SetWorldMatrix(const SMatrix34& matrix) override;
    void SetPerspective(float width, float height, float zNear, float zFar) override;
    void SetOrtho(float width, float height, float zNear, float zFar) override;
    void SetOrtho2(float width, float height, float zNear, float zFar) override;
    void GetBufferOffset(float& x, float& y) override;
    void GetTextureOffset(float& x, float& y) override;
    void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int format, int count, int usage) override;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height) override;
    bool HasRGBAColorOrder() override { return false; }
    void gClear(int flags) override;
    bool gBeginScene() override;
    void gEndScene() override;
    void gFlipBuffers() override;
    bool InitDriverLibrary() override;
    void DoneDriverLibrary() override;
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

    D3D8::IDirect3DDevice8* GetDevice() const { return m_device; }
    const D3D8::D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }
    // False when the caps cannot be read.
    bool GetDeviceCaps(D3D8::D3DCAPS8& caps) const;
    int GetQuadCapacity() const { return m_quadCapacity; }
    // The engine's vertex-format bits as the device's flexible vertex format.
    static uint32_t GetFVF(uint32_t format);

    // Steps of Create, public for the tests of each one. The check logs its
    // failure and answers false.
    bool CheckDriver();
    bool TestD3D();
    // Finds how the device maps pixels and texels by drawing a textured
    // quad at four candidate offsets; the first exact one is kept.
    void DetermineOffsets();
    // Full-screen letterbox: the whole back buffer black, presented, twice.
    void BlackenLetterbox();

protected:
    void BlankWindow() override;

private:
    bool CreateDevice();
    void BuildPresentParameters();
    void ResizeQuadIndexBuffer(int quads);
    void ReleaseQuadIndexBuffer();
    // After the device's reset: the frame starts afresh, the device objects
    // and the default states come back, and the reset's time is taken off
    // the game time. texturesLost: textures were released before the
    // reset, and the sprite bitmaps are reloaded to make them again (a
    // reset keeps the managed ones).
    void RestoreAfterReset(uint64_t since, bool texturesLost);
    void SetDefaultStates();
    void SetupTextureFormats();
    void ReleaseDevice();
    bool IsFullScreenLetterbox() const { return m_videoMode.fullScreen && m_videoMode.letterbox; }
    // --- presents (Graphics_D3D8_present.cpp) ---
    // The back buffer holds the picture alone (not a letterbox's display,
    // nor a picture larger than the display).
    bool BackBufferIsThePicture() const;
    // The whole picture scaled into the place; withBars: the bars around
    // it too. False when the device showed nothing of it (lost).
    bool PresentScaled(const Geometry::CRect& place, bool withBars);
    // The viewport of the logical screen on the default target, as its
    // activation sets it: a reset gives the device the whole back buffer,
    // and a sprite partly off the screen would draw beside the picture,
    // into what a letterbox's bars are shown from.
    void ApplyScreenViewport();
    void SetRenderState(D3D8::D3DRENDERSTATETYPE state, uint32_t value);
    void SetStageState(int stage, D3D8::D3DTEXTURESTAGESTATETYPE type, uint32_t value);
    void SetTransform(D3D8::D3DTRANSFORMSTATETYPE state, const D3D8::D3DMATRIX& matrix);
    // The fill counter's record of a draw about to be made.
    void CountDrawFill(CVertexBuffer* vertices, CIndexBuffer* indices, int type, int start, int count);

    float m_bufferOffsetX = -0.5f, m_bufferOffsetY = -0.5f;
    float m_textureOffsetX = 0, m_textureOffsetY = 0;
    D3D8::D3DPRESENT_PARAMETERS m_presentParameters;
    D3D8::IDirect3D8* m_d3d = nullptr;
    D3D8::IDirect3DDevice8* m_device = nullptr;
    D3D8::D3DDISPLAYMODE m_desktopDisplayMode;
    D3D8::IDirect3DIndexBuffer8* m_quadIndices = nullptr;
    int m_quadCapacity = 0;
    ref_ptr<CRenderTarget_D3D8> m_defaultTarget;
    ref_ptr<CRenderTarget_D3D8> m_currentTarget;
    bool m_libraryLoaded = false;
    bool m_freshFrame = false; // drawn since the last present
    bool m_stageZeroTextured = false; // a texture or a target is bound to stage 0
};

// A device result's name for the log ("D3DERR_DEVICELOST").
const char* D3D8ResultName(D3D8::HRESULT result);

} // namespace Engine::Graphics
