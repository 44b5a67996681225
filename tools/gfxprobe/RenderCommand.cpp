// The reference scene, drawn the same way by every renderer so that their
// pictures can be compared:
//   clear (0, 0, 1)                                  -> blue background
//   untextured red quad (100,100)-(200,150)          -> exactly columns 100-199, rows 100-149
//   2x2 checker (red, green / blue, white) at
//     (300,100), scaled x16, point filtering         -> four solid 16x16 blocks
//   white at alpha 128 over black, at (500,100)      -> 128 +- 1
//   0x80 grey plus 0x80 grey additively, at (600,100) -> 0xFF
// The sprites scene (SpritesScene.cpp) is drawn, checked, drawn again after
// a mode change and checked to be the same picture. The dirty scene
// (DirtyScene.cpp) runs a renderer in dirty-rectangle mode.
// Each check prints "ok <name>" or "FAILED <name>: <detail>". The caller
// makes sure a display exists, except for the software renderer on SDL's
// dummy video driver.
#include "tools/gfxprobe/RenderCommand.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/graphics/ogl/Direct3D8_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "engine/input/InputState.h"
#include "engine/platform/Environment.h"
#include "engine/resources/BitmapIO.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/CommandSupport.h"
#include "tools/gfxprobe/DirtyScene.h"
#include "tools/gfxprobe/PictureCheck.h"
#include "tools/gfxprobe/SpritesScene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::CChecker;
using GfxProbe::SPicture;

constexpr int kWidth = 800, kHeight = 600;

struct SQuad
{
    float left, top, right, bottom;
    uint32_t color; // 0xAABBGGRR
};

class CSceneDrawer
{
public:
    explicit CSceneDrawer(CGraphics& graphics) : m_graphics(graphics)
    {
        m_vertices = graphics.CreateVertexBuffer(4 * 16, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    }

    void Draw(const SQuad& quad)
    {
        if (m_next == 16)
            throw CException("CSceneDrawer::Draw() : FAILED : too many quads");
        const int offset = m_next * kSpriteQuadBytes;
        if (!m_vertices->Lock(offset, kSpriteQuadBytes, false))
            throw CException("CSceneDrawer::Draw() : FAILED : the vertex buffer cannot be locked");
        auto* v = static_cast<SSpriteVertex*>(m_vertices->GetData());
        // In the device's terms, as the sprite queue gives them: its buffer
        // offset and its colour order.
        float dx = 0, dy = 0;
        m_graphics.GetBufferOffset(dx, dy);
        const float xs[4] = {quad.left + dx, quad.right + dx, quad.right + dx, quad.left + dx};
        const float ys[4] = {quad.top + dy, quad.top + dy, quad.bottom + dy, quad.bottom + dy};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        const uint32_t color = m_graphics.HasRGBAColorOrder()
            ? quad.color
            : (quad.color & 0xFF00FF00u) | ((quad.color & 0xFFu) << 16) | ((quad.color >> 16) & 0xFFu);
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i], v[i].y = ys[i], v[i].z = 0, v[i].rhw = 1;
            v[i].color = color;
            v[i].u = us[i], v[i].v = vs[i];
        }
        m_vertices->Unlock();
        m_graphics.DrawPrimitives(Primitive_Quads, m_vertices.get_raw(), m_next, 1, nullptr);
        ++m_next;
    }

private:
    CGraphics& m_graphics;
    ref_ptr<CVertexBuffer> m_vertices;
    int m_next = 0;
};

ref_ptr<CBitmap> MakeChecker()
{
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->Create(2, 2))
        throw CException("MakeChecker() : FAILED : no memory");
    uint32_t* p = bitmap->GetPixels();
    p[0] = 0xFF0000FF; // red
    p[1] = 0xFF00FF00; // green
    p[2] = 0xFFFF0000; // blue
    p[3] = 0xFFFFFFFF; // white
    return bitmap;
}

} // namespace

ref_ptr<CTexture> CreateCheckerTexture(CGraphics& graphics)
{
    return graphics.GetTextureManager()->Create(MakeChecker(), "gfxprobe/checker");
}

void DrawReferenceFrame(CGraphics& graphics, CTexture* checker)
{
    graphics.LeaveDirtyRects(); // the frame's quads go to the device directly
    SMatrix34 identity;
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
    graphics.SetViewMatrix(identity);
    graphics.SetWorldMatrix(identity);
    graphics.SetOrtho2(float(kWidth), float(kHeight), -1.0f, 1.0f);
    graphics.SetClearColor(0, 0, 1);
    graphics.gClear(Clear_Color);
    CSceneDrawer drawer(graphics);

    graphics.Disable(Switch_AlphaBlend);
    graphics.SetTexture(0, nullptr);
    {
#if defined(__SANITIZE_ADDRESS__)
        // llvmpipe's first draw sets up its code generator and keeps a few
        // bytes for the life of the process, allocated from generated code
        // that leak reports cannot attribute to any library.
        __lsan::ScopedDisabler firstDrawOfTheProcess;
#endif
        drawer.Draw({100, 100, 200, 150, 0xFF0000FF});
    }

    ref_ptr<CTexture> made;
    if (!checker) {
        made = CreateCheckerTexture(graphics);
        checker = made.get_raw();
    }
    graphics.SetTexture(0, checker);
    drawer.Draw({300, 100, 332, 132, 0xFFFFFFFF});
    graphics.SetTexture(0, nullptr);
    if (made)
        graphics.GetTextureManager()->ReleaseTexture(made.get_raw());

    drawer.Draw({500, 100, 550, 150, 0xFF000000});
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    drawer.Draw({500, 100, 550, 150, 0x80FFFFFF});

    graphics.Disable(Switch_AlphaBlend);
    drawer.Draw({600, 100, 650, 150, 0xFF808080});
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_One, Blend_One);
    drawer.Draw({600, 100, 650, 150, 0xFF808080});
    graphics.Disable(Switch_AlphaBlend);
}

namespace {

void DrawReferenceScene(CGraphics& graphics)
{
    graphics.gBeginScene();
    DrawReferenceFrame(graphics);
    graphics.gEndScene();
}

bool CheckReferenceScene(const SPicture& p)
{
    CChecker check(p);
    constexpr uint32_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
    check.Solid("clear", 0, 0, kWidth, 100, kBlue);
    check.Solid("quad", 100, 100, 200, 150, kRed);
    check.Solid("quad-left-edge", 99, 100, 100, 150, kBlue);
    check.Solid("quad-right-edge", 200, 100, 201, 150, kBlue);
    check.Solid("quad-bottom-edge", 100, 150, 200, 151, kBlue);
    check.Solid("checker-red", 300, 100, 316, 116, kRed);
    check.Solid("checker-green", 316, 100, 332, 116, kGreen);
    check.Solid("checker-blue", 300, 116, 316, 132, kBlue);
    check.Solid("checker-white", 316, 116, 332, 132, kWhite);
    check.Grey("alpha-128", 525, 125, 128, 1);
    check.Grey("additive", 625, 125, 0xFF, 0);
    return check.Passed();
}

using GfxProbe::Factory;
using GfxProbe::Reader;

using Tools::Usage;

bool ReadPicture(const Reader& reader, CGraphics& graphics, SPicture& picture)
{
    if (reader(graphics, picture) && picture.width >= kWidth && picture.height >= kHeight)
        return true;
    std::printf("FAILED readback: the picture could not be read\n");
    return false;
}

// Draws, reads back and checks the scene; the sprites scene a second time
// after a mode change, which must give the same picture.
bool RunScene(const std::string& scene, CGraphics& graphics, const Reader& reader, SPicture& picture, bool repaintLast)
{
    if (scene == "ref") {
        DrawReferenceScene(graphics);
        return ReadPicture(reader, graphics, picture) && CheckReferenceScene(picture);
    }
    if (scene == "dirty")
        return GfxProbe::RunDirtyScene(graphics, picture, reader, repaintLast);
    if (!GfxProbe::StartSprites(graphics)) {
        std::printf("FAILED sprites: the sprite queue could not be started\n");
        return false;
    }
    {
#if defined(__SANITIZE_ADDRESS__)
        // llvmpipe keeps a few bytes from the process's first draw (see the
        // reference scene); that draw is an invisible quad here.
        __lsan::ScopedDisabler firstDrawOfTheProcess;
#endif
        CAnimSprite::GetEmpty().Draw(0.0f, 0.0f, uint32_t(0xFF000000));
    }
    const int segments = GfxProbe::DrawSpritesScene(graphics);
    bool passed = ReadPicture(reader, graphics, picture) && GfxProbe::CheckSpritesScene(picture, segments);
    graphics.gFlipBuffers();
    CVideoMode mode = graphics.GetVideoMode();
    SPicture again;
    if (!graphics.ChangeVideoMode(mode)) {
        std::printf("FAILED mode-change: the mode could not be set again\n");
        passed = false;
    } else {
        std::printf("after the mode change:\n");
        const int segmentsAgain = GfxProbe::DrawSpritesScene(graphics);
        const bool read = ReadPicture(reader, graphics, again);
        passed = read && GfxProbe::CheckSpritesScene(again, segmentsAgain) && passed;
        CChecker check(picture);
        check.Expect("mode-change-same-picture", read && again.pixels == picture.pixels,
                     "the picture differs after the mode change");
        passed = passed && check.Passed();
    }
    GfxProbe::StopSprites(graphics);
    return passed;
}

// Compares the picture with one another renderer drew of the same scene:
// equal at every pixel except where the renderers may round differently
// (blended areas by 1 per channel; in the sprites scene at most 32 pixels of
// the turned sprite, and the line loop by one pixel across its path).
bool ComparePictures(const std::string& scene, const SPicture& picture, const std::string& otherPath)
{
    CChecker check(picture);
    std::ifstream in(otherPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Resources::CBitmapIO::CImage image;
    if (bytes.empty() || !Resources::CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false) ||
        image.m_format != PixelFormatA8B8G8R8 || image.m_width != picture.width || image.m_height != picture.height ||
        image.m_data.size() < picture.pixels.size() * 4) {
        check.Expect("compare-read", false, "the other picture could not be read or has another size");
        return false;
    }
    SPicture other;
    other.width = image.m_width, other.height = image.m_height;
    other.pixels.resize(picture.pixels.size());
    std::memcpy(other.pixels.data(), image.m_data.data(), other.pixels.size() * 4);
    auto within = [](uint32_t a, uint32_t b, int tolerance) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    auto inside = [](int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    int turned = 0, failures = 0;
    for (int y = 0; y < picture.height && y < kHeight; ++y)
        for (int x = 0; x < picture.width && x < kWidth; ++x) {
            const uint32_t a = picture.At(x, y), b = other.At(x, y);
            if (a == b)
                continue;
            if (scene == "ref" && inside(x, y, 500, 100, 550, 150) && within(a, b, 1))
                continue;
            if (scene == "sprites") {
                if (inside(x, y, 300, 40, 332, 72) && within(a, b, 1))
                    continue; // the half-faded sprite
                if (inside(x, y, 160, 40, 192, 72) && ++turned <= 32)
                    continue;
                if (inside(x, y, 518, 38, 603, 103)) {
                    // The line loop: the same colour one pixel across.
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            near = other.At(x + dx, y + dy) == a || picture.At(x + dx, y + dy) == b;
                    if (near)
                        continue;
                }
            }
            if (failures++ == 0)
                std::printf("FAILED compare: pixel (%d, %d) is %06X, the other picture has %06X\n", x, y, a, b);
        }
    if (failures == 0)
        std::printf("ok compare\n");
    return failures == 0;
}

struct SRenderOptions
{
    std::string scene, out, compareWith, log;
    bool fullScreen = false;
    bool repaintLast = false; // the dirty scene's last frame presented whole
    int holdMs = 0;
};

int Render(const Factory& factory, const Reader& reader, const SRenderOptions& o)
{
    const std::string& scene = o.scene;
    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(factory(&input));
    CVideoMode mode;
    mode.width = kWidth;
    mode.height = kHeight;
    mode.colorBits = 24;
    mode.alphaBits = 8;
    mode.requireHardware = false; // the test X server has a software rasteriser only
    mode.fullScreen = o.fullScreen;
    graphics->SetCheckDriver(true);
    if (!graphics->InitDriverLibrary() || !graphics->Create("gfxprobe render", mode)) {
        graphics->Destroy();
        return Tools::Fail("the renderer could not be created");
    }
    SPicture picture;
    bool passed = RunScene(scene, *graphics, reader, picture, o.repaintLast);
    if (passed && !o.compareWith.empty())
        passed = ComparePictures(scene, picture, o.compareWith);
    const bool saved = !picture.pixels.empty() && GfxProbe::SavePicture(picture, o.out);
    // The dirty scene presented its frames itself, part by part: what X
    // shows is what those presents left.
    if (scene != "dirty")
        graphics->gFlipBuffers();
    if (o.holdMs > 0) {
        // What X shows stays for the caller to look at.
        const Geometry::CRect& v = graphics->GetVideoMode().viewport;
        std::printf("shown in %d %d %d %d\n", v.left, v.top, v.right, v.bottom);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(o.holdMs));
    }
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    if (picture.pixels.empty())
        return Tools::Fail("the picture could not be read back");
    if (!saved)
        return 1; // said by SavePicture
    return passed ? 0 : GfxProbe::FailChecks();
}

} // namespace

int RunRenderCommand(int argc, char** argv)
{
    std::string driver;
    SRenderOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string value = argv[i + 1];
        if (std::strcmp(argv[i], "--driver") == 0)
            driver = value;
        else if (std::strcmp(argv[i], "--scene") == 0)
            o.scene = value;
        else if (std::strcmp(argv[i], "--out") == 0)
            o.out = value;
        else if (std::strcmp(argv[i], "--compare") == 0)
            o.compareWith = value;
        else if (std::strcmp(argv[i], "--log") == 0)
            o.log = value;
        else if (std::strcmp(argv[i], "--fullscreen") == 0 && (value == "on" || value == "off"))
            o.fullScreen = value == "on";
        else if (std::strcmp(argv[i], "--repaint") == 0 && (value == "on" || value == "off"))
            o.repaintLast = value == "on";
        else if (std::strcmp(argv[i], "--hold") == 0 && Tools::ParseInt(value.c_str(), o.holdMs, 1, 3600000))
            continue;
        else
            return Usage();
    }
    const std::string& scene = o.scene;
    const std::string& out = o.out;
    GfxProbe::Factory factory;
    GfxProbe::Reader reader;
    if (argc % 2 == 0 || (scene != "ref" && scene != "sprites" && scene != "dirty") || out.empty() ||
        !GfxProbe::FindDriver(driver, factory, reader))
        return Usage();
    std::string failure;
    if (!Tools::CheckOutput(out, failure) || (!o.compareWith.empty() && !Tools::CheckInput(o.compareWith, failure)))
        return Tools::Fail(failure);
    if (!GfxProbe::IsHeadless(driver) && !RequireDisplay())
        return 1;
    GfxProbe::OpenLog(o.log);
    int status = 1;
    try {
        status = Render(factory, reader, o);
    } catch (const std::exception& e) {
        status = Tools::Fail(Tools::PlainReason(e.what(), "a picture"));
    }
    CLog::GetInstance().Close();
    return status;
}

namespace GfxProbe {

bool FindDriver(const std::string& name, Factory& factory, Reader& reader)
{
    if (name == kOpenGLDriverShortName) {
        factory = CreateGraphics_OGL;
        reader = [](CGraphics& graphics, SPicture& picture) {
            // Its back buffer holds a full screen scaled into the desktop.
            const Geometry::CRect screen = graphics.GetViewportInClient();
            picture.screenLeft = screen.left, picture.screenTop = screen.top;
            picture.screenRight = screen.right, picture.screenBottom = screen.bottom;
            picture.logicalWidth = graphics.GetScreenWidth(), picture.logicalHeight = graphics.GetScreenHeight();
            return ReadBackBuffer_OGL(graphics, picture.width, picture.height, picture.pixels);
        };
        return true;
    }
    if (name == kDirect3DDriverShortName) {
        RegisterDirect3DLayer_OGL();
        factory = CreateGraphics_D3D8;
        reader = [](CGraphics& graphics, SPicture& picture) {
            return ReadBackBuffer_D3D8(graphics, picture.width, picture.height, picture.pixels);
        };
        return true;
    }
    if (name == kSoftwareDriverShortName) {
        factory = CreateGraphics_SFTW;
        reader = [](CGraphics& graphics, SPicture& picture) {
            return ReadFrameBuffer_SFTW(graphics, picture.width, picture.height, picture.pixels);
        };
        return true;
    }
    return false;
}

bool IsHeadless(const std::string& driver)
{
    return driver == kSoftwareDriverShortName && Platform::GetEnvironment("SDL_VIDEODRIVER") == "dummy";
}

} // namespace GfxProbe

bool RequireDisplay()
{
    if (Platform::IsDisplayAvailable())
        return true;
    Tools::Fail("no display: the window needs an X11 or Wayland display (DISPLAY or WAYLAND_DISPLAY is not set)");
    return false;
}
