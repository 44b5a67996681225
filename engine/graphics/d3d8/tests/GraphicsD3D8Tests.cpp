// The Direct3D 8 renderer on the recording device: creation and its
// caps-dependent choices, the capability check, quad runs, matrices and
// state tables, textures, the device-loss protocol and the letterbox.
#include "engine/core/Exception.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/d3d8/DeviceObjects_D3D8.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"
#include "testsupport/RecordingDevice8.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/WindowEventsThroughProcedure.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::D3D8;
using namespace Engine::Graphics::Testing;

class D3D8Renderer : public ::testing::Test
{
protected:
    D3D8Renderer() : graphics(&host.input) {}
    ~D3D8Renderer() override
    {
        graphics.Destroy();
        CStopwatch::GetInstance().SetTimeSource(nullptr);
    }

    bool Create(int width = 800, int height = 600, bool fullScreen = false,
                Platform::SDisplayMode desktop = {1024, 768, 60, 32, 0})
    {
        graphics.SetDisplayModeSource(
            std::make_unique<CFakeDisplayModes>(desktop, std::vector<Platform::SDisplayMode>{desktop}));
        if (fullScreen) { // the window covers the desktop
            window.width = desktop.width;
            window.height = desktop.height;
        }
        graphics.SetWindowFactory([this](const char*, const Platform::SWindowPlacement& placement, uint32_t) {
            window.placement = placement;
            return std::make_unique<CFakeWindow>(window);
        });
        CVideoMode mode;
        mode.width = width, mode.height = height, mode.colorBits = 24, mode.fullScreen = fullScreen;
        return graphics.Create("test", mode);
    }

    bool Logged(const std::string& text) const
    {
        for (const std::string& line : log.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // One frame redrawing what changed (a quad at (100, 100)-(110, 110)
    // when asked), then its present: the presents it made.
    std::vector<std::string> DirtyFrame(bool withQuad)
    {
        graphics.ClearDirtyRects();
        EXPECT_TRUE(graphics.gBeginScene());
        graphics.gClear(Clear_Color);
        if (withQuad) {
            SSpriteVertex quad[4];
            const float xs[4] = {100, 110, 110, 100}, ys[4] = {100, 100, 110, 110};
            for (int i = 0; i < 4; ++i)
                quad[i].x = xs[i], quad[i].y = ys[i], quad[i].color = 0xFF0000FF;
            graphics.BufferSpriteQuad(quad, nullptr);
        }
        graphics.UpdateDirtyRects();
        graphics.gEndScene();
        Script().log.clear();
        graphics.gFlipBuffers();
        return Script().Calls("Present");
    }
    // The window system gives the window another size, and the window
    // procedure tells the renderer.
    void ResizeWindow(int width, int height)
    {
        window.width = width;
        window.height = height;
        Script().log.clear();
        graphics.OnWindowResized();
    }

    SRecordingScript& Script() { return provider.Script(); }
    CRecordingDevice8* Device() { return dynamic_cast<CRecordingDevice8*>(graphics.GetDevice()); }

    EngineTest::CLogCapture log;
    CRecordingProvider provider;
    CFakeHost host;
    SWindowLog window;
    CGraphics_D3D8 graphics;
};

TEST_F(D3D8Renderer, CreatesTheDeviceRegistersTheAcceptedFormatsAndPassesItsTest)
{
    ASSERT_TRUE(Create());
    EXPECT_TRUE(graphics.IsCreated());
    EXPECT_EQ(Script().Calls("CreateDevice"), std::vector<std::string>{"CreateDevice(0, 1, 0x00000040)"});
    EXPECT_EQ(graphics.GetPresentParameters().Windowed, 1);
    EXPECT_EQ(graphics.GetPresentParameters().BackBufferFormat, D3DFMT_X8R8G8B8); // the desktop's
    // Only the formats the script accepts, in the table's order.
    ASSERT_EQ(graphics.GetTextureFormats().size(), 5u);
    EXPECT_EQ(graphics.GetTextureFormats()[0]->GetPixelFormat().GetAlphaMask(), 0xF000u);
    EXPECT_EQ(graphics.GetQuadCapacity(), CGraphics_D3D8::kQuadCapacity);
    EXPECT_TRUE(Logged("TestD3D() : OK"));
    EXPECT_EQ(Device()->GetRenderState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA));
    EXPECT_EQ(Device()->GetTextureStageState(7, D3DTSS_COLORARG1), D3DTA_TEXTURE);

    graphics.Destroy();
    EXPECT_TRUE(Logged("m_pd3dDevice->Release() : 0"));
    EXPECT_TRUE(Logged("m_pd3d->Release() : 0"));
}

TEST_F(D3D8Renderer, TheFirstOffsetCandidateThatReproducesTheTexelsIsKept)
{
    // From the second candidate on, the device "draws" the texels exactly.
    int copies = 0;
    Script().onCopyRects = [&copies](IDirect3DSurface8*, IDirect3DSurface8* destination) {
        if (copies++ == 0)
            return;
        D3DLOCKED_RECT locked;
        ASSERT_EQ(destination->LockRect(&locked, nullptr, 0), D3D_OK);
        auto* row0 = static_cast<uint32_t*>(locked.pBits);
        auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
        row0[0] = 0xFF, row0[1] = 0, row1[0] = 0, row1[1] = 0x80;
        destination->UnlockRect();
    };
    ASSERT_TRUE(Create());
    EXPECT_EQ(copies, 4); // every candidate is tried and logged
    float x = 1, y = 1;
    graphics.GetBufferOffset(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    graphics.GetTextureOffset(x, y);
    EXPECT_EQ(x, -0.5f);
    EXPECT_TRUE(Logged("BufferOffset = (-0.5, -0.5), TextureOffset = (-0.5, -0.5)"));
    EXPECT_TRUE(Logged("BufferOffset = (0.0, 0.0), TextureOffset = (0.0, 0.0)"));
    EXPECT_TRUE(Logged("Optimal Offsets Found : BufferOffset = (0.0, 0.0), TextureOffset = (-0.5, -0.5)"));
}

TEST_F(D3D8Renderer, WithoutAnExactCandidateTheDefaultOffsetsStay)
{
    ASSERT_TRUE(Create());
    float x = 0, y = 0;
    graphics.GetBufferOffset(x, y);
    EXPECT_EQ(x, -0.5f);
    graphics.GetTextureOffset(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(Logged("    [ff00, ff00]")); // the green clear, read back
    EXPECT_TRUE(Logged("No Optimal Offsets Found"));
}

TEST_F(D3D8Renderer, HardwareVertexProcessingRefusedFallsBackToSoftware)
{
    Script().FailNext("CreateDevice", D3DERR_NOTAVAILABLE);
    ASSERT_TRUE(Create());
    EXPECT_EQ(Script().Calls("CreateDevice"),
              (std::vector<std::string>{"CreateDevice(0, 1, 0x00000040)", "CreateDevice(0, 1, 0x00000020)"}));
    EXPECT_TRUE(Logged("CGraphics_D3D8::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : "));
}

TEST_F(D3D8Renderer, ADeviceThatCannotRenderInAWindowForcesFullScreen)
{
    Script().caps.Caps2 = 0;
    ASSERT_TRUE(Create());
    EXPECT_TRUE(graphics.GetVideoMode().fullScreen);
    EXPECT_EQ(graphics.GetPresentParameters().Windowed, 0);
}

TEST_F(D3D8Renderer, AFailedCapabilityCheckIsLoggedAndCreateAnswersFalse)
{
    const struct
    {
        void (*setUp)(SRecordingScript&);
        uint32_t free;
        const char* message;
    } cases[] = {
        {[](SRecordingScript& s) { s.caps.SrcBlendCaps &= ~D3DPBLENDCAPS_SRCALPHA; }, 64u << 20,
         "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
        {[](SRecordingScript& s) { s.caps.TextureOpCaps = 0; }, 64u << 20,
         "Checking for TextureOpCaps : MODULATE : FAILED"},
        {[](SRecordingScript&) {}, 8u << 20,
         "Not enough free video memory (Free : 8388608, Minimum : 16777216, Total : "},
        {[](SRecordingScript& s) { s.textureFormats = {D3DFMT_R5G6B5}; }, 64u << 20,
         "There are no available alpha texture formats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CRecordingProvider fresh;
        c.setUp(fresh.Script());
        CFakeHost otherHost;
        CGraphics_D3D8 renderer(&otherHost.input);
        uint32_t memory[2] = {32u << 20, c.free};
        renderer.SetVideoMemoryRecord(memory);
        renderer.SetMinimumFreeVideoMemory(16 << 20);
        renderer.SetCheckDriver(true);
        renderer.SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(
            Platform::SDisplayMode{1024, 768, 60, 32, 0}, std::vector<Platform::SDisplayMode>{{800, 600, 60, 32, 0}}));
        renderer.SetWindowFactory([this](const char*, const Platform::SWindowPlacement&, uint32_t) {
            return std::make_unique<CFakeWindow>(window);
        });
        CVideoMode mode;
        mode.width = 800, mode.height = 600, mode.colorBits = 24;
        EXPECT_FALSE(renderer.Create("test", mode));
        EXPECT_EQ(renderer.GetDevice(), nullptr);
        EXPECT_TRUE(Logged(c.message));
        renderer.Destroy();
    }
}

TEST_F(D3D8Renderer, QuadsAreDrawnInRunsOfTheSharedIndexBuffer)
{
    ASSERT_TRUE(Create());
    ref_ptr<CVertexBuffer> vertices =
        graphics.CreateVertexBuffer(5000 * 4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    Script().log.clear();
    graphics.DrawPrimitives(Primitive_Quads, vertices.get_raw(), 0, 5000, nullptr);
    EXPECT_EQ(Script().Calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader(0x00000144)"});
    const std::vector<std::string> draws = Script().Calls("DrawIndexedPrimitive");
    EXPECT_EQ(draws,
              (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 8192, 0, 4096)",
                                        "DrawIndexedPrimitive(4, 0, 8192, 0, 4096)",
                                        "DrawIndexedPrimitive(4, 0, 3616, 0, 1808)"}));
    const std::vector<std::string> indices = Script().Calls("SetIndices");
    ASSERT_EQ(indices.size(), 3u);
    EXPECT_NE(indices[0].find(", 0)"), std::string::npos);
    EXPECT_NE(indices[1].find(", 8192)"), std::string::npos);
    EXPECT_NE(indices[2].find(", 16384)"), std::string::npos);

    // Other types draw straight from the buffer; lines count in pairs.
    Script().log.clear();
    graphics.DrawPrimitives(Primitive_Lines, vertices.get_raw(), 3, 2, nullptr);
    EXPECT_EQ(Script().Calls("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive(2, 6, 2)"});
}

TEST_F(D3D8Renderer, BlendFactorsMapPerSide)
{
    ASSERT_TRUE(Create());
    struct SCase
    {
        int factor;
        uint32_t source, destination; // 0: not taken on that side
    };
    const SCase cases[] = {
        {Blend_Zero, D3DBLEND_ZERO, D3DBLEND_ZERO},
        {Blend_One, D3DBLEND_ONE, D3DBLEND_ONE},
        {Blend_DestColor, D3DBLEND_DESTCOLOR, 0},
        {Blend_InvDestColor, D3DBLEND_INVDESTCOLOR, 0},
        {Blend_SrcAlpha, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA},
        {Blend_InvSrcAlpha, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA},
        {Blend_DestAlpha, D3DBLEND_DESTALPHA, D3DBLEND_DESTALPHA},
        {Blend_InvDestAlpha, D3DBLEND_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
        {Blend_SrcAlphaSaturate, D3DBLEND_SRCALPHASAT, 0},
        {Blend_SrcColor, 0, D3DBLEND_SRCCOLOR},
        {Blend_InvSrcColor, 0, D3DBLEND_INVSRCCOLOR},
        {Blend_InvSrcColor + 1, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.factor);
        graphics.SetDeviceBlendFunc(c.factor, c.factor, 0);
        EXPECT_EQ(Device()->GetRenderState(D3DRS_SRCBLEND), c.source);
        EXPECT_EQ(Device()->GetRenderState(D3DRS_DESTBLEND), c.destination);
    }
}

TEST_F(D3D8Renderer, MatricesAndStateTables)
{
    ASSERT_TRUE(Create());
    graphics.SetOrtho2(800, 600, 0, 1);
    const D3DMATRIX* ortho = Device()->GetTransform(D3DTS_PROJECTION);
    ASSERT_NE(ortho, nullptr);
    EXPECT_FLOAT_EQ(ortho->m[0][0], 0.0025f);
    EXPECT_NEAR(ortho->m[1][1], -0.0033333f, 1e-6);
    EXPECT_NEAR(ortho->m[3][0], -1.00125f, 1e-6);
    EXPECT_NEAR(ortho->m[3][1], 1.0016667f, 1e-6);

    graphics.SetStencilOp(3, 4, 1);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_STENCILFAIL), uint32_t(D3DSTENCILOP_INCRSAT));
    EXPECT_EQ(Device()->GetRenderState(D3DRS_STENCILZFAIL), uint32_t(D3DSTENCILOP_REPLACE));
    EXPECT_EQ(Device()->GetRenderState(D3DRS_STENCILPASS), uint32_t(D3DSTENCILOP_KEEP));
    graphics.SetStencilOp(9, 2, 8);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_STENCILFAIL), 9u); // outside the table: unchanged

    graphics.SetDepthFunc(Compare_LessEqual);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_ZFUNC), uint32_t(D3DCMP_LESSEQUAL));
    graphics.SetDeviceBlendFunc(Blend_SrcColor, Blend_SrcColor, 0);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_SRCBLEND), 0u); // no source colour factor
    EXPECT_EQ(Device()->GetRenderState(D3DRS_DESTBLEND), uint32_t(D3DBLEND_SRCCOLOR));
    graphics.SetAlphaFunc(Compare_Greater, 0.5f);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_ALPHAREF), 127u);
    graphics.SetAlphaFunc(Compare_Greater, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Device()->GetRenderState(D3DRS_ALPHAREF), 255u); // limited before the conversion to int

    graphics.gSwitch(Switch_AlphaBlend, true);
    EXPECT_EQ(Device()->GetRenderState(D3DRS_ALPHABLENDENABLE), 1u);
    graphics.gSwitch(Switch_Dither, true);
    EXPECT_TRUE(Logged("CGraphics_D3D8::gSwitch(11) : Undefined value"));

    SMatrix34 scaleX;
    scaleX.m[0][0] = 2, scaleX.m[1][1] = 1, scaleX.m[2][2] = 1;
    graphics.SetTextureMatrix(1, scaleX);
    EXPECT_EQ(Device()->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_COUNT1));
}

// A channel far out of range clears as the engine colour packs it, not as
// whatever an out-of-range float-to-int conversion gives (black, on x86).
TEST_F(D3D8Renderer, TheClearColourIsPackedAsTheEngineColourWhateverTheChannelsHold)
{
    ASSERT_TRUE(Create());
    graphics.SetClearColor(1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
    Script().log.clear();
    graphics.gClear(Clear_Color);
    EXPECT_EQ(Script().Calls("Clear"), std::vector<std::string>{"Clear(0, null, 1, 0xffffff00, 1, 0)"});
}

TEST_F(D3D8Renderer, TexturesAreSquarePowersOfTwoAndResampledFirst)
{
    ASSERT_TRUE(Create());
    ref_ptr<CBitmap> bitmap(new CBitmap);
    ASSERT_TRUE(bitmap->Create(300, 100));
    SHardwareTextureParams params;
    params.bitmap = bitmap;
    ref_ptr<CHardwareTexture> texture = graphics.CreateHardwareTexture(params);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(Logged("Resizing bitmap from (300, 100) to (512, 512)"));
    EXPECT_EQ(Script().Calls("CreateTexture").back(), "CreateTexture(512, 512, 1, 0x00000000, 0x00000015, 1)");
    EXPECT_TRUE(bitmap->IsEmpty()); // discarded after the upload

    // A bitmap without pixels cannot be uploaded.
    ref_ptr<CBitmap> empty(new CBitmap);
    params.bitmap = empty;
    EXPECT_THROW(graphics.CreateHardwareTexture(params), CException);
}

TEST_F(D3D8Renderer, RenderTargetsAreSquareTexturesWithTheirOwnViewport)
{
    ASSERT_TRUE(Create());
    ref_ptr<CRenderTarget> target = graphics.CreateRenderTarget(300, 200);
    ASSERT_TRUE(target);
    EXPECT_EQ(Script().Calls("CreateTexture").back(), "CreateTexture(512, 512, 1, 0x00000001, 0x00000016, 0)");
    EXPECT_FLOAT_EQ(target->GetRightU(), 300.0f / 512);
    EXPECT_FLOAT_EQ(target->GetBottomV(), 200.0f / 512);
    Script().log.clear();
    graphics.SetRenderTarget(target.get_raw());
    graphics.SetRenderTarget(target.get_raw()); // already current: nothing
    graphics.SetRenderTarget(graphics.GetDefaultRenderTarget().get_raw());
    EXPECT_EQ(Script().Calls("SetViewport"),
              (std::vector<std::string>{"SetViewport(0, 0, 300, 200, 0, 1)", "SetViewport(0, 0, 800, 600, 0, 1)"}));
    EXPECT_EQ(Script().Calls("SetRenderTarget").back(), "SetRenderTarget(backbuffer, null)");
}

TEST_F(D3D8Renderer, TheDeviceCursorServesFullScreenOnly)
{
    ASSERT_TRUE(Create());
    Script().log.clear();
    graphics.SetCursorPosition(10, 20);
    EXPECT_TRUE(Script().Calls("SetCursorPosition").empty());

    CVideoMode full = graphics.GetVideoMode();
    full.fullScreen = true;
    ASSERT_TRUE(graphics.ChangeVideoMode(full));
    Script().log.clear();
    graphics.ShowCursor(true, false, 1);
    EXPECT_EQ(Script().Calls("CreateImageSurface"), std::vector<std::string>{"CreateImageSurface(16, 16, 21)"});
    ASSERT_EQ(Script().Calls("SetCursorProperties").size(), 1u);
    EXPECT_EQ(Script().Calls("ShowCursor"), std::vector<std::string>{"ShowCursor(1)"});
    graphics.SetCursorPosition(10, 20);
    EXPECT_EQ(Script().Calls("SetCursorPosition"), std::vector<std::string>{"SetCursorPosition(10, 20, 0)"});

    // Each shape with an image of its own has its own hot spot; the others
    // show the arrow.
    const struct
    {
        int shape;
        const char* hotSpot;
    } shapes[] = {{1, "(0, 0, "}, {2, "(7, 7, "}, {3, "(6, 7, "}, {4, "(7, 7, "}, {12, "(5, 0, "}, {6, "(0, 0, "}};
    for (const auto& s : shapes) {
        Script().log.clear();
        graphics.ShowCursor(true, true, s.shape);
        const std::vector<std::string> calls = Script().Calls("SetCursorProperties");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find(s.hotSpot), std::string::npos) << "shape " << s.shape << ": " << calls[0];
    }
}

// The stopwatch's fake clock, in microseconds.
uint64_t g_now = 0;

class D3D8DeviceLoss : public D3D8Renderer
{
protected:
    void SetUp() override
    {
        g_now = 1000;
        CStopwatch::GetInstance().SetTimeSource([] { return g_now; });
        CStopwatch::GetInstance().Start();
    }
    void TearDown() override { CStopwatch::GetInstance().Stop(); }
};

TEST_F(D3D8DeviceLoss, NoFrameWhileLostThenTheResetOrderAndTheStopwatchShift)
{
    ASSERT_TRUE(Create());
    ref_ptr<CVertexBuffer> vertices =
        graphics.CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    const uint64_t before = CStopwatch::GetInstance().GetElapsedMicroseconds();
    Script().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_FALSE(graphics.gBeginScene());
    g_now += 3000000; // lost for three seconds
    EXPECT_FALSE(graphics.gBeginScene());
    Script().log.clear();
    EXPECT_FALSE(graphics.gBeginScene()); // the reset frame draws nothing
    // The default-pool vertex buffer and the quad indices went before the
    // reset (the recording device refuses it otherwise) and came back after:
    // the quad indices and the default states before restore group 0.
    const std::vector<std::string>& calls = Script().log;
    auto at = [&calls](const std::string& prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].compare(0, prefix.size(), prefix) == 0)
                return int(i);
        return -1;
    };
    ASSERT_GE(at("Reset("), 0);
    EXPECT_LT(at("Reset("), at("CreateIndexBuffer("));
    EXPECT_LT(at("CreateIndexBuffer("), at("SetRenderState(137, 0)"));
    EXPECT_LT(at("SetRenderState(137, 0)"), at("CreateVertexBuffer("));
    EXPECT_TRUE(vertices->Lock(0, int(sizeof(SSpriteVertex)), true));
    vertices->Unlock();

    EXPECT_TRUE(graphics.gBeginScene());
    // The three lost seconds do not count.
    EXPECT_EQ(CStopwatch::GetInstance().GetElapsedMicroseconds(), before);
}

// An 800x600 picture's whole present into a 1920x1080 letterbox: the
// picture scaled into its place, then each bar from the back buffer beside it.
const std::vector<std::string> kWholeLetterbox{"Present((0 0 800 600), (240 0 1680 1080))",
                                               "Present((800 0 1040 1080), (0 0 240 1080))",
                                               "Present((800 0 1040 1080), (1680 0 1920 1080))"};

// Direct3D 8 keeps what lies in the managed pool through a reset: the reset
// after a loss releases and makes again only the default pool's objects
// (which the recording device checks: it refuses a reset while one lives),
// not the textures, and no sprite bitmap is read again for them. (Releasing
// them all made every texture again from a bitmap read again from the pack:
// seconds of black at each return to a full-screen game.)
TEST_F(D3D8DeviceLoss, AResetAfterALossMakesOnlyTheDefaultPoolAgain)
{
    ASSERT_TRUE(Create());
    int reloads = 0;
    graphics.SetSpriteBitmapReloader([&reloads] { ++reloads; });
    ref_ptr<CBitmap> bitmap(new CBitmap);
    ASSERT_TRUE(bitmap->Create(16, 16));
    SHardwareTextureParams params;
    params.bitmap = bitmap;
    params.discardPixelsAfterUpload = false;
    ref_ptr<CHardwareTexture> texture = graphics.CreateHardwareTexture(params);
    ASSERT_TRUE(texture);
    const auto* held = static_cast<CHardwareTexture_D3D8*>(texture.get_raw())->GetTexture();
    ref_ptr<CRenderTarget> target = graphics.CreateRenderTarget(64, 64);
    ref_ptr<CVertexBuffer> vertices =
        graphics.CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    Script().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    Script().log.clear();
    EXPECT_FALSE(graphics.gBeginScene());
    EXPECT_FALSE(graphics.gBeginScene());
    EXPECT_EQ(Script().Calls("Reset").size(), 1u);
    // Made again: the target's texture and the vertex buffer, of the default
    // pool (the last number).
    EXPECT_EQ(Script().Calls("CreateTexture"),
              std::vector<std::string>{"CreateTexture(64, 64, 1, 0x00000001, 0x00000016, 0)"});
    EXPECT_EQ(Script().Calls("CreateVertexBuffer").size(), 1u);
    EXPECT_EQ(static_cast<CHardwareTexture_D3D8*>(texture.get_raw())->GetTexture(), held);
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(graphics.gBeginScene());
}

// A paint request presented while the device is lost shows nothing: it is
// asked again, and the first present once the device is back shows the whole
// window, the letterbox's bars too, though that frame changed nothing.
TEST_F(D3D8DeviceLoss, APaintRequestTheLostDeviceCouldNotShowIsShownByTheNextPresent)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1920, 1080, 60, 32, 0}));
    graphics.InitDirtyRects();
    DirtyFrame(false);
    DirtyFrame(false);
    const struct
    {
        const char* what;
        std::deque<HRESULT> levels;
    } cases[] = {
        {"lost for a moment", {}},
        {"lost, then reset", {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}},
    };
    for (const auto& c : cases) {
        Script().FailNext("Present", D3DERR_DEVICELOST, 3);
        graphics.OnPaint();
        Script().cooperativeLevels = c.levels;
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_FALSE(graphics.gBeginScene()) << c.what;
        EXPECT_EQ(DirtyFrame(false), kWholeLetterbox) << c.what;
        EXPECT_EQ(DirtyFrame(false), std::vector<std::string>{}) << c.what << ": the frame after";
    }
}

TEST_F(D3D8DeviceLoss, AFailedResetInAModeChangeRestoresThePreviousMode)
{
    ASSERT_TRUE(Create());
    Script().FailNext("Reset", D3DERR_INVALIDCALL);
    CVideoMode mode = graphics.GetVideoMode();
    mode.width = 640, mode.height = 480;
    EXPECT_FALSE(graphics.ChangeVideoMode(mode));
    EXPECT_EQ(graphics.GetScreenWidth(), 800);
    EXPECT_EQ(Script().Calls("Reset").size(), 2u);
    EXPECT_TRUE(Logged("Trying to restore previous mode"));
}

// Where the window system asks for the window again (it was covered, say),
// presenting the changed rectangles alone would leave the rest as it was:
// the request shows it all, at once.
TEST_F(D3D8Renderer, RedrawingWhatChangedPresentsItAndAllOfItAtAPaintRequest)
{
    ASSERT_TRUE(Create());
    graphics.InitDirtyRects();
    const auto frame = [this] {
        graphics.ClearDirtyRects();
        EXPECT_TRUE(graphics.gBeginScene());
        graphics.gClear(Clear_Color);
        graphics.UpdateDirtyRects();
        graphics.gEndScene();
        Script().log.clear();
        graphics.gFlipBuffers();
        return Script().Calls("Present");
    };
    EXPECT_EQ(frame(), std::vector<std::string>{"Present((0 0 800 600), (0 0 800 600))"}); // the first is whole
    EXPECT_EQ(frame(), std::vector<std::string>{}); // nothing changed
    Script().log.clear();
    graphics.OnPaint();
    EXPECT_EQ(Script().Calls("Present"), std::vector<std::string>{"Present(null, null)"});
    EXPECT_EQ(frame(), std::vector<std::string>{});
}

// Redrawing only what changed in a letterbox: the device's COPY swap effect
// keeps the back buffer through a scaled present, so no frame is cleared or
// drawn whole for it. A changed part is scaled into the viewport grown to
// whole steps of the scale (1.8 here: steps of 5 logical pixels); a paint
// request shows the whole picture and the bars, from the back buffer's black
// right of the picture.
TEST_F(D3D8Renderer, ALetterboxRedrawingWhatChangedPresentsItScaledAndKeepsTheBackBuffer)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1920, 1080, 60, 32, 0}));
    ASSERT_TRUE(graphics.GetVideoMode().letterbox);
    graphics.InitDirtyRects();
    const auto frame = [this](bool withQuad) {
        graphics.ClearDirtyRects();
        Script().log.clear();
        EXPECT_TRUE(graphics.gBeginScene());
        graphics.gClear(Clear_Color);
        if (withQuad) {
            SSpriteVertex quad[4];
            const float xs[4] = {100, 110, 110, 100}, ys[4] = {100, 100, 110, 110};
            for (int i = 0; i < 4; ++i)
                quad[i].x = xs[i], quad[i].y = ys[i], quad[i].color = 0xFF0000FF;
            graphics.BufferSpriteQuad(quad, nullptr);
        }
        graphics.UpdateDirtyRects();
        graphics.gEndScene();
        EXPECT_EQ(Script().Calls("Clear"), std::vector<std::string>{}) << "the picture stays in the back buffer";
        Script().log.clear();
        graphics.gFlipBuffers();
        return Script().Calls("Present");
    };
    using Presents = std::vector<std::string>;
    EXPECT_EQ(frame(false), Presents{"Present((0 0 800 600), (240 0 1680 1080))"});
    EXPECT_EQ(frame(false), Presents{});
    // The quad's cells (64, 96)-(192, 192), grown to (60, 95)-(195, 195).
    const Presents cell{"Present((60 95 195 195), (348 171 591 351))"};
    EXPECT_EQ(frame(true), cell);
    EXPECT_EQ(frame(true), Presents{});
    EXPECT_EQ(frame(false), cell);
    Script().log.clear();
    graphics.OnPaint();
    EXPECT_EQ(Script().Calls("Present"),
              (Presents{"Present((0 0 800 600), (240 0 1680 1080))", "Present((800 0 1040 1080), (0 0 240 1080))",
                        "Present((800 0 1040 1080), (1680 0 1920 1080))"}));
    EXPECT_EQ(frame(false), Presents{});
}

TEST_F(D3D8Renderer, FullScreenLetterboxPresentsTheLogicalScreenIntoTheViewport)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1920, 1080, 60, 32, 0}));
    ASSERT_TRUE(graphics.GetVideoMode().letterbox);
    Script().log.clear();
    ASSERT_TRUE(graphics.gBeginScene());
    EXPECT_EQ(Script().Calls("Clear").size(), 1u); // the bars are black every frame
    graphics.gEndScene();
    graphics.gFlipBuffers();
    EXPECT_EQ(Script().Calls("Present"), std::vector<std::string>{"Present((0 0 800 600), (240 0 1680 1080))"});
}

// The letterbox's COPY swap effect keeps the back buffer through a present
// however the device came to it: after a reset as after its creation, a
// frame's changes are those since the frame shown last. (Counted from the
// frame before that, a quad shown and gone again in the next frame would
// stay on the screen.)
TEST_F(D3D8DeviceLoss, ALetterboxRedrawsWhatChangedSinceTheLastFrameAfterEveryReset)
{
    using Presents = std::vector<std::string>;
    const Presents cell{"Present((60 95 195 195), (348 171 591 351))"};
    for (const char* how : {"created", "lost", "from a window", "resized"}) {
        ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1920, 1080, 60, 32, 0})) << how;
        const std::string way = how;
        if (way == "lost") {
            Script().cooperativeLevels = {D3DERR_DEVICENOTRESET};
            EXPECT_FALSE(graphics.gBeginScene());
        } else if (way == "from a window") {
            CVideoMode mode = graphics.GetVideoMode();
            mode.fullScreen = false;
            ASSERT_TRUE(graphics.ChangeVideoMode(mode));
            window.width = 1920, window.height = 1080;
            mode.fullScreen = true;
            ASSERT_TRUE(graphics.ChangeVideoMode(mode));
        } else if (way == "resized") {
            ResizeWindow(1280, 720);
            ResizeWindow(1920, 1080);
        }
        ASSERT_TRUE(graphics.GetVideoMode().letterbox) << how;
        graphics.InitDirtyRects();
        DirtyFrame(false); // whole
        EXPECT_EQ(DirtyFrame(false), Presents{}) << how;
        EXPECT_EQ(DirtyFrame(true), cell) << how;
        EXPECT_EQ(DirtyFrame(false), cell) << how << ": the quad gone again";
        EXPECT_EQ(DirtyFrame(false), Presents{}) << how;
        graphics.Destroy();
    }
}

// The sprites are pretransformed: where the viewport is the whole back
// buffer, as a device's creation and reset leave it, a sprite partly off the
// screen draws beside the picture, into the back buffer's part that a paint
// request shows the letterbox's bars from (a strip of picture in each bar,
// seen at 1366 x 768). The logical screen is the viewport after every way
// the device is made or reset.
TEST_F(D3D8DeviceLoss, ALetterboxDrawsOnlyInsideThePictureAfterEveryReset)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1366, 768, 60, 32, 0}));
    ASSERT_TRUE(graphics.GetVideoMode().letterbox);
    const auto screenOnly = [this](const char* after) {
        const D3DVIEWPORT8& v = Device()->GetViewport();
        EXPECT_EQ(std::vector<uint32_t>({v.X, v.Y, v.Width, v.Height}), std::vector<uint32_t>({0, 0, 800, 600}))
            << after;
    };
    screenOnly("the device's creation");
    Script().cooperativeLevels = {D3DERR_DEVICENOTRESET};
    EXPECT_FALSE(graphics.gBeginScene());
    ASSERT_EQ(Script().Calls("Reset").size(), 1u);
    screenOnly("a lost device's reset");
    CVideoMode mode = graphics.GetVideoMode();
    mode.fullScreen = false;
    ASSERT_TRUE(graphics.ChangeVideoMode(mode));
    window.width = 1366, window.height = 768;
    mode.fullScreen = true;
    ASSERT_TRUE(graphics.ChangeVideoMode(mode));
    screenOnly("the switch from a window to full screen");
    ResizeWindow(1280, 800);
    ASSERT_EQ(Script().Calls("Reset").size(), 1u);
    screenOnly("a layout for a new window size");
    // The paint request's bars come from beside the picture.
    graphics.InitDirtyRects();
    DirtyFrame(false);
    Script().log.clear();
    graphics.OnPaint();
    EXPECT_EQ(
        Script().Calls("Present"),
        (std::vector<std::string>{"Present((0 0 800 600), (107 0 1173 800))", "Present((800 0 907 800), (0 0 107 800))",
                                  "Present((800 0 907 800), (1173 0 1280 800))"}));
}

// The window system asks for the window again, and the focus may go at once
// (a switcher's list hidden as it switches, a window closed and another
// activated): at full screen no frame follows a deactivation, so a request
// left to the next frame stayed unanswered, the list on the picture and its
// outline in a bar. Whatever follows it, the request shows the last frame
// whole, the bars too, when it comes; the next frame shows what changed.
TEST_F(D3D8Renderer, APaintRequestIsShownWholeWhateverFollowsIt)
{
    using Platform::EEventType;
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1920, 1080, 60, 32, 0}));
    graphics.InitDirtyRects();
    DirtyFrame(false);
    const struct
    {
        const char* what;
        std::vector<EEventType> events;
    } cases[] = {
        {"a paint, then the focus gone", {EEventType::Paint, EEventType::Deactivate}},
        {"the focus gone, then a paint", {EEventType::Deactivate, EEventType::Paint}},
        {"a paint while active", {EEventType::Paint}},
    };
    for (const auto& c : cases) {
        host.active = true;
        Script().log.clear();
        for (EEventType type : c.events)
            HandleWindowEvent(graphics, host, type);
        EXPECT_EQ(Script().Calls("Present"), kWholeLetterbox) << c.what;
        EXPECT_EQ(DirtyFrame(false), std::vector<std::string>{}) << c.what << ": the next frame";
    }
}

// A window manager gives a full-screen window the display's new size (a
// monitor plugged in, another program's mode change). The picture is laid
// out for it as a start at that size lays it out: the device reset to the
// window's size, the letterbox made for it, and the next frame drawn and
// shown whole there. Grown beyond the old size, the translation's own back
// buffer was smaller than the window and every present failed; shrunk, the
// unchanged parts showed shifted.
TEST_F(D3D8Renderer, AFullScreenWindowResizedFromOutsideIsLaidOutAgainForItsSize)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1024, 768, 60, 32, 0}));
    graphics.InitDirtyRects();
    using Presents = std::vector<std::string>;
    EXPECT_EQ(DirtyFrame(false), Presents{"Present((0 0 800 600), (0 0 1024 768))"});
    EXPECT_EQ(DirtyFrame(true), Presents{"Present((50 75 200 200), (64 96 256 256))"});
    // At each size: the frame after the layout whole, then the cell the
    // quad left, on that scale's steps, once (the letterbox's copy keeps the
    // back buffer).
    const struct
    {
        int width, height;
        const char* reset;
        const char *whole, *cell;
    } cases[] = {
        {1280, 1024, "Reset(1280x1024, windowed 0)", "Present((0 0 800 600), (0 32 1280 992))",
         "Present((60 95 195 195), (96 184 312 344))"},
        {900, 700, "Reset(900x700, windowed 0)", "Present((0 0 800 600), (0 12 900 687))",
         "Present((64 96 192 192), (72 120 216 228))"},
        // A display shorter than the picture: the back buffer still holds
        // all of it, shown scaled down.
        {1024, 576, "Reset(1024x600, windowed 0)", "Present((0 0 800 600), (128 0 896 576))",
         "Present((50 75 200 200), (176 72 320 192))"},
        // Smaller still, and no 800 x 600 mode listed: the same.
        {640, 480, "Reset(800x600, windowed 0)", "Present((0 0 800 600), (0 0 640 480))",
         "Present((60 95 195 195), (48 76 156 156))"},
        {600, 700, "Reset(800x700, windowed 0)", "Present((0 0 800 600), (0 125 600 575))",
         "Present((64 96 192 192), (48 197 144 269))"},
        {1024, 768, "Reset(1024x768, windowed 0)", "Present((0 0 800 600), (0 0 1024 768))",
         "Present((50 75 200 200), (64 96 256 256))"},
    };
    for (const auto& c : cases) {
        ResizeWindow(c.width, c.height);
        EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{c.reset});
        const CVideoMode& mode = graphics.GetVideoMode();
        EXPECT_TRUE(mode.fullScreen);
        EXPECT_EQ(mode.displayWidth, c.width);
        EXPECT_EQ(mode.displayHeight, c.height);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(DirtyFrame(true), Presents{c.whole}) << size;
        EXPECT_EQ(DirtyFrame(true), Presents{}) << size;
        EXPECT_EQ(DirtyFrame(false), Presents{c.cell}) << size;
        EXPECT_EQ(DirtyFrame(false), Presents{}) << size;
    }
    // The window's size reported again, as after a mode change of our own:
    // nothing to lay out.
    ResizeWindow(1024, 768);
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{});
}

// A reset at the window's new size that fails (the renderer puts its
// previous mode back) leaves that size not laid out: the picture stays
// laid out for the old one, and the size reported again is tried again.
TEST_F(D3D8Renderer, AFailedLayoutForTheWindowsNewSizeIsTriedAgain)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1024, 768, 60, 32, 0}));
    Script().FailNext("Reset", D3DERR_INVALIDCALL);
    ResizeWindow(640, 480);
    EXPECT_EQ(Script().Calls("Reset"),
              (std::vector<std::string>{"Reset(800x600, windowed 0)", "Reset(1024x768, windowed 0)"}));
    EXPECT_EQ(graphics.GetVideoMode().displayWidth, 1024);
    EXPECT_TRUE(Logged("CGraphics::OnWindowResized() : FAILED"));
    ResizeWindow(640, 480);
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{"Reset(800x600, windowed 0)"});
    EXPECT_EQ(graphics.GetVideoMode().displayWidth, 640);
    EXPECT_EQ(graphics.GetVideoMode().viewport, Geometry::CRect(0, 0, 640, 480));
}

// A minimised full-screen device is lost: every reset fails, the old
// mode's too, until the window is back. A size given meanwhile (a display
// switched while the game was minimised) is laid out in the first frame
// after it is back.
TEST_F(D3D8Renderer, AFullScreenWindowResizedWhileMinimisedIsLaidOutOnceItIsBack)
{
    ASSERT_TRUE(Create(800, 600, true, Platform::SDisplayMode{1024, 768, 60, 32, 0}));
    window.minimized = true;
    Script().FailNext("Reset", D3DERR_DEVICELOST, 2);
    ResizeWindow(640, 480);
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{});
    Script().results.erase("Reset");
    window.minimized = false;
    Script().log.clear();
    graphics.LayOutPendingSize(); // the window's events handled
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{"Reset(800x600, windowed 0)"});
    EXPECT_EQ(graphics.GetVideoMode().viewport, Geometry::CRect(0, 0, 640, 480));
    Script().log.clear();
    graphics.LayOutPendingSize(); // the window's events handled
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{});
}

// A window that a program outside resized keeps its mode (the window is not
// put back to the mode's size): the picture shows scaled over the client
// area, as the window procedure maps the pointer, drawn whole after the
// change and then in parts on the scale's steps.
TEST_F(D3D8Renderer, AWindowResizedFromOutsideShowsThePictureScaledOverIt)
{
    ASSERT_TRUE(Create());
    graphics.InitDirtyRects();
    using Presents = std::vector<std::string>;
    EXPECT_EQ(DirtyFrame(false), Presents{"Present((0 0 800 600), (0 0 800 600))"});
    const Platform::SWindowPlacement placed = window.placement;
    ResizeWindow(1000, 750);
    EXPECT_EQ(Script().Calls("Reset"), std::vector<std::string>{"Reset(800x600, windowed 1)"});
    EXPECT_EQ(window.placement.width, placed.width);
    EXPECT_EQ(window.placement.height, placed.height);
    EXPECT_TRUE(graphics.IsWindowed());
    EXPECT_EQ(DirtyFrame(true), Presents{"Present((0 0 800 600), (0 0 1000 750))"});
    EXPECT_EQ(DirtyFrame(false), Presents{"Present((64 96 192 192), (80 120 240 240))"});
    ResizeWindow(800, 600);
    EXPECT_EQ(DirtyFrame(true), Presents{"Present((0 0 800 600), (0 0 800 600))"});
    EXPECT_EQ(DirtyFrame(false), Presents{"Present((64 96 192 192), (64 96 192 192))"});
}

} // namespace
