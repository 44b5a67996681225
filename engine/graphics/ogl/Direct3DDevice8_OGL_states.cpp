// The translation's device: render and stage states, transforms, lights
// and materials as they are set, and as they are given to OpenGL at each
// draw.
#include "engine/core/MathConstants.h"
#include "engine/graphics/ogl/Device8Support_OGL.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Engine::Graphics::D3D8 {

namespace {

// Float states arrive as the float's bits in a uint32_t. Copying the bytes keeps them where a cast
// would convert the number: 0x3F800000 gives 1.0, not 1065353216.0.
float FloatBits(uint32_t value)
{
    float out = 0;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

// Both APIs list the eight compares in the same order, so the distance from D3DCMP_NEVER carries
// over: D3DCMP_LESSEQUAL is 3 past it and GL_LEQUAL is 3 past GL_NEVER. Zero and values beyond the
// last compare let everything pass.
GLenum MapDeviceCompare(uint32_t compare)
{
    return compare >= D3DCMP_NEVER && compare <= D3DCMP_ALWAYS ? GLenum(GL_NEVER + (compare - D3DCMP_NEVER))
                                                               : GLenum(GL_ALWAYS);
}

// The source flag matters for unknown factors alone: one for the source and zero for the
// destination, which together draw as if blending were off.
GLenum MapDeviceBlend(uint32_t factor, bool source)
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

// Without wrapping support the wrapping steps fall back to the saturating ones: with 8 stencil
// bits, 255 plus one stays 255 instead of becoming 0. Unknown operations keep the stored value.
GLenum MapDeviceStencilOp(uint32_t op, bool wrap)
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

} // namespace

// --- render states ----------------------------------------------------------------------------

HRESULT CDevice8_OGL::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (state >= m_renderStates.size())
        return D3DERR_INVALIDCALL;
    // Stored first, since ApplyRenderState reads the array and is given no value. States without a
    // GL call of their own are just kept here for the draws.
    m_renderStates[state] = value;
    ApplyRenderState(state);
    return D3D_OK;
}

// Sends one stored state to GL at once. Where a GL call takes several device states together, each
// of them leads to that call and the others are read back from the array, so they may be set in
// any order.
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
        glDepthFunc(MapDeviceCompare(value));
        break;
    case D3DRS_SHADEMODE:
        glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case D3DRS_ALPHATESTENABLE:
        toggle(GL_ALPHA_TEST, value != 0);
        break;
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
        // The reference is a byte on the device and a fraction in GL: 128 becomes 128 / 255, about
        // 0.502. Higher bits are dropped.
        glAlphaFunc(MapDeviceCompare(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        glBlendFunc(MapDeviceBlend(rs[D3DRS_SRCBLEND], true), MapDeviceBlend(rs[D3DRS_DESTBLEND], false));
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
        UnpackDeviceColor(value, color);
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
        // D3DFOG_NONE has no GL mode, so the last one stays in place and ApplyLighting turns
        // GL_FOG off instead.
        if (value == D3DFOG_LINEAR || value == D3DFOG_EXP || value == D3DFOG_EXP2)
            glFogi(GL_FOG_MODE, value == D3DFOG_LINEAR ? GL_LINEAR : value == D3DFOG_EXP ? GL_EXP : GL_EXP2);
        break;
    case D3DRS_STENCILENABLE:
        toggle(GL_STENCIL_TEST, value != 0);
        break;
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
        glStencilFunc(MapDeviceCompare(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        break;
    case D3DRS_STENCILWRITEMASK:
        glStencilMask(value);
        break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
        glStencilOp(MapDeviceStencilOp(rs[D3DRS_STENCILFAIL], m_info.stencilWrap),
                    MapDeviceStencilOp(rs[D3DRS_STENCILZFAIL], m_info.stencilWrap),
                    MapDeviceStencilOp(rs[D3DRS_STENCILPASS], m_info.stencilWrap));
        break;
    case D3DRS_AMBIENT: {
        GLfloat color[4];
        UnpackDeviceColor(value, color);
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
        // Bits 0 to 3 stand for red, green, blue and alpha: a value of 7 writes the colours and
        // leaves the target's alpha alone.
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE, value & 4 ? GL_TRUE : GL_FALSE,
                    value & 8 ? GL_TRUE : GL_FALSE);
        break;
    default: // lighting, fog switch, material sources, specular: at each draw
        break;
    }
}

// Stores the value without marking anything dirty; ApplySampler and ApplyCombiner read the stage's
// array afresh each time they run.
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
    // The cast gives null both for a null texture and for an object of another class; testing the
    // argument tells them apart. Null goes on to SetReference, the other is refused with the stage
    // unchanged.
    auto* ours = dynamic_cast<CTexture8_OGL*>(texture);
    if (texture && !ours)
        return D3DERR_INVALIDCALL;
    SetReference(m_stages[stage].texture, ours);
    return D3D_OK;
}

// Keeps the matrix for the draws. A new view also marks the lights, because GL moves their
// positions into eye space with the view in force when they are given. Texture states cover eight
// slots, so D3DTS_TEXTURE0 + 2 lands in slot 2. Any other state is refused before anything is
// marked.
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
    // The transforms go stale too: ApplyTransforms derives its half-pixel shift and its screen
    // projection from the viewport.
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

// Lights are a list searched by index, so indices may have gaps. A known index is overwritten in
// place and a new one appended, which keeps one entry per index. Setting a light does not switch
// it on.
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

// The enabled indices are a set apart from the light list, so a light may be enabled before or
// after it is set. ApplyLighting uses the indices found in both.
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
    // Stream 0 is the one served. Checking before SetReference means a refused call leaves the old
    // buffer with its own stride.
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

// --- at each draw --------------------------------------------------------------------------------------------

void CDevice8_OGL::ApplyTransforms(bool pretransformed)
{
    // GL keeps its matrices between draws, so they are rebuilt only after a change, or when the
    // draw switches between pretransformed and ordinary vertices, which need different
    // projections.
    if (!m_transformsDirty && m_appliedPretransformed == int(pretransformed))
        return;
    m_transformsDirty = false;
    m_appliedPretransformed = int(pretransformed);
    const D3DVIEWPORT8& v = m_viewport;
    // If set, the top of the device's picture goes to GL's upper edge, else to its lower one. Both
    // branches below must follow it alike, or the two kinds of vertices would land mirrored to
    // each other.
    const bool flipped = IsTargetFlipped();
    glMatrixMode(GL_PROJECTION);
    if (pretransformed) {
        // Screen positions with pixel centres at whole numbers; z from 0 to 1.
        const double left = double(v.X) - 0.5, right = left + double(v.Width);
        // A viewport 480 high at Y = 0 spans -0.5 to 479.5, so y = 0 falls on the centre of the
        // first row.
        const double top = double(v.Y) - 0.5, bottom = top + double(v.Height);
        // glOrtho negates z, so a near of 0 and a far of -1 give 2z - 1: depth 0 goes to -1 and
        // depth 1 to 1.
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
    // Written column by column. The shifts sit in the last column, where clip w scales them so
    // that they survive the divide. A pixel is 2 / width across in GL's range, so 1 / width is
    // half of one: 1/640 for a width of 640. Depth becomes 2z minus clip w.
    const GLfloat adjust[16] = {1, 0, 0, 0, 0,     flipped ? 1.0f : -1.0f,   0,  0,
                                0, 0, 2, 0, 1 / w, flipped ? -1 / h : 1 / h, -1, 1};
    // Loaded first and so applied last, to positions the projection has already brought into clip
    // space.
    glLoadMatrixf(adjust);
    glMultMatrixf(&m_projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    // The view goes in before the world for the same reason: a vertex has to meet the world matrix
    // first.
    glLoadMatrixf(&m_view.m[0][0]);
    glMultMatrixf(&m_world.m[0][0]);
}

// Sets fog, lighting and material colours for a draw. It can leave the bare view in the modelview
// matrix, so ApplyTransforms has to run after it; the other way round, the draw would miss its
// world matrix. Pretransformed vertices get neither light nor fog.
void CDevice8_OGL::ApplyLighting(bool pretransformed, bool vertexColors)
{
    const auto& rs = m_renderStates;
    const bool lighting = rs[D3DRS_LIGHTING] && !pretransformed;
    const bool fog = rs[D3DRS_FOGENABLE] && !pretransformed && rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE;
    fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
    // m_lightsDirty keeps its value on this way out, so changes made between unlit draws are sent
    // at the next lit one.
    if (!lighting) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        // Otherwise GL would paint with whatever colour was current last; white leaves a modulated
        // texture as it is.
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
        // The world matrix is gone from the modelview now, and this makes ApplyTransforms put it
        // back.
        m_transformsDirty = true;
        GLint maxLights = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
        // All off first, so that a light disabled since the last pass, or skipped below, does not
        // stay on.
        for (GLint i = 0; i < maxLights; ++i)
            glDisable(GLenum(GL_LIGHT0 + i));
        for (const auto& [index, light] : m_lights) {
            // The device's index is used as GL's light number, so with 8 GL lights index 7 is the
            // last that can shine.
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
                // GL wants the direction towards the light, the device gives the way it travels:
                // light falling along (0, -1, 0) is placed at (0, 1, 0, 0). The zero w puts it at
                // infinity, where GL applies no attenuation.
                const GLfloat towards[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0};
                glLightfv(id, GL_POSITION, towards);
                // 180 means no cone. It has to be restated because the same GL light may have been
                // a spot before.
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            } else {
                const GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1};
                glLightfv(id, GL_POSITION, position);
                const GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                // Phi is the whole cone in radians and GL takes half of it in degrees: pi / 2
                // gives 45.
                const float cutoff = light.Phi * 0.5f * kRadiansToDegrees;
                // GL accepts 0 to 90 or exactly 180 and rejects anything else, leaving the old
                // cutoff in force.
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
        // GL rejects shininess outside 0 to 128, as it does the spot exponent above.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    }
    // The vertex colour feeds the material's parts that take COLOR1.
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    // GL tracks one mode at a time and pairs only ambient with diffuse. Those two come first;
    // emissive, then specular, gets the vertex colour when neither of them asks for it.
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
        // The mode is chosen before enabling, because tracking starts at once and would write the
        // current colour into the parts an older mode names.
        glColorMaterial(GL_FRONT_AND_BACK, mode);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
}

// Gives the stage's filters and address modes to the texture, which must be bound on the active
// unit, since in GL these settings belong to the texture object. texture.applied mirrors them to
// spare repeated calls; code that changes them elsewhere must keep it in step, or a needed call is
// skipped.
void CDevice8_OGL::ApplySampler(uint32_t stage, CTexture8_OGL& texture)
{
    const std::array<uint32_t, 32>& s = m_stages[stage].states;
    // A single level never gets a mip filter, whatever the stage asks: GL treats a texture with an
    // unfinished chain as incomplete under one.
    const bool mips = texture.GetLevelCount() > 1 && s[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
    // Anisotropic lies above linear in the device's list and is filtered as linear.
    const bool linearMin = s[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    // GL joins the filter within a level and the one between levels in one value: linear with
    // D3DTEXF_POINT for the mips gives GL_LINEAR_MIPMAP_NEAREST.
    if (mips)
        minFilter = s[D3DTSS_MIPFILTER] == D3DTEXF_POINT
            ? (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
            : (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
    const GLint magFilter = s[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    // Modes numbered above clamp, such as border, take the edge texel. Mirroring without driver
    // support repeats.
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

// Turns the stage's colour and alpha operations into the texture environment of the active unit,
// which the caller must have selected. Fixed modes are tried first, the combiner last. An
// argument's low four bits name its source, and on stage 0 the current colour counts as diffuse.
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
    // GL_REPLACE sets colour and alpha together, so both must come out as the bare texel. They may
    // get there differently, one selecting the texture and the other multiplying it by white.
    if ((selectsTexture(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2) || (white && colorModulates)) &&
        (selectsTexture(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2) || (white && alphaModulates))) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Set but not cleared in this method, so it has to start false for its answer to be about
        // the draw at hand.
        if (stage == 0)
            m_texelOnly = true;
        return;
    }
    if (colorModulates && alphaModulates) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    // Where the driver has no combiner, whatever operation is left becomes a multiply.
    if (!m_info.combine) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    GLfloat factor[4];
    // The constant belongs to the texture unit, so it is given for each stage that gets here, even
    // if no argument reads it.
    UnpackDeviceColor(m_renderStates[D3DRS_TEXTUREFACTOR], factor);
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
    // Holds the names that differ between colour and alpha, so that one loop sets both. Rows are
    // filled by position and most members are GLenum: a swapped pair would compile and set the
    // wrong parameter.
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
        // Starts as a multiply of both arguments, which D3DTOP_MODULATE and operations without a
        // case keep. The third source counts for interpolation alone.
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
            // The sum less one half: 0.75 and 0.5 give 0.75.
            combine = GL_ADD_SIGNED_ARB;
            break;
        case D3DTOP_SUBTRACT:
            combine = GL_SUBTRACT_ARB;
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
            // GL computes first * third + second * (1 - third): a vertex alpha of 0.25 takes a
            // quarter of the first argument and three quarters of the second.
            combine = GL_INTERPOLATE_ARB, third = GL_PRIMARY_COLOR_ARB;
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
            combine = GL_INTERPOLATE_ARB, third = GL_TEXTURE;
            break;
        case D3DTOP_BLENDCURRENTALPHA:
            combine = GL_INTERPOLATE_ARB, third = GL_PREVIOUS_ARB;
            break;
        case D3DTOP_DOTPRODUCT3:
            // The dot product is a colour mode only, so the alpha channel multiplies, as do
            // drivers without it.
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
        // The blend weight is an alpha value for the colour channel too.
        glTexEnvi(GL_TEXTURE_ENV, c.operand2, GL_SRC_ALPHA);
        // Written even when it is 1, or the doubling of an earlier draw would stay on the unit.
        glTexEnvf(GL_TEXTURE_ENV, c.scale, scale);
    }
}

} // namespace Engine::Graphics::D3D8
