// Draws through the OpenGL renderer, checked from the back buffer: index
// offsets, refused ranges, and textures across a mode change.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/ogl/RenderTarget_OGL.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"
#include "testsupport/LogCapture.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace Engine;
using namespace Engine::Graphics;

// Draws small quads into a 64 by 32 screen and checks the result by reading pixels back or by
// asking OpenGL for its state. SetUp makes eight vertices and twelve 16-bit indices that describe
// two quads, and a test that needs other colours rewrites the vertices with AddQuad before it
// draws. Pixels of earlier draws stay in the back buffer, so a test clears before a picture that
// must start from black. The mode change and render target tests call OpenGL directly and depend
// on the renderer's context being current.
class OpenGLDraw : public Testing::OpenGLTest
{
protected:
    void SetUp() override
    {
        OpenGLTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here, or the set-up would go on without a renderer.
        if (IsSkipped())
            return;
        ASSERT_TRUE(Create(64, 32));
        SMatrix34 identity;
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
        graphics->SetWorldMatrix(identity);
        // With the identity world matrix this makes one unit one pixel: a vertex at x 20, y 4
        // lands on column 20, row 4, counted from the top.
        graphics->SetOrtho2(64, 32, -1, 1);
        graphics->SetClearColor(0, 0, 0);
        graphics->SetTexture(0, nullptr);
        vertices = graphics->CreateVertexBuffer(8, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, false);
        // Quad 0 red at x 4..12, quad 1 green at x 20..28, rows 4..12.
        AddQuad(0, 4, 0xFF0000FF);
        AddQuad(4, 20, 0xFF00FF00);
        indices = graphics->CreateIndexBuffer(Index_16, 12, 0);
        ASSERT_TRUE(indices->Lock());
        // Each quad is split along the diagonal from its top left to its bottom right corner: 0,
        // 1, 2 is the upper right half and 0, 2, 3 the lower left one. The second quad repeats
        // this with 4 added to each index.
        const uint16_t list[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        std::memcpy(indices->GetData(), list, sizeof(list));
        indices->Unlock();
        FirstUseOfTheRasteriser([this] {
            graphics->gClear(Clear_Color);
            graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), 0, 1, nullptr);
        });
        // Wipes the quad just drawn, so that tests expecting black pixels start from black.
        graphics->gClear(Clear_Color);
    }

    // Writes four corners clockwise from the top left, beginning at vertex number first. The
    // colour has red in its lowest byte, so 0xFF0000FF is opaque red. A failed lock ends only this
    // helper; the caller carries on.
    void AddQuad(int first, float left, uint32_t color)
    {
        // Lock takes its offset and size in bytes: first = 4 skips four whole vertices and leaves
        // the other quad alone.
        ASSERT_TRUE(vertices->Lock(first * int(sizeof(SSpriteVertex)), 4 * int(sizeof(SSpriteVertex)), false));
        auto* v = static_cast<SSpriteVertex*>(vertices->GetData());
        const float xs[4] = {left, left + 8, left + 8, left}, ys[4] = {4, 4, 12, 12};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i], v[i].y = ys[i];
            v[i].color = color;
        }
        vertices->Unlock();
    }

    // Reads the whole back buffer for one pixel and drops the alpha byte. A failed read returns 0,
    // the same as black, so it is the expectation on the read that reports it.
    uint32_t Pixel(int x, int y)
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(ReadBackBuffer_OGL(*graphics, width, height, pixels));
        return pixels.empty() ? 0 : pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    }

    ref_ptr<CVertexBuffer> vertices;
    ref_ptr<CIndexBuffer> indices;
};

TEST_F(OpenGLDraw, IndexedTrianglesStartAtTheirPrimitive)
{
    // Triangles 2 and 3: indices 6 to 11, the second quad only.
    graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 2, 2, indices.get_raw());
    // The start is counted in primitives: 2 triangles of 3 indices skip 6 entries, and the draw
    // begins at vertices 4, 5, 6.
    EXPECT_EQ(0x00FF00u, Pixel(24, 8));
    EXPECT_EQ(0u, Pixel(8, 8));
}

TEST_F(OpenGLDraw, RangesPastTheBuffersAreRefused)
{
    // Triangles 3 and 4 would need indices 9 to 14, and the buffer ends at 11.
    graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 3, 2, indices.get_raw());
    // Quads 1 and 2 would need vertices 4 to 11, and the buffer ends at 7.
    graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), 1, 2, nullptr);
    graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), -1, 1, nullptr);
    EXPECT_EQ(0u, Pixel(8, 8));
    // Quad 1 by itself lies inside the buffer and covers this pixel, so black here means the draw
    // was refused as a whole and not cut down to the part that fits.
    EXPECT_EQ(0u, Pixel(24, 8));
    // The largest range that fits, vertices 0 to 7, must still be drawn.
    graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), 0, 2, nullptr);
    EXPECT_EQ(0x0000FFu, Pixel(8, 8));
    EXPECT_EQ(0x00FF00u, Pixel(24, 8));
}

TEST_F(OpenGLDraw, IndicesPastTheVerticesAreLoggedAndSkipped)
{
    EngineTest::CLogCapture log;
    struct SCase
    {
        int format;
        uint32_t badIndex;
    };
    // Index 8 is the first one past vertices 0 to 7 and tests the exact limit. The huge index does
    // not fit in 16 bits, so it is tried only with the 32-bit format.
    for (const SCase& c : {SCase{Index_32, 100000000u}, SCase{Index_16, 8u}}) {
        SCOPED_TRACE(c.badIndex);
        graphics->gClear(Clear_Color);
        // Triangle 0 is sound, triangle 1 names a vertex the buffer lacks.
        const uint32_t list[6] = {0, 1, 2, 0, 2, c.badIndex};
        ref_ptr<CIndexBuffer> bad = graphics->CreateIndexBuffer(c.format, 6, 0);
        ASSERT_TRUE(bad->Lock());
        // The elements have to be written at the width the buffer was created with, or the indices
        // would be read back as other numbers.
        for (int i = 0; i < 6; ++i) {
            if (c.format == Index_16)
                static_cast<uint16_t*>(bad->GetData())[i] = uint16_t(list[i]);
            else
                static_cast<uint32_t*>(bad->GetData())[i] = list[i];
        }
        bad->Unlock();
        graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 0, 2, bad.get_raw());
        // This pixel belongs to the sound triangle, so black shows that one bad index stops the
        // whole draw.
        EXPECT_EQ(0u, Pixel(11, 5));
        // The capture spans both cases, but the message names the index, so each case finds only
        // its own line. The arguments are those of the call above: the primitive type, start 0,
        // count 2.
        EXPECT_EQ(1,
                  log.Count("CGraphics_OGL::DrawPrimitives(4, 0, 2) : FAILED : index " + std::to_string(c.badIndex) +
                            " outside the 8 vertices"));
        // The sound part of the same buffer still draws (upper right half).
        graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 0, 1, bad.get_raw());
        EXPECT_EQ(0x0000FFu, Pixel(11, 5));
        // The lower left half belongs to triangle 1, which a count of 1 leaves out.
        EXPECT_EQ(0u, Pixel(5, 11));
        // Mended through a new lock, the whole buffer draws.
        ASSERT_TRUE(bad->Lock());
        // Entry 5 becomes 3, which turns the second triangle into 0, 2, 3. A verdict remembered
        // from before this lock would wrongly refuse the next draw.
        if (c.format == Index_16)
            static_cast<uint16_t*>(bad->GetData())[5] = 3;
        else
            static_cast<uint32_t*>(bad->GetData())[5] = 3;
        bad->Unlock();
        graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 0, 2, bad.get_raw());
        // No clear is needed before this draw: the pixel was just seen black, so red can only come
        // from the mended triangle.
        EXPECT_EQ(0x0000FFu, Pixel(5, 11));
    }
}

// Stage 0 may replace rather than modulate only where that draws the same
// picture: every vertex colour of the draw opaque white and no lighting.
TEST_F(OpenGLDraw, TexturedDrawsKeepTheirVertexColours)
{
    ref_ptr<CBitmap> bitmap(new CBitmap);
    ASSERT_TRUE(bitmap->Create(4, 4));
    // All texels are alike, so the picture does not depend on texture coordinates, which AddQuad
    // does not set.
    for (int i = 0; i < 16; ++i)
        bitmap->GetPixels()[i] = 0xFF4080C0;
    ref_ptr<CTexture> texture = graphics->GetTextureManager()->Create(bitmap.get_raw(), "tests/texel");
    ASSERT_TRUE(texture.IsValid());
    // The grey 0x80 is about half of 0xFF: 0x40 * 128 / 255 gives 32, or 0x20, and likewise 0x80
    // gives 0x40 and 0xC0 gives 0x60.
    const uint32_t texel = 0x4080C0, halved = 0x204060;
    // Allows each of the three colour bytes to be off by one, since rasterisers may round a
    // product differently. Alpha is not compared.
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    struct SCase
    {
        const char* name;
        uint32_t first, second; // the two quads' vertex colours
        bool indexed, lit, added;
        uint32_t left, right; // expected
    };
    // The order matters. Grey in the second quad catches a choice made from the first vertices
    // alone, and white after grey catches a choice that is not made afresh for each draw.
    const SCase cases[] = {
        {"white", 0xFFFFFFFF, 0xFFFFFFFF, false, false, false, texel, texel},
        {"grey after white", 0xFFFFFFFF, 0xFF808080, false, false, false, texel, halved},
        {"indexed grey after white", 0xFFFFFFFF, 0xFF808080, true, false, false, texel, halved},
        {"white again", 0xFFFFFFFF, 0xFFFFFFFF, true, false, false, texel, texel},
        // Without lights the lit colour is the ambient term: far darker.
        {"lit white", 0xFFFFFFFF, 0xFFFFFFFF, false, true, false, 0x030508, 0x030508},
        // The stage's own combiner adds the white: saturated.
        {"combined white", 0xFFFFFFFF, 0xFFFFFFFF, false, false, true, 0xFFFFFF, 0xFFFFFF},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddQuad(0, 4, c.first);
        AddQuad(4, 20, c.second);
        graphics->gClear(Clear_Color);
        graphics->SetTexture(0, texture.get_raw());
        // The lit case expects about 0.04 of the texel, which agrees with OpenGL's default ambient
        // values of 0.2 for the material times 0.2 for the scene: 0x40 becomes 3, 0x80 becomes 5
        // and 0xC0 becomes 8.
        graphics->gSwitch(Switch_Lighting, c.lit);
        if (c.added)
            graphics->SetTextureStageCombine(0, StageOp_Add, kStageChannelColor, StageArg_Texture, 0, StageArg_Diffuse,
                                             0);
        // Four triangles use all twelve indices and cover the same two quads as the other branch.
        if (c.indexed)
            graphics->DrawPrimitives(Primitive_Triangles, vertices.get_raw(), 0, 4, indices.get_raw());
        else
            graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), 0, 2, nullptr);
        graphics->gSwitch(Switch_Lighting, false);
        EXPECT_PRED2(near, c.left, Pixel(8, 8));
        EXPECT_PRED2(near, c.right, Pixel(24, 8));
    }
    graphics->SetTexture(0, nullptr);
}

TEST_F(OpenGLDraw, TexturesComeBackAfterAModeChange)
{
    SHardwareTextureParams params;
    params.bitmap = new CBitmap;
    ASSERT_TRUE(params.bitmap->Create(4, 4));
    for (int i = 0; i < 16; ++i)
        params.bitmap->GetPixels()[i] = 0xFF00FF00;
    // The bitmap has to keep its pixels here, because they are the source for filling the texture
    // again should the mode change lose it.
    params.discardPixelsAfterUpload = 0;
    ref_ptr<CHardwareTexture> kept = graphics->CreateHardwareTexture(params);
    ASSERT_TRUE(kept.IsValid());

    CVideoMode mode = graphics->GetVideoMode();
    mode.width = 80;
    mode.height = 40;
    EXPECT_TRUE(graphics->ChangeVideoMode(mode));
    auto* texture = static_cast<CHardwareTexture_OGL*>(kept.get_raw());
    // Stops the test before a negative name, meaning no texture, is cast to unsigned.
    ASSERT_GE(texture->GetName(), 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture->GetName()));
    uint32_t back[16] = {};
    // The bitmap's sides are already powers of two, so level 0 stays 4 by 4 and fits the 16
    // elements exactly.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(0xFF00FF00u, back[5]);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(80, viewport[2]);
}

TEST_F(OpenGLDraw, LeavingATargetCopiesItsCornerOfTheBackBuffer)
{
    ref_ptr<CRenderTarget> target = graphics->CreateRenderTarget(16, 8);
    graphics->SetRenderTarget(target.get_raw());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL counts the viewport from the bottom, so the top 8 of 32 rows begin at 24.
    EXPECT_EQ(32 - 8, viewport[1]); // the top-left corner of the window
    graphics->SetClearColor(1, 0, 0);
    graphics->gClear(Clear_Color);
    FirstUseOfTheRasteriser([this] { graphics->SetRenderTarget(nullptr); });
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(64, viewport[2]);
    EXPECT_EQ(graphics->GetDefaultRenderTarget().get_raw(), graphics->GetRenderTarget().get_raw());

    glBindTexture(GL_TEXTURE_2D, GLuint(static_cast<CRenderTarget_OGL*>(target.get_raw())->GetName()));
    // The texture of a 16 by 8 target is a square of 16, and glGetTexImage writes the full level,
    // so the array must hold all 256 texels.
    std::vector<uint32_t> texels(16 * 16);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(0x0000FFu, texels[0] & 0xFFFFFF);
    // Row 7, column 15 is the far corner of the 16 by 8 area. Rows 8 to 15 lie outside the target
    // and are not checked.
    EXPECT_EQ(0x0000FFu, texels[7 * 16 + 15] & 0xFFFFFF);
}

TEST_F(OpenGLDraw, ClearColourBytesAreTheEngineColoursBytes)
{
    graphics->SetClearColor(0.5f, 0.25f, 1.0f);
    graphics->gClear(Clear_Color);
    // The product with 255 is cut off, not rounded: 127.5 gives 0x7F and 63.75 gives 0x3F. Red is
    // the lowest byte, so blue comes first in the number.
    EXPECT_EQ(0xFF3F7Fu, Pixel(0, 0)); // 0.5 -> 127, 0.25 -> 63, as the packed colour
}

TEST_F(OpenGLDraw, RenderTargetsWorkInALetterboxedFullScreen)
{
    CVideoMode mode = graphics->GetVideoMode();
    mode.width = mode.height = 64;
    mode.fullScreen = true;
    ASSERT_TRUE(graphics->ChangeVideoMode(mode));
    if (!graphics->GetVideoMode().letterbox)
        GTEST_SKIP() << "no letterbox on this desktop";
    int width = 0, height = 0;
    graphics->GetWindow()->GetClientSize(width, height);
    // With a window only 64 high, an offset wrongly taken from the logical height would look the
    // same as one taken from the window's height.
    ASSERT_GT(height, 64);

    ref_ptr<CRenderTarget> target = graphics->CreateRenderTarget(16, 8);
    graphics->SetRenderTarget(target.get_raw());
    GLint viewport[4] = {}, scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const GLint corner[4] = {0, height - 8, 16, 8}; // the back buffer's top left
    // The scissor box must follow the viewport to the corner, or a clear for the target would be
    // clipped to the letterboxed picture.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corner[i], viewport[i]) << i;
        EXPECT_EQ(corner[i], scissor[i]) << i;
    }
    // (Without a window manager the test server keeps the window's old size,
    // so what the target copies cannot be read back here.)
    FirstUseOfTheRasteriser([this] { graphics->SetRenderTarget(nullptr); });
    // Back on the screen, clears stay inside the picture again.
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(height, scissor[3]);
}

TEST_F(OpenGLDraw, FullScreenShowsTheScreenInTheMiddleOfTheDesktop)
{
    // A square screen on the test server's 4:3 desktop: the picture keeps
    // the desktop's height and sits in the middle of its width.
    CVideoMode mode = graphics->GetVideoMode();
    mode.width = mode.height = 64;
    mode.fullScreen = true;
    EXPECT_TRUE(graphics->ChangeVideoMode(mode));
    if (!graphics->GetVideoMode().letterbox)
        GTEST_SKIP() << "no letterbox on this desktop";
    int width = 0, height = 0;
    graphics->GetWindow()->GetClientSize(width, height);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(height, viewport[3]);
    EXPECT_EQ(height, viewport[2]);
    // On a 1024 by 768 desktop the picture would be 768 wide and start at (1024 - 768) / 2 = 128.
    EXPECT_EQ((width - height) / 2, viewport[0]);
    EXPECT_EQ(0, viewport[1]);

    // Clears stay inside the picture. (Without a window manager the test
    // server keeps the window's old size, so the bars cannot be read back.)
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewport[i], scissor[i]);
    mode.fullScreen = false;
    EXPECT_TRUE(graphics->ChangeVideoMode(mode));
    // A windowed mode has no bars to protect, and a scissor left on would keep clears to the old
    // rectangle.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

} // namespace
