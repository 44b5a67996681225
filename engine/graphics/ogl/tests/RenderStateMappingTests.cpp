// The engine's render states as the driver holds them afterwards, read back
// with glGet on a real context.
#include "engine/core/MathConstants.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"

namespace {

using namespace Engine::Graphics;
using Engine::Graphics::Testing::OpenGLTest;

// Sets render states through the renderer and reads them back from the driver with glGet, so each
// expectation is the GL value that an engine value has to become. SetUp opens a fresh context for
// each test and binds one texture object, because GL keeps filters and wrap modes per texture
// object. The static helpers read whatever is bound or active at that moment, so setting and
// reading must happen on the same context with no rebinding between them. Within a test the
// driver's state carries over from one call to the next, and several checks build on what an
// earlier call left.
class RenderStateMapping : public OpenGLTest
{
protected:
    void SetUp() override
    {
        OpenGLTest::SetUp();
        // A skip raised in the base SetUp only returns from that function; without this check
        // Create would still run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(Create());
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped or failed SetUp too, when the renderer may be null or have
        // no context. The texture has to go first, as the base class destroys the context it lives
        // in.
        if (graphics && graphics->IsCreated())
            glDeleteTextures(1, &texture);
        OpenGLTest::TearDown();
    }
    static GLint TexParameter(GLenum name)
    {
        // A query the driver refuses leaves the variable alone, so it reads as 0 rather than as
        // garbage.
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static GLint TexEnv(GLenum name)
    {
        // Reads the active texture unit's environment, so checks of stage 0 need unit 0 to be
        // active.
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    }
    GLuint texture = 0;
};

TEST_F(RenderStateMapping, FiltersByMipMode)
{
    struct SCase
    {
        int min, mag, mip;
        GLint wantMin, wantMag;
    };
    // With mip 1 each filter follows its own value, and a mag of 3 counts as linear. Mip 2 takes
    // the nearest level and mip 3 blends two: min 2 with mip 2 gives GL_LINEAR_MIPMAP_NEAREST, min
    // 1 with mip 3 gives GL_NEAREST_MIPMAP_LINEAR. A min of 3 blends levels even with mip 2. An
    // unknown min (7) or mip (9) ends in plain GL_NEAREST.
    const SCase cases[] = {
        {2, 2, 1, GL_LINEAR, GL_LINEAR},
        {1, 3, 1, GL_NEAREST, GL_LINEAR},
        {2, 1, 2, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},
        {1, 2, 3, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {3, 3, 2, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
        {7, 1, 2, GL_NEAREST, GL_NEAREST},
        {2, 2, 9, GL_NEAREST, GL_NEAREST},
    };
    for (const SCase& c : cases) {
        // With a mip filter the magnification filter is not touched: start
        // each case from GL_NEAREST so that a change would show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        graphics->SetTextureFilter(0, c.min, c.mag, c.mip, 0);
        EXPECT_EQ(c.wantMin, TexParameter(GL_TEXTURE_MIN_FILTER)) << c.min << " " << c.mag << " " << c.mip;
        EXPECT_EQ(c.wantMag, TexParameter(GL_TEXTURE_MAG_FILTER)) << c.min << " " << c.mag << " " << c.mip;
    }
}

TEST_F(RenderStateMapping, AddressingClampsOrRepeatsPerAxis)
{
    graphics->SetTextureAddress(0, Address_Clamp, Address_Wrap);
    EXPECT_EQ(GL_CLAMP, TexParameter(GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_REPEAT, TexParameter(GL_TEXTURE_WRAP_T));
    // The axes trade places to show that S and T are set separately. Mirroring is expected to come
    // out as GL_CLAMP, not as a repeat.
    graphics->SetTextureAddress(0, Address_Wrap, Address_Mirror);
    EXPECT_EQ(GL_REPEAT, TexParameter(GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP, TexParameter(GL_TEXTURE_WRAP_T));
}

TEST_F(RenderStateMapping, LightConesAndPositions)
{
    SLight light;
    light.outerCone = kLightNoCone;
    light.position[0] = 5;
    graphics->SetLight(1, light);
    GLfloat cutoff = 0;
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    // 180 is GL's cutoff for a light that shines all round.
    EXPECT_EQ(180.0f, cutoff);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_EQ(1.0f, position[3]); // positional

    // The cone is given in radians and GL takes degrees: 1.0 becomes about 57.3.
    light.outerCone = 1.0f;
    light.directional = 1;
    graphics->SetLight(1, light);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_NEAR(Engine::kRadiansToDegrees, cutoff, 1e-4f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_EQ(0.0f, position[3]);
}

TEST_F(RenderStateMapping, SwitchesAndTheUnknownOnes)
{
    struct SCase
    {
        int index;
        GLenum capability;
    };
    const SCase cases[] = {{1, GL_DEPTH_TEST}, {3, GL_BLEND},        {4, GL_LIGHTING},       {6, GL_FOG},
                           {7, GL_NORMALIZE},  {8, GL_STENCIL_TEST}, {9, GL_COLOR_MATERIAL}, {10, GL_ALPHA_TEST}};
    for (const SCase& c : cases) {
        graphics->gSwitch(c.index, true);
        EXPECT_TRUE(glIsEnabled(c.capability)) << c.index;
        graphics->gSwitch(c.index, false);
        EXPECT_FALSE(glIsEnabled(c.capability)) << c.index;
    }
    // Index 2 is the depth write mask, which is no glEnable capability and so is missing from the
    // table above.
    graphics->gSwitch(2, false);
    EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK));
    graphics->gSwitch(5, true);
    graphics->gSwitch(12, true);
    graphics->gSwitch(-1, true);
    // Indices 5, 12 and -1 must not reach the driver as a bad enum; the error flag also covers the
    // calls before them.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RenderStateMapping, BlendCompareAndStencilTables)
{
    graphics->SetDeviceBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha, 0);
    EXPECT_EQ(GL_SRC_ALPHA, Integer(GL_BLEND_SRC));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, Integer(GL_BLEND_DST));
    graphics->SetDeviceBlendFunc(Blend_DestColor, Blend_InvSrcColor, 0);
    EXPECT_EQ(GL_DST_COLOR, Integer(GL_BLEND_SRC));
    EXPECT_EQ(GL_ONE_MINUS_SRC_COLOR, Integer(GL_BLEND_DST));

    graphics->SetDepthFunc(Compare_GreaterEqual);
    EXPECT_EQ(GL_GEQUAL, Integer(GL_DEPTH_FUNC));
    graphics->SetDepthFunc(0); // passed on unchanged: the driver refuses it
    EXPECT_EQ(GL_GEQUAL, Integer(GL_DEPTH_FUNC));
    // Takes away the error the refused function left, so that it does not show up in a later
    // check.
    glGetError();
    graphics->SetAlphaFunc(Compare_Greater, 0.5f);
    EXPECT_EQ(GL_GREATER, Integer(GL_ALPHA_TEST_FUNC));

    // The order is stencil fail, depth fail, depth pass. GL_DECR stops at 0, while GL_INCR_WRAP
    // runs over to 0.
    graphics->SetStencilOp(Stencil_IncrementWrap, Stencil_Invert, Stencil_DecrementSaturate);
    EXPECT_EQ(GL_INCR_WRAP, Integer(GL_STENCIL_FAIL));
    EXPECT_EQ(GL_INVERT, Integer(GL_STENCIL_PASS_DEPTH_FAIL));
    EXPECT_EQ(GL_DECR, Integer(GL_STENCIL_PASS_DEPTH_PASS));
    graphics->SetStencilFunc(Compare_Equal, 3, 0xFF);
    EXPECT_EQ(GL_EQUAL, Integer(GL_STENCIL_FUNC));
}

TEST_F(RenderStateMapping, CullModesFollowTheFrontFace)
{
    // Cull modes name a winding but GL culls front or back, so the results below hold for
    // counter-clockwise front faces.
    graphics->SetFrontFace(2);
    EXPECT_EQ(GL_CCW, Integer(GL_FRONT_FACE));
    graphics->SetCullMode(1); // counter-clockwise faces go
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_FRONT, Integer(GL_CULL_FACE_MODE));
    graphics->SetCullMode(2);
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));
    graphics->SetCullMode(5); // keeps the face
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));
    graphics->SetCullMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderStateMapping, MatricesAndProjections)
{
    SMatrix34 view, world;
    for (int i = 0; i < 3; ++i)
        view.m[i][i] = world.m[i][i] = 1.0f;
    view.m[0][3] = 10.0f; // translate x
    world.m[1][1] = 2.0f; // scale y
    world.m[1][3] = 3.0f; // then translate y
    graphics->SetViewMatrix(view);
    graphics->SetWorldMatrix(world);
    // GL stores columns first: 12 and 13 are the x and y translation, 5 the y scale. A point's y
    // becomes 2y + 3, so the translation stays 3 and is not scaled to 6.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(10.0f, m[12]);
    EXPECT_EQ(3.0f, m[13]);
    EXPECT_EQ(2.0f, m[5]);
    EXPECT_EQ(1.0f, m[15]);

    // Pixel 0 maps to -1 in x and 800 to 800 * 2 / 800 - 1 = 1; in y, 0 maps to 1 and 600 to -1.
    graphics->SetOrtho2(800, 600, -1, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(2.0f / 800.0f, m[0]);
    EXPECT_FLOAT_EQ(-2.0f / 600.0f, m[5]); // y downwards
    EXPECT_FLOAT_EQ(-1.0f, m[12]);
    EXPECT_FLOAT_EQ(1.0f, m[13]);
    EXPECT_EQ(GL_MODELVIEW, Integer(GL_MATRIX_MODE));

    graphics->SetTexGen(0, 3);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    GLint generator = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &generator);
    EXPECT_EQ(GL_REFLECTION_MAP, generator);
    // Reflection vectors run from -1 to 1; half of that plus 0.5 brings them into the texture's 0
    // to 1.
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(0.5f, m[0]);
    EXPECT_EQ(0.5f, m[12]);
    graphics->SetTexGen(0, 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(RenderStateMapping, StageCombineOperations)
{
    // The third argument picks the half: 1 is read back from the RGB state here, 0 from the alpha
    // state below. Modulate2x has no GL operation of its own and becomes GL_MODULATE with a scale
    // of 2.
    graphics->SetTextureStageCombine(0, StageOp_Modulate2x, 1, StageArg_Texture, 0, StageArg_Constant, 0xFF0000FFu);
    EXPECT_EQ(GL_COMBINE_ARB, TexEnv(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(GL_MODULATE, TexEnv(GL_COMBINE_RGB_ARB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SOURCE0_RGB_ARB));
    EXPECT_EQ(GL_CONSTANT_ARB, TexEnv(GL_SOURCE1_RGB_ARB));
    GLfloat scale = 0, color[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &scale);
    EXPECT_EQ(2.0f, scale);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_EQ(1.0f, color[0]); // red from the low byte
    // The constant's top byte is 0xFF, yet a colour call is expected to leave alpha at 0.
    EXPECT_EQ(0.0f, color[3]);

    // Blending needs a third source as the weight: source 0 times the texture's alpha plus source
    // 1 times the rest. GL starts the RGB source 2 as GL_CONSTANT, so GL_TEXTURE there shows that
    // it was set as well.
    graphics->SetTextureStageCombine(0, StageOp_BlendTextureAlpha, 0, StageArg_Current, 0, StageArg_Diffuse, 0);
    EXPECT_EQ(GL_INTERPOLATE_ARB, TexEnv(GL_COMBINE_ALPHA_ARB));
    EXPECT_EQ(GL_PREVIOUS_ARB, TexEnv(GL_SOURCE0_ALPHA_ARB));
    EXPECT_EQ(GL_PRIMARY_COLOR_ARB, TexEnv(GL_SOURCE1_ALPHA_ARB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SOURCE2_ALPHA_ARB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SOURCE2_RGB_ARB));
}

} // namespace
