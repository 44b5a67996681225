// The texel program against fixed function on the test server's OpenGL
// (llvmpipe): the same pixels for every blend the renderers use, on quads
// that cross the rasteriser's tiles and sample parts of a texture, and
// fixed function wherever its state would add to the texel.
#include "engine/graphics/ogl/GLTexelProgram.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Engine::Graphics;

// Draws the same textured quads with fixed function and with the texel program, reads both
// pictures back and compares them bit for bit. SetUp leaves GL in the one state where fixed
// function passes a texel through unchanged, and the tests depart from it to see the program
// decline. Begin decides from that state and from the caller's word on the quads, so state must be
// set before it, and End must follow the draw. The quads' coordinates are written for these sizes;
// changing a constant means changing them too.
constexpr int kWidth = 200, kHeight = 150, kSide = 32;

// Tests that change GL state inside a loop must put it back, as the next case starts from what
// SetUp left.
class TexelProgram : public Testing::OpenGLTest
{
protected:
    void SetUp() override
    {
        OpenGLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Create(kWidth, kHeight));
        // The program needs the live context, so it comes after Create. A skip here leaves the
        // texture name at 0, which glDeleteTextures ignores in TearDown.
        if (!program.Create(*graphics->GetContext()))
            GTEST_SKIP() << "the driver offers no shaders";
        // Texels of every alpha, and colours apart per channel, in the order
        // the renderers hand them over.
        std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* t = &texels[size_t(y * kSide + x) * 4];
                // Alpha climbs along the diagonal from 0 at (0, 0) over 127 at (31, 0) to 255 at
                // (31, 31), so blends see the full range. The bytes are blue, green, red, alpha,
                // matching GL_BGRA in the upload.
                t[0] = uint8_t(x * 8), t[1] = uint8_t(y * 8), t[2] = uint8_t(255 - x * 4),
                t[3] = uint8_t((x + y) * 255 / (2 * (kSide - 1)));
            }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 exists; GL's default minification filter wants mipmaps and would leave the
        // texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with y downwards, so a quad 32 units wide covers 32 pixels.
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        if (graphics && graphics->IsCreated()) {
            // The program and the texture belong to the context, which the base class destroys.
            program.Release();
            glDeleteTextures(1, &texture);
        }
        OpenGLTest::TearDown();
    }

    // Position and size are in pixels, u and v are fractions of the texture. A quad shows texels
    // one to one when w is (u1 - u0) * kSide and h likewise: 0.25 to 0.75 is 16 texels for 16
    // pixels, 0.5 to 0.5625 is 2 for 2.
    struct SQuad
    {
        float x, y, w, h, u0, v0, u1, v1;
    };

    // Overlapping quads over the 64-pixel tiles, showing their texels one to
    // one: the whole texture and parts of it.
    static constexpr SQuad kQuads[] = {
        {10, 10, 32, 32, 0, 0, 1, 1},
        {50, 40, 32, 32, 0, 0, 1, 1},
        {60, 50, 16, 16, 0.25f, 0.25f, 0.75f, 0.75f},
        {120, 60, 32, 32, 0, 0, 1, 1},
        {100, 100, 32, 16, 0, 0.5f, 1, 1},
        {0, 118, 32, 32, 0, 0, 1, 1},
        {168, 118, 32, 32, 0, 0, 1, 1},
        {63, 0, 2, 32, 0.5f, 0, 0.5625f, 1},
    };

    // The quads as the renderers hand them over: position, then coordinates.
    static std::vector<float> Vertices(const SQuad* quads, size_t count)
    {
        std::vector<float> v;
        for (size_t i = 0; i < count; ++i) {
            const SQuad& q = quads[i];
            const float corners[4][4] = {{q.x, q.y, q.u0, q.v0},
                                         {q.x + q.w, q.y, q.u1, q.v0},
                                         {q.x + q.w, q.y + q.h, q.u1, q.v1},
                                         {q.x, q.y + q.h, q.u0, q.v1}};
            // Five floats a vertex: x, y, a zero z, u, v. The strides of 5 and the offsets of 3
            // floats elsewhere depend on this layout.
            for (const auto& c : corners)
                v.insert(v.end(), {c[0], c[1], 0.0f, c[2], c[3]});
        }
        return v;
    }

    static void DrawQuads()
    {
        // GL keeps only the pointers into this vector, so it must live until glDrawArrays has
        // returned; the arrays are then disabled so that no later draw reads freed memory.
        const std::vector<float> v = Vertices(kQuads, std::size(kQuads));
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), v.data());
        glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), v.data() + 3);
        glDrawArrays(GL_QUADS, 0, GLsizei(v.size() / 5));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    // Clears, draws and reads back one picture. The used flag tells whether the program really
    // drew it, since Begin may decline and leave the draw to fixed function.
    std::vector<uint32_t> Picture(bool withProgram, bool* used = nullptr)
    {
        // Both pictures need the same background, as most of the blends mix with what is already
        // there.
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<float> v = Vertices(kQuads, std::size(kQuads));
        const bool began = withProgram &&
            program.Begin(CGLTexelProgram::QuadsMapTexelsOneToOne(reinterpret_cast<const uint8_t*>(v.data()),
                                                                  5 * sizeof(float), 3 * sizeof(float), 0,
                                                                  int64_t(v.size() / 5)));
        if (used)
            *used = began;
        DrawQuads();
        // Called even when Begin declined or was never reached, so End has to cope with no program
        // running.
        program.End();
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        // A row is 200 * 4 = 800 bytes, a multiple of every pack alignment GL allows, so no
        // padding gets between rows.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Empty when equal; otherwise how many pixels differ and the first (GL
    // rows, bottom first).
    static std::string Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int count = 0, first = -1, largest = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] == b[i])
                continue;
            first = first < 0 ? int(i) : first;
            ++count;
            // Compares byte by byte, so the largest difference is that of a single channel and not
            // of the packed value.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        }
        if (count == 0)
            return "";
        char text[160];
        // An index becomes column and row: 405 is (5, 2) at a width of 200.
        std::snprintf(text, sizeof(text), "%d pixels, by up to %d, first at (%d, %d): %08x against %08x", count,
                      largest, first % kWidth, first / kWidth, a[size_t(first)], b[size_t(first)]);
        return text;
    }

    CGLTexelProgram program;
    GLuint texture = 0;
};

TEST_F(TexelProgram, DrawsWhatFixedFunctionDrawsForEveryBlend)
{
    struct SBlend
    {
        bool on;
        GLenum source, destination;
    };
    const SBlend blends[] = {
        {false, GL_ONE, GL_ZERO},     {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {true, GL_ONE, GL_ONE},
        {true, GL_SRC_ALPHA, GL_ONE}, {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},       {true, GL_DST_COLOR, GL_ZERO}};
    // The picture is thrown away; it only makes the driver's lasting allocations happen where the
    // leak checker ignores them.
    FirstUseOfTheRasteriser([this] { Picture(true); });
    for (const SBlend& b : blends) {
        SCOPED_TRACE(testing::Message() << b.on << " " << b.source << " " << b.destination);
        b.on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(b.source, b.destination);
        const std::vector<uint32_t> fixed = Picture(false);
        bool used = false;
        const std::vector<uint32_t> shaded = Picture(true, &used);
        // Without this a program that declined would pass, as fixed function would be compared
        // with itself.
        EXPECT_TRUE(used);
        EXPECT_EQ("", Difference(fixed, shaded));
    }
}

TEST_F(TexelProgram, StaysOutWhereFixedFunctionAddsToTheTexel)
{
    // Lambdas without captures convert to these plain function pointers. Each reset must undo its
    // set exactly.
    struct SState
    {
        const char* name;
        void (*set)();
        void (*reset)();
    };
    const SState states[] = {
        {"modulate", [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); },
         [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); }},
        {"filtered", [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR); },
         [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST); }},
        {"untextured", [] { glDisable(GL_TEXTURE_2D); }, [] { glEnable(GL_TEXTURE_2D); }},
        {"fog", [] { glEnable(GL_FOG); }, [] { glDisable(GL_FOG); }},
        {"alpha test", [] { glEnable(GL_ALPHA_TEST); }, [] { glDisable(GL_ALPHA_TEST); }},
        {"texgen", [] { glEnable(GL_TEXTURE_GEN_S); }, [] { glDisable(GL_TEXTURE_GEN_S); }},
        {"clip plane", [] { glEnable(GL_CLIP_PLANE0); }, [] { glDisable(GL_CLIP_PLANE0); }},
        {"colour sum", [] { glEnable(GL_COLOR_SUM_EXT); }, [] { glDisable(GL_COLOR_SUM_EXT); }},
        {"texture matrix",
         [] {
             glMatrixMode(GL_TEXTURE);
             glScalef(2, 2, 1);
             glMatrixMode(GL_MODELVIEW);
         },
         [] {
             glMatrixMode(GL_TEXTURE);
             glLoadIdentity();
             glMatrixMode(GL_MODELVIEW);
         }},
    };
    // The starting state has to pass, or the refusals below would prove nothing.
    EXPECT_TRUE(CGLTexelProgram::FixedFunctionPassesTexel());
    for (const SState& s : states) {
        SCOPED_TRACE(s.name);
        s.set();
        EXPECT_FALSE(CGLTexelProgram::FixedFunctionPassesTexel());
        // The caller vouches for the quads here, so the refusal can only come from the GL state.
        EXPECT_FALSE(program.Begin(true));
        s.reset();
        // Shows that the reset worked and that the next state is tried on its own.
        EXPECT_TRUE(CGLTexelProgram::FixedFunctionPassesTexel());
    }
    // The caller's word counts too: another unit texturing, say.
    EXPECT_FALSE(program.Begin(false));
    EXPECT_TRUE(program.Begin(true));
    program.End();
    // Starts at a value no program has, so the 0 must come from the driver: End leaves fixed
    // function current.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
}

TEST_F(TexelProgram, TakesOnlyQuadsThatShowTheirTexelsOneToOne)
{
    struct SCase
    {
        const char* name;
        SQuad quad;
        bool taken;
    };
    // The part is 0.25 * 32 = 8 texels wide and 0.5 * 32 = 16 high, just its size in pixels. The
    // mirrored and upside down quads have the right lengths, but their coordinates run backwards.
    const SCase cases[] = {
        {"whole texture", {10, 10, 32, 32, 0, 0, 1, 1}, true},
        {"part of it", {10, 10, 8, 16, 0.25f, 0.5f, 0.5f, 1}, true},
        {"magnified", {10, 10, 64, 64, 0, 0, 1, 1}, false},
        {"stretched", {0, 0, 200, 32, 0, 0, 1, 1}, false},
        {"minified", {10, 10, 16, 16, 0, 0, 1, 1}, false},
        {"mirrored", {10, 10, 32, 32, 1, 0, 0, 1}, false},
        {"upside down", {10, 10, 32, 32, 0, 1, 1, 0}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> v = Vertices(&c.quad, 1);
        EXPECT_EQ(c.taken,
                  CGLTexelProgram::QuadsMapTexelsOneToOne(reinterpret_cast<const uint8_t*>(v.data()), 5 * sizeof(float),
                                                          3 * sizeof(float), 0, 4));
    }
    // A quarter turn keeps the edges' lengths but not their directions.
    std::vector<float> turned = Vertices(&cases[0].quad, 1);
    // Moves the first vertex of five floats to the end, so the positions now start at the top
    // right. With the coordinates put back, (42, 10) to (42, 42) is still 32 pixels for 32 texels,
    // but u now grows down the screen.
    std::rotate(turned.begin(), turned.begin() + 5, turned.end());
    for (size_t i = 0; i < 4; ++i) { // coordinates back on their first corners
        turned[i * 5 + 3] = Vertices(&cases[0].quad, 1)[i * 5 + 3];
        turned[i * 5 + 4] = Vertices(&cases[0].quad, 1)[i * 5 + 4];
    }
    EXPECT_FALSE(CGLTexelProgram::QuadsMapTexelsOneToOne(reinterpret_cast<const uint8_t*>(turned.data()),
                                                         5 * sizeof(float), 3 * sizeof(float), 0, 4));
    // Scaled by the transform, the same vertices no longer show texels one to one.
    const std::vector<float> v = Vertices(&cases[0].quad, 1);
    // At 1.5 the 32 texels spread over 48 pixels. The scale is not among the arguments, so the
    // check has to take the current matrix from GL.
    glPushMatrix();
    glScalef(1.5f, 1.5f, 1);
    EXPECT_FALSE(CGLTexelProgram::QuadsMapTexelsOneToOne(reinterpret_cast<const uint8_t*>(v.data()), 5 * sizeof(float),
                                                         3 * sizeof(float), 0, 4));
    glPopMatrix();
}

} // namespace
