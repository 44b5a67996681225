// The Direct3D 8-shaped device interface translated onto OpenGL: the
// Direct3D object answers from what the GL driver offers, the device draws
// through an OpenGL context on the engine's window. Vertex and index buffers
// live in system memory and are drawn as client arrays; a texture level is
// uploaded when it is unlocked, and the driver then holds its only copy (a
// later lock reads it back; nothing on this platform loses a texture short
// of a mode change, after which the renderer makes its textures anew from
// the reloaded bitmaps); system-memory textures and image surfaces are
// memory only; the back buffer is the window's GL back buffer, and the last
// frame presented is kept so that presenting again shows the same picture.
// Pixel centres sit at whole coordinates as on the device, half a pixel off
// OpenGL's. A render target texture is drawn into the bottom-left corner of
// the GL back buffer (rows top down, as the texture holds them) and copied
// into its texture when another target is set; the corner of the back buffer
// is kept aside meanwhile and put back. Main thread only.
#pragma once

#include "engine/graphics/d3d8/D3D8Device.h"
#include "engine/graphics/ogl/GLDriverPath.h"
#include "engine/graphics/ogl/GLEntryPoints.h"
#include "engine/graphics/ogl/GLPresentPolicy.h"
#include "engine/graphics/ogl/GLTexelProgram.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Platform {
class CGLContext;
class IWindow;
} // namespace Engine::Platform

namespace Engine::Graphics::D3D8 {

// What the GL driver offers, read from a context.
struct SGLAdapterInfo
{
    std::string renderer, vendor, version, extensions;
    int maxTextureSize = 256;
    int textureUnits = 1;
    bool compression = false; // DXT1, 3 and 5 through glCompressedTexImage2D
    bool combine = false; // the texture environment's combiner
    bool dot3 = false;
    bool bgraColors = false; // colour arrays in the device's byte order
    bool mirroredRepeat = false;
    bool stencilWrap = false;
    bool generateMipmap = false;
    bool cubeMap = false; // reflection and normal texture generation

    void Read(const SGLEntryPoints* entryPoints);
    bool Has(const char* extension) const;
};

class CDevice8_OGL;
class CTexture8_OGL;

// Bytes that a resize leaves as they come: a level's memory is written
// whole by its owner or read back from the driver, never zeroed first.
template <class T> struct SUninitialized : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = SUninitialized<U>;
    };
    SUninitialized() = default;
    template <class U> SUninitialized(const SUninitialized<U>&) {}
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using CLevelBytes = std::vector<uint8_t, SUninitialized<uint8_t>>;

// Objects made by a device; the device lets them go (their GL names
// deleted, their calls refused) when it is released first.
class CDeviceChild_OGL
{
public:
    CDevice8_OGL* GetOwner() const { return m_device; }
    virtual void Orphan() { m_device = nullptr; }

protected:
    explicit CDeviceChild_OGL(CDevice8_OGL* device);
    ~CDeviceChild_OGL();
    CDevice8_OGL* m_device;
};

class CSurface8_OGL : public IDirect3DSurface8, public CDeviceChild_OGL
{
public:
    enum EKind
    {
        BackBuffer,
        DepthStencil,
        Image, // memory only
        TextureLevel, // a level of its texture
    };

    CSurface8_OGL(CDevice8_OGL* device, EKind kind, uint32_t width, uint32_t height, D3DFORMAT format,
                  CTexture8_OGL* texture = nullptr, uint32_t level = 0);
    ~CSurface8_OGL() override;

    D3DPOOL GetPool() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;

    EKind GetKind() const { return m_kind; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    D3DFORMAT GetFormat() const { return m_format; }
    CTexture8_OGL* GetTexture() const { return m_texture; }
    uint32_t GetLevel() const { return m_level; }
    // The pixels of an image surface.
    std::vector<uint8_t>& GetMemory() { return m_memory; }

    void SetSize(uint32_t width, uint32_t height, D3DFORMAT format);

private:
    EKind m_kind;
    uint32_t m_width, m_height;
    D3DFORMAT m_format;
    CTexture8_OGL* m_texture; // a reference while this surface lives
    uint32_t m_level;
    std::vector<uint8_t> m_memory;
};

class CTexture8_OGL : public IDirect3DTexture8, public CDeviceChild_OGL
{
public:
    CTexture8_OGL(CDevice8_OGL* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                  D3DFORMAT format, D3DPOOL pool);
    ~CTexture8_OGL() override;

    D3DPOOL GetPool() override { return m_pool; }
    uint32_t GetLevelCount() override { return uint32_t(m_levels.size()); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect(uint32_t level) override;
    void Orphan() override;

    bool IsRenderTarget() const;
    GLuint GetName() const { return m_name; }
    uint32_t GetWidth(uint32_t level = 0) const;
    uint32_t GetHeight(uint32_t level = 0) const;
    D3DFORMAT GetFormat() const { return m_format; }
    // A level's pixels in the texture's format: its memory while it holds
    // some (locked, or a system-memory texture), else read back from the
    // driver into scratch. Null for render targets and unknown levels.
    const CLevelBytes* ReadLevel(uint32_t level, CLevelBytes& scratch);
    // Gives every level storage in the driver, so that the texture can be
    // drawn: a level never unlocked has none until then.
    void Complete();
    // Bytes of level memory held beside the driver's copy (tests).
    size_t GetHeldBytes() const;
    // Copies rows of 0xAARRGGBB pixels into the level at (x, y).
    void WritePixels(uint32_t level, int x, int y, int width, int height, const uint32_t* pixels);

    // The sampler states last given to the driver for this texture.
    struct SSampler
    {
        GLint minFilter = -1, magFilter = -1, wrapS = -1, wrapT = -1;
    } applied;

private:
    D3DPOOL m_pool;
    uint32_t m_usage;
    D3DFORMAT m_format;
    GLuint m_name = 0;
    struct SLevel
    {
        uint32_t width, height;
        CLevelBytes memory; // while locked, or for good in system memory
        bool locked = false;
        bool defined = false; // the driver has storage for it
        bool filled = false; // the driver holds pixels given to it, not just storage
    };
    // Hands the level's memory (or, without any, storage only) to the driver.
    void Upload(uint32_t level);
    // Reads what the driver holds of the level; false when it cannot.
    bool ReadBack(uint32_t level, CLevelBytes& out);
    bool KeepsMemory() const { return m_pool == D3DPOOL_SYSTEMMEM; }
    std::vector<SLevel> m_levels;
};

class CVertexBuffer8_OGL : public IDirect3DVertexBuffer8, public CDeviceChild_OGL
{
public:
    CVertexBuffer8_OGL(CDevice8_OGL* device, uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool);

    D3DPOOL GetPool() override { return m_pool; }
    HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    HRESULT Unlock() override { return D3D_OK; }
    uint32_t GetLength() override { return uint32_t(m_bytes.size()); }
    uint32_t GetFVF() override { return m_fvf; }

    const uint8_t* GetBytes() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_fvf;
    D3DPOOL m_pool;
};

class CIndexBuffer8_OGL : public IDirect3DIndexBuffer8, public CDeviceChild_OGL
{
public:
    CIndexBuffer8_OGL(CDevice8_OGL* device, uint32_t length, D3DFORMAT format, D3DPOOL pool);

    D3DPOOL GetPool() override { return m_pool; }
    HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    HRESULT Unlock() override;
    uint32_t GetLength() override { return uint32_t(m_bytes.size()); }
    D3DFORMAT GetFormat() override { return m_format; }

    const uint8_t* GetBytes() const { return m_bytes.data(); }
    int GetIndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
    uint32_t GetIndexCount() const { return uint32_t(m_bytes.size()) / uint32_t(GetIndexSize()); }
    // The smallest and largest of count indices from index first (inside
    // the buffer).
    void GetIndexRange(uint32_t first, uint32_t count, uint32_t& smallest, uint32_t& largest) const;
    // How many quads from the start hold the indices 4i, 4i + 2, 4i + 3, 4i,
    // 4i + 1, 4i + 2: two triangles over the diagonal a GL quad splits
    // along too. Kept from an Unlock to the next Lock.
    uint32_t GetQuadPatternQuads() const;

private:
    std::vector<uint8_t> m_bytes;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    mutable bool m_quadsKnown = false;
    mutable bool m_locked = false;
    mutable uint32_t m_quads = 0;
};

class CDirect3D8_OGL : public IDirect3D8
{
public:
    // The driver's answers from a context on a hidden window; false when no
    // OpenGL window can be made.
    bool Probe();

    uint32_t GetAdapterModeCount(uint32_t adapter) override;
    HRESULT EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

    static void FillCaps(const SGLAdapterInfo& info, D3DCAPS8& caps);
    static bool IsTextureFormatSupported(const SGLAdapterInfo& info, D3DFORMAT format);

private:
    SGLAdapterInfo m_info;
};

class CDevice8_OGL : public IDirect3DDevice8
{
public:
    CDevice8_OGL(Platform::IWindow* window, std::unique_ptr<Platform::CGLContext> context,
                 const D3DPRESENT_PARAMETERS& parameters);
    ~CDevice8_OGL() override;

    HRESULT TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override { return 0; } // unknown here
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, void* window, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;
    HRESULT CreateImageSurface(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                      IDirect3DSurface8* destination, const POINT* destinationPoints) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(uint32_t index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(uint32_t index, int32_t enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT SetVertexShader(uint32_t fvf) override;
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer8* buffer, uint32_t stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                 uint32_t primitiveCount) override;
    HRESULT SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDirect3DSurface8* image) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
    int32_t ShowCursor(int32_t show) override;

    const SGLAdapterInfo& GetInfo() const { return m_info; }
    const SGLEntryPoints& GetEntryPoints() const { return m_gl; }
    // The choices made for the driver (a software rasteriser's, or none).
    const SGLDriverPath& GetDriverPath() const { return m_path; }
    void Adopt(CDeviceChild_OGL* child) { m_children.insert(child); }
    void Forget(CDeviceChild_OGL* child) { m_children.erase(child); }
    // The texture a draw may still show from a stage, dropped when it goes.
    void ForgetTexture(CTexture8_OGL* texture);
    // The bytes a level that keeps no memory is locked into, and their
    // return at the unlock: the largest returned so far (up to 16 MB) waits
    // for the next lock, so that loading writes texture after texture into
    // memory already in place instead of fresh pages each time.
    void LendLevelBytes(CLevelBytes& bytes);
    void ReturnLevelBytes(CLevelBytes& bytes);

private:
    struct SStage
    {
        std::array<uint32_t, 32> states{};
        CTexture8_OGL* texture = nullptr; // a reference while bound
    };

    void SetDefaultStates();
    void ApplyRenderState(D3DRENDERSTATETYPE state);
    void ApplyTarget();
    void ApplyTransforms(bool pretransformed);
    void ApplyLighting(bool pretransformed, bool vertexColors);
    void ApplyStages(uint32_t fvf);
    void ApplyCombiner(uint32_t stage);
    void ApplySampler(uint32_t stage, CTexture8_OGL& texture);
    // The draw reads the vertices [first, first + count) past firstVertex,
    // as GL quads when quads says so.
    bool PrepareDraw(uint32_t firstVertex, uint64_t first, uint64_t count, bool quads = false);
    void FinishDraw();
    // The back buffer's rows and the target's in GL window coordinates.
    int GetTargetHeight() const;
    bool IsTargetFlipped() const;
    void GLRect(int left, int top, int right, int bottom, GLint out[4]) const;
    // Reads the back buffer's rectangle as 0xAARRGGBB rows, top first.
    void ReadBackBuffer(const RECT& rect, std::vector<uint32_t>& pixels);
    // Draws a texture's texels {x, y, width, height} (row 0 at the bottom)
    // over the GL window rectangle, every state but the texture's filter put
    // back afterwards.
    void DrawTexels(GLuint texture, int textureWidth, int textureHeight, const int texels[4], const GLint rect[4],
                    GLint filter);
    // The same for a texture of the game's, whose sampler states the device
    // then applies again.
    void BlitTexture(GLuint texture, int textureWidth, int textureHeight, const int texels[4], const GLint rect[4],
                     GLint filter);
    GLuint CopyToScratch(GLuint& name, int& size, int x, int y, int width, int height);
    void LeaveTextureTarget();
    // --- presents (Direct3DDevice8_OGL_present.cpp) ---
    // A present by swapping: fresh, a frame drawn since the last present.
    void PresentBySwap(const RECT& from, const RECT& to, bool same, bool fresh, int clientHeight);
    // The device draws into a texture of its own from now on, what it drew
    // so far copied there; false when the driver offers no framebuffer
    // objects or the device has a depth buffer. The texture holds the
    // window and the whole back buffer, however much larger than the
    // window that is.
    bool TakeOwnBackBuffer(int clientWidth, int clientHeight);
    void DropOwnBackBuffer();
    bool UsesOwnBackBuffer() const { return m_ownFramebuffer != 0; }
    // Shows the rectangle from of the device's own back buffer in the
    // window's rectangle to, without a swap; false when it could not.
    bool ShowOwnBackBuffer(const RECT& from, const RECT& to, int clientWidth, int clientHeight);
    // The same without a back buffer of its own: drawn over the window's
    // back buffer, shown, and what it drew over put back.
    bool PresentElsewhere(const RECT& from, const RECT& to, int clientWidth, int clientHeight);

    Platform::IWindow* m_window;
    std::unique_ptr<Platform::CGLContext> m_context;
    SGLAdapterInfo m_info;
    SGLEntryPoints m_gl;
    D3DPRESENT_PARAMETERS m_parameters;
    bool m_reset = false; // Reset has run since the device was made
    bool m_cursorShown = false;
    std::set<CDeviceChild_OGL*> m_children;

    CSurface8_OGL* m_backBuffer = nullptr;
    CSurface8_OGL* m_autoDepth = nullptr;
    CSurface8_OGL* m_target = nullptr; // a reference
    CSurface8_OGL* m_depthTarget = nullptr; // a reference
    D3DVIEWPORT8 m_viewport;
    bool m_targetDirty = true;

    std::array<uint32_t, 256> m_renderStates{};
    std::array<SStage, 8> m_stages;
    D3DMATRIX m_world, m_view, m_projection;
    std::array<D3DMATRIX, 8> m_textureTransforms;
    bool m_transformsDirty = true;
    int m_appliedPretransformed = -1;
    std::vector<std::pair<uint32_t, D3DLIGHT8>> m_lights;
    std::set<uint32_t> m_enabledLights;
    bool m_lightsDirty = true;
    D3DMATERIAL8 m_material;

    uint32_t m_fvf = 0;
    CVertexBuffer8_OGL* m_stream = nullptr; // references
    uint32_t m_stride = 0;
    CIndexBuffer8_OGL* m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    int m_enabledArrays = 0;
    // Stage 0 sees opaque white for every vertex of the draw being prepared.
    bool m_whiteDiffuse = false;
    // Stage 0 replaces with its texel, which no later stage changes.
    bool m_texelOnly = false;
    CGLTexelProgram m_texelProgram;
    std::vector<uint32_t> m_colorScratch;
    CLevelBytes m_spareLevelBytes;

    GLuint m_presentTexture = 0; // the last frame's source rectangle
    int m_presentTextureSize = 0;
    GLuint m_underPresent = 0; // what a present elsewhere drew over
    int m_underPresentSize = 0;
    // The back buffer of the device's own, once a present scaled it.
    GLuint m_ownFramebuffer = 0, m_ownBackBuffer = 0;
    int m_ownBackBufferSize = 0; // of its square texture
    // The back buffer's rows there count down from this GL row: the
    // window's height, or the back buffer's where that is the taller.
    int m_ownRowsHeight = 0;
    int m_keptWidth = 0, m_keptHeight = 0; // of the frame kept there
    CGLPresentPolicy m_present; // a frame is fresh from any drawing on
    // On a software rasteriser whose driver can show the back buffer
    // without a swap (presentWithoutSwap), a present of the back buffer or
    // of a part of it in its own place does so, and so does one that shows
    // a part scaled into another place (a letterboxed full screen, or a
    // window resized from outside): the back buffer keeps the frame, so a
    // re-present shows it again with no copy of it.
    SGLDriverPath m_path;
    GLuint m_savedCorner = 0;
    int m_savedCornerSize = 0;
    int m_savedWidth = 0, m_savedHeight = 0;
};

} // namespace Engine::Graphics::D3D8
