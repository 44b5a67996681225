// The engine's render states as device states: lights, material, fog,
// matrices, filters, blending, comparisons, stencil and stage combiners.
#include "engine/core/Log.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Engine::Graphics {

using namespace D3D8;

namespace {

D3DCOLORVALUE Color(const SColorF& c)
{
    return D3DCOLORVALUE{c.r, c.g, c.b, c.a};
}

// The engine's 3 x 4 matrix (rows are the axes, the fourth column the
// translation) as the device's row-vector 4 x 4 matrix.
D3DMATRIX Transposed(const SMatrix34& m)
{
    // Only the nonzero entries are written: the rest, among them the first three of the last
    // column, count on a fresh D3DMATRIX holding zeros.
    D3DMATRIX out;
    // Rows and columns swap, so the fourth column lands in the fourth row, where a row-vector
    // matrix keeps its translation: m[0][3] = 5 becomes out.m[3][0] = 5, a shift of 5 along x.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[c][r] = m.m[r][c];
    out.m[3][3] = 1.0f;
    return out;
}

// The engine numbers comparisons from 1, in almost the device's order: 3 is less-or-equal and 4 is
// equal, the reverse of D3DCMP, so the number cannot be passed on as it is. A value outside 1 to 8
// goes through unchanged. Depth, alpha and stencil tests share this table.
uint32_t Compare(int compare)
{
    static const uint32_t table[8] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_LESSEQUAL,    D3DCMP_EQUAL,
                                      D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    return compare >= 1 && compare <= 8 ? table[compare - 1] : uint32_t(compare);
}

// Numbered from 1 like the comparisons, and again not in the device's order: 3 is the saturating
// increment and 4 is replace, where D3DSTENCILOP has them the other way round. Values outside 1 to
// 8 pass through unchanged.
uint32_t StencilOp(int op)
{
    static const uint32_t table[8] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_INCRSAT,
                                      D3DSTENCILOP_REPLACE, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                                      D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};
    return op >= 1 && op <= 8 ? table[op - 1] : uint32_t(op);
}

// 0 for a factor the device does not take on that side.
uint32_t BlendFactor(int factor, bool source)
{
    // The two sets are checked before the switch, so one factor can give different answers by
    // side: Blend_SrcColor gives 0 as a source but D3DBLEND_SRCCOLOR as a destination.
    const bool sourceOnly =
        factor == Blend_DestColor || factor == Blend_InvDestColor || factor == Blend_SrcAlphaSaturate;
    const bool destinationOnly = factor == Blend_SrcColor || factor == Blend_InvSrcColor;
    if (source ? destinationOnly : sourceOnly)
        return 0;
    switch (factor) {
    case Blend_Zero:
        return D3DBLEND_ZERO;
    case Blend_One:
        return D3DBLEND_ONE;
    case Blend_DestColor:
        return D3DBLEND_DESTCOLOR;
    case Blend_InvDestColor:
        return D3DBLEND_INVDESTCOLOR;
    case Blend_SrcAlpha:
        return D3DBLEND_SRCALPHA;
    case Blend_InvSrcAlpha:
        return D3DBLEND_INVSRCALPHA;
    case Blend_DestAlpha:
        return D3DBLEND_DESTALPHA;
    case Blend_InvDestAlpha:
        return D3DBLEND_INVDESTALPHA;
    case Blend_SrcAlphaSaturate:
        return D3DBLEND_SRCALPHASAT;
    case Blend_SrcColor:
        return D3DBLEND_SRCCOLOR;
    case Blend_InvSrcColor:
        return D3DBLEND_INVSRCCOLOR;
    default:
        return 0;
    }
}

// An operation not listed falls back to passing the first argument through, so the stage stays
// enabled; only StageOp_Disable turns it off.
uint32_t StageOperation(int operation)
{
    switch (operation) {
    case StageOp_Disable:
        return D3DTOP_DISABLE;
    case StageOp_Modulate:
        return D3DTOP_MODULATE;
    case StageOp_Modulate2x:
        return D3DTOP_MODULATE2X;
    case StageOp_Modulate4x:
        return D3DTOP_MODULATE4X;
    case StageOp_Add:
        return D3DTOP_ADD;
    case StageOp_AddSigned:
        return D3DTOP_ADDSIGNED;
    case StageOp_Subtract:
        return D3DTOP_SUBTRACT;
    case StageOp_BlendVertexAlpha:
        return D3DTOP_BLENDDIFFUSEALPHA;
    case StageOp_BlendTextureAlpha:
        return D3DTOP_BLENDTEXTUREALPHA;
    case StageOp_BlendCurrentAlpha:
        return D3DTOP_BLENDCURRENTALPHA;
    case StageOp_DotProduct:
        return D3DTOP_DOTPRODUCT3;
    default:
        return D3DTOP_SELECTARG1;
    }
}

// The device has no constant for each stage here, so StageArg_Constant reads the texture factor,
// which SetTextureStageCombine must load. Unlisted arguments read the result of the stage before;
// at stage 0 the device takes that to be the diffuse colour.
uint32_t StageArgument(int argument)
{
    switch (argument) {
    case StageArg_Current:
        return D3DTA_CURRENT;
    case StageArg_Texture:
        return D3DTA_TEXTURE;
    case StageArg_Constant:
        return D3DTA_TFACTOR;
    case StageArg_Diffuse:
        return D3DTA_DIFFUSE;
    case StageArg_Specular:
        return D3DTA_SPECULAR;
    default:
        return D3DTA_CURRENT;
    }
}

} // namespace

// A state set while there is no device is dropped, not queued: it has to be set again once a
// device exists. SetStageState and SetTransform do the same, so the setters built on these three
// can be called without a device. The device's result is not checked.
void CGraphics_D3D8::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (m_device)
        m_device->SetRenderState(state, value);
}

void CGraphics_D3D8::SetStageState(int stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    if (m_device)
        m_device->SetTextureStageState(uint32_t(stage), type, value);
}

void CGraphics_D3D8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    if (m_device)
        m_device->SetTransform(state, &matrix);
}

// Writes the device directly and covers only the states below. Depth, culling, fog, stencil and
// the alpha test are not touched, so after a reset they hold the device's own defaults until
// someone sets them.
void CGraphics_D3D8::SetDefaultStates()
{
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Direct3D 8 has at most eight texture stages.
    for (int stage = 0; stage < 8; ++stage) {
        SetStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        SetStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        SetStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
        SetStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        SetStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        // Colour is texture times diffuse. The alpha operation is set too, but not its arguments,
        // which stay as the device has them: texture and current after a reset.
        SetStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        SetStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SetStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        SetStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
}

// The members start at -0.5, half a pixel up and left. Direct3D 8 puts pixel centres on whole
// coordinates, so a quad moved by that much has its edges between pixels and its texels fall on
// the pixel centres.
void CGraphics_D3D8::GetBufferOffset(float& x, float& y)
{
    x = m_bufferOffsetX;
    y = m_bufferOffsetY;
}

void CGraphics_D3D8::GetTextureOffset(float& x, float& y)
{
    x = m_textureOffsetX;
    y = m_textureOffsetY;
}

void CGraphics_D3D8::SetLight(int index, const SLight& light)
{
    if (!m_device)
        return;
    D3DLIGHT8 out;
    // Directional wins over the cone: the cone is looked at only for a light with a position,
    // where kLightNoCone means it shines all round.
    if (light.directional)
        out.Type = D3DLIGHT_DIRECTIONAL;
    else
        out.Type = light.outerCone != kLightNoCone ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
    out.Ambient = Color(light.ambient);
    out.Diffuse = Color(light.diffuse);
    out.Specular = Color(light.specular);
    out.Position = D3DVECTOR{light.position[0], light.position[1], light.position[2]};
    out.Direction = D3DVECTOR{light.direction[0], light.direction[1], light.direction[2]};
    out.Falloff = light.falloff;
    out.Attenuation0 = light.attenuation[0];
    out.Attenuation1 = light.attenuation[1];
    out.Attenuation2 = light.attenuation[2];
    // The device lights nothing beyond Range, so a very large one leaves the fading with distance
    // to the three attenuation factors.
    out.Range = 1000000.0f;
    // The engine's cones are measured from the axis and the device's from edge to edge, hence the
    // doubling: an outer cone of 0.5 radians becomes a Phi of 1.0.
    out.Phi = 2 * light.outerCone;
    out.Theta = 2 * light.innerCone;
    m_device->SetLight(uint32_t(index), &out);
    // Setting a light also switches it on, and turns on specular highlights for the whole device.
    // D3DRS_LIGHTING is separate and goes through gSwitch.
    m_device->LightEnable(uint32_t(index), 1);
    SetRenderState(D3DRS_SPECULARENABLE, 1);
}

// The face is ignored: the device holds one material, so a call for either face replaces it.
void CGraphics_D3D8::SetMaterial(int, const SMaterial& material)
{
    if (!m_device)
        return;
    D3DMATERIAL8 out;
    out.Diffuse = Color(material.diffuse);
    out.Ambient = Color(material.ambient);
    out.Specular = Color(material.specular);
    out.Emissive = Color(material.emissive);
    out.Power = material.power;
    m_device->SetMaterial(&out);
}

void CGraphics_D3D8::SetFog(const SFog& fog)
{
    static const uint32_t modes[4] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
    // Mode 0, or one out of range, leaves the device's fog mode as it was; fog is turned on and
    // off with Switch_Fog in gSwitch. The colour and distances below are written in either case.
    if (fog.mode >= 1 && fog.mode <= 3)
        SetRenderState(D3DRS_FOGVERTEXMODE, modes[fog.mode]);
    SetRenderState(D3DRS_FOGCOLOR,
                   PackColorChannel(fog.color.r) << 16 | PackColorChannel(fog.color.g) << 8 |
                       PackColorChannel(fog.color.b));
    // SetRenderState takes only 32-bit integers, and the device reads these three back as floats.
    // The bits are copied, not the value converted: 1.0f must arrive as 0x3F800000, not as 1.
    auto bits = [](float value) {
        uint32_t out = 0;
        static_assert(sizeof(out) == sizeof(value), "float states travel as their bits");
        std::memcpy(&out, &value, sizeof(out));
        return out;
    };
    SetRenderState(D3DRS_FOGSTART, bits(fog.start));
    SetRenderState(D3DRS_FOGEND, bits(fog.end));
    SetRenderState(D3DRS_FOGDENSITY, bits(fog.density));
}

void CGraphics_D3D8::SetViewMatrix(const SMatrix34& matrix)
{
    // The base class gets the matrix even when there is no device and the transform below is
    // dropped.
    CGraphics::SetViewMatrix(matrix);
    SetTransform(D3DTS_VIEW, Transposed(matrix));
}

void CGraphics_D3D8::SetWorldMatrix(const SMatrix34& matrix)
{
    CGraphics::SetWorldMatrix(matrix);
    SetTransform(D3DTS_WORLD, Transposed(matrix));
}

void CGraphics_D3D8::SetPerspective(float width, float height, float zNear, float zFar)
{
    D3DMATRIX m;
    D3DXMatrixPerspectiveLH(&m, width, height, zNear, zFar);
    for (int c = 0; c < 4; ++c) {
        // Negating the third row turns the left-handed projection into one for a view that looks
        // down negative z.
        m.m[2][c] = -m.m[2][c];
        // The only nonzero entry of the fourth row is the depth term, so the factor changes depth
        // alone and leaves x, y and w as they were.
        m.m[3][c] *= 100.0f;
    }
    SetTransform(D3DTS_PROJECTION, m);
}

void CGraphics_D3D8::SetOrtho(float width, float height, float zNear, float zFar)
{
    D3DMATRIX m;
    D3DXMatrixOrthoLH(&m, width, height, zNear, zFar);
    // The same change of handedness as in SetPerspective; here the fourth row is kept as built.
    for (int c = 0; c < 4; ++c)
        m.m[2][c] = -m.m[2][c];
    SetTransform(D3DTS_PROJECTION, m);
}

void CGraphics_D3D8::SetOrtho2(float width, float height, float zNear, float zFar)
{
    D3DMATRIX m;
    // Pixel coordinates go in, with y pointing down, hence the negative y scale. The matrix is
    // filled by hand and, as in Transposed, counts on the other entries being zero.
    m.m[0][0] = 2 / width;
    m.m[1][1] = -2 / height;
    m.m[2][2] = zFar / (zFar - zNear);
    // The origin moves to the top left corner and half a pixel beyond it. At a width of 640, x =
    // 0.5 gives 2 / 640 * (0.5 - 320.5) = -1, the left edge, and x = 640.5 gives 1, the right
    // edge.
    m.m[3][0] = (2 / width) * (-width / 2 - 0.5f);
    m.m[3][1] = (-2 / height) * (-height / 2 - 0.5f);
    m.m[3][2] = -zNear * zFar / (zFar - zNear);
    m.m[3][3] = 1;
    SetTransform(D3DTS_PROJECTION, m);
}

void CGraphics_D3D8::SetTextureAddress(int stage, int u, int v)
{
    // A mode not listed is passed on as a raw device value.
    auto address = [](int mode) -> uint32_t {
        switch (mode) {
        case Address_Wrap:
            return D3DTADDRESS_WRAP;
        case Address_Clamp:
            return D3DTADDRESS_CLAMP;
        case Address_Mirror:
            return D3DTADDRESS_MIRROR;
        default:
            return uint32_t(mode);
        }
    };
    SetStageState(stage, D3DTSS_ADDRESSU, address(u));
    SetStageState(stage, D3DTSS_ADDRESSV, address(v));
}

void CGraphics_D3D8::SetTextureFilter(int stage, int min, int mag, int mip, int skipMask)
{
    auto filter = [](int value) -> uint32_t {
        switch (value) {
        case Filter_Point:
            return D3DTEXF_POINT;
        case Filter_Linear:
            return D3DTEXF_LINEAR;
        case Filter_Anisotropic:
            return D3DTEXF_ANISOTROPIC;
        default:
            return uint32_t(value);
        }
    };
    // Mip filters have a numbering of their own, in which 1 means no mipmapping, so they must not
    // go through the filter mapping above.
    auto mipFilter = [](int value) -> uint32_t {
        switch (value) {
        case 1:
            return D3DTEXF_NONE;
        case 2:
            return D3DTEXF_LINEAR;
        case 3:
            return D3DTEXF_ANISOTROPIC;
        default:
            return uint32_t(value);
        }
    };
    // A set bit in skipMask leaves that filter as it is on the device, so a caller can change one
    // filter without knowing the other two.
    if (!(skipMask & FilterSkip_Min))
        SetStageState(stage, D3DTSS_MINFILTER, filter(min));
    if (!(skipMask & FilterSkip_Mag))
        SetStageState(stage, D3DTSS_MAGFILTER, filter(mag));
    if (!(skipMask & FilterSkip_Mip))
        SetStageState(stage, D3DTSS_MIPFILTER, mipFilter(mip));
}

void CGraphics_D3D8::SetCullMode(int mode)
{
    // 0 culls nothing, 1 drops counter-clockwise faces and 2 clockwise ones; other values pass
    // through as raw device values.
    static const uint32_t modes[3] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
    SetRenderState(D3DRS_CULLMODE, mode >= 0 && mode <= 2 ? modes[mode] : uint32_t(mode));
}

// Nothing to set: the device has no front-face state, and its cull mode names the winding to drop
// directly.
void CGraphics_D3D8::SetFrontFace(int) {}

void CGraphics_D3D8::gSwitch(int index, bool on)
{
    D3DRENDERSTATETYPE state;
    switch (index) {
    case Switch_DepthTest:
        state = D3DRS_ZENABLE;
        break;
    case Switch_DepthWrite:
        state = D3DRS_ZWRITEENABLE;
        break;
    case Switch_AlphaBlend:
        state = D3DRS_ALPHABLENDENABLE;
        break;
    case Switch_Lighting:
        state = D3DRS_LIGHTING;
        break;
    case Switch_Fog:
        state = D3DRS_FOGENABLE;
        break;
    // This only lets vertex colours into lighting at all; SetColorMaterial chooses which material
    // colour they replace.
    case Switch_ColorMaterial:
        state = D3DRS_COLORVERTEX;
        break;
    default:
        // An unknown switch is logged and no device state changes; returning here also keeps the
        // unset state variable from being used.
        CLog::GetInstance().WriteLine("CGraphics_D3D8::gSwitch(%d) : Undefined value", index);
        return;
    }
    SetRenderState(state, on ? 1 : 0);
}

void CGraphics_D3D8::SetDeviceBlendFunc(int source, int destination, int skipMask)
{
    // Bit 1 keeps the source factor and bit 2 the destination: a mask of 1 writes only the
    // destination. Blending itself is switched by Switch_AlphaBlend.
    if (!(skipMask & 1))
        SetRenderState(D3DRS_SRCBLEND, BlendFactor(source, true));
    if (!(skipMask & 2))
        SetRenderState(D3DRS_DESTBLEND, BlendFactor(destination, false));
}

void CGraphics_D3D8::SetDepthFunc(int compare)
{
    SetRenderState(D3DRS_ZFUNC, Compare(compare));
}

void CGraphics_D3D8::SetColorMaterial(int source)
{
    const struct
    {
        int source;
        D3DRENDERSTATETYPE state;
    } states[] = {{ColorMaterial_Emissive, D3DRS_EMISSIVEMATERIALSOURCE},
                  {ColorMaterial_Ambient, D3DRS_AMBIENTMATERIALSOURCE},
                  {ColorMaterial_Diffuse, D3DRS_DIFFUSEMATERIALSOURCE},
                  {ColorMaterial_Specular, D3DRS_SPECULARMATERIALSOURCE}};
    // All four sources are rewritten on each call, so at most one follows the vertex colour and
    // the one chosen before goes back to the material. A source that matches none puts all four
    // back.
    for (const auto& s : states)
        SetRenderState(s.state, s.source == source ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
}

void CGraphics_D3D8::SetLightModel(int value)
{
    SetRenderState(D3DRS_LOCALVIEWER, uint32_t(value));
}

void CGraphics_D3D8::SetAmbientLight(float r, float g, float b, float)
{
    // The fourth parameter is ignored and the alpha byte is always 0xFF.
    SetRenderState(D3DRS_AMBIENT,
                   0xFF000000u | PackColorChannel(r) << 16 | PackColorChannel(g) << 8 | PackColorChannel(b));
}

void CGraphics_D3D8::SetLightModel2(int) {}

void CGraphics_D3D8::SetColorWriteMask(bool r, bool g, bool b, bool a)
{
    // The bits are those of D3DCOLORWRITEENABLE: red 1, green 2, blue 4, alpha 8. Colour without
    // alpha is 7.
    SetRenderState(D3DRS_COLORWRITEENABLE, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u));
}

void CGraphics_D3D8::SetAlphaFunc(int compare, float reference)
{
    SetRenderState(D3DRS_ALPHAFUNC, Compare(compare));
    // The reference comes as a float, but the device compares against an integer from 0 to 255.
    SetRenderState(D3DRS_ALPHAREF, PackColorChannel(reference));
}

void CGraphics_D3D8::SetShadeModel(int model)
{
    SetRenderState(D3DRS_SHADEMODE, model == Shade_Smooth ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
}

void CGraphics_D3D8::SetStencilWriteMask(uint32_t mask)
{
    SetRenderState(D3DRS_STENCILWRITEMASK, mask);
}

void CGraphics_D3D8::SetStencilOp(int fail, int depthFail, int pass)
{
    SetRenderState(D3DRS_STENCILFAIL, StencilOp(fail));
    SetRenderState(D3DRS_STENCILZFAIL, StencilOp(depthFail));
    SetRenderState(D3DRS_STENCILPASS, StencilOp(pass));
}

void CGraphics_D3D8::SetStencilFunc(int compare, int reference, uint32_t mask)
{
    // The device applies the mask to both the reference and the stored value before comparing
    // them. It does not limit writes; SetStencilWriteMask does that.
    SetRenderState(D3DRS_STENCILFUNC, Compare(compare));
    SetRenderState(D3DRS_STENCILREF, uint32_t(reference));
    SetRenderState(D3DRS_STENCILMASK, mask);
}

void CGraphics_D3D8::SetTexGen(int stage, int mode)
{
    // Mode 1 goes back to the vertices' own coordinates, and to set 0 whatever the stage.
    if (mode == 1) {
        SetStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        return;
    }
    // Any other mode leaves the stage untouched.
    if (mode != 2 && mode != 3)
        return;
    D3DMATRIX m;
    m.m[0][0] = 0.5f;
    m.m[1][1] = -0.5f;
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
    m.m[2][0] = 0.5f; // with two coordinates, the third row carries the translation
    m.m[2][1] = 0.5f;
    SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + uint32_t(stage)), m);
    SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    SetStageState(stage, D3DTSS_TEXCOORDINDEX,
                  mode == 2 ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL);
}

void CGraphics_D3D8::SetTextureMatrix(int stage, const SMatrix34& matrix)
{
    // True when row r differs from the given values, here those of the identity. The comparison is
    // exact, so a rounding error counts as a difference.
    auto row = [&matrix](int r, float a, float b, float c, float d) {
        return matrix.m[r][0] != a || matrix.m[r][1] != b || matrix.m[r][2] != c || matrix.m[r][3] != d;
    };
    uint32_t flags = D3DTTFF_DISABLE;
    // The rows are tested from the last up, because the count must reach the highest row that does
    // something: a change in row 1 needs two coordinates whether or not row 0 changed too. An
    // identity matrix leaves the flags at disable, though the matrix is still sent.
    if (row(2, 0, 0, 1, 0))
        flags = D3DTTFF_COUNT3;
    else if (row(1, 0, 1, 0, 0))
        flags = D3DTTFF_COUNT2;
    else if (row(0, 1, 0, 0, 0))
        flags = D3DTTFF_COUNT1;
    SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
    SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + uint32_t(stage)), Transposed(matrix));
}

void CGraphics_D3D8::SetTextureStageCombine(int stage, int operation, int channel, int argument1, uint32_t constant1,
                                            int argument2, uint32_t constant2)
{
    // Any channel other than kStageChannelColor is treated as alpha.
    const bool color = channel == kStageChannelColor;
    SetStageState(stage, color ? D3DTSS_COLOROP : D3DTSS_ALPHAOP, StageOperation(operation));
    SetStageState(stage, color ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1, StageArgument(argument1));
    SetStageState(stage, color ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2, StageArgument(argument2));
    // The device has one texture factor for all stages and both channels, so the last constant
    // written wins: when both arguments are constants, constant2 stays.
    for (const auto& [argument, constant] : {std::pair<int, uint32_t>{argument1, constant1}, {argument2, constant2}}) {
        if (argument != StageArg_Constant)
            continue;
        // The constant is packed 0xAABBGGRR; the factor is 0xAARRGGBB.
        const uint32_t r = constant & 0xFF, g = constant >> 8 & 0xFF, b = constant >> 16 & 0xFF;
        // For colour, red and blue change places and alpha is forced full: 0xFF3366CC becomes
        // 0xFFCC6633. For alpha, the value is taken from the constant's lowest byte, not its top
        // one: 0x00000080 becomes 0x80000000.
        SetRenderState(D3DRS_TEXTUREFACTOR, color ? 0xFF000000u | r << 16 | g << 8 | b : r << 24);
    }
}

} // namespace Engine::Graphics
