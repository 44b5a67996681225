// How the engine's render states, matrices and projections become OpenGL
// calls. Every operation acts at once on the current context; per-stage
// ones select the stage's texture unit first when the driver can.
#include "engine/graphics/ogl/Graphics_OGL.h"

#include "engine/core/MathConstants.h"

#include <cstring>

namespace Engine::Graphics {

namespace {

// Translates engine state numbers into OpenGL enums through small tables and switches, then sends
// them with the matching fixed-function call. Numbers a mapper does not know usually go through
// unchanged, so the driver judges them. Little is kept on this side: the last view and world
// matrices, so either can change alone, and a flag for stages given a combiner. Order matters
// where OpenGL ties a call to current state: light positions use the modelview matrix of that
// moment, texture parameters go to the bound texture, and culling reads the front face.
GLenum MapCompare(int compare)
{
    static const GLenum kTable[] = {GL_NEVER,   GL_LESS,     GL_LEQUAL, GL_EQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // The engine counts from 1, so compare 3 reads kTable[2], GL_LEQUAL.
    return compare >= 1 && compare <= 8 ? kTable[compare - 1] : GLenum(compare);
}

// -1 marks a factor without an OpenGL meaning on that side; it reaches the
// driver unchanged, which refuses it.
GLenum MapBlend(int factor, bool source)
{
    // The side matters because classic OpenGL takes destination colour only as a source factor and
    // source colour only as a destination factor.
    switch (factor) {
    case Blend_Zero:
        return GL_ZERO;
    case Blend_One:
        return GL_ONE;
    case Blend_DestColor:
        return source ? GL_DST_COLOR : GLenum(-1);
    case Blend_InvDestColor:
        return source ? GL_ONE_MINUS_DST_COLOR : GLenum(-1);
    case Blend_SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend_InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend_DestAlpha:
        return GL_DST_ALPHA;
    case Blend_InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend_SrcAlphaSaturate:
        return source ? GL_SRC_ALPHA_SATURATE : GLenum(-1);
    case Blend_SrcColor:
        return source ? GLenum(-1) : GL_SRC_COLOR;
    case Blend_InvSrcColor:
        return source ? GLenum(-1) : GL_ONE_MINUS_SRC_COLOR;
    default:
        return GLenum(factor);
    }
}

GLenum MapStencilOp(int op)
{
    // Entries follow the engine's numbering from 1: 3 gives GL_INCR, which stops at the largest
    // value, while 7 gives GL_INCR_WRAP_EXT, which returns to zero.
    static const GLenum kTable[] = {GL_KEEP, GL_ZERO,   GL_INCR,          GL_REPLACE,
                                    GL_DECR, GL_INVERT, GL_INCR_WRAP_EXT, GL_DECR_WRAP_EXT};
    return op >= 1 && op <= 8 ? kTable[op - 1] : GLenum(op);
}

// The 3x4 matrix as OpenGL's column-major 4x4 with the last row (0, 0, 0, 1).
void ToGLMatrix(const SMatrix34& m, GLfloat out[16])
{
    // Rows and columns trade places in memory: the translation in m[0..2][3] lands in out[12..14],
    // and m[1][2] in out[9].
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out[column * 4 + row] = m.m[row][column];
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

// Computes a * b, the transform that applies b first and then a. Both are treated as having the
// last row (0, 0, 0, 1), which is why three rows are enough.
SMatrix34 Multiply(const SMatrix34& a, const SMatrix34& b)
{
    SMatrix34 r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            // The implied 1 at the bottom of b's last column brings in a's translation. With a
            // moving x by 5 and b by 2, neither rotating, the sum starts at 5 and ends at 7.
            float sum = column == 3 ? a.m[row][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.m[row][k] * b.m[k][column];
            r.m[row][column] = sum;
        }
    return r;
}

void Color4(const SColorF& c, GLfloat out[4])
{
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

GLenum MapCombineSource(int argument)
{
    switch (argument) {
    case StageArg_Current:
        return GL_PREVIOUS_ARB;
    case StageArg_Texture:
        return GL_TEXTURE;
    case StageArg_Constant:
        return GL_CONSTANT_ARB;
    case StageArg_Diffuse:
        // The interpolated vertex colour, before any texture stage has changed it.
        return GL_PRIMARY_COLOR_ARB;
    default:
        return GLenum(argument);
    }
}

GLenum MapCombineOperation(int operation)
{
    // Indexed by the operation itself, from 0. Operations that share a function here are told
    // apart in SetTextureStageCombine, by the scale or by the third source.
    static const GLenum kTable[] = {
        GL_REPLACE,     GL_REPLACE,        GL_REPLACE,      GL_MODULATE,        GL_MODULATE,        GL_MODULATE,
        GL_ADD,         GL_ADD_SIGNED_ARB, GL_SUBTRACT_ARB, GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB,
        GL_DOT3_RGB_ARB};
    return operation >= 0 && operation <= 12 ? kTable[operation] : GLenum(operation);
}

void UnpackColor(uint32_t color, GLfloat out[4])
{
    // The lowest byte is the first component: 0x80FF0040 unpacks to about 0.25, 0, 1 and 0.5.
    for (int i = 0; i < 4; ++i)
        out[i] = float((color >> (8 * i)) & 0xFF) / 255.0f;
}

} // namespace

// --- lighting and fog ----------------------------------------------------------------------------

void CGraphics_OGL::SetLight(int index, const SLight& light)
{
    // Light enums are consecutive, so index must be from 0 to below the driver's GL_MAX_LIGHTS,
    // which is at least 8.
    const GLenum id = GLenum(GL_LIGHT0 + index);
    glLightf(id, GL_SPOT_EXPONENT, light.falloff);
    // OpenGL wants the half angle in degrees, from 0 to 90, or exactly 180 for a light that shines
    // in every direction. An outer cone of pi/4 becomes 45.
    glLightf(id, GL_SPOT_CUTOFF, light.outerCone == kLightNoCone ? 180.0f : light.outerCone * kRadiansToDegrees);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, light.attenuation[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
    glEnable(id);
    GLfloat color[4];
    Color4(light.ambient, color);
    glLightfv(id, GL_AMBIENT, color);
    Color4(light.diffuse, color);
    glLightfv(id, GL_DIFFUSE, color);
    Color4(light.specular, color);
    glLightfv(id, GL_SPECULAR, color);
    // With w = 0 OpenGL reads x, y, z as the direction towards the light and applies no
    // attenuation; with w = 1 they are a point.
    const GLfloat position[4] = {light.position[0], light.position[1], light.position[2],
                                 light.directional ? 0.0f : 1.0f};
    // OpenGL transforms the position, and the spot direction below, by the modelview matrix
    // current now, which the matrix setters leave as view times world. Set the matrices first; a
    // later matrix change does not move the light.
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_SPOT_DIRECTION, light.direction);
}

void CGraphics_OGL::SetMaterial(int face, const SMaterial& material)
{
    const GLenum side = face == Face_Front ? GL_FRONT
        : face == Face_Back                ? GL_BACK
        : face == Face_Both                ? GL_FRONT_AND_BACK
                                           : GLenum(face);
    GLfloat color[4];
    Color4(material.ambient, color);
    glMaterialfv(side, GL_AMBIENT, color);
    Color4(material.diffuse, color);
    glMaterialfv(side, GL_DIFFUSE, color);
    Color4(material.specular, color);
    glMaterialfv(side, GL_SPECULAR, color);
    Color4(material.emissive, color);
    glMaterialfv(side, GL_EMISSION, color);
    // OpenGL accepts exponents from 0 to 128 and rejects others, keeping the old value.
    glMaterialf(side, GL_SHININESS, material.power);
}

void CGraphics_OGL::SetFog(const SFog& fog)
{
    // Modes without a device value leave the fog mode as it was.
    static const GLint kModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
    if (fog.mode >= 1 && fog.mode <= 3)
        glFogi(GL_FOG_MODE, kModes[fog.mode - 1]);
    // Density counts only in the exponential modes, start and end only in the linear one; sending
    // them together keeps them ready for a change of mode.
    glFogf(GL_FOG_DENSITY, fog.density);
    glFogf(GL_FOG_START, fog.start);
    glFogf(GL_FOG_END, fog.end);
    GLfloat color[4];
    Color4(fog.color, color);
    glFogfv(GL_FOG_COLOR, color);
}

void CGraphics_OGL::SetLightModel(int value)
{
    // 1 computes specular highlights from the real direction to each vertex; 0 assumes a viewer
    // infinitely far away, which is cheaper.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value != 0 ? 1 : 0);
}

void CGraphics_OGL::SetLightModel2(int value)
{
    // With 1, back faces are lit with reversed normals and the back material, so SetMaterial's
    // face choice becomes visible.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, value != 0 ? 1 : 0);
}

void CGraphics_OGL::SetAmbientLight(float r, float g, float b, float a)
{
    const GLfloat color[4] = {r, g, b, a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
}

void CGraphics_OGL::SetColorMaterial(int source)
{
    static const GLenum kModes[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    // While the colour material switch is on, the chosen component follows the vertex colour and
    // overwrites what SetMaterial gave it.
    glColorMaterial(GL_FRONT_AND_BACK, source >= 1 && source <= 4 ? kModes[source - 1] : GLenum(source));
}

// --- matrices and projections ---------------------------------------------------------------------

void CGraphics_OGL::SetViewMatrix(const SMatrix34& matrix)
{
    m_viewMatrix = m_view = matrix;
    GLfloat m[16];
    // OpenGL has one modelview matrix for both transforms, so the product is rebuilt from the
    // remembered world matrix. View stands on the left because vertices go through the world
    // matrix first.
    ToGLMatrix(Multiply(m_view, m_world), m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
}

void CGraphics_OGL::SetWorldMatrix(const SMatrix34& matrix)
{
    m_worldMatrix = m_world = matrix;
    GLfloat m[16];
    // Uses the remembered view matrix, so the two setters may be called in either order with the
    // same result.
    ToGLMatrix(Multiply(m_view, m_world), m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
}

void CGraphics_OGL::SetPerspective(float width, float height, float zNear, float zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Width and height are measured on the near plane, not given as angles: width 4 at zNear 1
    // spans x from -2 to 2. Both distances must be positive and different, or OpenGL rejects the
    // call and the identity stays loaded.
    glFrustum(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
    // Modelview is made current again so that later matrix calls do not land on the projection.
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetOrtho(float width, float height, float zNear, float zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is in the centre: width 800 shows x from -400 to 400, with y pointing up.
    glOrtho(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetOrtho2(float width, float height, float zNear, float zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to put the origin in the top-left corner with y pointing down. At
    // 800 x 600, (0, 0) is the top left and (800, 600) the bottom right.
    glOrtho(0, width, height, 0, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetTextureMatrix(int stage, const SMatrix34& matrix)
{
    // Each unit has its own texture matrix, so the unit must be selected before the load.
    SelectTextureUnit(stage);
    GLfloat m[16];
    ToGLMatrix(matrix, m);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
}

// --- texture stages -----------------------------------------------------------------------------------

void CGraphics_OGL::SetTextureAddress(int stage, int u, int v)
{
    SelectTextureUnit(stage);
    // Wrapping is stored in the texture bound to the unit, not in the unit: bind the texture
    // first, and expect the setting to stay with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, u == Address_Wrap ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, v == Address_Wrap ? GL_REPEAT : GL_CLAMP);
}

void CGraphics_OGL::SetTextureFilter(int stage, int min, int mag, int mip, int /*skipMask*/)
{
    SelectTextureUnit(stage);
    // Anisotropic filtering counts as linear here; no degree of anisotropy is set.
    const auto linear = [](int filter) { return filter == Filter_Linear || filter == Filter_Anisotropic; };
    const auto known = [](int filter) { return filter >= Filter_Point && filter <= Filter_Anisotropic; };
    // These filters read level 0 alone. Textures uploaded without mipmaps need that: a mipmapped
    // minification filter would leave them incomplete, and the unit would draw as if untextured.
    if (mip == Filter_MipNone) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear(min) ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear(mag) ? GL_LINEAR : GL_NEAREST);
    } else if (mip == 2 || mip == 3) {
        GLint filter = GL_NEAREST;
        if (known(min) && known(mag))
            filter = linear(min) ? (linear(mag) ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : (linear(mag) ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

void CGraphics_OGL::SetTexGen(int stage, int mode)
{
    SelectTextureUnit(stage);
    // Only generation is switched off; the texture matrix stays as modes 2 and 3 left it.
    if (mode == 1) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        return;
    }
    if (mode != 2 && mode != 3)
        return;
    const GLint generator = mode == 2 ? GL_SPHERE_MAP : GL_REFLECTION_MAP_ARB;
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, generator);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, generator);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    // Replaces whatever SetTextureMatrix loaded for this unit, so a custom matrix must be set
    // after this call.
    glLoadIdentity();
    if (mode == 3) {
        // Reflection vectors run from -1 to 1 and texture coordinates from 0 to 1. The scale,
        // issued last, is applied first: -1 becomes -0.5 and then 0, while 1 becomes 1. Sphere
        // mapping already yields 0 to 1.
        glTranslatef(0.5f, 0.5f, 0.5f);
        glScalef(0.5f, 0.5f, 0.5f);
    }
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetTextureStageCombine(int stage, int operation, int channel, int argument1, uint32_t constant1,
                                           int argument2, uint32_t constant2)
{
    SelectTextureUnit(stage);
    // The bound protects the four flags; the combiner state below is sent for other stages too.
    if (stage >= 0 && stage < 4)
        m_stageCombines[stage] = true;
    // One call sets up one channel, so a full stage takes two; a channel other than colour is
    // treated as alpha.
    const bool color = channel == kStageChannelColor;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, color ? GL_COMBINE_RGB_ARB : GL_COMBINE_ALPHA_ARB, GLint(MapCombineOperation(operation)));
    glTexEnvi(GL_TEXTURE_ENV, color ? GL_SOURCE0_RGB_ARB : GL_SOURCE0_ALPHA_ARB, GLint(MapCombineSource(argument1)));
    glTexEnvi(GL_TEXTURE_ENV, color ? GL_SOURCE1_RGB_ARB : GL_SOURCE1_ALPHA_ARB, GLint(MapCombineSource(argument2)));
    glTexEnvi(GL_TEXTURE_ENV, color ? GL_SOURCE2_RGB_ARB : GL_SOURCE2_ALPHA_ARB, GL_CONSTANT_ARB);
    // The third source is the weight of an interpolation: argument1 * w + argument2 * (1 - w).
    // With w = 0.25 the result is a quarter of the first and three quarters of the second. The
    // blend operations choose whose alpha is w; the others keep the constant.
    GLint third = -1;
    if (operation == StageOp_BlendVertexAlpha)
        third = GL_PRIMARY_COLOR_ARB;
    else if (operation == StageOp_BlendTextureAlpha)
        third = GL_TEXTURE;
    else if (operation == StageOp_BlendCurrentAlpha)
        third = GL_PREVIOUS_ARB;
    if (third != -1) {
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, third);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, third);
    }
    const bool doubled = operation == StageOp_Modulate2x || operation == StageOp_Modulate4x;
    glTexEnvf(GL_TEXTURE_ENV, color ? GL_RGB_SCALE_ARB : GL_ALPHA_SCALE, doubled ? 2.0f : 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    // The weight is read from alpha even for the colour channel, so red, green and blue are
    // blended equally.
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
    const auto constantColor = [color](uint32_t packed) {
        GLfloat c[4];
        UnpackColor(packed, c);
        const GLfloat value[4] = {color ? c[0] : 0.0f, color ? c[1] : 0.0f, color ? c[2] : 0.0f, color ? 0.0f : c[0]};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, value);
    };
    if (argument1 == StageArg_Constant)
        constantColor(constant1);
    // A unit has a single constant colour, so when both arguments are constants this second write
    // is the one both read.
    if (argument2 == StageArg_Constant)
        constantColor(constant2);
}

// --- switches and tests ---------------------------------------------------------------------------------

void CGraphics_OGL::gSwitch(int index, bool on)
{
    // Depth writing is a mask in OpenGL rather than a capability, so it cannot go through
    // glEnable. The mask also holds back clears of the depth buffer.
    if (index == Switch_DepthWrite) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        return;
    }
    // Indexed by switch number; 0 marks a switch with no capability to toggle, which is ignored
    // below.
    static const GLenum kCaps[kRenderSwitchCount] = {0,
                                                     GL_DEPTH_TEST,
                                                     0,
                                                     GL_BLEND,
                                                     GL_LIGHTING,
                                                     0,
                                                     GL_FOG,
                                                     GL_NORMALIZE,
                                                     GL_STENCIL_TEST,
                                                     GL_COLOR_MATERIAL,
                                                     GL_ALPHA_TEST,
                                                     GL_DITHER};
    if (index < 0 || index >= kRenderSwitchCount || kCaps[index] == 0)
        return;
    if (on)
        glEnable(kCaps[index]);
    else
        glDisable(kCaps[index]);
}

void CGraphics_OGL::SetDeviceBlendFunc(int source, int destination, int /*skipMask*/)
{
    // If either factor is refused, OpenGL ignores the whole call and both earlier factors stay in
    // force.
    glBlendFunc(MapBlend(source, true), MapBlend(destination, false));
}

void CGraphics_OGL::SetDepthFunc(int compare)
{
    // Takes effect only while the depth test switch is on; with it off, OpenGL writes no depth
    // either.
    glDepthFunc(MapCompare(compare));
}

void CGraphics_OGL::SetAlphaFunc(int compare, float reference)
{
    glAlphaFunc(MapCompare(compare), reference);
}

void CGraphics_OGL::SetStencilFunc(int compare, int reference, uint32_t mask)
{
    // The mask is applied to both the reference and the stored value before comparing: with mask
    // 0x0F, reference 0x13 compares as 3.
    glStencilFunc(MapCompare(compare), reference, mask);
}

void CGraphics_OGL::SetStencilWriteMask(uint32_t mask)
{
    // Limits stencil clears as well as drawing, so a narrow mask left set keeps bits from being
    // cleared.
    glStencilMask(mask);
}

void CGraphics_OGL::SetStencilOp(int fail, int depthFail, int pass)
{
    // The third operation also runs when there is no depth test to fail.
    glStencilOp(MapStencilOp(fail), MapStencilOp(depthFail), MapStencilOp(pass));
}

void CGraphics_OGL::SetCullMode(int mode)
{
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Mode 1 culls counter-clockwise faces and 2 clockwise ones (as on the
    // other device); which of them is the front is SetFrontFace's choice.
    GLint face = GL_BACK;
    if (mode == 1 || mode == 2) {
        // OpenGL's default, kept if the query gives no answer.
        GLint front = GL_CCW;
        glGetIntegerv(GL_FRONT_FACE, &front);
        const GLint culledWinding = mode == 1 ? GL_CCW : GL_CW;
        // OpenGL culls by side, not by winding. Mode 1 with counter-clockwise fronts culls
        // GL_FRONT; with clockwise fronts, GL_BACK. The side is fixed at this moment, so call
        // SetFrontFace first and repeat this call after changing it.
        face = culledWinding == front ? GL_FRONT : GL_BACK;
    } else {
        // Other modes only switch culling on, with the side last chosen.
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
    }
    glCullFace(GLenum(face));
    glEnable(GL_CULL_FACE);
}

void CGraphics_OGL::SetFrontFace(int winding)
{
    // Here 2 means counter-clockwise, whereas mode 2 of SetCullMode culls clockwise faces; the two
    // numberings must not be mixed.
    glFrontFace(winding == 2 ? GL_CCW : GL_CW);
}

void CGraphics_OGL::SetColorWriteMask(bool r, bool g, bool b, bool a)
{
    // Applies to colour clears too, so a channel switched off here keeps its old contents through
    // a clear.
    glColorMask(r, g, b, a);
}

void CGraphics_OGL::SetShadeModel(int model)
{
    // Values other than Shade_Smooth give flat shading, where one vertex colours the whole
    // primitive, the last one for separate triangles.
    glShadeModel(model == Shade_Smooth ? GL_SMOOTH : GL_FLAT);
}

} // namespace Engine::Graphics
