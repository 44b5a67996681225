// The sprites scene: a 32 x 32 texture of four 16 x 16 quadrants (red,
// green / blue, white) drawn through sprite instances and the sprite queue
// on black, each sprite showing one feature, plus a closed line loop.
#include "tools/gfxprobe/SpritesScene.h"

#include "engine/core/Exception.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <cmath>

namespace GfxProbe {

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// The quadrants have four different colours, so a flip, a quarter turn or a shifted texture offset
// each moves a known colour to a known place.
ref_ptr<CBitmap> MakeQuadrants()
{
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->Create(32, 32))
        throw CException("MakeQuadrants() : FAILED : no memory");
    uint32_t* p = bitmap->GetPixels();
    // Pixels are stored row by row with red in the low byte and alpha in the high one: x = 20, y =
    // 3 is index 116 and gets 0xFF00FF00, opaque green.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            p[y * 32 + x] = y < 16 ? (x < 16 ? 0xFF0000FF : 0xFF00FF00) : (x < 16 ? 0xFFFF0000 : 0xFFFFFFFF);
    return bitmap;
}

// A one-frame sprite over the whole texture, so that wrapping takes the
// sprite queue's transformed path as it does for sprites of a sprite file.
class CProbeSprite : public ISpriteFile, public ISpriteRecord
{
public:
    explicit CProbeSprite(CTexture* texture) : m_texture(texture) {}

    CTexture* GetSpriteTexture(int index) const override { return index == 0 ? m_texture.get_raw() : nullptr; }
    // No list of instances is kept here, so there is nothing to take out.
    void RemoveAnimSprite(CAnimSprite*) override {}
    const char* GetName() const override { return "quadrants"; }
    int GetFrameCount() const override { return 1; }
    int GetFrameWidth(int) const override { return 32; }
    int GetFrameHeight(int) const override { return 32; }
    int GetPieceCount(int) const override { return 1; }
    bool GetPiece(int frame, int piece, SSpritePiece& out) const override
    {
        if (frame != 0 || piece != 0)
            return false;
        out = SSpritePiece();
        out.width = out.height = 32;
        // One texel per pixel: the 32-pixel piece spans 32 * 1/32 = 1.0, the whole texture.
        out.du = out.dv = 1.0f / 32;
        // An index for GetSpriteTexture, which answers only 0 with a texture.
        out.texture = 0;
        return true;
    }
    int GetFrameAtTime(float) const override { return 0; }
    void ClearSharedInstance(const CAnimSprite*) override {}

private:
    ref_ptr<CTexture> m_texture;
};

} // namespace

bool StartSprites(CGraphics& graphics)
{
    // The graphics object is set before the buffers are made; each later step runs only if the one
    // before it succeeded.
    SetSpriteGraphics(&graphics);
    return InitSpriteVertexBuffer() && InitSpriteQueue() && graphics.GetLineRenderer()->Init();
}

void StopSprites(CGraphics& graphics)
{
    graphics.GetLineRenderer()->Done();
    DoneSpriteQueue();
}

void BeginBlackScene(CGraphics& graphics)
{
    // The projection is as large as the screen, so the scene's coordinates are pixels and the
    // checks can name them directly. The caller must end the scene begun here.
    graphics.SetOrtho2(float(graphics.GetScreenWidth()), float(graphics.GetScreenHeight()), -1.0f, 1.0f);
    graphics.SetClearColor(0, 0, 0);
    graphics.gBeginScene();
    ResetSpriteVertices();
    graphics.gClear(Clear_Color);
    graphics.Disable(Switch_Lighting);
    graphics.Disable(Switch_DepthTest);
    graphics.SetCullMode(0);
}

int DrawSpritesScene(CGraphics& graphics)
{
    BeginBlackScene(graphics);
    graphics.Disable(Switch_AlphaBlend);

    ref_ptr<CTexture> texture = graphics.GetTextureManager()->Create(MakeQuadrants(), "gfxprobe/quadrants");
    CAnimSprite bare;
    bare.drawState.texture = texture;
    ref_ptr<CProbeSprite> file(new CProbeSprite(texture.get_raw()));
    // The same object serves as both file and record. It is declared before the sprite, so it
    // outlives it.
    CAnimSprite wrapped(file.get_raw(), file.get_raw());
    {
        CSpriteBatch batch;
        batch.Draw(bare, 40.0f, 40.0f, kSpriteWhite);
        // This overload places the sprite's centre: a quarter turn about (176, 56) covers 160 to
        // 192 by 40 to 72, with red moved from the top left to the top right.
        batch.Draw(bare, 176.0f, 56.0f, float(M_PI / 2), 1.0f, 1.0f, 0);
        // The offset of 16 starts at the green column; after 16 pixels the texture wraps, so red
        // follows from x = 376.
        batch.Draw(wrapped, 360, 40, 16.0f, 0.0f, 32, 32, SPRITE_WRAP_X);
    }
    bare.Draw(100.0f, 40.0f, SPRITE_FLIP_X);
    {
        CSpriteBatch clipped;
        clipped.SetClipEnabled(true);
        // Only the left 16 columns of the sprite remain, so x = 256 must stay black.
        clipped.SetClipRect(240, 40, 16, 32);
        clipped.Draw(bare, 240.0f, 40.0f, kSpriteWhite);
    }
    graphics.SetGlobalAlpha(0.5f);
    bare.Draw(300.0f, 40.0f, kSpriteWhite, SPRITE_BLEND_ALPHA);
    // Restored so that the scaled sprite below is drawn at full strength.
    graphics.SetGlobalAlpha(1.0f);
    // Scaled by 2 and 3, the sprite is 64 x 96 and ends before x = 484 and y = 136.
    bare.Draw(420.0f, 40.0f, kSpriteWhite, 2, 3);

    CLineRenderer& lines = *graphics.GetLineRenderer();
    SLineContext context;
    context.graphics = &graphics;
    CLineRenderer::SetMode(LineMode_Loop);
    lines.AddVertex(context, 520, 40, kSpriteWhite);
    lines.AddVertex(context, 600, 40, kSpriteWhite);
    lines.AddVertex(context, 560, 100, kSpriteWhite);
    lines.End(context);
    // Counted after End has closed the loop and before Flush draws the queue: two vertices per
    // segment, so 6 vertices give 3.
    const int segments = lines.GetQueuedVertices() / 2;
    lines.Flush(context);

    graphics.GetTextureManager()->ReleaseTexture(texture.get_raw());
    graphics.gEndScene();
    return segments;
}

bool CheckSpritesScene(const SPicture& p, int segments)
{
    CChecker check(p);
    // Colours without alpha, red in the low byte as in the texture.
    constexpr uint32_t kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
    struct SPoint
    {
        const char* name;
        int x, y;
        uint32_t rgb;
    };
    // The edge points sit on either side of a border: the plain sprite covers x = 40 to 71, so 71
    // is green and 72 black.
    static const SPoint kPoints[] = {
        {"plain-red", 48, 48, kRed},
        {"plain-green", 71, 48, kGreen},
        {"plain-right-edge", 72, 48, kBlack},
        {"flip-x-green", 108, 48, kGreen},
        {"flip-x-red", 124, 48, kRed},
        {"rotated-blue", 168, 48, kBlue},
        {"rotated-red", 184, 48, kRed},
        {"rotated-green", 184, 64, kGreen},
        {"rotated-white", 168, 64, kWhite},
        {"clip-red", 248, 48, kRed},
        {"clip-edge", 256, 48, kBlack},
        {"wrap-x-green", 368, 48, kGreen},
        {"wrap-x-red", 384, 48, kRed},
        {"scaled-corner", 483, 135, kWhite},
        {"scaled-right-edge", 484, 100, kBlack},
        {"scaled-bottom-edge", 440, 136, kBlack},
    };
    for (const SPoint& point : kPoints)
        check.Solid(point.name, point.x, point.y, point.x + 1, point.y + 1, point.rgb);
    // The point is 24 pixels into the white quadrant; half of 255 is 127.5, so renderers may round
    // to 127 or 128.
    check.Grey("global-alpha", 324, 64, 127, 1);
    check.Expect("line-loop-segments", segments == 3, "the closed loop did not make 3 segments");
    // (540, 70) is the midpoint of the side from (560, 100) back to (520, 40), which no AddVertex
    // call draws explicitly.
    check.Lit("line-loop-closing", 540, 70, 1);
    return check.Passed();
}

} // namespace GfxProbe
