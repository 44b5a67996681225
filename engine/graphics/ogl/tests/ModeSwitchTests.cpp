// Switching between a window and full screen and back, with each renderer on
// a real window of the test X server (a 1024x768 desktop without a window
// manager, which ignores full-screen requests): the X window itself takes
// the place and size of each mode, the logical screen is shown scaled into
// it, and a texture made before the switches, whose bitmap let its pixels go
// at upload, still draws after them (full screen in 16-bit colour too, as
// the options can ask) without a bitmap being read again.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/graphics/ogl/Direct3D8_OGL.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "engine/platform/Window.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/WindowEventsThroughProcedure.h"
#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

constexpr int kLogicalWidth = 800, kLogicalHeight = 600;
constexpr int kDesktopWidth = 1024, kDesktopHeight = 768;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A picture in window pixels, 0xRRGGBB, rows top to bottom.
struct SShown
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What the last present of a GL renderer showed.
SShown ShownByGL(const CGraphics& graphics)
{
    SShown shown;
    graphics.GetWindow()->GetClientSize(shown.width, shown.height);
    const std::vector<uint32_t> rows = ReadWindowBackBuffer(shown.width, shown.height);
    shown.pixels.resize(rows.size());
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] =
                rows[size_t(shown.height - 1 - y) * size_t(shown.width) + size_t(x)];
    return shown;
}

// What the last present of the software renderer put into the window.
SShown ShownBySurface(const CGraphics& graphics)
{
    SShown shown;
    EXPECT_TRUE(graphics.GetWindow()->ReadSurface(shown.pixels, shown.width, shown.height));
    for (uint32_t& p : shown.pixels)
        p &= 0xFFFFFF;
    return shown;
}

struct SRenderer
{
    const char* name;
    CGraphics* (*make)(Input::CInputState*);
    SShown (*shown)(const CGraphics&);
};

// The X server's own record of the window (not SDL's, which believes what
// it asked for): its place on the desktop and its size.
struct SGeometry
{
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const SGeometry& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

SGeometry XGeometry(const std::string& title)
{
    SGeometry g;
    const std::string command = "xdotool search --name '^" + title + "$' getwindowgeometry --shell 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return g;
    char line[128];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::sscanf(line, "X=%d", &g.x);
        std::sscanf(line, "Y=%d", &g.y);
        std::sscanf(line, "WIDTH=%d", &g.width);
        std::sscanf(line, "HEIGHT=%d", &g.height);
    }
    pclose(pipe);
    return g;
}

std::ostream& operator<<(std::ostream& out, const SGeometry& g)
{
    return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

class ModeSwitch : public ::testing::TestWithParam<SRenderer>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xdotool";
        env.Set("SDL_VIDEODRIVER", "x11");
        RegisterDirect3DLayer_OGL();
        title = std::string("modeswitch-") + GetParam().name + "-" + std::to_string(getpid());
        graphics.reset(GetParam().make(&host.input));
        graphics->SetSpriteBitmapReloader([this] { ++reloads; });
        graphics->SetWindowFactory(
            [this](const char* caption, const Platform::SWindowPlacement& placement, uint32_t flags) {
                std::unique_ptr<Platform::IWindow> system = Platform::CreateSystemWindow(caption, placement, flags);
                if (!system)
                    return std::unique_ptr<Platform::IWindow>();
                auto window = std::make_unique<CMinimizableWindow>(std::move(system));
                systemWindow = window.get();
                return std::unique_ptr<Platform::IWindow>(std::move(window));
            });
        CVideoMode mode;
        mode.width = kLogicalWidth;
        mode.height = kLogicalHeight;
        mode.colorBits = 24;
        mode.alphaBits = 8;
        mode.requireHardware = false; // the test X server draws with a software rasteriser
        graphics->SetCheckDriver(false);
        ASSERT_TRUE(graphics->InitDriverLibrary());
        ASSERT_TRUE(graphics->Create(title.c_str(), mode));
        vertices = graphics->CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
        ASSERT_TRUE(vertices.IsValid());
        // Red on the left half, green on the right.
        ref_ptr<CBitmap> bitmap(new CBitmap);
        ASSERT_TRUE(bitmap->Create(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bitmap->GetPixels()[y * 16 + x] = x < 8 ? 0xFF0000FFu : 0xFF00FF00u;
        texture = graphics->GetTextureManager()->Create(bitmap.get_raw(), "modeswitch/halves");
        ASSERT_TRUE(texture.IsValid());
        ASSERT_TRUE(bitmap->IsEmpty()) << "the texture holds the picture alone";
    }
    void TearDown() override
    {
        if (!graphics)
            return;
        graphics->SetTexture(0, nullptr);
        if (texture)
            graphics->GetTextureManager()->ReleaseTexture(texture.get_raw());
        texture = nullptr;
        vertices = nullptr;
        graphics->Destroy();
        graphics.reset();
    }

    // Blue, and the texture over the logical screen's lower-right quarter.
    void DrawFrame()
    {
        SMatrix34 identity;
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
        EXPECT_TRUE(graphics->gBeginScene()) << "the frame may be drawn";
        graphics->SetViewMatrix(identity);
        graphics->SetWorldMatrix(identity);
        graphics->SetOrtho2(float(kLogicalWidth), float(kLogicalHeight), -1.0f, 1.0f);
        graphics->SetClearColor(0, 0, 1);
        graphics->gClear(Clear_Color);
        graphics->Disable(Switch_AlphaBlend);
        graphics->SetTexture(0, texture.get_raw());
        ASSERT_TRUE(vertices->Lock(0, kSpriteQuadBytes, true));
        auto* v = static_cast<SSpriteVertex*>(vertices->GetData());
        float dx = 0, dy = 0;
        graphics->GetBufferOffset(dx, dy);
        const float xs[4] = {400, 800, 800, 400}, ys[4] = {300, 300, 600, 600};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i] + dx, v[i].y = ys[i] + dy, v[i].z = 0, v[i].rhw = 1;
            v[i].color = 0xFFFFFFFFu;
            v[i].u = us[i], v[i].v = vs[i];
        }
        vertices->Unlock();
        {
#if defined(__SANITIZE_ADDRESS__)
            // llvmpipe keeps a few bytes from a process's first draw, allocated
            // from generated code that leak reports cannot attribute.
            __lsan::ScopedDisabler firstDraw;
#endif
            graphics->DrawPrimitives(Primitive_Quads, vertices.get_raw(), 0, 1, nullptr);
        }
        graphics->SetTexture(0, nullptr);
        graphics->gEndScene();
        graphics->gFlipBuffers();
    }

    // Switches, then waits for the X server to have the window where the
    // mode puts it (the window system answers in its own time on a busy
    // machine; the limit only ends a hung run).
    void Switch(bool fullScreen, const SGeometry& expected, int colorBits = 24)
    {
        CVideoMode mode = graphics->GetVideoMode();
        mode.fullScreen = fullScreen;
        mode.colorBits = colorBits;
        ASSERT_TRUE(graphics->ChangeVideoMode(mode));
        EXPECT_EQ(graphics->IsWindowed(), !fullScreen);
        SGeometry now;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!((now = XGeometry(title)) == expected) && std::chrono::steady_clock::now() < deadline) {
            PumpWindow(*graphics, host);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(now, expected) << "the X window";
        PumpWindow(*graphics, host);
        int width = 0, height = 0;
        graphics->GetWindow()->GetClientSize(width, height);
        EXPECT_EQ(width, expected.width) << "the window's size as the renderer sees it";
        EXPECT_EQ(height, expected.height) << "the window's size as the renderer sees it";
    }

    // The frame as the window shows it: the logical screen scaled by
    // (scale / 100) from the window's top-left.
    void ExpectPicture(int scale, const char* when)
    {
        SCOPED_TRACE(when);
        DrawFrame();
        const SShown shown = GetParam().shown(*graphics);
        ASSERT_EQ(shown.width, kLogicalWidth * scale / 100);
        ASSERT_EQ(shown.height, kLogicalHeight * scale / 100);
        const struct
        {
            int x, y;
            uint32_t color;
            const char* what;
        } points[] = {
            {200, 150, kBlue, "the clear colour"},
            {780, 20, kBlue, "the clear colour, top right"},
            {20, 580, kBlue, "the clear colour, bottom left"},
            {450, 450, kRed, "the texture's left half"},
            {750, 350, kGreen, "the texture's right half"},
            {770, 570, kGreen, "near the texture's last corner"},
        };
        for (const auto& p : points)
            EXPECT_EQ(shown.At(p.x * scale / 100, p.y * scale / 100), p.color)
                << p.what << " at logical " << p.x << "," << p.y;
    }

    EngineTest::CScopedEnvironment env;
    CFakeHost host;
    std::unique_ptr<CGraphics> graphics;
    ref_ptr<CVertexBuffer> vertices;
    ref_ptr<CTexture> texture;
    std::string title;
    int reloads = 0;
    CMinimizableWindow* systemWindow = nullptr; // the renderer's
};

// The number of times the application heard of a reset or a mode change.
int Restored(const CFakeHost& host)
{
    int count = 0;
    for (const std::string& call : host.calls)
        count += call == "restored";
    return count;
}

TEST_P(ModeSwitch, WindowToFullScreenAndBackKeepsThePictureAndTheTextures)
{
    const SGeometry window{(kDesktopWidth - kLogicalWidth) / 2, (kDesktopHeight - kLogicalHeight) / 2, kLogicalWidth,
                           kLogicalHeight};
    const SGeometry desktop{0, 0, kDesktopWidth, kDesktopHeight};
    auto restored = [this] { return Restored(host); };
    const int restoredBefore = restored();
    if (!(XGeometry(title) == window))
        GTEST_SKIP() << "the X screen is not the 1024x768 desktop without a window manager these cases are for: "
                     << XGeometry(title);
    ExpectPicture(100, "windowed");
    Switch(true, desktop);
    ExpectPicture(128, "full screen");
    Switch(false, window);
    ExpectPicture(100, "windowed again");
    Switch(true, desktop, 16);
    ExpectPicture(128, "full screen in 16-bit colour");
    Switch(false, window);
    ExpectPicture(100, "windowed after 16-bit colour");
    EXPECT_EQ(reloads, 0) << "no bitmap is read again: the textures outlive the switches";
    EXPECT_EQ(restored() - restoredBefore, 4) << "the application hears of each switch";
}

// Another program takes the focus from the full-screen game, which goes to
// an icon, and the player brings it back: nothing the renderer holds is
// lost meanwhile (its context stays with the window), so the first frame
// after is drawn and shown whole, without a reset or a texture made again
// (a reset there made every texture again from bitmaps read from the pack
// again: seconds of black).
TEST_P(ModeSwitch, AFullScreenGameMinimisedAndBackDrawsAtOnceWithItsTextures)
{
    const SGeometry desktop{0, 0, kDesktopWidth, kDesktopHeight};
    if (!(XGeometry(title) ==
          SGeometry{(kDesktopWidth - kLogicalWidth) / 2, (kDesktopHeight - kLogicalHeight) / 2, kLogicalWidth,
                    kLogicalHeight}))
        GTEST_SKIP() << "the X screen is not the 1024x768 desktop without a window manager these cases are for: "
                     << XGeometry(title);
    Switch(true, desktop);
    ExpectPicture(128, "full screen");
    const int restoredBefore = Restored(host);
    ASSERT_NE(systemWindow, nullptr);
    systemWindow->minimized = true;
    graphics->OnPaint(); // the window system asks for the window as it goes
    DrawFrame(); // a frame while away
    systemWindow->minimized = false;
    graphics->LayOutPendingSize(); // the window's events handled
    ExpectPicture(128, "the first frame back");
    EXPECT_EQ(Restored(host) - restoredBefore, 0) << "resets on the way out and back";
    EXPECT_EQ(reloads, 0) << "sprite bitmaps read again";
}

INSTANTIATE_TEST_SUITE_P(EveryRenderer, ModeSwitch,
                         ::testing::Values(SRenderer{"D3D8", &CreateGraphics_D3D8, &ShownByGL},
                                           SRenderer{"OpenGL", &CreateGraphics_OGL, &ShownByGL},
                                           SRenderer{"Software", &CreateGraphics_SFTW, &ShownBySurface}),
                         [](const ::testing::TestParamInfo<SRenderer>& info) { return info.param.name; });

} // namespace
