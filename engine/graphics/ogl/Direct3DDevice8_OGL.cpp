// The translation's device: render and stage states, transforms and lights
// given to OpenGL at each draw, client-array draws, clears, copies and the
// present with its rectangles.
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics::D3D8 {

namespace {

float FloatBits(uint32_t value)
{
    float out = 0;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

uint32_t BitsOf(float value)
{
    uint32_t out = 0;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

void UnpackColor(D3DCOLOR color, GLfloat out[4])
{
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
    out[3] = float(color >> 24) / 255.0f;
}

GLenum MapCompare(uint32_t compare)
{
    return compare >= D3DCMP_NEVER && compare <= D3DCMP_ALWAYS ? GLenum(GL_NEVER + (compare - D3DCMP_NEVER))
                                                               : GLenum(GL_ALWAYS);
}

GLenum MapBlend(uint32_t factor, bool source)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default: // values the device does not know act as its defaults
        return source ? GL_ONE : GL_ZERO;
    }
}

GLenum MapStencilOp(uint32_t op, bool wrap)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    case D3DSTENCILOP_DECR:
        return wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    default:
        return GL_KEEP;
    }
}

// Vertices of count primitives of the type; 0 for an unknown type.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives, GLenum& mode)
{
    switch (type) {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        return primitives;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        return primitives * 2;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        return primitives + 2;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        return primitives + 2;
    default:
        return 0;
    }
}

// Bytes of the vertex parts before the texture coordinates.
struct SVertexLayout
{
    bool pretransformed = false;
    int normal = -1, diffuse = -1, specular = -1, texCoords = 0, texCoordSets = 0;
};

SVertexLayout Layout(uint32_t fvf)
{
    SVertexLayout layout;
    int offset = 0;
    if ((fvf & 0xE) == D3DFVF_XYZRHW) {
        layout.pretransformed = true;
        offset = 16;
    } else {
        offset = 12;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = offset;
        offset += 4;
    }
    layout.texCoords = offset;
    layout.texCoordSets = int((fvf >> 8) & 0xF);
    return layout;
}

template <class T> void SetReference(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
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
    for (GLuint* name : {&m_presentTexture, &m_savedCorner})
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

HRESULT CDevice8_OGL::TestCooperativeLevel()
{
    // A minimised full-screen window has lost its device; once restored it
    // waits for the reset.
    if (!m_parameters.Windowed && m_window->IsMinimized())
        m_lost = true;
    else if (m_lost)
        return D3DERR_DEVICENOTRESET;
    return m_lost ? D3DERR_DEVICELOST : D3D_OK;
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
    if (TestCooperativeLevel() == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    m_parameters = *parameters;
    m_lost = false;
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
    m_keptWidth = m_keptHeight = 0; // a frame of the old mode is not shown again
    m_backBufferFresh = false;
    m_backBufferShown = false;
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

// --- render states ----------------------------------------------------------------------------

HRESULT CDevice8_OGL::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (state >= m_renderStates.size())
        return D3DERR_INVALIDCALL;
    m_renderStates[state] = value;
    ApplyRenderState(state);
    return D3D_OK;
}

void CDevice8_OGL::ApplyRenderState(D3DRENDERSTATETYPE state)
{
    const auto& rs = m_renderStates;
    const uint32_t value = rs[state];
    auto toggle = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    switch (state) {
    case D3DRS_ZENABLE:
        toggle(GL_DEPTH_TEST, value != 0);
        break;
    case D3DRS_ZWRITEENABLE:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(MapCompare(value));
        break;
    case D3DRS_SHADEMODE:
        glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case D3DRS_ALPHATESTENABLE:
        toggle(GL_ALPHA_TEST, value != 0);
        break;
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
        glAlphaFunc(MapCompare(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        glBlendFunc(MapBlend(rs[D3DRS_SRCBLEND], true), MapBlend(rs[D3DRS_DESTBLEND], false));
        break;
    case D3DRS_ALPHABLENDENABLE:
        toggle(GL_BLEND, value != 0);
        break;
    case D3DRS_CULLMODE:
        m_targetDirty = true; // which GL face it is depends on the target
        break;
    case D3DRS_DITHERENABLE:
        toggle(GL_DITHER, value != 0);
        break;
    case D3DRS_FOGCOLOR: {
        GLfloat color[4];
        UnpackColor(value, color);
        glFogfv(GL_FOG_COLOR, color);
        break;
    }
    case D3DRS_FOGSTART:
        glFogf(GL_FOG_START, FloatBits(value));
        break;
    case D3DRS_FOGEND:
        glFogf(GL_FOG_END, FloatBits(value));
        break;
    case D3DRS_FOGDENSITY:
        glFogf(GL_FOG_DENSITY, FloatBits(value));
        break;
    case D3DRS_FOGVERTEXMODE:
        if (value == D3DFOG_LINEAR || value == D3DFOG_EXP || value == D3DFOG_EXP2)
            glFogi(GL_FOG_MODE, value == D3DFOG_LINEAR ? GL_LINEAR : value == D3DFOG_EXP ? GL_EXP : GL_EXP2);
        break;
    case D3DRS_STENCILENABLE:
        toggle(GL_STENCIL_TEST, value != 0);
        break;
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
        glStencilFunc(MapCompare(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        break;
    case D3DRS_STENCILWRITEMASK:
        glStencilMask(value);
        break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
        glStencilOp(MapStencilOp(rs[D3DRS_STENCILFAIL], m_info.stencilWrap),
                    MapStencilOp(rs[D3DRS_STENCILZFAIL], m_info.stencilWrap),
                    MapStencilOp(rs[D3DRS_STENCILPASS], m_info.stencilWrap));
        break;
    case D3DRS_AMBIENT: {
        GLfloat color[4];
        UnpackColor(value, color);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
        break;
    }
    case D3DRS_LOCALVIEWER:
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value ? 1 : 0);
        break;
    case D3DRS_NORMALIZENORMALS:
        toggle(GL_NORMALIZE, value != 0);
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE, value & 4 ? GL_TRUE : GL_FALSE,
                    value & 8 ? GL_TRUE : GL_FALSE);
        break;
    default: // lighting, fog switch, material sources, specular: at each draw
        break;
    }
}

HRESULT CDevice8_OGL::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    if (stage >= m_stages.size() || type >= m_stages[stage].states.size())
        return D3DERR_INVALIDCALL;
    m_stages[stage].states[type] = value;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= m_stages.size())
        return D3DERR_INVALIDCALL;
    auto* ours = dynamic_cast<CTexture8_OGL*>(texture);
    if (texture && !ours)
        return D3DERR_INVALIDCALL;
    SetReference(m_stages[stage].texture, ours);
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD)
        m_world = *matrix;
    else if (state == D3DTS_VIEW)
        m_view = *matrix, m_lightsDirty = true;
    else if (state == D3DTS_PROJECTION)
        m_projection = *matrix;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8)
        m_textureTransforms[state - D3DTS_TEXTURE0] = *matrix;
    else
        return D3DERR_INVALIDCALL;
    m_transformsDirty = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    m_targetDirty = m_transformsDirty = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_material = *material;
    m_lightsDirty = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetLight(uint32_t index, const D3DLIGHT8* light)
{
    if (!light)
        return D3DERR_INVALIDCALL;
    for (auto& [i, l] : m_lights)
        if (i == index) {
            l = *light;
            m_lightsDirty = true;
            return D3D_OK;
        }
    m_lights.emplace_back(index, *light);
    m_lightsDirty = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::LightEnable(uint32_t index, int32_t enable)
{
    if (enable)
        m_enabledLights.insert(index);
    else
        m_enabledLights.erase(index);
    m_lightsDirty = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetVertexShader(uint32_t fvf)
{
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer8* buffer, uint32_t stride)
{
    auto* ours = dynamic_cast<CVertexBuffer8_OGL*>(buffer);
    if (stream != 0 || (buffer && !ours))
        return D3DERR_INVALIDCALL;
    SetReference(m_stream, ours);
    m_stride = stride;
    return D3D_OK;
}

HRESULT CDevice8_OGL::SetIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex)
{
    auto* ours = dynamic_cast<CIndexBuffer8_OGL*>(buffer);
    if (buffer && !ours)
        return D3DERR_INVALIDCALL;
    SetReference(m_indices, ours);
    m_baseVertex = baseVertex;
    return D3D_OK;
}

// --- targets ------------------------------------------------------------------------------------

int CDevice8_OGL::GetTargetHeight() const
{
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    return height > 0 ? height : int(m_parameters.BackBufferHeight);
}

bool CDevice8_OGL::IsTargetFlipped() const
{
    return !m_target || m_target->GetKind() == CSurface8_OGL::BackBuffer;
}

void CDevice8_OGL::GLRect(int left, int top, int right, int bottom, GLint out[4]) const
{
    out[0] = left;
    out[1] = IsTargetFlipped() ? GetTargetHeight() - bottom : top;
    out[2] = right - left;
    out[3] = bottom - top;
}

void CDevice8_OGL::ApplyTarget()
{
    if (!m_targetDirty)
        return;
    m_targetDirty = false;
    const D3DVIEWPORT8& v = m_viewport;
    GLint rect[4];
    GLRect(int(v.X), int(v.Y), int(v.X + v.Width), int(v.Y + v.Height), rect);
    glViewport(rect[0], rect[1], rect[2], rect[3]);
    glDepthRange(v.MinZ, v.MaxZ);
    // The device culls by the winding on its screen; a texture target is
    // drawn upside down, which turns every winding over.
    const uint32_t cull = m_renderStates[D3DRS_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        const bool culledIsFront = (cull == D3DCULL_CCW) == IsTargetFlipped();
        glCullFace(culledIsFront ? GL_FRONT : GL_BACK);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

HRESULT CDevice8_OGL::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CDevice8_OGL::GetRenderTarget(IDirect3DSurface8** target)
{
    if (!target || !m_target)
        return D3DERR_INVALIDCALL;
    m_target->AddRef();
    *target = m_target;
    return D3D_OK;
}

HRESULT CDevice8_OGL::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (!m_depthTarget)
        return D3DERR_NOTFOUND;
    m_depthTarget->AddRef();
    *surface = m_depthTarget;
    return D3D_OK;
}

GLuint CDevice8_OGL::CopyToScratch(GLuint& name, int& size, int x, int y, int width, int height)
{
    const int needed = CHardwareTexture_OGL::NextPowerOfTwo(std::max(width, height));
    glPushAttrib(GL_TEXTURE_BIT);
    if (name == 0)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (size < needed) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, needed, needed, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        size = needed;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    glPopAttrib();
    return name;
}

void CDevice8_OGL::BlitTexture(GLuint texture, int textureWidth, int textureHeight, int width, int height,
                               const GLint rect[4], GLint filter)
{
    int clientWidth = 0, clientHeight = 0;
    m_window->GetClientSize(clientWidth, clientHeight);
    const int window[4] = {rect[0], rect[1], rect[2], rect[3]};
    DrawTextureToWindow(m_gl, m_info.textureUnits, texture, float(width) / float(textureWidth),
                        float(height) / float(textureHeight), clientWidth, clientHeight, window, filter);
    // The texture's own sampler states changed behind the cache.
    for (CDeviceChild_OGL* child : m_children)
        if (auto* ours = dynamic_cast<CTexture8_OGL*>(child); ours && ours->GetName() == texture)
            ours->applied = CTexture8_OGL::SSampler();
}

void CDevice8_OGL::LeaveTextureTarget()
{
    if (!m_target || m_target->GetKind() != CSurface8_OGL::TextureLevel)
        return;
    CTexture8_OGL* texture = m_target->GetTexture();
    const int width = std::min(int(m_target->GetWidth()), m_savedWidth);
    const int height = std::min(int(m_target->GetHeight()), m_savedHeight);
    if (width > 0 && height > 0) {
        // The corner holds the target's rows top down, as the texture does.
        glPushAttrib(GL_TEXTURE_BIT);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        glCopyTexSubImage2D(GL_TEXTURE_2D, GLint(m_target->GetLevel()), 0, 0, 0, 0, width, height);
        glPopAttrib();
        const GLint corner[4] = {0, 0, m_savedWidth, m_savedHeight};
        BlitTexture(m_savedCorner, m_savedCornerSize, m_savedCornerSize, m_savedWidth, m_savedHeight, corner,
                    GL_NEAREST);
    }
    m_savedWidth = m_savedHeight = 0;
}

HRESULT CDevice8_OGL::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    auto* next = dynamic_cast<CSurface8_OGL*>(target);
    auto* depth = dynamic_cast<CSurface8_OGL*>(depthStencil);
    if ((target && !next) || (depthStencil && !depth))
        return D3DERR_INVALIDCALL;
    if (next && next->GetKind() == CSurface8_OGL::TextureLevel &&
        (!next->GetTexture()->IsRenderTarget() || next->GetLevel() != 0))
        return D3DERR_INVALIDCALL;
    if (next && next->GetKind() != CSurface8_OGL::TextureLevel && next->GetKind() != CSurface8_OGL::BackBuffer)
        return D3DERR_INVALIDCALL;
    SetReference(m_depthTarget, depth);
    if (!next || next == m_target)
        return D3D_OK;
    LeaveTextureTarget();
    if (next->GetKind() == CSurface8_OGL::TextureLevel) {
        // The corner of the back buffer the target draws into is kept aside,
        // and the target's image put there to draw on.
        int clientWidth = 0, clientHeight = 0;
        m_window->GetClientSize(clientWidth, clientHeight);
        m_savedWidth = std::min(int(next->GetWidth()), clientWidth);
        m_savedHeight = std::min(int(next->GetHeight()), clientHeight);
        if (m_savedWidth > 0 && m_savedHeight > 0) {
            CopyToScratch(m_savedCorner, m_savedCornerSize, 0, 0, m_savedWidth, m_savedHeight);
            CTexture8_OGL* texture = next->GetTexture();
            const GLint corner[4] = {0, 0, m_savedWidth, m_savedHeight};
            BlitTexture(texture->GetName(), int(texture->GetWidth()), int(texture->GetHeight()), m_savedWidth,
                        m_savedHeight, corner, GL_NEAREST);
        }
    }
    SetReference(m_target, next);
    m_viewport = D3DVIEWPORT8();
    m_viewport.Width = next->GetWidth();
    m_viewport.Height = next->GetHeight();
    m_targetDirty = m_transformsDirty = true;
    return D3D_OK;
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

void CDevice8_OGL::ReadBackBuffer(const RECT& rect, std::vector<uint32_t>& pixels)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(rect.left, GetTargetHeight() - rect.bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    // OpenGL's rows run bottom to top.
    pixels.resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + size_t(height - 1 - y) * size_t(width), size_t(width),
                    pixels.data() + size_t(y) * size_t(width));
}

HRESULT CDevice8_OGL::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                                IDirect3DSurface8* destination, const POINT* destinationPoints)
{
    auto* from = dynamic_cast<CSurface8_OGL*>(source);
    auto* to = dynamic_cast<CSurface8_OGL*>(destination);
    if (!from || !to || from == to)
        return D3DERR_INVALIDCALL;
    const bool fromBackBuffer = from->GetKind() == CSurface8_OGL::BackBuffer;
    const bool fromMemory = from->GetKind() == CSurface8_OGL::Image ||
        (from->GetKind() == CSurface8_OGL::TextureLevel && !from->GetTexture()->IsRenderTarget());
    const bool toTexture = to->GetKind() == CSurface8_OGL::TextureLevel;
    if ((!fromBackBuffer && !fromMemory) || (!toTexture && to->GetKind() != CSurface8_OGL::Image))
        return D3DERR_INVALIDCALL;
    CPixelFormat sourceFormat, destinationFormat;
    if (!GetPixelFormat(from->GetFormat(), sourceFormat) || !GetPixelFormat(to->GetFormat(), destinationFormat) ||
        !sourceFormat.IsPlain() || !destinationFormat.IsPlain())
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, int32_t(from->GetWidth()), int32_t(from->GetHeight())};
    const POINT origin{0, 0};
    if (!sourceRects)
        count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const RECT& r = sourceRects ? sourceRects[i] : whole;
        const POINT& p = destinationPoints ? destinationPoints[i] : (sourceRects ? POINT{r.left, r.top} : origin);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (r.left < 0 || r.top < 0 || width <= 0 || height <= 0 || r.right > whole.right || r.bottom > whole.bottom ||
            p.x < 0 || p.y < 0 || uint32_t(p.x + width) > to->GetWidth() || uint32_t(p.y + height) > to->GetHeight())
            return D3DERR_INVALIDCALL;
        std::vector<uint32_t> pixels;
        if (fromBackBuffer) {
            if (!IsTargetFlipped())
                return D3DERR_INVALIDCALL; // a texture target covers its corner
            ReadBackBuffer(r, pixels);
        } else {
            CLevelBytes scratch;
            const uint8_t* memory = nullptr;
            size_t size = 0;
            if (from->GetKind() == CSurface8_OGL::Image) {
                memory = from->GetMemory().data();
                size = from->GetMemory().size();
            } else if (const CLevelBytes* level = from->GetTexture()->ReadLevel(from->GetLevel(), scratch)) {
                memory = level->data();
                size = level->size();
            } else {
                return D3DERR_INVALIDCALL;
            }
            int32_t pitch = 0;
            LevelSize(from->GetFormat(), from->GetWidth(), 1, &pitch);
            const size_t offset = size_t(r.top) * size_t(pitch) + size_t(r.left) * BytesPerPixel(from->GetFormat());
            pixels.resize(size_t(width) * size_t(height));
            ConvertPixels(width, height, sourceFormat, memory + offset, size - offset, pitch, PixelFormatA8R8G8B8,
                          pixels.data(), pixels.size() * 4, width * 4, 0, 0);
        }
        if (toTexture) {
            to->GetTexture()->WritePixels(to->GetLevel(), p.x, p.y, width, height, pixels.data());
        } else {
            int32_t pitch = 0;
            LevelSize(to->GetFormat(), to->GetWidth(), 1, &pitch);
            std::vector<uint8_t>& memory = to->GetMemory();
            const size_t offset = size_t(p.y) * size_t(pitch) + size_t(p.x) * BytesPerPixel(to->GetFormat());
            ConvertPixels(width, height, PixelFormatA8R8G8B8, pixels.data(), pixels.size() * 4, width * 4,
                          destinationFormat, memory.data() + offset, memory.size() - offset, pitch, 0, 0);
        }
    }
    return D3D_OK;
}

// --- frames --------------------------------------------------------------------------------------------

HRESULT CDevice8_OGL::BeginScene()
{
    m_backBufferFresh = true;
    return D3D_OK;
}

HRESULT CDevice8_OGL::EndScene()
{
    return D3D_OK;
}

HRESULT CDevice8_OGL::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                            uint32_t stencil)
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return D3DERR_INVALIDCALL;
    m_backBufferFresh = true;
    // The device clears its viewport, or the parts of the rectangles inside it.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    GLfloat c[4];
    UnpackColor(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    glEnable(GL_SCISSOR_TEST);
    const D3DVIEWPORT8& v = m_viewport;
    const RECT viewport{int32_t(v.X), int32_t(v.Y), int32_t(v.X + v.Width), int32_t(v.Y + v.Height)};
    if (!rects)
        count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        RECT r = rects ? rects[i] : viewport;
        r.left = std::max(r.left, viewport.left), r.top = std::max(r.top, viewport.top);
        r.right = std::min(r.right, viewport.right), r.bottom = std::min(r.bottom, viewport.bottom);
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        GLint gl[4];
        GLRect(r.left, r.top, r.right, r.bottom, gl);
        glScissor(gl[0], gl[1], gl[2], gl[3]);
        glClear(mask);
    }
    glPopAttrib();
    return D3D_OK;
}

HRESULT CDevice8_OGL::Present(const RECT* source, const RECT* destination, void*, const void*)
{
    if (TestCooperativeLevel() != D3D_OK)
        return D3DERR_DEVICELOST;
    int clientWidth = 0, clientHeight = 0;
    m_window->GetClientSize(clientWidth, clientHeight);
    const RECT whole{0, 0, int32_t(m_parameters.BackBufferWidth), int32_t(m_parameters.BackBufferHeight)};
    const RECT from = source ? *source : whole;
    const RECT to = destination ? *destination : RECT{0, 0, clientWidth, clientHeight};
    const int width = from.right - from.left, height = from.bottom - from.top;
    const bool same = from.left == to.left && from.top == to.top && width == to.right - to.left &&
        height == to.bottom - to.top && from.left == 0 && from.top == 0 &&
        (source != nullptr || (width == clientWidth && height == clientHeight));
    if (width <= 0 || height <= 0) {
        m_context->SwapBuffers();
        return D3D_OK;
    }
    // A part of the back buffer shown in its own place (what changed).
    const bool part = source && destination && from.left == to.left && from.top == to.top && from.right == to.right &&
        from.bottom == to.bottom && from.left >= 0 && from.top >= 0 && from.right <= whole.right &&
        from.bottom <= whole.bottom;
    if (m_path.presentWithoutSwap && (same || part)) {
        // The back buffer is the picture and stays as it is: nothing to
        // copy, and a re-present shows the same frame again.
        if (m_backBufferFresh)
            m_backBufferShown = true;
        m_backBufferFresh = false;
        m_keptWidth = m_keptHeight = 0; // the scaled path's copy is stale from now on
        if (m_backBufferShown && !m_context->PresentWithoutSwap(from.left, clientHeight - from.bottom, width, height)) {
            m_context->SwapBuffers();
            m_backBufferShown = false;
        }
        return D3D_OK;
    }
    m_backBufferShown = false;
    // The source rectangle of the last frame drawn is kept: presenting again
    // without drawing (the window uncovered while the game is idle) shows
    // that picture, not what a scaled present or the swap left behind.
    if (m_backBufferFresh && IsTargetFlipped()) {
        CopyToScratch(m_presentTexture, m_presentTextureSize, from.left, clientHeight - from.bottom, width, height);
        m_keptWidth = width;
        m_keptHeight = height;
    } else if (m_keptWidth != width || m_keptHeight != height) {
        m_context->SwapBuffers(); // nothing kept of that size to show
        return D3D_OK;
    }
    const bool fresh = m_backBufferFresh;
    m_backBufferFresh = false;
    if (!same || !fresh) {
        // The kept picture scaled into the destination, black around it.
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        const GLint rect[4] = {to.left, clientHeight - to.bottom, to.right - to.left, to.bottom - to.top};
        BlitTexture(m_presentTexture, m_presentTextureSize, m_presentTextureSize, width, height, rect,
                    same ? GL_NEAREST : GL_LINEAR);
    }
    m_context->SwapBuffers();
    return D3D_OK;
}

// --- drawing -----------------------------------------------------------------------------------------------

void CDevice8_OGL::ApplyTransforms(bool pretransformed)
{
    if (!m_transformsDirty && m_appliedPretransformed == int(pretransformed))
        return;
    m_transformsDirty = false;
    m_appliedPretransformed = int(pretransformed);
    const D3DVIEWPORT8& v = m_viewport;
    const bool flipped = IsTargetFlipped();
    glMatrixMode(GL_PROJECTION);
    if (pretransformed) {
        // Screen positions with pixel centres at whole numbers; z from 0 to 1.
        const double left = double(v.X) - 0.5, right = left + double(v.Width);
        const double top = double(v.Y) - 0.5, bottom = top + double(v.Height);
        glLoadIdentity();
        if (flipped)
            glOrtho(left, right, bottom, top, 0, -1);
        else
            glOrtho(left, right, top, bottom, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    // The device's clip space into OpenGL's: half a pixel across to the
    // device's pixel centres, y the other way up for a texture target, and
    // z from 0..1 to -1..1. Row-vector matrices read as column-major ones are
    // the transposes OpenGL needs.
    const float w = v.Width ? float(v.Width) : 1.0f, h = v.Height ? float(v.Height) : 1.0f;
    const GLfloat adjust[16] = {1, 0, 0, 0, 0,     flipped ? 1.0f : -1.0f,   0,  0,
                                0, 0, 2, 0, 1 / w, flipped ? -1 / h : 1 / h, -1, 1};
    glLoadMatrixf(adjust);
    glMultMatrixf(&m_projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&m_view.m[0][0]);
    glMultMatrixf(&m_world.m[0][0]);
}

void CDevice8_OGL::ApplyLighting(bool pretransformed, bool vertexColors)
{
    const auto& rs = m_renderStates;
    const bool lighting = rs[D3DRS_LIGHTING] && !pretransformed;
    const bool fog = rs[D3DRS_FOGENABLE] && !pretransformed && rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE;
    fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
    if (!lighting) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        if (!vertexColors)
            glColor4f(1, 1, 1, 1);
        return;
    }
    glEnable(GL_LIGHTING);
    if (m_lightsDirty) {
        m_lightsDirty = false;
        // Positions and directions are given in world space: under the view.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&m_view.m[0][0]);
        m_transformsDirty = true;
        GLint maxLights = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
        for (GLint i = 0; i < maxLights; ++i)
            glDisable(GLenum(GL_LIGHT0 + i));
        for (const auto& [index, light] : m_lights) {
            if (GLint(index) >= maxLights || !m_enabledLights.count(index))
                continue;
            const GLenum id = GLenum(GL_LIGHT0 + index);
            const D3DCOLORVALUE* colors[3] = {&light.Ambient, &light.Diffuse, &light.Specular};
            const GLenum names[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
            for (int c = 0; c < 3; ++c) {
                const GLfloat value[4] = {colors[c]->r, colors[c]->g, colors[c]->b, colors[c]->a};
                glLightfv(id, names[c], value);
            }
            if (light.Type == D3DLIGHT_DIRECTIONAL) {
                const GLfloat towards[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0};
                glLightfv(id, GL_POSITION, towards);
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            } else {
                const GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1};
                glLightfv(id, GL_POSITION, position);
                const GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                const float cutoff = light.Phi * 0.5f * 57.29578f;
                glLightf(id, GL_SPOT_CUTOFF, light.Type == D3DLIGHT_SPOT ? std::clamp(cutoff, 0.0f, 90.0f) : 180.0f);
                glLightf(id, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
            }
            glLightf(id, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, light.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
            glEnable(id);
        }
        const D3DMATERIAL8& m = m_material;
        const D3DCOLORVALUE* colors[4] = {&m.Ambient, &m.Diffuse, &m.Specular, &m.Emissive};
        const GLenum names[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
        for (int c = 0; c < 4; ++c) {
            const GLfloat value[4] = {colors[c]->r, colors[c]->g, colors[c]->b, colors[c]->a};
            glMaterialfv(GL_FRONT_AND_BACK, names[c], value);
        }
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    }
    // The vertex colour feeds the material's parts that take COLOR1.
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum mode = 0;
    if (diffuse && ambient)
        mode = GL_AMBIENT_AND_DIFFUSE;
    else if (diffuse)
        mode = GL_DIFFUSE;
    else if (ambient)
        mode = GL_AMBIENT;
    else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
        mode = GL_EMISSION;
    else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
        mode = GL_SPECULAR;
    if (rs[D3DRS_COLORVERTEX] && vertexColors && mode != 0) {
        glColorMaterial(GL_FRONT_AND_BACK, mode);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
}

void CDevice8_OGL::ApplySampler(uint32_t stage, CTexture8_OGL& texture)
{
    const std::array<uint32_t, 32>& s = m_stages[stage].states;
    const bool mips = texture.GetLevelCount() > 1 && s[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
    const bool linearMin = s[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mips)
        minFilter = s[D3DTSS_MIPFILTER] == D3DTEXF_POINT
            ? (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
            : (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
    const GLint magFilter = s[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    auto wrap = [this](uint32_t address) -> GLint {
        if (address == D3DTADDRESS_CLAMP)
            return GL_CLAMP_TO_EDGE;
        if (address == D3DTADDRESS_MIRROR && m_info.mirroredRepeat)
            return GL_MIRRORED_REPEAT_ARB;
        return address > D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    };
    CTexture8_OGL::SSampler& applied = texture.applied;
    const GLint wrapS = wrap(s[D3DTSS_ADDRESSU]), wrapT = wrap(s[D3DTSS_ADDRESSV]);
    if (applied.minFilter != minFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, applied.minFilter = minFilter);
    if (applied.magFilter != magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, applied.magFilter = magFilter);
    if (applied.wrapS != wrapS)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, applied.wrapS = wrapS);
    if (applied.wrapT != wrapT)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, applied.wrapT = wrapT);
}

void CDevice8_OGL::ApplyCombiner(uint32_t stage)
{
    const std::array<uint32_t, 32>& s = m_stages[stage].states;
    // Stage 0's current colour is the vertex colour.
    auto arg = [stage](uint32_t a) { return stage == 0 && (a & 0xF) == D3DTA_CURRENT ? D3DTA_DIFFUSE : a & 0xF; };
    auto modulates = [&](D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE a1, D3DTEXTURESTAGESTATETYPE a2) {
        const uint32_t x = arg(s[a1]), y = arg(s[a2]);
        return s[op] == D3DTOP_MODULATE &&
            ((x == D3DTA_TEXTURE && y == D3DTA_DIFFUSE) || (x == D3DTA_DIFFUSE && y == D3DTA_TEXTURE));
    };
    auto selectsTexture = [&](D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE a1, D3DTEXTURESTAGESTATETYPE a2) {
        return (s[op] == D3DTOP_SELECTARG1 && arg(s[a1]) == D3DTA_TEXTURE) ||
            (s[op] == D3DTOP_SELECTARG2 && arg(s[a2]) == D3DTA_TEXTURE);
    };
    const bool colorModulates = modulates(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2);
    const bool alphaModulates = modulates(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2);
    // Modulating by opaque white gives the texel itself: replacing draws the
    // same picture, and a software rasteriser shades it measurably faster.
    const bool white = stage == 0 && m_whiteDiffuse;
    if ((selectsTexture(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2) || (white && colorModulates)) &&
        (selectsTexture(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2) || (white && alphaModulates))) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        if (stage == 0)
            m_texelOnly = true;
        return;
    }
    if (colorModulates && alphaModulates) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    if (!m_info.combine) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    GLfloat factor[4];
    UnpackColor(m_renderStates[D3DRS_TEXTUREFACTOR], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    auto source = [&](uint32_t a) -> GLint {
        switch (arg(a)) {
        case D3DTA_TEXTURE:
            return GL_TEXTURE;
        case D3DTA_TFACTOR:
            return GL_CONSTANT_ARB;
        case D3DTA_CURRENT:
            return GL_PREVIOUS_ARB;
        default:
            return GL_PRIMARY_COLOR_ARB;
        }
    };
    struct SChannel
    {
        D3DTEXTURESTAGESTATETYPE op, a1, a2;
        GLenum combine, source0, source1, source2, operand0, operand1, operand2, scale;
        GLint operand;
    };
    const SChannel channels[2] = {
        {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, GL_COMBINE_RGB_ARB, GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB,
         GL_SOURCE2_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_OPERAND2_RGB_ARB, GL_RGB_SCALE_ARB,
         GL_SRC_COLOR},
        {D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, GL_COMBINE_ALPHA_ARB, GL_SOURCE0_ALPHA_ARB,
         GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB,
         GL_OPERAND2_ALPHA_ARB, GL_ALPHA_SCALE, GL_SRC_ALPHA},
    };
    for (const SChannel& c : channels) {
        GLint combine = GL_MODULATE, first = source(s[c.a1]), second = source(s[c.a2]), third = GL_PREVIOUS_ARB;
        GLfloat scale = 1.0f;
        switch (s[c.op]) {
        case D3DTOP_DISABLE:
        case D3DTOP_SELECTARG1:
            combine = GL_REPLACE;
            break;
        case D3DTOP_SELECTARG2:
            combine = GL_REPLACE;
            first = second;
            break;
        case D3DTOP_MODULATE2X:
            scale = 2.0f;
            break;
        case D3DTOP_MODULATE4X:
            scale = 4.0f;
            break;
        case D3DTOP_ADD:
            combine = GL_ADD;
            break;
        case D3DTOP_ADDSIGNED:
            combine = GL_ADD_SIGNED_ARB;
            break;
        case D3DTOP_SUBTRACT:
            combine = GL_SUBTRACT_ARB;
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
            combine = GL_INTERPOLATE_ARB, third = GL_PRIMARY_COLOR_ARB;
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
            combine = GL_INTERPOLATE_ARB, third = GL_TEXTURE;
            break;
        case D3DTOP_BLENDCURRENTALPHA:
            combine = GL_INTERPOLATE_ARB, third = GL_PREVIOUS_ARB;
            break;
        case D3DTOP_DOTPRODUCT3:
            combine = m_info.dot3 && c.combine == GL_COMBINE_RGB_ARB ? GL_DOT3_RGB_ARB : GL_MODULATE;
            break;
        default:
            break;
        }
        glTexEnvi(GL_TEXTURE_ENV, c.combine, combine);
        glTexEnvi(GL_TEXTURE_ENV, c.source0, first);
        glTexEnvi(GL_TEXTURE_ENV, c.source1, second);
        glTexEnvi(GL_TEXTURE_ENV, c.source2, third);
        glTexEnvi(GL_TEXTURE_ENV, c.operand0, c.operand);
        glTexEnvi(GL_TEXTURE_ENV, c.operand1, c.operand);
        glTexEnvi(GL_TEXTURE_ENV, c.operand2, GL_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, c.scale, scale);
    }
}

void CDevice8_OGL::ApplyStages(uint32_t fvf)
{
    const SVertexLayout layout = Layout(fvf);
    bool cascade = true;
    m_texelOnly = false;
    const int units = m_gl.activeTexture ? m_info.textureUnits : 1;
    for (int unit = 0; unit < units; ++unit) {
        SStage& stage = m_stages[size_t(unit)];
        cascade = cascade && stage.states[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        CTexture8_OGL* texture = stage.texture;
        const bool enabled = cascade && texture && texture->GetName() != 0;
        if (enabled && unit > 0)
            m_texelOnly = false; // a later stage changes stage 0's texel
        if (m_gl.activeTexture)
            m_gl.activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
        if (!enabled) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            continue;
        }
        texture->Complete();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        ApplySampler(uint32_t(unit), *texture);
        ApplyCombiner(uint32_t(unit));
        const uint32_t index = stage.states[D3DTSS_TEXCOORDINDEX];
        const uint32_t generator = index & 0xFFFF0000u;
        if (generator != 0 && m_info.cubeMap) {
            const GLint mode =
                generator == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR ? GL_REFLECTION_MAP_ARB : GL_NORMAL_MAP_ARB;
            for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
                glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
            }
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glEnable(GL_TEXTURE_GEN_R);
        } else {
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
        }
        glMatrixMode(GL_TEXTURE);
        const uint32_t transform = stage.states[D3DTSS_TEXTURETRANSFORMFLAGS];
        if (transform == D3DTTFF_DISABLE) {
            glLoadIdentity();
        } else {
            D3DMATRIX m = m_textureTransforms[size_t(unit)];
            // Two coordinates enter the device's transform as (u, v, 1, 0)
            // and OpenGL's as (s, t, 0, 1): rows 2 and 3 trade places.
            if (generator == 0 && transform == D3DTTFF_COUNT2)
                for (int c = 0; c < 4; ++c)
                    std::swap(m.m[2][c], m.m[3][c]);
            glLoadMatrixf(&m.m[0][0]);
        }
        glMatrixMode(GL_MODELVIEW);
        const int set = int(index & 0xFFFF);
        if (generator == 0 && set < layout.texCoordSets) {
            if (m_gl.clientActiveTexture)
                m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            m_enabledArrays |= 16 << unit;
        }
    }
    if (m_gl.activeTexture)
        m_gl.activeTexture(GL_TEXTURE0_ARB);
}

bool CDevice8_OGL::PrepareDraw(uint32_t firstVertex, uint64_t first, uint64_t count, bool quads)
{
    if (!m_stream || m_stride == 0)
        return false;
    const SVertexLayout layout = Layout(m_fvf);
    const int needed = layout.texCoords + layout.texCoordSets * 8;
    if (int(m_stride) < needed)
        return false;
    ApplyTarget();
    m_backBufferFresh = true;
    ApplyLighting(layout.pretransformed, layout.diffuse >= 0);
    ApplyTransforms(layout.pretransformed);
    m_enabledArrays = 0;
    const uint8_t* base = m_stream->GetBytes() + size_t(firstVertex) * m_stride;
    // Without lighting stage 0 sees the vertex colour, white where there is
    // none. Only a software rasteriser gains by knowing it (ApplyCombiner).
    m_whiteDiffuse = m_path.replaceForOpaqueWhite && !(m_renderStates[D3DRS_LIGHTING] && !layout.pretransformed);
    if (m_whiteDiffuse && layout.diffuse >= 0)
        for (uint64_t i = first; i < first + count && m_whiteDiffuse; ++i) {
            uint32_t c;
            std::memcpy(&c, base + i * m_stride + size_t(layout.diffuse), 4);
            m_whiteDiffuse = c == 0xFFFFFFFFu;
        }
    ApplyStages(m_fvf);
    const auto stride = GLsizei(m_stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);
    m_enabledArrays |= 1;
    if (layout.normal >= 0 && !layout.pretransformed) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + layout.normal);
        m_enabledArrays |= 2;
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        if (m_info.bgraColors) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuse);
        } else {
            // Bytes blue, green, red, alpha become red, green, blue, alpha.
            const size_t count = (m_stream->GetLength() - size_t(firstVertex) * m_stride) / m_stride;
            m_colorScratch.resize(count);
            for (size_t i = 0; i < count; ++i) {
                uint32_t c;
                std::memcpy(&c, base + i * m_stride + size_t(layout.diffuse), 4);
                m_colorScratch[i] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
            }
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colorScratch.data());
        }
        m_enabledArrays |= 4;
    }
    const int units = m_gl.activeTexture ? m_info.textureUnits : 1;
    for (int unit = 0; unit < units; ++unit) {
        if (!(m_enabledArrays & (16 << unit)))
            continue;
        const int set = int(m_stages[size_t(unit)].states[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        if (m_gl.clientActiveTexture)
            m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
        glTexCoordPointer(2, GL_FLOAT, stride, base + layout.texCoords + set * 8);
    }
    if (m_gl.clientActiveTexture)
        m_gl.clientActiveTexture(GL_TEXTURE0_ARB);
    // Unit 0 is the active one.
    const uint32_t coordinates = m_stages[0].states[D3DTSS_TEXCOORDINDEX];
    m_texelProgram.Begin(m_texelOnly && m_texelProgram.IsCreated() && quads && (coordinates & 0xFFFF0000u) == 0 &&
                         int(coordinates) < layout.texCoordSets &&
                         CGLTexelProgram::QuadsMapTexelsOneToOne(base, m_stride,
                                                                 size_t(layout.texCoords) + coordinates * 8,
                                                                 int64_t(first), int64_t(count)));
    return true;
}

void CDevice8_OGL::FinishDraw()
{
    m_texelProgram.End();
    for (int unit = 7; unit >= 0; --unit) {
        if (!(m_enabledArrays & (16 << unit)))
            continue;
        if (m_gl.clientActiveTexture)
            m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (m_gl.clientActiveTexture)
        m_gl.clientActiveTexture(GL_TEXTURE0_ARB);
    if (m_enabledArrays & 4)
        glDisableClientState(GL_COLOR_ARRAY);
    if (m_enabledArrays & 2)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (m_enabledArrays & 1)
        glDisableClientState(GL_VERTEX_ARRAY);
    m_enabledArrays = 0;
}

HRESULT CDevice8_OGL::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    GLenum mode = GL_POINTS;
    const uint64_t vertices = VertexCount(type, primitiveCount, mode);
    if (!m_stream || m_stride == 0 || vertices == 0 ||
        uint64_t(startVertex) + vertices > m_stream->GetLength() / m_stride)
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw(startVertex, 0, vertices))
        return D3DERR_INVALIDCALL;
    glDrawArrays(mode, 0, GLsizei(vertices));
    FinishDraw();
    return D3D_OK;
}

HRESULT CDevice8_OGL::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t, uint32_t, uint32_t startIndex,
                                           uint32_t primitiveCount)
{
    GLenum mode = GL_POINTS;
    const uint64_t count = VertexCount(type, primitiveCount, mode);
    if (!m_stream || m_stride == 0 || !m_indices || count == 0 ||
        uint64_t(startIndex) + count > m_indices->GetIndexCount())
        return D3DERR_INVALIDCALL;
    // Indices come from callers' data: one past the vertices after the base
    // would make the driver read outside the buffer.
    const uint64_t total = m_stream->GetLength() / m_stride;
    if (m_baseVertex >= total)
        return D3DERR_INVALIDCALL;
    const uint32_t available = uint32_t(total - m_baseVertex);
    // Quads of the usual pattern go as GL quads, which the driver handles
    // faster than indexed triangles. A flat-shaded GL quad takes its last
    // vertex's colour where the device takes each triangle's first: those
    // stay triangles.
    if (mode == GL_TRIANGLES && startIndex % 6 == 0 && count % 6 == 0 &&
        m_renderStates[D3DRS_SHADEMODE] != D3DSHADE_FLAT &&
        (startIndex + count) / 6 <= m_indices->GetQuadPatternQuads()) {
        const uint64_t firstVertex = startIndex / 6 * 4, vertices = count / 6 * 4;
        if (firstVertex + vertices > available)
            return D3DERR_INVALIDCALL;
        if (!PrepareDraw(m_baseVertex, firstVertex, vertices, true))
            return D3DERR_INVALIDCALL;
        glDrawArrays(GL_QUADS, GLint(firstVertex), GLsizei(vertices));
        FinishDraw();
        return D3D_OK;
    }
    uint32_t smallest = 0, largest = 0;
    m_indices->GetIndexRange(startIndex, uint32_t(count), smallest, largest);
    if (largest >= available)
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw(m_baseVertex, smallest, uint64_t(largest) - smallest + 1))
        return D3DERR_INVALIDCALL;
    const GLenum indexType = m_indices->GetIndexSize() == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const uint8_t* pointer = m_indices->GetBytes() + size_t(startIndex) * size_t(m_indices->GetIndexSize());
    // The exact range: the driver may process every vertex of the one given.
    if (m_gl.drawRangeElements)
        m_gl.drawRangeElements(mode, smallest, largest, GLsizei(count), indexType, pointer);
    else
        glDrawElements(mode, GLsizei(count), indexType, pointer);
    FinishDraw();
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
