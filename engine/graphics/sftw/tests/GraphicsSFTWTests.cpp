#include "engine/graphics/Bitmap.h"
#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/sftw/Graphics_SFTW.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/WindowEventsThroughProcedure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

struct SSoftware
{
    SSoftware() : graphics(&host.input)
    {
        graphics.SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(
            Platform::SDisplayMode{1024, 768, 60, 32, 0},
            std::vector<Platform::SDisplayMode>{{800, 600, 60, 32, 0}, {1024, 768, 60, 32, 0}}));
        graphics.SetWindowFactory([this](const char*, const Platform::SWindowPlacement&, uint32_t) {
            return std::make_unique<CFakeWindow>(window);
        });
        CVideoMode mode;
        mode.width = 800, mode.height = 600, mode.colorBits = 24;
        created = graphics.Create("test", mode);
        vertices = graphics.CreateVertexBuffer(64, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    }
    ~SSoftware()
    {
        vertices = nullptr;
        graphics.SetTexture(0, nullptr);
        graphics.Destroy();
    }

    // One quad at the start of the buffer; u runs u0 to u1.
    void Quad(float left, float top, float right, float bottom, uint32_t color, float u0 = 0, float u1 = 1)
    {
        ASSERT_TRUE(vertices->Lock(0, kSpriteQuadBytes, true));
        auto* v = static_cast<SSpriteVertex*>(vertices->GetData());
        const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            v[i].x = xs[i], v[i].y = ys[i], v[i].color = color, v[i].u = us[i], v[i].v = vs[i];
        vertices->Unlock();
    }
    uint32_t At(int x, int y) { return graphics.GetFrameBuffer()[size_t(y) * 800 + size_t(x)]; }

    // A texture of the given texels (bytes red, green, blue, alpha).
    ref_ptr<CTexture> Texture(const std::vector<uint32_t>& texels, int width, int height, const char* name)
    {
        ref_ptr<CBitmap> bitmap(new CBitmap);
        EXPECT_TRUE(bitmap->Create(width, height));
        std::memcpy(bitmap->GetPixels(), texels.data(), texels.size() * 4);
        return graphics.GetTextureManager()->Create(bitmap.get_raw(), name);
    }

    CFakeHost host;
    SWindowLog window;
    CGraphics_SFTW graphics;
    bool created = false;
    ref_ptr<CVertexBuffer> vertices;
};

// Red, green, blue, white in the texture's bytes; blue first in the frame buffer.
const std::vector<uint32_t> kStripe = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
const uint32_t kFrameRed = 0xFFFF0000, kFrameGreen = 0xFF00FF00, kFrameBlue = 0xFF0000FF, kFrameWhite = 0xFFFFFFFF;

} // namespace

// Without a display nothing reports a desktop: the renderer refuses to
// start (so the driver table moves on) and makes no window, where the mode
// check would throw and end the whole start-up.
TEST(GraphicsSFTWCreate, NoDesktopRefusesWithoutAWindow)
{
    CFakeHost host;
    CGraphics_SFTW graphics(&host.input);
    graphics.SetDisplayModeSource(
        std::make_unique<CFakeDisplayModes>(Platform::SDisplayMode{}, std::vector<Platform::SDisplayMode>{}));
    bool windowMade = false;
    SWindowLog window;
    graphics.SetWindowFactory([&](const char*, const Platform::SWindowPlacement&, uint32_t) {
        windowMade = true;
        return std::make_unique<CFakeWindow>(window);
    });
    CVideoMode mode;
    mode.width = 800, mode.height = 600, mode.colorBits = 24;
    EXPECT_FALSE(graphics.Create("test", mode));
    EXPECT_FALSE(windowMade);
    graphics.Destroy();
}

TEST(GraphicsSFTW, AnswersAsASoftwareDeviceAndRebuildsItsBufferOnAModeChange)
{
    SSoftware s;
    ASSERT_TRUE(s.created);
    EXPECT_TRUE(s.graphics.IsSoftware());
    EXPECT_FALSE(s.graphics.HasRGBAColorOrder());
    EXPECT_TRUE(s.graphics.SupportsLetterbox()); // full screen shows the frame scaled into the desktop
    EXPECT_FALSE(s.graphics.CreateRenderTarget(64, 64).IsValid());
    EXPECT_FALSE(s.graphics.GetDefaultRenderTarget().IsValid());
    EXPECT_TRUE(s.graphics.GetRenderTarget().IsValid());
    EXPECT_EQ(s.graphics.GetPitch(), 3200);
    CVideoMode mode = s.graphics.GetVideoMode();
    mode.width = 1024, mode.height = 768;
    EXPECT_TRUE(s.graphics.ChangeVideoMode(mode));
    EXPECT_EQ(s.graphics.GetPitch(), 4096);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadFrameBuffer_SFTW(s.graphics, width, height, pixels));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

TEST(GraphicsSFTW, QuadsTakeTheCopyTheScaledCopyOrTrianglesAsTheirCoordinatesAsk)
{
    SSoftware s;
    ref_ptr<CTexture> texture = s.Texture(kStripe, 4, 1, "stripe");
    s.graphics.SetTexture(0, texture.get_raw());
    struct SCase
    {
        float right, u0, u1;
        std::vector<uint32_t> row;
        const char* what;
    } cases[] = {
        {14, 0, 1, {kFrameRed, kFrameGreen, kFrameBlue, kFrameWhite}, "exact size: one texel per pixel"},
        {15, 0, 1, {kFrameRed, kFrameGreen, kFrameGreen, kFrameBlue, kFrameWhite}, "one pixel wider: scaled"},
        {14, 1, 0, {kFrameWhite, kFrameBlue, kFrameGreen, kFrameRed}, "mirrored u: triangles"},
    };
    for (const SCase& c : cases) {
        s.graphics.SetClearColor(0, 0, 0);
        s.graphics.gClear(Clear_Color);
        s.Quad(10, 20, c.right, 24, 0xFFFFFFFF, c.u0, c.u1);
        s.graphics.DrawPrimitives(Primitive_Quads, s.vertices.get_raw(), 0, 1, nullptr);
        for (size_t i = 0; i < c.row.size(); ++i)
            EXPECT_EQ(s.At(10 + int(i), 22), c.row[i]) << c.what << ", column " << i;
        EXPECT_EQ(s.At(9, 22), 0xFF000000u) << c.what;
        EXPECT_EQ(s.At(10 + int(c.row.size()), 22), 0xFF000000u) << c.what;
    }
    s.graphics.SetTexture(0, nullptr);
    s.graphics.GetTextureManager()->ReleaseTexture(texture.get_raw());
}

TEST(GraphicsSFTW, ATextureStaysDrawableAfterItsSourceIsDiscardedAndAModeChange)
{
    SSoftware s;
    ref_ptr<CTexture> texture = s.Texture(kStripe, 4, 1, "kept");
    CVideoMode mode = s.graphics.GetVideoMode();
    EXPECT_TRUE(s.graphics.ChangeVideoMode(mode));
    s.graphics.SetTexture(0, texture.get_raw());
    s.Quad(0, 0, 4, 1, 0xFFFFFFFF);
    s.graphics.DrawPrimitives(Primitive_Quads, s.vertices.get_raw(), 0, 1, nullptr);
    EXPECT_EQ(s.At(0, 0), kFrameRed);
    EXPECT_EQ(s.At(3, 0), kFrameWhite);
    s.graphics.SetTexture(0, nullptr);
    s.graphics.GetTextureManager()->ReleaseTexture(texture.get_raw());
}

TEST(GraphicsSFTW, LineListsAreLinesAndWideIndicesAreReadWhole)
{
    SSoftware s;
    s.graphics.SetClearColor(0, 0, 0);
    s.graphics.gClear(Clear_Color);
    EXPECT_EQ(s.At(400, 300), 0xFF000000u); // a colour clear fills the buffer outside dirty mode
    ASSERT_TRUE(s.vertices->Lock(0, 4 * int(sizeof(SSpriteVertex)), true));
    auto* v = static_cast<SSpriteVertex*>(s.vertices->GetData());
    v[0].x = 10, v[0].y = 10.5f, v[1].x = 20, v[1].y = 10.5f;
    v[2].x = 10, v[2].y = 30.5f, v[3].x = 20, v[3].y = 30.5f;
    for (int i = 0; i < 4; ++i)
        v[i].color = 0xFF00FF00;
    s.vertices->Unlock();
    s.graphics.DrawPrimitives(Primitive_Lines, s.vertices.get_raw(), 0, 2, nullptr);
    EXPECT_EQ(s.At(10, 10), 0xFF00FF00u);
    EXPECT_EQ(s.At(19, 30), 0xFF00FF00u);
    EXPECT_EQ(s.At(15, 20), 0xFF000000u); // no triangle between them

    // A triangle through 32-bit indices; read as 16-bit halves they would
    // name vertices 0, 0 and 1, a triangle of no area.
    ref_ptr<CIndexBuffer> indices = s.graphics.CreateIndexBuffer(Index_32, 3, 0);
    ASSERT_TRUE(indices->Lock());
    const uint32_t wide[3] = {0, 1, 2};
    std::memcpy(indices->GetData(), wide, sizeof(wide));
    indices->Unlock();
    ASSERT_TRUE(s.vertices->Lock(0, 3 * int(sizeof(SSpriteVertex)), true));
    v = static_cast<SSpriteVertex*>(s.vertices->GetData());
    v[0].x = 100, v[0].y = 100, v[1].x = 200, v[1].y = 100, v[2].x = 100, v[2].y = 200;
    s.vertices->Unlock();
    s.graphics.DrawPrimitives(Primitive_Triangles, s.vertices.get_raw(), 0, 1, indices.get_raw());
    EXPECT_EQ(s.At(120, 120), 0xFF00FF00u);
}

// The clear packs its colour as the engine colour and the other renderers do
// (times 255.5, truncated), so a picture clears alike on all of them.
TEST(GraphicsSFTW, TheClearColourIsPackedAsTheEngineColour)
{
    SSoftware s;
    s.graphics.SetClearColor(0.5f, 0.25f, 1.0f);
    s.graphics.gClear(Clear_Color);
    EXPECT_EQ(s.At(400, 300), 0xFF7F3FFFu); // rounding to nearest gave 0xFF8040FF
}

TEST(GraphicsSFTW, DirtyModeRedrawsAndPresentsOnlyTheCellsThatChanged)
{
    SSoftware s;
    s.graphics.InitDirtyRects();
    s.graphics.SetClearColor(0, 0, 1);
    struct SFrame
    {
        float x;
        int rectangles;
        int64_t pixels;
    } frames[] = {{100, 1, 480000}, {100, 0, 0}, {101, 1, 18432}, {101, 0, 0}, {100, 1, 18432}};
    for (const SFrame& f : frames) {
        s.graphics.ClearDirtyRects();
        s.graphics.gBeginScene();
        s.graphics.gClear(Clear_Color);
        s.Quad(f.x, 100, f.x + 32, 132, 0xFFFF0000); // red, blue in the low byte
        s.graphics.DrawBufferedPrimitives(s.vertices.get_raw(), nullptr, 0, 1);
        s.graphics.UpdateDirtyRects();
        s.graphics.gEndScene();
        s.graphics.gFlipBuffers();
        int rectangles = -1;
        int64_t pixels = -1;
        ASSERT_TRUE(GetLastPresent_SFTW(s.graphics, rectangles, pixels));
        EXPECT_EQ(rectangles, f.rectangles) << f.x;
        EXPECT_EQ(pixels, f.pixels) << f.x;
        EXPECT_EQ(s.At(int(f.x), 110), kFrameRed) << "the sprite at " << f.x;
        EXPECT_EQ(s.At(int(f.x) + 31, 131), kFrameRed) << "the sprite at " << f.x;
        EXPECT_EQ(s.At(int(f.x) - 1, 110), kFrameBlue) << "left of it the background";
        EXPECT_EQ(s.At(int(f.x) + 32, 110), kFrameBlue) << "right of it the background";
    }
}

// The window system asks for the window again, and the focus may go at once
// (a switcher's list hidden as it switches, a window closed and another
// activated): at full screen no frame follows a deactivation. Whatever
// follows it, the request shows the whole window, the black around the
// picture too, when it comes; the next frame shows what changed.
TEST(GraphicsSFTW, APaintRequestIsShownWholeWhateverFollowsIt)
{
    using Platform::EEventType;
    SSoftware s;
    ASSERT_TRUE(s.created);
    s.graphics.InitDirtyRects();
    auto frame = [&s] {
        s.window.presents.clear();
        s.graphics.ClearDirtyRects();
        s.graphics.gBeginScene();
        s.graphics.gClear(Clear_Color);
        s.graphics.UpdateDirtyRects();
        s.graphics.gEndScene();
        s.graphics.gFlipBuffers();
        return s.window.presents;
    };
    using Presents = std::vector<std::string>;
    EXPECT_EQ(frame(), Presents{"(0 0 800 600)"});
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
        s.host.active = true;
        s.window.presents.clear();
        for (EEventType type : c.events)
            HandleWindowEvent(s.graphics, s.host, type);
        EXPECT_EQ(s.window.presents, Presents{"window (0 0 800 600)"}) << c.what;
        EXPECT_EQ(frame(), Presents{}) << c.what << ": the next frame";
    }
}

TEST(GraphicsSFTW, InDirtyModeAMovedLineIsRedrawnWhereItWasAndWhereItIs)
{
    SSoftware s;
    s.graphics.InitDirtyRects();
    ASSERT_TRUE(s.graphics.GetLineRenderer()->Init());
    s.graphics.SetClearColor(0, 0, 0);
    SLineContext context;
    for (float y : {200.5f, 200.5f, 230.5f}) {
        s.graphics.ClearDirtyRects();
        s.graphics.gBeginScene();
        s.graphics.gClear(Clear_Color);
        CLineRenderer::SetMode(LineMode_Lines);
        s.graphics.GetLineRenderer()->AddVertex(context, 300, y, 0xFF00FF00);
        s.graphics.GetLineRenderer()->AddVertex(context, 340, y, 0xFF00FF00);
        s.graphics.GetLineRenderer()->End(context);
        s.graphics.GetLineRenderer()->Flush(context);
        s.graphics.UpdateDirtyRects();
        s.graphics.gEndScene();
        s.graphics.gFlipBuffers();
        EXPECT_EQ(s.At(320, int(y)), kFrameGreen) << y;
    }
    EXPECT_EQ(s.At(320, 200), 0xFF000000u); // where it was: cleared again
    int rectangles = 0;
    int64_t pixels = 0;
    GetLastPresent_SFTW(s.graphics, rectangles, pixels);
    EXPECT_EQ(pixels, 3 * 64 * 2 * 48); // columns 4 to 6, rows 4 and 5: both places, nothing else
    s.graphics.GetLineRenderer()->Done();
}

namespace {

// Texels of every kind, bytes red, green, blue, alpha: a transparent
// border (alpha 0, colours not black), a translucent ring and an opaque
// middle, or opaque throughout.
std::vector<uint32_t> SpriteTexels(int size, bool opaque)
{
    std::vector<uint32_t> texels(size_t(size) * size_t(size));
    uint32_t x = 12345;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            x = x * 1664525u + 1013904223u;
            const int edge = std::min({row, column, size - 1 - row, size - 1 - column});
            const uint32_t alpha = opaque || edge >= size / 4 ? 255 : edge < size / 8 ? 0 : (x >> 24) | 1;
            texels[size_t(row) * size_t(size) + size_t(column)] = (x & 0x00FFFFFFu) | alpha << 24;
        }
    return texels;
}

// A frame of quads of every kind the redraw tells apart: texel for pixel
// or scaled, upright or turned, opaque, translucent or transparent in
// parts, each blend the sprites use, under and over one another, some
// moving with the frame number, and a line.
void DrawScene(SSoftware& s, CTexture* sprite, CTexture* wall, int frame)
{
    auto quad = [&](const float(&xs)[4], const float(&ys)[4], CTexture* texture, uint32_t color, bool blend,
                    int source = Blend_SrcAlpha, int destination = Blend_InvSrcAlpha, float u1 = 1) {
        ASSERT_TRUE(s.vertices->Lock(0, kSpriteQuadBytes, true));
        auto* v = static_cast<SSpriteVertex*>(s.vertices->GetData());
        const float us[4] = {0, u1, u1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            v[i] = {xs[i], ys[i], 0, 1, color, us[i], vs[i]};
        s.vertices->Unlock();
        s.graphics.SetSwitch(Switch_AlphaBlend, blend);
        s.graphics.SetBlendFunc(source, destination);
        s.graphics.DrawBufferedPrimitives(s.vertices.get_raw(), texture, 0, 1);
    };
    auto upright = [&](float x, float y, float w, float h, CTexture* texture, uint32_t color, bool blend,
                       int source = Blend_SrcAlpha, int destination = Blend_InvSrcAlpha) {
        quad({x, x + w, x + w, x}, {y, y, y + h, y + h}, texture, color, blend, source, destination);
    };
    const float t = float(frame);
    s.graphics.SetClearColor(0.2f, 0.4f, 0.6f);
    s.graphics.gClear(Clear_Color);
    upright(0, 0, 256, 256, wall, 0xFFFFFFFF, true); // texel for pixel, opaque, blended
    upright(40 + 23 * t, 300 - 9 * t, 64, 64, sprite, 0xFFFFFFFF, true); // moving, partly under the next
    upright(300.5f, 40.25f, 411, 317, wall, 0xFFFFFFFF, false); // scaled, opaque: hides what lies under it
    upright(448, 96, 128, 96, wall, 0xFFFFFFFF, false); // hides whole cells of the scaled one
    quad({520, 600, 520, 440}, {120, 200, 280, 200}, sprite, 0xFFFFFFFF, true); // turned
    upright(96, 96 + 17 * t, 64, 64, sprite, 0xFFFFFFFF, true, Blend_SrcAlpha, Blend_One); // additive, moving
    upright(150 + 31 * t, 200, 109, 93, sprite, 0xC0FFE0A0, true); // scaled, moving, tinted
    upright(180, 150, 64, 64, sprite, 0xFFFFFFFF, true); // texel for pixel, still
    upright(60, 420, 300, 100, nullptr, 0x80304050, true); // a translucent panel
    upright(610, 380, 64, 64, sprite, 0xFFFFFFFF, true, Blend_One, Blend_InvSrcAlpha);
    SLineContext context;
    CLineRenderer::SetMode(LineMode_Lines);
    s.graphics.GetLineRenderer()->AddVertex(context, 20, 590 - 11 * t, 0xFFFFFF00);
    s.graphics.GetLineRenderer()->AddVertex(context, 780, 400 + 13 * t, 0xFFFFFF00);
    s.graphics.GetLineRenderer()->End(context);
    s.graphics.GetLineRenderer()->Flush(context);
}

} // namespace

// The redraw of what changed leaves out what a later opaque quad hides,
// draws opaque texels without blending and, for quads whose picture
// depends on where they are cut, cuts them where the quad-by-quad redraw
// does: frame after frame it shows the very pixels that redraw shows, and
// fills fewer.
TEST(GraphicsSFTW, TheBatchedRedrawShowsThePixelsOfTheQuadByQuadOneAndFillsFewer)
{
    SSoftware batched, oneByOne;
    ASSERT_TRUE(batched.created && oneByOne.created);
    struct SRun
    {
        SSoftware& s;
        ref_ptr<CTexture> sprite, wall;
        uint64_t pixels = 0, blended = 0;
    } runs[] = {{batched, {}, {}}, {oneByOne, {}, {}}};
    for (SRun& run : runs) {
        run.s.graphics.InitDirtyRects();
        ASSERT_TRUE(run.s.graphics.GetLineRenderer()->Init());
        run.sprite = run.s.Texture(SpriteTexels(64, false), 64, 64, "sprite");
        run.wall = run.s.Texture(SpriteTexels(256, true), 256, 256, "wall");
    }
    for (int frame = 0; frame < 8; ++frame) {
        for (SRun& run : runs) {
            CGraphics_SFTW& g = run.s.graphics;
            FillCounter::SetEnabled(true);
            g.ClearDirtyRects();
            g.gBeginScene();
            DrawScene(run.s, run.sprite.get_raw(), run.wall.get_raw(), frame % 5);
            if (&run.s == &batched) {
                g.UpdateDirtyRects();
            } else {
                g.GetDirtyRects()->Resize();
                g.GetDirtyRects()->RedrawDirty(*g.GetCurrentSprites(), g, *g.GetShownSprites());
                g.GetShownSprites()->Empty();
                g.RotateSpriteContainers();
            }
            g.gEndScene();
            for (const FillCounter::SFillLayer& layer : FillCounter::TakeFrame())
                run.pixels += layer.figures.pixels, run.blended += layer.figures.blended;
            FillCounter::SetEnabled(false);
        }
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                ASSERT_EQ(batched.At(x, y), oneByOne.At(x, y)) << "frame " << frame << ", pixel " << x << ", " << y;
    }
    EXPECT_LT(runs[0].pixels, runs[1].pixels * 9 / 10);
    EXPECT_LT(runs[0].blended, runs[1].blended * 9 / 10);
    for (SRun& run : runs) {
        run.s.graphics.SetTexture(0, nullptr);
        run.s.graphics.GetTextureManager()->ReleaseTexture(run.sprite.get_raw());
        run.s.graphics.GetTextureManager()->ReleaseTexture(run.wall.get_raw());
        run.s.graphics.GetLineRenderer()->Done();
    }
}

// A quad drawn at a scale the redraw does not cut is drawn whole under a
// clip; when its colours or every texel it reads are transparent, blending
// it would move no pixel, and it reaches no draw, as it reaches none on
// the GL paths. Where it lies, the pixels stay those of what is beneath.
TEST(GraphicsSFTW, TheRedrawLeavesOutAWholeQuadThatAddsNothing)
{
    struct SCase
    {
        const char* what;
        bool clearTexels;
        uint32_t color;
        int draws; // of the quad, by the fill counter
    } cases[] = {
        {"transparent texels", true, 0xFFFFFFFF, 0},
        {"a transparent colour", false, 0x00FFFFFF, 0},
        {"opaque texels and colour", false, 0xFFFFFFFF, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SSoftware s;
        ASSERT_TRUE(s.created);
        s.graphics.InitDirtyRects();
        const std::vector<uint32_t> texels(64 * 64, c.clearTexels ? 0x00000000u : 0xFF2040C0u);
        ref_ptr<CTexture> texture = s.Texture(texels, 64, 64, "particle");
        FillCounter::SetEnabled(true);
        s.graphics.ClearDirtyRects();
        s.graphics.gBeginScene();
        s.graphics.SetClearColor(0.2f, 0.4f, 0.6f);
        s.graphics.gClear(Clear_Color);
        FillCounter::TakeFrame();
        {
            const FillCounter::CFillLayerScope layer("particle");
            s.Quad(100.3f, 80.6f, 137.9f, 118.2f, c.color); // scaled: not cut
            s.graphics.SetSwitch(Switch_AlphaBlend, true);
            s.graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
            s.graphics.DrawBufferedPrimitives(s.vertices.get_raw(), texture.get_raw(), 0, 1);
        }
        s.graphics.UpdateDirtyRects();
        s.graphics.gEndScene();
        uint64_t draws = 0;
        for (const FillCounter::SFillLayer& layer : FillCounter::TakeFrame())
            if (layer.name == "particle")
                draws += layer.figures.draws;
        FillCounter::SetEnabled(false);
        EXPECT_EQ(draws, uint64_t(c.draws));
        const uint32_t beneath = s.At(10, 10), middle = s.At(118, 99);
        EXPECT_EQ(middle == beneath, c.draws == 0) << std::hex << middle << " beside " << beneath;
        s.graphics.SetTexture(0, nullptr);
        s.graphics.GetTextureManager()->ReleaseTexture(texture.get_raw());
    }
}
