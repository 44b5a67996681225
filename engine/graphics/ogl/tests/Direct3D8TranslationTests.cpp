// The Direct3D 8 device interface translated onto OpenGL, on a real window
// of the test X server: the device's pixel centres and viewport clears,
// texture formats uploaded on unlock (the driver keeping the only copy),
// refused ranges, the device kept while a full-screen window is minimised,
// render targets by copy, presenting again, and the formats the driver
// offers.
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/d3d8/D3D8Device.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/graphics/ogl/Direct3D8_OGL.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"
#include "engine/platform/Window.h"
#include "testsupport/FreshProcess.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::D3D8;
using namespace Engine::Graphics::Testing;

constexpr int kSize = 64;

struct SVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

class D3D8Translation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ENGINE_REQUIRE_DISPLAY();
        env.Set("SDL_VIDEODRIVER", "x11");
        Platform::SWindowPlacement placement;
        placement.width = placement.height = kSize;
        auto system = Platform::CreateSystemWindow("d3d8test", placement, Platform::Window_OpenGL);
        ASSERT_NE(system, nullptr);
        window = std::make_unique<CMinimizableWindow>(std::move(system));
        d3d = static_cast<IDirect3D8*>(Direct3DCreate8_OGL(D3D_SDK_VERSION));
        ASSERT_NE(d3d, nullptr);
        parameters.BackBufferWidth = parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = 1;
        parameters.hDeviceWindow = window.get();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                    &device),
                  D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(SVertex), D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &quad),
                  D3D_OK);
        device->SetRenderState(D3DRS_LIGHTING, 0);
    }
    void TearDown() override
    {
        SafeRelease(quad);
        SafeRelease(device);
        SafeRelease(d3d);
        window.reset();
    }

    // A pretransformed strip from (left, top) to (right, bottom), texture
    // coordinates 0 to 1.
    void DrawQuad(float left, float top, float right, float bottom, uint32_t color)
    {
        uint8_t* data = nullptr;
        ASSERT_EQ(quad->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        const SVertex strip[4] = {{left, top, 0, 1, color, 0, 0},
                                  {right, top, 0, 1, color, 1, 0},
                                  {left, bottom, 0, 1, color, 0, 1},
                                  {right, bottom, 0, 1, color, 1, 1}};
        std::memcpy(data, strip, sizeof(strip));
        quad->Unlock();
        device->SetVertexShader(0x144);
        device->SetStreamSource(0, quad, sizeof(SVertex));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }

    // A managed 2 x 2 A8R8G8B8 texture of one texel.
    void SolidTexture(uint32_t texel, IDirect3DTexture8*& texture)
    {
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }

    // The back buffer's pixel as 0xRRGGBB, read through the device.
    uint32_t Pixel(int x, int y)
    {
        IDirect3DSurface8* backBuffer = nullptr;
        IDirect3DSurface8* copy = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(1, 1, D3DFMT_A8R8G8B8, &copy), D3D_OK);
        const RECT rect{x, y, x + 1, y + 1};
        const POINT origin{0, 0};
        uint32_t pixel = 0xDEADBEEF;
        D3DLOCKED_RECT locked;
        if (device->CopyRects(backBuffer, &rect, 1, copy, &origin) == D3D_OK &&
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&pixel, locked.pBits, 4);
            copy->UnlockRect();
        }
        SafeRelease(copy);
        SafeRelease(backBuffer);
        return pixel & 0xFFFFFF;
    }

    // The whole back buffer as 0xRRGGBB rows, top first, read through the
    // device.
    std::vector<uint32_t> BackBufferPixels()
    {
        std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0xDEADBEEF);
        IDirect3DSurface8* backBuffer = nullptr;
        IDirect3DSurface8* copy = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(kSize, kSize, D3DFMT_A8R8G8B8, &copy), D3D_OK);
        D3DLOCKED_RECT locked;
        if (device->CopyRects(backBuffer, nullptr, 0, copy, nullptr) == D3D_OK &&
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    std::memcpy(&pixels[size_t(y) * kSize + size_t(x)],
                                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    pixels[size_t(y) * kSize + size_t(x)] &= 0xFFFFFF;
                }
            copy->UnlockRect();
        }
        SafeRelease(copy);
        SafeRelease(backBuffer);
        return pixels;
    }

    EngineTest::CScopedEnvironment env;
    std::unique_ptr<CMinimizableWindow> window;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* quad = nullptr;
    D3DPRESENT_PARAMETERS parameters;
};

TEST_F(D3D8Translation, PixelCentresSitAtWholeCoordinatesAndClearsKeepToTheViewport)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
    D3DVIEWPORT8 viewport;
    viewport.X = viewport.Y = 16;
    viewport.Width = viewport.Height = 32;
    device->SetViewport(&viewport);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0), D3D_OK);
    EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(16, 16), 0xFF0000u);
    EXPECT_EQ(Pixel(47, 47), 0xFF0000u);
    EXPECT_EQ(Pixel(48, 30), 0x0000FFu);

    // Positions are screen pixels whatever the viewport; a quad from 19.5 to
    // 23.5 covers exactly the pixels 20 to 23.
    DrawQuad(19.5f, 19.5f, 23.5f, 23.5f, 0xFF00FF00);
    EXPECT_EQ(Pixel(19, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    EXPECT_EQ(Pixel(23, 23), 0x00FF00u);
    EXPECT_EQ(Pixel(24, 23), 0xFF0000u);
    EXPECT_EQ(Pixel(23, 24), 0xFF0000u);
}

TEST_F(D3D8Translation, TexturesOfEveryPlainFormatAreUploadedOnUnlock)
{
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
                                 D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
    // Red, green / blue, white, scaled x8 with point filtering.
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t shown[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (D3DFORMAT format : formats) {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format), D3D_OK);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        CPixelFormat pixels;
        ASSERT_TRUE(GetPixelFormat(format, pixels));
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        ConvertPixels(2, 2, PixelFormatA8R8G8B8, texels, sizeof(texels), 8, pixels, locked.pBits,
                      size_t(locked.Pitch) * 2, locked.Pitch, 0, 0);
        // Nothing reaches the driver before the unlock.
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->SetTexture(0, texture);
        DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(Pixel(3, 3), shown[0]);
        EXPECT_EQ(Pixel(12, 3), shown[1]);
        EXPECT_EQ(Pixel(3, 12), shown[2]);
        EXPECT_EQ(Pixel(12, 12), shown[3]);
        SafeRelease(texture);
    }
}

// Stage 0 may replace rather than modulate only where that draws the same
// picture: every vertex colour of the draw opaque white and no lighting.
TEST_F(D3D8Translation, ModulatedTexturesKeepTheirVertexColours)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_NO_FATAL_FAILURE(SolidTexture(0xFFC08040, texture));
    // The same quad untransformed, for the lit case: identity transforms put
    // (-1, 1) to (1, -1) on the whole viewport.
    struct SLitVertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    IDirect3DVertexBuffer8* lit = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(SLitVertex), 0, 0x142, D3DPOOL_MANAGED, &lit), D3D_OK);
    uint8_t* data = nullptr;
    ASSERT_EQ(lit->Lock(0, 0, &data, 0), D3D_OK);
    const SLitVertex strip[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                 {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                 {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                 {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    std::memcpy(data, strip, sizeof(strip));
    lit->Unlock();
    device->SetTexture(0, texture);
    for (D3DTEXTURESTAGESTATETYPE op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
        device->SetTextureStageState(0, op, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    struct SCase
    {
        const char* name;
        uint32_t color; // of every vertex
        bool lit, added;
        uint32_t expected;
    };
    const SCase cases[] = {
        {"white", 0xFFFFFFFF, false, false, 0xC08040},
        {"grey", 0xFF808080, false, false, 0x604020},
        {"white again", 0xFFFFFFFF, false, false, 0xC08040},
        // No lights and no ambient light: black.
        {"lit white", 0xFFFFFFFF, true, false, 0},
        // Adding the white saturates.
        {"added white", 0xFFFFFFFF, false, true, 0xFFFFFF},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.added ? D3DTOP_ADD : D3DTOP_MODULATE);
        device->SetRenderState(D3DRS_LIGHTING, c.lit);
        if (c.lit) {
            device->SetVertexShader(0x142);
            device->SetStreamSource(0, lit, sizeof(SLitVertex));
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        } else {
            DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, c.color);
        }
        device->SetRenderState(D3DRS_LIGHTING, 0);
        const uint32_t pixel = Pixel(8, 8);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1) << std::hex << pixel;
    }
    device->SetTexture(0, nullptr);
    SafeRelease(lit);
    SafeRelease(texture);
}

// ENGINE_GL_AS_HARDWARE drives the test server's software rasteriser as a
// graphics card: the device reports hardware rasterisation (so the renderer
// draws whole frames), makes no texel program and modulates opaque white
// vertices (through the combiner, as the stage's alpha selects the texel).
// The picture stays the same.
TEST_F(D3D8Translation, TheHardwareSwitchTurnsEverySoftwareChoiceOff)
{
    auto* ours = dynamic_cast<CDevice8_OGL*>(device);
    ASSERT_NE(ours, nullptr);
    if (!ours->GetDriverPath().software)
        GTEST_SKIP() << "a hardware driver";
    const bool canCopy = ours->GetDriverPath().presentWithoutSwap;
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        const bool asHardware = std::strcmp(value, "1") == 0;
        TearDown();
        env.Set("ENGINE_GL_AS_HARDWARE", value);
        SetUp();
        ASSERT_NE(device, nullptr);
        const SGLDriverPath& path = dynamic_cast<CDevice8_OGL*>(device)->GetDriverPath();
        EXPECT_EQ(path.software, !asHardware);
        EXPECT_EQ(path.texelProgram, !asHardware);
        EXPECT_EQ(path.presentWithoutSwap, !asHardware && canCopy);
        D3DCAPS8 caps;
        ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
        EXPECT_EQ((caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0, asHardware || !canCopy);

        IDirect3DTexture8* texture = nullptr;
        ASSERT_NO_FATAL_FAILURE(SolidTexture(0xFFC08040, texture));
        device->SetTexture(0, texture);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode == GL_REPLACE, !asHardware) << "the texture environment " << std::hex << mode;
        EXPECT_EQ(Pixel(8, 8), 0xC08040u);
        device->SetTexture(0, nullptr);
        SafeRelease(texture);
    }
}

TEST_F(D3D8Translation, RangesOutsideTheBuffersAreRefused)
{
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    uint8_t* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t values[6] = {0, 1, 2, 1, 3, 4}; // 4 is past a 4-vertex buffer
    std::memcpy(data, values, sizeof(values));
    indices->Unlock();
    device->SetVertexShader(0x144);
    device->SetStreamSource(0, quad, sizeof(SVertex));
    struct SCase
    {
        uint32_t baseVertex, startIndex, triangles;
        HRESULT expected;
    } cases[] = {
        {0, 0, 1, D3D_OK}, // indices 0 to 2
        {0, 3, 1, D3DERR_INVALIDCALL}, // index 4: no such vertex
        {1, 0, 1, D3D_OK}, // 1 to 3 after the base
        {2, 0, 1, D3DERR_INVALIDCALL}, // 2 after the base: vertex 4
        {4, 0, 1, D3DERR_INVALIDCALL}, // the base past the buffer
        {0, 3, 2, D3DERR_INVALIDCALL}, // past the index buffer
    };
    for (const SCase& c : cases) {
        device->SetIndices(indices, c.baseVertex);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, c.startIndex, c.triangles), c.expected)
            << "base " << c.baseVertex << ", start " << c.startIndex << ", " << c.triangles << " triangles";
    }
    // Quads of the usual index pattern, drawn as GL quads, are checked alike.
    IDirect3DIndexBuffer8* quads = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &quads), D3D_OK);
    ASSERT_EQ(quads->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t pattern[12] = {0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6};
    std::memcpy(data, pattern, sizeof(pattern));
    quads->Unlock();
    for (D3DSHADEMODE shading : {D3DSHADE_GOURAUD, D3DSHADE_FLAT}) {
        device->SetRenderState(D3DRS_SHADEMODE, shading);
        device->SetIndices(quads, 0);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 4), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 2), D3DERR_INVALIDCALL);
        device->SetIndices(quads, 1);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    }
    device->SetIndices(nullptr, 0);
    SafeRelease(quads);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    device->SetIndices(nullptr, 0);
    SafeRelease(indices);
}

// The full screen is a window over the desktop, and its GL context with
// everything made in it stays with the window while it is minimised: the
// device is not lost there, it presents, and a texture made before draws
// after it without a reset. (A loss reported there had the renderer reset
// and make every texture again at each return.)
TEST_F(D3D8Translation, AMinimisedFullScreenWindowKeepsTheDeviceAndWhatItHolds)
{
    D3DPRESENT_PARAMETERS fullScreen = parameters;
    fullScreen.Windowed = 0;
    ASSERT_EQ(device->Reset(&fullScreen), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    SolidTexture(0xFF00FF00, texture);
    window->minimized = true;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window->minimized = false;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    device->SetTexture(0, texture);
    DrawQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    device->EndScene();
    EXPECT_EQ(Pixel(8, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 48), 0x0000FFu);
    SafeRelease(texture);
}

TEST_F(D3D8Translation, ARenderTargetKeepsItsPictureAndTheBackBufferItsCorner)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* surface = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(&backBuffer), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    DrawQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00); // the target's top-left corner
    ASSERT_EQ(device->SetRenderTarget(backBuffer, nullptr), D3D_OK);
    EXPECT_EQ(Pixel(4, 4), 0x0000FFu);
    EXPECT_EQ(Pixel(4, 60), 0x0000FFu);

    // Drawn 1:1 at (32, 32): the target's rows top down.
    device->SetTexture(0, target);
    DrawQuad(31.5f, 31.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(Pixel(33, 33), 0x00FF00u);
    EXPECT_EQ(Pixel(33, 45), 0xFF0000u);
    EXPECT_EQ(Pixel(45, 33), 0xFF0000u);

    // Set again, the target still holds its picture to draw on.
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    DrawQuad(23.5f, 23.5f, 31.5f, 31.5f, 0xFFFFFFFF);
    ASSERT_EQ(device->SetRenderTarget(backBuffer, nullptr), D3D_OK);
    device->SetTexture(0, target);
    DrawQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(28, 28), 0xFFFFFFu);
    SafeRelease(backBuffer);
    SafeRelease(surface);
    SafeRelease(target);
}

// The driver holds a managed texture's only copy once a level is unlocked;
// a later lock, of the whole level or a part, sees what it holds, in every
// format, and a copy from the level reads it too.
TEST_F(D3D8Translation, AManagedTextureKeepsNoCopyOfItsLevelsAndALaterLockReadsThemBack)
{
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1,   D3DFMT_DXT5};
    for (D3DFORMAT format : formats) {
        SCOPED_TRACE(int(format));
        if (d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format) != D3D_OK)
            continue;
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        auto* ours = static_cast<CTexture8_OGL*>(texture);
        EXPECT_EQ(ours->GetHeldBytes(), 0u) << "nothing held before a lock";
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const size_t size = LevelSize(format, 8, 8);
        std::vector<uint8_t> written(size);
        for (size_t i = 0; i < size; ++i)
            written[i] = uint8_t(i * 37 + 11);
        if (format == D3DFMT_A1R5G5B5 || format == D3DFMT_X8R8G8B8)
            for (size_t i = 0; i < size; ++i) // bits the format does not keep stay set
                written[i] |= (format == D3DFMT_A1R5G5B5 ? (i % 2 ? 0x80 : 0) : (i % 4 == 3 ? 0xFF : 0));
        std::memcpy(locked.pBits, written.data(), size);
        void* const lent = locked.pBits;
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(ours->GetHeldBytes(), 0u) << "the driver has the only copy";

        // The next lock, of another texture, is lent the bytes given back and
        // writes over them: what this texture's next lock sees is the driver's.
        IDirect3DTexture8* other = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &other), D3D_OK);
        D3DLOCKED_RECT otherLocked;
        ASSERT_EQ(other->LockRect(0, &otherLocked, nullptr, 0), D3D_OK);
        EXPECT_EQ(otherLocked.pBits, lent);
        std::memset(otherLocked.pBits, 0x5A, size);
        ASSERT_EQ(other->UnlockRect(0), D3D_OK);
        SafeRelease(other);

        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(locked.pBits, written.data(), size), 0);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(ours->GetHeldBytes(), 0u);
        SafeRelease(texture);
    }

    // A part locked and changed leaves the rest as it was; a copy out of the
    // level reads the driver's pixels.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF0000FFu;
    texture->UnlockRect(0);
    const RECT one{2, 1, 3, 2};
    ASSERT_EQ(texture->LockRect(0, &locked, &one, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00u;
    texture->UnlockRect(0);
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &copy), D3D_OK);
    ASSERT_EQ(device->CopyRects(level, nullptr, 0, copy, nullptr), D3D_OK);
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    };
    EXPECT_EQ(pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
    copy->UnlockRect();
    SafeRelease(copy);
    SafeRelease(level);
    SafeRelease(texture);
}

// What the last present showed, as 0xRRGGBB rows bottom up. (A scaled
// present without a swap shows only its destination: the bars beside it
// are the renderer's to present.)
std::vector<uint32_t> Shown()
{
    return Testing::ReadWindowBackBuffer(kSize, kSize);
}

// Presenting again without drawing (the window uncovered while the game is
// idle) shows the picture the first present showed, letterboxed or not, as
// often as it is asked; the next frame drawn shows as usual.
// Presents are shown without a swap where the driver can (this X server's
// software rasteriser; letterboxed, the default renderer's full screen
// there, from the device's own back buffer), and by swapping a kept copy
// elsewhere: ENGINE_GL_PRESENT_BY_SWAP takes the second path here (a scaled
// present without a swap keeps the back buffer, which the next test checks).
TEST_F(D3D8Translation, PresentingAgainShowsTheSamePicture)
{
    const struct
    {
        const char* name;
        bool letterbox;
        bool bySwap;
    } cases[] = {
        {"windowed", false, false},
        {"letterboxed", true, false},
        {"windowed by swapping", false, true},
        {"letterboxed by swapping", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bySwap) {
            TearDown();
            env.Set("ENGINE_GL_PRESENT_BY_SWAP", "1");
            SetUp();
            ASSERT_NE(device, nullptr);
        }
        const RECT source{0, 0, 32, 16}, destination{0, 16, 64, 48};
        const RECT* from = c.letterbox ? &source : nullptr;
        const RECT* to = c.letterbox ? &destination : nullptr;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
        DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFF0000);
        DrawQuad(15.5f, -0.5f, 31.5f, 15.5f, 0xFF0000FF);
        device->EndScene();
        ASSERT_EQ(device->Present(from, to, nullptr, nullptr), D3D_OK);
        const std::vector<uint32_t> first = Shown();
        // GL rows run bottom up: row kSize - 1 - y is the window's row y.
        auto at = [&](const std::vector<uint32_t>& shown, int x, int y) {
            return shown[size_t(kSize - 1 - y) * kSize + size_t(x)];
        };
        if (c.letterbox) {
            EXPECT_EQ(at(first, 8, 32), 0xFF0000u);
            EXPECT_EQ(at(first, 56, 32), 0x0000FFu);
            if (c.bySwap) {
                EXPECT_EQ(at(first, 32, 4), 0x000000u) << "the bars are black";
            }
        } else {
            EXPECT_EQ(at(first, 8, 8), 0xFF0000u);
            EXPECT_EQ(at(first, 24, 8), 0x0000FFu);
            EXPECT_EQ(at(first, 40, 40), 0x00FF00u);
        }
        for (int again = 0; again < 3; ++again) {
            ASSERT_EQ(device->Present(from, to, nullptr, nullptr), D3D_OK);
            EXPECT_TRUE(Shown() == first) << "present " << again + 2;
        }
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
        device->EndScene();
        ASSERT_EQ(device->Present(from, to, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(at(Shown(), 32, 32), 0xFFFFFFu);
    }
}

// A letterboxed full screen presents the logical picture scaled into the
// viewport, without a swap where the driver can: the back buffer outlives
// such a present, whole or of a part (the COPY swap effect), so a renderer
// may go on redrawing and presenting only what changed; with framebuffer
// objects the device draws into a back buffer of its own from then on,
// without them it puts back what each present drew over. (What the window
// shows is checked through X by gfxprobe's dirty scene in full screen.)
TEST_F(D3D8Translation, AScaledPresentWithoutASwapKeepsTheBackBuffer)
{
    for (const bool framebufferObjects : {true, false}) {
        SCOPED_TRACE(framebufferObjects ? "with framebuffer objects" : "without");
        if (!framebufferObjects) {
            TearDown();
            env.Set("MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object");
            SetUp();
            ASSERT_NE(device, nullptr);
        }
        IDirect3DTexture8* noise = nullptr;
        ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &noise), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(noise->LockRect(0, &locked, nullptr, 0), D3D_OK);
        uint32_t seed = 12345;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t texel = 0xFF000000u | (seed >> 8);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            }
        ASSERT_EQ(noise->UnlockRect(0), D3D_OK);
        device->BeginScene();
        device->SetTexture(0, noise);
        DrawQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        device->EndScene();
        const std::vector<uint32_t> drawn = BackBufferPixels();
        // 40 x 30 logical pixels into 64 x 48, and a part of them.
        const RECT picture{0, 0, 40, 30}, viewport{0, 8, 64, 56}, part{10, 5, 20, 15}, shown{16, 16, 32, 32};
        ASSERT_EQ(device->Present(&picture, &viewport, nullptr, nullptr), D3D_OK);
        EXPECT_TRUE(BackBufferPixels() == drawn) << "after the whole picture";
        // Drawing goes on into the same back buffer.
        device->BeginScene();
        DrawQuad(11.5f, 6.5f, 18.5f, 12.5f, 0xFF20C040);
        device->EndScene();
        EXPECT_EQ(Pixel(12, 7), 0x20C040u);
        EXPECT_EQ(Pixel(20, 7), drawn[7 * kSize + 20]);
        const std::vector<uint32_t> changed = BackBufferPixels();
        ASSERT_EQ(device->Present(&part, &shown, nullptr, nullptr), D3D_OK);
        EXPECT_TRUE(BackBufferPixels() == changed) << "after a part";
        SafeRelease(noise);
    }
}

// A back buffer larger than the window (a picture shown scaled down into a
// smaller window or display) keeps what is drawn beyond the window, and a
// scaled present shows all of it in the window, with a swap or without.
TEST_F(D3D8Translation, ABackBufferLargerThanTheWindowKeepsAllOfItAndShowsItScaledDown)
{
    for (const bool bySwap : {false, true}) {
        SCOPED_TRACE(bySwap ? "by swapping" : "without a swap");
        if (bySwap) {
            TearDown();
            env.Set("ENGINE_GL_PRESENT_BY_SWAP", "1");
            SetUp();
            ASSERT_NE(device, nullptr);
        }
        D3DPRESENT_PARAMETERS larger = parameters;
        larger.BackBufferWidth = 2 * kSize; // 128 x 96 into the 64 x 64 window
        larger.BackBufferHeight = 3 * kSize / 2;
        ASSERT_EQ(device->Reset(&larger), D3D_OK);
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
        DrawQuad(7.5f, 7.5f, 23.5f, 23.5f, 0xFF0000FF);
        DrawQuad(95.5f, 71.5f, 111.5f, 87.5f, 0xFFFF0000); // beyond the window both ways
        device->EndScene();
        EXPECT_EQ(Pixel(100, 80), 0xFF0000u);
        EXPECT_EQ(Pixel(120, 90), 0x00FF00u);
        const RECT picture{0, 0, 2 * kSize, 3 * kSize / 2}, shown{0, 8, kSize, kSize - 8};
        ASSERT_EQ(device->Present(&picture, &shown, nullptr, nullptr), D3D_OK);
        // GL rows run bottom up: row kSize - 1 - y is the window's row y.
        const std::vector<uint32_t> window = Shown();
        auto at = [&](int x, int y) { return window[size_t(kSize - 1 - y) * kSize + size_t(x)]; };
        EXPECT_EQ(at(8, 16), 0x0000FFu);
        EXPECT_EQ(at(52, 48), 0xFF0000u);
        EXPECT_EQ(at(60, 52), 0x00FF00u);
    }
}

// Mesa reads its overrides as it loads: a process of its own.
TEST(D3D8TranslationFormats, BlockFormatsOnlyWithTheDriversS3TC)
{
    ENGINE_REQUIRE_DISPLAY();
    EngineTest::RunInFreshProcess([] {
        EngineTest::CScopedEnvironment env;
        env.Set("SDL_VIDEODRIVER", "x11");
        env.Set("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc");
        auto* d3d = static_cast<IDirect3D8*>(Direct3DCreate8_OGL(D3D_SDK_VERSION));
        ASSERT_NE(d3d, nullptr);
        for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
            EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
                      D3DERR_NOTAVAILABLE);
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
                  D3D_OK);
        d3d->Release();
        EXPECT_EQ(Direct3DCreate8_OGL(D3D_SDK_VERSION - 1), nullptr);
    });
}

} // namespace
