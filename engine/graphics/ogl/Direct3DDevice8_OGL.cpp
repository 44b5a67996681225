// The translation's device: its life and reset, the default states, the
// resources it makes and the cursor. Its states and lights are in
// Direct3DDevice8_OGL_states.cpp, targets, copies, scenes and clears in
// Direct3DDevice8_OGL_frames.cpp, presents in Direct3DDevice8_OGL_present.cpp,
// draws in Direct3DDevice8_OGL_draw.cpp.
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/ogl/Device8Support_OGL.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics::D3D8 {

namespace {

uint32_t BitsOf(float value)
{
    uint32_t out = 0;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

} // namespace

// --- life -------------------------------------------------------------------------------------

CDevice8_OGL::CDevice8_OGL(Platform::IWindow* window, std::unique_ptr<Platform::CGLContext> context,
                           const D3DPRESENT_PARAMETERS& parameters)
    : m_window(window), m_context(std::move(context)), m_parameters(parameters)
{
    m_gl = LoadGLEntryPoints(*m_context, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    m_info.Read(&m_gl);
    m_path = ChooseGLDriverPath(*m_context);
    if (m_path.texelProgram)
        m_texelProgram.Create(*m_context);
    WarmUpGLRasteriser();
    m_backBuffer = new CSurface8_OGL(this, CSurface8_OGL::BackBuffer, parameters.BackBufferWidth,
                                     parameters.BackBufferHeight, parameters.BackBufferFormat);
    if (parameters.EnableAutoDepthStencil)
        m_autoDepth = new CSurface8_OGL(this, CSurface8_OGL::DepthStencil, parameters.BackBufferWidth,
                                        parameters.BackBufferHeight, parameters.AutoDepthStencilFormat);
    Reset(&m_parameters);
}

CDevice8_OGL::~CDevice8_OGL()
{
    for (SStage& stage : m_stages)
        SetReference(stage.texture, static_cast<CTexture8_OGL*>(nullptr));
    SetReference(m_stream, static_cast<CVertexBuffer8_OGL*>(nullptr));
    SetReference(m_indices, static_cast<CIndexBuffer8_OGL*>(nullptr));
    SetReference(m_target, static_cast<CSurface8_OGL*>(nullptr));
    SetReference(m_depthTarget, static_cast<CSurface8_OGL*>(nullptr));
    SafeRelease(m_backBuffer);
    SafeRelease(m_autoDepth);
    // What the caller still holds stays valid as an object, without GL names.
    const std::set<CDeviceChild_OGL*> children = m_children;
    for (CDeviceChild_OGL* child : children)
        child->Orphan();
    m_children.clear();
    DropOwnBackBuffer();
    for (GLuint* name : {&m_presentTexture, &m_underPresent, &m_savedCorner})
        if (*name)
            glDeleteTextures(1, name);
    if (m_window && m_cursorShown)
        m_window->ShowImageCursor(false);
    m_texelProgram.Release();
    m_context.reset();
}

void CDevice8_OGL::ForgetTexture(CTexture8_OGL*)
{
    // Stages are given to the driver at each draw, and hold references to
    // their textures: nothing is cached that a texture's change could stale.
}

void CDevice8_OGL::LendLevelBytes(CLevelBytes& bytes)
{
    bytes.swap(m_spareLevelBytes);
    bytes.clear();
}

void CDevice8_OGL::ReturnLevelBytes(CLevelBytes& bytes)
{
    constexpr size_t kMostKept = size_t(16) << 20;
    if (bytes.capacity() > m_spareLevelBytes.capacity() && bytes.capacity() <= kMostKept)
        bytes.swap(m_spareLevelBytes);
    CLevelBytes().swap(bytes);
}

HRESULT CDevice8_OGL::TestCooperativeLevel()
{
    // Nothing the device holds is lost while its window is away: the GL
    // context, its textures and buffers stay with the window, minimised at
    // full screen too (the full screen is a window over the desktop, not a
    // display of the device's own). A loss reported there made the renderer
    // reset and make every texture again at each return: seconds of black.
    return D3D_OK;
}

HRESULT CDevice8_OGL::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    CDirect3D8_OGL::FillCaps(m_info, *caps);
    // A software rasteriser that presents by copying: its back buffer
    // outlives a present, so a renderer may redraw and present only what
    // changed.
    if (m_path.presentWithoutSwap)
        caps->DevCaps &= ~D3DDEVCAPS_HWRASTERIZATION;
    return D3D_OK;
}

HRESULT CDevice8_OGL::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters || !m_context->MakeCurrent())
        return D3DERR_INVALIDCALL;
    m_parameters = *parameters;
    // The new mode draws into the window until a present scales it.
    DropOwnBackBuffer();
    m_backBuffer->SetSize(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, m_parameters.BackBufferFormat);
    if (m_autoDepth)
        m_autoDepth->SetSize(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                             m_parameters.AutoDepthStencilFormat);
    const bool immediate =
        m_parameters.Windowed || m_parameters.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE;
    m_context->SetSwapInterval(immediate ? 0 : 1);
    SetReference(m_target, m_backBuffer);
    SetReference(m_depthTarget, m_parameters.EnableAutoDepthStencil ? m_autoDepth : nullptr);
    m_viewport = D3DVIEWPORT8();
    m_viewport.Width = m_parameters.BackBufferWidth;
    m_viewport.Height = m_parameters.BackBufferHeight;
    m_targetDirty = m_transformsDirty = m_lightsDirty = true;
    m_present.Forget(); // a frame of the old mode is not shown again
    glFrontFace(GL_CCW);
    glDisable(GL_SCISSOR_TEST);
    SetDefaultStates();
    if (m_reset) {
        // The window may have changed size with the mode, and a GL driver
        // that last looked before the change draws the next frame at the
        // old size, then shows black once the swap shows it the new one. A
        // black swap now has it size its buffers by the window.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        m_context->SwapBuffers();
    }
    m_reset = true;
    // A back buffer larger than the window (a picture presented scaled
    // down into it) does not fit the window's: what lay outside it would
    // be lost.
    int clientWidth = 0, clientHeight = 0;
    m_window->GetClientSize(clientWidth, clientHeight);
    if ((int(m_parameters.BackBufferWidth) > clientWidth || int(m_parameters.BackBufferHeight) > clientHeight) &&
        TakeOwnBackBuffer(clientWidth, clientHeight)) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT); // black, as the window's was made
    }
    return D3D_OK;
}

void CDevice8_OGL::SetDefaultStates()
{
    m_renderStates.fill(0);
    const std::pair<D3DRENDERSTATETYPE, uint32_t> defaults[] = {
        {D3DRS_ZENABLE, m_parameters.EnableAutoDepthStencil ? 1u : 0u},
        {D3DRS_FILLMODE, 3},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_DITHERENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_FOGCOLOR, 0},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGSTART, BitsOf(0.0f)},
        {D3DRS_FOGEND, BitsOf(1.0f)},
        {D3DRS_FOGDENSITY, BitsOf(1.0f)},
        {D3DRS_STENCILENABLE, 0},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILREF, 0},
        {D3DRS_STENCILMASK, 0xFFFFFFFFu},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {D3DRS_LIGHTING, 1},
        {D3DRS_AMBIENT, 0},
        {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
        {D3DRS_COLORVERTEX, 1},
        {D3DRS_LOCALVIEWER, 1},
        {D3DRS_NORMALIZENORMALS, 0},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_COLORWRITEENABLE, 0xF},
    };
    for (const auto& [state, value] : defaults) {
        m_renderStates[state] = value;
        ApplyRenderState(state);
    }
    for (uint32_t s = 0; s < m_stages.size(); ++s) {
        std::array<uint32_t, 32>& states = m_stages[s].states;
        states.fill(0);
        states[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        states[D3DTSS_TEXCOORDINDEX] = s;
        states[D3DTSS_ADDRESSU] = states[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        states[D3DTSS_MAGFILTER] = states[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        states[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
    D3DMATRIX identity;
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    m_world = m_view = m_projection = identity;
    m_textureTransforms.fill(identity);
    m_material = D3DMATERIAL8();
    m_transformsDirty = m_lightsDirty = true;
}

// --- resources -------------------------------------------------------------------------------------

HRESULT CDevice8_OGL::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const uint32_t limit = uint32_t(m_info.maxTextureSize);
    if (width == 0 || height == 0 || width > limit || height > limit || levels == 0 ||
        !CDirect3D8_OGL::IsTextureFormatSupported(m_info, format) ||
        ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || IsCompressed(format))))
        return D3DERR_INVALIDCALL;
    uint32_t chain = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
        ++chain;
    *texture = new CTexture8_OGL(this, width, height, std::min(levels, chain), usage, format, pool);
    return D3D_OK;
}

HRESULT CDevice8_OGL::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                         IDirect3DVertexBuffer8** buffer)
{
    if (!buffer || length == 0 || length > (1u << 30))
        return D3DERR_INVALIDCALL;
    *buffer = new CVertexBuffer8_OGL(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT CDevice8_OGL::CreateIndexBuffer(uint32_t length, uint32_t, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DIndexBuffer8** buffer)
{
    if (!buffer || length == 0 || length > (1u << 30) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new CIndexBuffer8_OGL(this, length, format, pool);
    return D3D_OK;
}

HRESULT CDevice8_OGL::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                                IDirect3DSurface8** surface)
{
    if (!surface || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    // The window's own depth and stencil buffer serves every target.
    *surface = new CSurface8_OGL(this, CSurface8_OGL::DepthStencil, width, height, format);
    return D3D_OK;
}

HRESULT CDevice8_OGL::CreateImageSurface(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface8** surface)
{
    CPixelFormat pixels;
    if (!surface || width == 0 || height == 0 || width > 16384 || height > 16384 || !GetPixelFormat(format, pixels))
        return D3DERR_INVALIDCALL;
    *surface = new CSurface8_OGL(this, CSurface8_OGL::Image, width, height, format);
    return D3D_OK;
}

// --- the cursor --------------------------------------------------------------------------------------------

HRESULT CDevice8_OGL::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDirect3DSurface8* image)
{
    auto* surface = dynamic_cast<CSurface8_OGL*>(image);
    if (!surface || surface->GetKind() != CSurface8_OGL::Image || surface->GetFormat() != D3DFMT_A8R8G8B8 ||
        hotSpotX >= surface->GetWidth() || hotSpotY >= surface->GetHeight())
        return D3DERR_INVALIDCALL;
    const auto* pixels = reinterpret_cast<const uint32_t*>(surface->GetMemory().data());
    return m_window->SetImageCursor(pixels, int(surface->GetWidth()), int(surface->GetHeight()), int(hotSpotX),
                                    int(hotSpotY))
        ? D3D_OK
        : D3DERR_INVALIDCALL;
}

void CDevice8_OGL::SetCursorPosition(int32_t, int32_t, uint32_t)
{
    // The system draws the image at the pointer, which it moves itself.
}

int32_t CDevice8_OGL::ShowCursor(int32_t show)
{
    const bool previous = m_cursorShown;
    m_cursorShown = show != 0;
    m_window->ShowImageCursor(m_cursorShown);
    return previous ? 1 : 0;
}

} // namespace Engine::Graphics::D3D8
