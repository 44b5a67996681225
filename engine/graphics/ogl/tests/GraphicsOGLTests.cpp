// The OpenGL renderer on the test X server: creation and its refusals, the
// driver's texture formats, uploads at power-of-two sizes, render targets.
#include "engine/graphics/ogl/Graphics_OGL.h"

#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/ogl/TextureFormat_OGL.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"
#include "testsupport/WindowEventsThroughProcedure.h"

#include <string>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using Engine::Graphics::Testing::OpenGLTest;

// Checks what the OpenGL renderer reports and produces: driver versions, texture formats, uploaded
// sizes, render targets and repainted frames. Most tests call Create on the shared fixture, then
// compare log lines, OpenGL state or back buffer pixels with fixed values. Environment variables
// and log captures have to be in place before the Create call they are meant to affect or record.
// Contains looks for a text anywhere in a captured line, so whatever the log puts around a message
// does not matter. Several tests skip themselves when the driver or X server lacks what they
// examine.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(OpenGLDriverInfo, VersionsAndSoftwareRenderers)
{
    int major = 0, minor = 0;
    // Only the leading number counts, and the driver's text after it is ignored.
    EXPECT_TRUE(CGraphics_OGL::ParseVersion("1.2 Mesa 22.3.6", major, minor));
    EXPECT_EQ(1, major);
    EXPECT_EQ(2, minor);
    EXPECT_TRUE(CGraphics_OGL::ParseVersion("4.5 (Compatibility Profile) Mesa", major, minor));
    // A string that does not begin with a number is refused, and so is a null one.
    EXPECT_FALSE(CGraphics_OGL::ParseVersion("OpenGL ES", major, minor));
    EXPECT_FALSE(CGraphics_OGL::ParseVersion(nullptr, major, minor));
    EXPECT_TRUE(IsSoftwareGLRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(IsSoftwareGLRenderer("softpipe"));
    EXPECT_TRUE(IsSoftwareGLRenderer("Mesa X11 Software Rasterizer"));
    EXPECT_FALSE(IsSoftwareGLRenderer("AMD Radeon RX 580"));
    EXPECT_EQ(16, CHardwareTexture_OGL::NextPowerOfTwo(9));
    // An exact power of two stays as it is and zero stays zero; other sizes go up, as 9 does to
    // 16.
    EXPECT_EQ(64, CHardwareTexture_OGL::NextPowerOfTwo(64));
    EXPECT_EQ(0, CHardwareTexture_OGL::NextPowerOfTwo(0));
}

TEST_F(OpenGLTest, CreatesTheContextWithTheTwelveFormatsInOrder)
{
    ASSERT_TRUE(Create());
    // The window has to exist before the host is told of the creation.
    EXPECT_EQ(std::vector<std::string>({"window", "create"}), host.calls);
    const TextureFormatList& formats = graphics->GetTextureFormats();
    // An assertion and not an expectation, because the lines below index up to formats[11].
    ASSERT_EQ(12u, formats.size());
    EXPECT_EQ(PixelFormatR5G6B5, formats[0]->GetPixelFormat());
    EXPECT_EQ(PixelFormatDXT1, formats[4]->GetPixelFormat());
    EXPECT_EQ(PixelFormatDXT5, formats[6]->GetPixelFormat());
    EXPECT_EQ(PixelFormatA8B8G8R8, formats[9]->GetPixelFormat());
    const auto& last = static_cast<const CTextureFormat_OGL&>(*formats[11]);
    // Pixels are handed over with four channels but stored without alpha.
    EXPECT_EQ(GL_RGB, last.GetInternalFormat());
    EXPECT_EQ(GL_RGBA, last.GetExternalFormat());
    graphics->Destroy();
    EXPECT_EQ("destroy", host.calls.back());
    EXPECT_FALSE(graphics->IsCreated());
}

// Mesa reads its overrides as it loads: the checks with one run in a
// process of their own.
TEST_F(OpenGLTest, WithoutS3TCNineFormatsAndNoDXT)
{
    EngineTest::RunInFreshProcess([this] {
        // Set inside the new process and before Create, so that Mesa finds it when it loads.
        env.Set("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc");
        ASSERT_TRUE(Create());
        const TextureFormatList& formats = graphics->GetTextureFormats();
        // The three compressed formats drop out of the twelve, and the loop checks that each one
        // left is a plain format.
        ASSERT_EQ(9u, formats.size());
        for (const auto& format : formats)
            EXPECT_TRUE(format->GetPixelFormat().IsPlain());
        // The renderer was created in this process, so it is taken down here too.
        TearDown();
    });
}

TEST_F(OpenGLTest, ADriverBelowOnePointThreeIsRefused)
{
    EngineTest::RunInFreshProcess([this] {
        env.Set("MESA_GL_VERSION_OVERRIDE", "1.2");
        EngineTest::CLogCapture log;
        EXPECT_FALSE(Create());
        EXPECT_TRUE(Contains(log.Lines(), "Unsupported driver version (Found : 1.2, Required : 1.3)"));
        // A refused creation must leave nothing half made: no window stays behind and the renderer
        // does not count as created.
        EXPECT_EQ(nullptr, graphics->GetWindow());
        EXPECT_FALSE(graphics->IsCreated());
        TearDown();
    });
}

TEST_F(OpenGLTest, ASoftwareRendererFailsWhenHardwareIsRequired)
{
    EngineTest::CLogCapture log;
    const bool created = Create(320, 240, true);
    const char* renderer = nullptr;
    // The driver's name is taken from the log, because after a refused creation there is no
    // context left to ask. The pointer serves only as a flag that a software renderer was found.
    for (const std::string& line : log.Lines())
        if (line.find("GL_RENDERER : ") != std::string::npos && IsSoftwareGLRenderer(line.c_str()))
            renderer = "software";
    // On a graphics card the creation may rightly succeed, so there is no refusal to check.
    if (!renderer)
        GTEST_SKIP() << "a hardware driver";
    EXPECT_FALSE(created);
    EXPECT_TRUE(Contains(log.Lines(), "Hardware Acceleration Not Found"));
}

// Reads level 0 of the texture bound at the moment, so callers bind theirs first. The value stays
// 0 if OpenGL reports an error.
GLint BoundTextureSize(GLenum which)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    return value;
}

TEST_F(OpenGLTest, UploadsResampleToPowersOfTwoOnce)
{
    ASSERT_TRUE(Create());
    EngineTest::CLogCapture log;
    SHardwareTextureParams params;
    params.bitmap = new CBitmap;
    // Neither side is a power of two: 100 goes up to 128 and 60 to 64.
    ASSERT_TRUE(params.bitmap->Create(100, 60));
    ref_ptr<CHardwareTexture> odd = graphics->CreateHardwareTexture(params);
    ASSERT_TRUE(odd.IsValid());
    EXPECT_TRUE(params.bitmap->IsEmpty()); // discarded after the upload
    auto* texture = static_cast<CHardwareTexture_OGL*>(odd.get_raw());
    glBindTexture(GL_TEXTURE_2D, GLuint(texture->GetName()));
    EXPECT_EQ(128, BoundTextureSize(GL_TEXTURE_WIDTH));
    EXPECT_EQ(64, BoundTextureSize(GL_TEXTURE_HEIGHT));

    // The first bitmap was emptied by its upload, so the second texture needs a new one.
    params.bitmap = new CBitmap;
    ASSERT_TRUE(params.bitmap->Create(64, 64));
    ref_ptr<CHardwareTexture> even = graphics->CreateHardwareTexture(params);
    ASSERT_TRUE(even.IsValid());
    int resizes = 0;
    // rfind with position 0 matches only at the start of a line. A total of one over both uploads
    // shows that the 64 by 64 bitmap was not resampled.
    for (const std::string& line : log.Lines())
        resizes += line.rfind("Resizing bitmap", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, resizes);
    EXPECT_TRUE(Contains(log.Lines(), "Resizing bitmap from (100, 60) to (128, 64)"));

    // After a release the discarded source cannot come back: an update
    // without pixels is skipped and the texture keeps its storage.
    texture->ReleaseResources();
    texture->Restore();
    EXPECT_GE(texture->GetName(), 0);
    texture->Update();
    glBindTexture(GL_TEXTURE_2D, GLuint(texture->GetName()));
    // The storage keeps the resampled width of 128, although the bitmap it came from is empty.
    EXPECT_EQ(128, BoundTextureSize(GL_TEXTURE_WIDTH));
}

TEST_F(OpenGLTest, MipMappedSixteenBitBitmapsReachGLUAsFourBytePixels)
{
    ASSERT_TRUE(Create());
    SHardwareTextureParams params;
    params.bitmap = new CBitmap;
    std::vector<uint8_t> pixels(16 * 16 * 2, 0);
    // Two bytes make a pixel, low byte first: 0x00 then 0xF8 is 0xF800, with all five red bits set
    // and green and blue zero.
    for (size_t i = 0; i < pixels.size(); i += 2)
        pixels[i + 1] = 0xF8; // R5G6B5 pure red
    params.bitmap->Adopt(16, 16, PixelFormatR5G6B5, std::move(pixels));
    params.mipMaps = 1;
    ref_ptr<CHardwareTexture> texture = graphics->CreateHardwareTexture(params);
    ASSERT_TRUE(texture.IsValid());
    glBindTexture(GL_TEXTURE_2D, GLuint(static_cast<CHardwareTexture_OGL*>(texture.get_raw())->GetName()));
    std::vector<uint8_t> back(16 * 16 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    // Five red bits of 31 shifted up by three give 248, or 0xF8; the low bits are not filled up to
    // 0xFF. The format has no alpha, so alpha must read as opaque.
    EXPECT_EQ(0xF8, back[0]);
    EXPECT_EQ(0, back[1]);
    EXPECT_EQ(0xFF, back[3]);
    // The red byte of the last pixel, at offset 1020 of 1024, shows that the whole picture was
    // converted and not just its start.
    EXPECT_EQ(0xF8, back[back.size() - 4]);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(GL_NEAREST_MIPMAP_NEAREST, minFilter);
}

TEST_F(OpenGLTest, RenderTargetsAreSquarePowersOfTwo)
{
    ASSERT_TRUE(Create());
    ref_ptr<CRenderTarget> target = graphics->CreateRenderTarget(300, 100);
    // The longer side decides: 300 goes up to 512, and the height takes the same size although 128
    // would hold 100 rows.
    EXPECT_EQ(512, target->GetTextureWidth());
    EXPECT_EQ(512, target->GetTextureHeight());
    EXPECT_FLOAT_EQ(300.0f / 512.0f, target->GetRightU());
    // The picture fills only part of the square, from V 0 up to 100 / 512, about 0.195. Drawing
    // with V up to 1 would show texels outside the target.
    EXPECT_FLOAT_EQ(100.0f / 512.0f, target->GetTopV());
    EXPECT_FLOAT_EQ(0.0f, target->GetLeftU());
    EXPECT_TRUE(graphics->GetDefaultRenderTarget()->IsDefault());
    graphics->SetRenderTarget(target.get_raw());
    EXPECT_EQ(target.get_raw(), graphics->GetRenderTarget().get_raw());
}

// The frame a paint request presents again is drawn into the back buffer
// before the swap (which leaves the back buffer as it was on this X server:
// the swap copies). What X shows is checked by gfxprobe's test. The request
// is shown when it comes, whatever follows it: a frame drawn while active
// is kept too, since the focus may go at once and no frame follow (at full
// screen).
TEST_F(OpenGLTest, APaintShowsTheLastFrameAgainWhateverFollowsIt)
{
    // Has to be set before Create; otherwise a software rasteriser might show frames without a
    // swap, and nothing would need drawing again.
    env.Set("ENGINE_GL_PRESENT_BY_SWAP", "1");
    ASSERT_TRUE(Create(64, 32));
    ASSERT_FALSE(graphics->PresentsKeepingBackBuffer());
    constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
    // One whole frame as the application makes it: the kept copy is of a finished frame, so the
    // scene is ended and flipped each time.
    auto frame = [this](float r, float g, float b) {
        graphics->SetClearColor(r, g, b);
        graphics->gClear(Clear_Color);
        graphics->gEndScene();
        graphics->gFlipBuffers();
    };
    // Green appears in none of the frames, so red or blue seen later must have been drawn again by
    // the paint.
    auto spoilBackBuffer = [this] { // its contents are undefined after a swap
        graphics->SetClearColor(0, 1, 0);
        graphics->gClear(Clear_Color);
    };
    auto pixel = [this](int x, int y) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(ReadBackBuffer_OGL(*graphics, width, height, pixels));
        return pixels.empty() ? 0u : pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    };
    host.active = true;
    frame(1, 0, 0);
    spoilBackBuffer();
    graphics->OnPaint();
    Testing::HandleWindowEvent(*graphics, host, Platform::EEventType::Deactivate);
    EXPECT_EQ(pixel(10, 10), kRed) << "a paint, then the focus gone";
    // The last pixel of the 64 by 32 screen: the repeated frame must reach the far corner too.
    EXPECT_EQ(pixel(63, 31), kRed);
    spoilBackBuffer();
    graphics->OnPaint(); // as often as asked
    EXPECT_EQ(pixel(0, 0), kRed);

    host.active = true;
    frame(0, 0, 1);
    spoilBackBuffer();
    graphics->OnPaint();
    // Blue and not red shows that the paint uses the newest frame, not the first one kept.
    EXPECT_EQ(pixel(10, 10), kBlue) << "a paint while active";

    // The kept frame leaves the render states as the cache knows them.
    frame(1, 0, 0);
    graphics->OnPaint();
    // Putting the kept frame back must not leave texturing switched on, or the next untextured
    // draw would go wrong while the cache believes it is off.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
}

// On a software rasteriser that can show the back buffer without a swap,
// frames are shown that way: the back buffer keeps the frame, so a paint
// while idle shows the last frame, also one drawn while active, without
// drawing anything; and no swap is left to pace the frames.
TEST_F(OpenGLTest, WithoutSwapsAPaintShowsTheFrameTheBackBufferKeeps)
{
    ASSERT_TRUE(Create(64, 32));
    if (!graphics->PresentsKeepingBackBuffer())
        GTEST_SKIP() << "this X server's GL cannot show the back buffer without a swap";
    // Without a swap nothing waits for the display, so the renderer has to say that its presents
    // do not hold back the frame rate.
    EXPECT_FALSE(graphics->IsPresentPaced());
    auto pixel = [this](int x, int y) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(ReadBackBuffer_OGL(*graphics, width, height, pixels));
        return pixels.empty() ? 0u : pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    };
    host.active = true;
    graphics->SetClearColor(0, 0, 1);
    graphics->gClear(Clear_Color);
    graphics->gEndScene();
    graphics->gFlipBuffers();
    host.active = false;
    // The second round shows that a paint does not use up the frame: both must find the same blue.
    for (int paint = 0; paint < 2; ++paint) {
        graphics->OnPaint();
        EXPECT_EQ(pixel(10, 10), 0xFF0000u) << "paint " << paint + 1;
        EXPECT_EQ(pixel(63, 31), 0xFF0000u) << "paint " << paint + 1;
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    env.Set("ENGINE_GL_PRESENT_BY_SWAP", "1");
    // The renderer is destroyed and created again so that the new value of the variable applies.
    graphics->Destroy();
    ASSERT_TRUE(Create(64, 32));
    EXPECT_FALSE(graphics->PresentsKeepingBackBuffer()) << "the variable turns it off";
}

// ENGINE_GL_AS_HARDWARE drives the test server's software rasteriser as a
// graphics card: frames swapped whole (no redraw of what changed), no texel
// program, textured draws of opaque white vertices modulated, and creation
// where hardware is required. The pictures stay the same.
TEST_F(OpenGLTest, TheHardwareSwitchTurnsEverySoftwareChoiceOff)
{
    ASSERT_TRUE(Create(64, 32));
    if (!graphics->GetDriverPath().software)
        GTEST_SKIP() << "a hardware driver";
    // Noted before the switch is tried, because this ability depends on the X server. The later
    // checks expect it only where it was there to begin with.
    const bool canCopy = graphics->PresentsKeepingBackBuffer();
    graphics->Destroy();
    // The variable may be missing or set to 0, and both must leave the software choices on.
    const struct
    {
        const char* value;
        bool asHardware;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        env.Set("ENGINE_GL_AS_HARDWARE", c.value);
        // A new capture for each case, so the count of refusals does not include those of an
        // earlier round.
        EngineTest::CLogCapture log;
        // Hardware is required here, so creation succeeds only when the rasteriser passes for a
        // graphics card.
        ASSERT_EQ(Create(64, 32, true), c.asHardware);
        if (!c.asHardware) {
            EXPECT_EQ(1, log.Count("Hardware Acceleration Not Found"));
            // After the expected refusal the renderer is created again without the requirement, so
            // that both kinds of case reach the checks below.
            ASSERT_TRUE(Create(64, 32));
        }
        const SGLDriverPath& path = graphics->GetDriverPath();
        EXPECT_EQ(path.software, !c.asHardware);
        EXPECT_EQ(path.texelProgram, !c.asHardware);
        EXPECT_EQ(path.replaceForOpaqueWhite, !c.asHardware);
        EXPECT_EQ(graphics->PrefersDirtyRects(), !c.asHardware && canCopy);
        EXPECT_EQ(graphics->PresentsKeepingBackBuffer(), !c.asHardware && canCopy);
        EXPECT_EQ(Contains(log.Lines(), "plain textured draws go through the texel program"), !c.asHardware);
        EXPECT_EQ(Contains(log.Lines(), "ENGINE_GL_AS_HARDWARE : '"), c.asHardware);

        ref_ptr<CBitmap> bitmap(new CBitmap);
        ASSERT_TRUE(bitmap->Create(4, 4));
        for (int i = 0; i < 16; ++i)
            bitmap->GetPixels()[i] = 0xFF4080C0;
        ref_ptr<CTexture> texture = graphics->GetTextureManager()->Create(bitmap.get_raw(), "tests/white");
        ref_ptr<CVertexBuffer> quad =
            graphics->CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, false);
        ASSERT_TRUE(quad->Lock(0, 4 * int(sizeof(SSpriteVertex)), false));
        auto* v = static_cast<SSpriteVertex*>(quad->GetData());
        const float xs[4] = {4, 12, 12, 4}, ys[4] = {4, 4, 12, 12};
        for (int i = 0; i < 4; ++i)
            v[i].x = xs[i], v[i].y = ys[i], v[i].color = 0xFFFFFFFF;
        quad->Unlock();
        SMatrix34 identity;
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
        graphics->SetWorldMatrix(identity);
        graphics->SetOrtho2(64, 32, -1, 1);
        graphics->SetTexture(0, texture.get_raw());
        FirstUseOfTheRasteriser([&] { graphics->DrawPrimitives(Primitive_Quads, quad.get_raw(), 0, 1, nullptr); });
        // glGetTexEnviv answers for the active texture unit, so unit 0 has to be selected first.
        graphics->SelectTextureUnit(0);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        // Multiplying by opaque white leaves a texel as it is, so the software path may replace
        // instead. This mode is the only visible trace of that choice.
        EXPECT_EQ(mode, c.asHardware ? GL_MODULATE : GL_REPLACE);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadBackBuffer_OGL(*graphics, width, height, pixels));
        // Column 8 of row 8 lies inside the quad, and the texel must come out unchanged on both
        // paths.
        EXPECT_EQ(pixels[size_t(8 * width + 8)] & 0xFFFFFF, 0x4080C0u);
        graphics->SetTexture(0, nullptr);
        // The texture and the quad are let go while the context still exists; left to the end of
        // the loop body, they would outlive Destroy.
        texture = nullptr;
        quad = nullptr;
        graphics->Destroy();
    }
}

TEST_F(OpenGLTest, TheFactoryMakesAnOpenGLRenderer)
{
    std::unique_ptr<CGraphics> made(CreateGraphics_OGL(&host.input));
    // The factory returns the general type, so the cast is what proves which renderer it made. The
    // unique pointer frees it when the test ends.
    EXPECT_NE(nullptr, dynamic_cast<CGraphics_OGL*>(made.get()));
    EXPECT_STREQ("OpenGL", kOpenGLDriverShortName);
}

} // namespace
