/*
 * Plays a fixed script of sprite positions through a renderer in dirty-rectangle mode and compares
 * what each present reports with a table of expected counts. One texture and one four-vertex
 * buffer serve the whole run: each frame rewrites the vertices, draws, updates the dirty
 * rectangles, flips, and only then asks for the counts. The first mismatch ends the script. If no
 * frame fails, the picture is read back and a few pixels around the sprite's last and first places
 * are checked.
 */
#include "tools/gfxprobe/DirtyScene.h"

#include "engine/app/PlatformMessagePump.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "tools/gfxprobe/PictureCheck.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace GfxProbe {

using namespace Engine;
using namespace Engine::Graphics;

namespace {

constexpr int kSprite = 32;

ref_ptr<CTexture> MakeSprite(CGraphics& graphics)
{
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->Create(kSprite, kSprite))
        return nullptr;
    uint32_t* p = bitmap->GetPixels();
    // Red grows with x and green with y, while blue stays at 0x80, so the texels differ from one
    // another and from the pure blue background. Texel (0, 0) is 0xFF800000 and (31, 31) is
    // 0xFF80F8F8; 31 * 8 = 248 still fits its byte.
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x)
            p[y * kSprite + x] = 0xFF000000u | uint32_t(x * 8) | uint32_t(y * 8) << 8 | 0x80u << 16;
    return graphics.GetTextureManager()->Create(bitmap.get_raw(), "gfxprobe/dirty-sprite");
}

void WriteSprite(CVertexBuffer& vertices, float x, float y, float offsetX, float offsetY)
{
    if (!vertices.Lock(0, kSpriteQuadBytes, true))
        return;
    auto* v = static_cast<SSpriteVertex*>(vertices.GetData());
    // Corners run top left, top right, bottom right, bottom left, and the texture coordinates
    // below must keep that order. With x = 100 the edges are 100 and 132, one texel to a pixel.
    const float xs[4] = {x, x + kSprite, x + kSprite, x}, ys[4] = {y, y, y + kSprite, y + kSprite};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        v[i].x = xs[i] + offsetX, v[i].y = ys[i] + offsetY, v[i].color = 0xFFFFFFFF, v[i].u = us[i], v[i].v = vs[i];
    vertices.Unlock();
}

// What the last present showed: the software renderer counts it; a device
// shows the frame's dirty rectangles.
void LastPresent(CGraphics& graphics, int& rectangles, int64_t& pixels)
{
    rectangles = 0, pixels = 0;
    // A false return means the counts must come from the dirty rectangles instead; without those
    // either, both stay zero.
    if (GetLastPresent_SFTW(graphics, rectangles, pixels))
        return;
    std::vector<SCellRect> shown;
    if (CDirtyRects* dirty = graphics.GetDirtyRects())
        dirty->ExtractScreen(shown);
    for (const SCellRect& r : shown) {
        ++rectangles;
        // Right and bottom are exclusive. Areas are simply added, so overlapping rectangles would
        // count their common pixels twice.
        pixels += int64_t(r.right - r.left) * (r.bottom - r.top);
    }
}

// The probe has no application: the window's events reach the renderer
// through the application's window procedure all the same (a paint, a
// size), with an application that hears nothing and stays active, as a
// scripted game does, so that the scene goes on whatever the window does.
class CDirtySceneHost : public IGraphicsHost
{
public:
    void OnActivate(bool) override {}
    void Pause(bool) override {}
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}
    void OnChar(char16_t) override {}
    void OnMouseWheel(int) override {}
    void OnMouseButtonDown(int) override {}
    void OnMouseButtonUp(int) override {}
    void OnMouseMove(int, int) override {}
    void OnMouseLeave() override {}
    void OnMouseEnter() override {}
    void RequestFullscreenToggle() override {}
    bool OnGraphicsCreate() override { return true; }
    void OnGraphicsWindowCreate() override {}
    void OnGraphicsDestroy() override {}
    void OnGraphicsRestored() override {}
    bool IsActive() const override { return true; }
    bool IsJustPaused() const override { return false; }
    int GetShowSystemCursor() const override { return 1; }
};

} // namespace

bool RunDirtyScene(CGraphics& graphics, SPicture& picture, const Reader& reader, bool repaintLast)
{
    CChecker check(picture);
    graphics.InitDirtyRects();
    // Nothing has been created yet, so this return has nothing to release.
    if (!graphics.IsDirtyRectsEnabled()) {
        check.Expect("dirty-mode", false, "the renderer has no dirty-rectangle mode");
        return false;
    }
    ref_ptr<CTexture> sprite = MakeSprite(graphics);
    ref_ptr<CVertexBuffer> vertices =
        graphics.CreateVertexBuffer(4, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
    float offsetX = 0, offsetY = 0;
    graphics.GetBufferOffset(offsetX, offsetY);
    graphics.SetOrtho2(float(graphics.GetScreenWidth()), float(graphics.GetScreenHeight()), -1.0f, 1.0f);
    graphics.SetClearColor(0, 0, 1);
    struct SFrame
    {
        // Pixel counts are sums over the rectangles: 480000 = 800 x 600, 18432 = 192 x 96, and
        // 30720 = 18432 + 128 x 96. The first one ties the scene to an 800 x 600 screen.
        float x, y;
        int rectangles;
        // With -1 the rectangle count of that frame is ignored too.
        int64_t pixels; // -1: not checked
    } const frames[] = {{100, 100, 1, 480000}, {100, 100, 0, -1},    {100, 100, 0, 0},    {101, 100, 1, 18432},
                        {101, 100, 0, 0},      {100, 100, 1, 18432}, {448, 336, 2, 30720}};
    // Without the sprite or the buffer, the frames and the reading are skipped, but the release at
    // the end still runs.
    bool passed = sprite.IsValid() && vertices.IsValid();
    // Declared before the procedure that is given it, so it is destroyed after it.
    CDirtySceneHost host;
    CWindowProcedure procedure(host);
    for (int n = 0; n < int(std::size(frames)) && passed; ++n) {
        procedure.Pump(&graphics, false);
        graphics.ClearDirtyRects();
        graphics.gBeginScene();
        graphics.gClear(Clear_Color);
        WriteSprite(*vertices, frames[n].x, frames[n].y, offsetX, offsetY);
        graphics.SetTexture(0, sprite.get_raw());
        // The texels replace the background unblended, which lets the corner check below expect an
        // exact colour.
        graphics.Disable(Switch_AlphaBlend);
        graphics.DrawBufferedPrimitives(vertices.get_raw(), sprite.get_raw(), 0, 1);
        graphics.SetTexture(0, nullptr);
        graphics.UpdateDirtyRects();
        graphics.gEndScene();
        // Comes after the last scene has ended but before its flip, so that this present is the
        // one affected. The counts wanted stay the same.
        if (repaintLast && n + 1 == int(std::size(frames)))
            graphics.OnPaint();
        graphics.gFlipBuffers();
        int rectangles = 0;
        int64_t pixels = 0;
        LastPresent(graphics, rectangles, pixels);
        std::printf("frame %d: %d rectangles, %" PRId64 " pixels\n", n + 1, rectangles, pixels);
        if (frames[n].pixels >= 0 && (rectangles != frames[n].rectangles || pixels != frames[n].pixels)) {
            std::printf("FAILED frame-%d: wanted %d rectangles, %" PRId64 " pixels\n", n + 1, frames[n].rectangles,
                        frames[n].pixels);
            passed = false;
        }
    }
    // After a failed frame the reader is not called and the picture stays as the caller passed it.
    if (passed && reader(graphics, picture)) {
        check.Solid("dirty-background-left", 447, 336, 448, 368, 0xFF0000);
        check.Solid("dirty-background-right", 480, 336, 481, 368, 0xFF0000);
        // Texel (0, 0) without its alpha, in 0xBBGGRR order. The sprite covers columns 448 to 479,
        // so 447 and 480 above must be background.
        check.Solid("dirty-sprite-corner", 448, 336, 449, 337, 0x800000);
        check.Solid("dirty-sprite-gone", 100, 100, 132, 132, 0xFF0000);
        // Reached only when the frame counts matched, so assigning here cannot hide an earlier
        // failure.
        passed = check.Passed();
    } else if (passed) {
        check.Expect("dirty-readback", false, "the frame buffer could not be read");
        passed = false;
    }
    vertices = nullptr;
    if (sprite.IsValid())
        graphics.GetTextureManager()->ReleaseTexture(sprite.get_raw());
    return passed;
}

} // namespace GfxProbe
