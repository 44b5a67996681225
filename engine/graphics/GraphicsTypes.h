// The renderer's vocabulary: the engine values every back end takes for
// switches, blending, comparisons, primitives, filters and texture stages,
// the records of lights, materials and fog, and the sprite vertex.
//
// The values travel as plain ints through the renderer's operations; each
// back end maps them to its device.
#pragma once

#include "engine/core/MathConstants.h"

#include <cstdint>

namespace Engine::Graphics {

// Render switches: indices into the render-state cache.
enum ERenderSwitch : int
{
    Switch_None = 0,
    Switch_DepthTest = 1,
    Switch_DepthWrite = 2,
    Switch_AlphaBlend = 3,
    Switch_Lighting = 4,
    Switch_Unused5 = 5,
    Switch_Fog = 6,
    Switch_Normalize = 7,
    Switch_StencilTest = 8,
    Switch_ColorMaterial = 9,
    Switch_AlphaTest = 10,
    Switch_Dither = 11,
};
constexpr int kRenderSwitchCount = 12;

// 3, 4 and 9 are meaningful as source factors only, 10 and 11 as
// destination factors only.
enum EBlendFactor : int
{
    Blend_Zero = 1,
    Blend_One = 2,
    Blend_DestColor = 3,
    Blend_InvDestColor = 4,
    Blend_SrcAlpha = 5,
    Blend_InvSrcAlpha = 6,
    Blend_DestAlpha = 7,
    Blend_InvDestAlpha = 8,
    Blend_SrcAlphaSaturate = 9,
    Blend_SrcColor = 10,
    Blend_InvSrcColor = 11,
};

// Other values are passed to the device unchanged.
enum ECompareFunc : int
{
    Compare_Never = 1,
    Compare_Less = 2,
    Compare_LessEqual = 3,
    Compare_Equal = 4,
    Compare_Greater = 5,
    Compare_NotEqual = 6,
    Compare_GreaterEqual = 7,
    Compare_Always = 8,
};

enum EStencilOp : int
{
    Stencil_Keep = 1,
    Stencil_Zero = 2,
    Stencil_IncrementSaturate = 3,
    Stencil_Replace = 4,
    Stencil_DecrementSaturate = 5,
    Stencil_Invert = 6,
    Stencil_IncrementWrap = 7,
    Stencil_DecrementWrap = 8,
};

// Counts handed with a primitive type are counts of primitives.
enum EPrimitiveType : int
{
    Primitive_Points = 1,
    Primitive_Lines = 2,
    Primitive_LineStrip = 3,
    Primitive_Triangles = 4,
    Primitive_TriangleStrip = 5,
    Primitive_TriangleFan = 6,
    Primitive_Quads = 7, // four vertices each, drawn as two triangles
};

enum EClearFlags : int
{
    Clear_Color = 1,
    Clear_Depth = 2,
    Clear_Stencil = 4,
};

// Min and mag filters: point, linear, anisotropic. Mip filter: none,
// linear, anisotropic.
enum ETextureFilter : int
{
    Filter_Point = 1,
    Filter_Linear = 2,
    Filter_Anisotropic = 3,
    Filter_MipNone = 1,
};
// Skip-mask bits of SetTextureFilter: leave min / mag / mip unchanged.
enum EFilterSkip : int
{
    FilterSkip_Min = 1,
    FilterSkip_Mag = 2,
    FilterSkip_Mip = 4,
};

enum ETextureAddress : int
{
    Address_Wrap = 1,
    Address_Clamp = 2,
    Address_Mirror = 3,
};

enum EShadeModel : int
{
    Shade_Flat = 1,
    Shade_Smooth = 2, // anything but 2 is flat
};

enum EColorMaterialSource : int
{
    ColorMaterial_Emissive = 1,
    ColorMaterial_Ambient = 2,
    ColorMaterial_Diffuse = 3,
    ColorMaterial_Specular = 4,
};

enum ETextureStageOp : int
{
    StageOp_Disable = 0,
    StageOp_SelectArg1 = 1,
    StageOp_SelectArg1b = 2,
    StageOp_Modulate = 3,
    StageOp_Modulate2x = 4,
    StageOp_Modulate4x = 5,
    StageOp_Add = 6,
    StageOp_AddSigned = 7,
    StageOp_Subtract = 8,
    StageOp_BlendVertexAlpha = 9,
    StageOp_BlendTextureAlpha = 10,
    StageOp_BlendCurrentAlpha = 11,
    StageOp_DotProduct = 12,
};

enum ETextureStageArg : int
{
    StageArg_Current = 1,
    StageArg_Texture = 2,
    StageArg_Constant = 3,
    StageArg_Diffuse = 4,
    StageArg_Specular = 5,
};

// Channel argument of SetTextureStageCombine: 1 colour, anything else alpha.
constexpr int kStageChannelColor = 1;

// Vertex components, in the order they follow each other in a vertex.
enum EVertexFormat : uint32_t
{
    VertexFormat_Position = 0x1, // 3 floats
    VertexFormat_PositionRHW = 0x2, // a fourth float; the position is in window pixels
    VertexFormat_Normal = 0x4,
    VertexFormat_Diffuse = 0x8,
    VertexFormat_Specular = 0x10,
    VertexFormat_Tex1 = 0x20,
    VertexFormat_Tex2 = 0x40,
    VertexFormat_Tex3 = 0x80,
    VertexFormat_Tex4 = 0x100,
};

enum EIndexFormat : int
{
    Index_16 = 2,
    Index_32 = 3,
};

enum EMaterialFace : int
{
    Face_Front = 1,
    Face_Back = 2,
    Face_Both = 3,
};

// Row i gives output coordinate i as m[i][0] x + m[i][1] y + m[i][2] z + m[i][3].
struct SMatrix34
{
    float m[3][4] = {};
};

struct SColorF
{
    float r = 0, g = 0, b = 0, a = 0;
};

// The outer cone of a light that has none (a point light): a half-angle of
// exactly float(π), 3.1415927.
constexpr float kLightNoCone = kPiFloat;

struct SLight
{
    uint8_t directional = 0; // zero: a positional light
    float falloff = 0; // the spot exponent
    float outerCone = 0; // half-angle in radians; exactly kLightNoCone means no cone
    float innerCone = 0;
    float attenuation[3] = {}; // constant, linear, quadratic
    SColorF ambient, diffuse, specular;
    float position[3] = {};
    float direction[3] = {};
};

struct SMaterial
{
    SColorF ambient, diffuse, specular, emissive;
    float power = 0; // the specular exponent
};

struct SFog
{
    int mode = 1; // 1 linear, 2 exponential, 3 exponential squared
    float density = 0;
    float start = 0;
    float end = 0;
    SColorF color;
};

// The vertex of every 2-D path: 28 bytes. The colour is in the device's
// order: 0xAABBGGRR (red in the low byte) when the renderer answers
// HasRGBAColorOrder, else with red and blue swapped. Quads run top-left,
// top-right, bottom-right, bottom-left.
struct SSpriteVertex
{
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t color = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(SSpriteVertex) == 28, "the sprite vertex is 28 bytes");
constexpr uint32_t kSpriteVertexFormat =
    VertexFormat_PositionRHW | VertexFormat_Position | VertexFormat_Diffuse | VertexFormat_Tex1; // 0x2B
constexpr int kSpriteQuadBytes = 4 * int(sizeof(SSpriteVertex));

} // namespace Engine::Graphics
