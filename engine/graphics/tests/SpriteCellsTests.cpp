/*
 * Checks how a texture's opacity decides the way a sprite is drawn: with blending, without it, in
 * cells, or not at all. Textures are built from made-up alpha patterns, sprites are drawn through
 * a batch or at once, and the recorded draws are compared by count, switches, filters and covered
 * area. A batch's draws are read only after its scope has closed. Tests that draw several times
 * clear the shared record in between.
 */
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/TextureOpacity.h"
#include "testsupport/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

// A device texture that knows only its opacity, as a back end's upload
// leaves it.
class COpacityTexture : public CHardwareTexture
{
public:
    COpacityTexture(CGraphics* graphics, const std::vector<uint8_t>& rgba, int width, int height)
        : CHardwareTexture(graphics)
    {
        // The opacity is worked out from the pixels here; nothing is uploaded, so Update has
        // nothing to do.
        SetOpacity(CTextureOpacity::FromPixels(rgba.data(), rgba.size(), 0, PixelFormatA8B8G8R8, width, height));
    }
    bool SetParameters(const SHardwareTextureParams&) override { return true; }
    void Update() override {}
    void ReleaseResources() override {}
    void Restore() override {}
};

// Bytes red, green, blue, alpha with the alpha of each texel.
std::vector<uint8_t> Pixels(int width, int height, const std::function<uint8_t(int, int)>& alpha)
{
    // Colour bytes are 0x40 rather than 0, so even a texel with alpha 0 has colour that would show
    // if it were added or copied.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0x40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba[size_t(y * width + x) * 4 + 3] = alpha(x, y);
    return rgba;
}

uint8_t Opaque(int, int)
{
    return 255;
}
uint8_t Clear(int, int)
{
    return 0;
}
uint8_t Half(int, int)
{
    return 128;
}
// Opaque 64-texel border around a transparent middle.
uint8_t FrameAlpha(int x, int y)
{
    // In a 256 x 256 texture the hole covers the middle four of sixteen 64-texel cells, leaving
    // twelve opaque ones.
    return x >= 64 && x < 192 && y >= 64 && y < 192 ? 0 : 255;
}

class SpriteCells : public CSpriteQueueTest
{
protected:
    void Use(CAnimSprite& sprite, int width, int height, uint8_t (*alpha)(int, int))
    {
        const std::vector<uint8_t> rgba = Pixels(width, height, alpha);
        sprite.drawState.texture =
            new CTexture(new COpacityTexture(&graphics(), rgba, width, height), nullptr, width, height);
    }
    void Blend(bool on, int source = Blend_SrcAlpha, int destination = Blend_InvSrcAlpha)
    {
        graphics().SetSwitch(Switch_AlphaBlend, on);
        graphics().SetBlendFunc(source, destination);
    }
    // The quads' area over all draws.
    static double Area(const std::vector<SRecordedDraw>& draws)
    {
        double area = 0;
        // Every four vertices form a quad: corner 1 gives the width and corner 3 the height from
        // corner 0. That holds for upright rectangles only, and overlapping quads are counted each
        // time.
        for (const SRecordedDraw& d : draws)
            for (size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                area += std::fabs(double(d.vertices[i + 1].x - d.vertices[i].x) *
                                  double(d.vertices[i + 3].y - d.vertices[i].y));
        return area;
    }
};

TEST_F(SpriteCells, BlendingIsLeftOutOnlyWhereThePictureCannotChange)
{
    // Blending may go when the result equals the source: alpha 255 gives source x 1 + picture x 0.
    // The quad may go when the result equals the picture: alpha 0 gives source x 0 + picture x 1.
    // With Blend_One as source, colour is added even at alpha 0, so the quad must stay. Colour
    // 0xFEFFFFFF has alpha 254, which lets 1/255 of the picture through and so needs blending.
    struct SCase
    {
        const char* what;
        uint8_t (*alpha)(int, int);
        bool blending;
        int source, destination;
        uint32_t color;
        float globalAlpha;
        int draws; // 0: nothing drawn
        int blended; // the draw's blending switch
    } cases[] = {
        {"opaque texels and colour", Opaque, true, Blend_SrcAlpha, Blend_InvSrcAlpha, kSpriteWhite, 1, 1, 0},
        {"premultiplied", Opaque, true, Blend_One, Blend_InvSrcAlpha, kSpriteWhite, 1, 1, 0},
        {"adding alpha", Opaque, true, Blend_SrcAlpha, Blend_One, kSpriteWhite, 1, 1, 1},
        {"adding", Opaque, true, Blend_One, Blend_One, kSpriteWhite, 1, 1, 1},
        {"a translucent colour", Opaque, true, Blend_SrcAlpha, Blend_InvSrcAlpha, 0xFEFFFFFF, 1, 1, 1},
        {"the global alpha", Opaque, true, Blend_SrcAlpha, Blend_InvSrcAlpha, kSpriteWhite, 0.5f, 1, 1},
        {"translucent texels", Half, true, Blend_SrcAlpha, Blend_InvSrcAlpha, kSpriteWhite, 1, 1, 1},
        {"transparent texels", Clear, true, Blend_SrcAlpha, Blend_InvSrcAlpha, kSpriteWhite, 1, 0, 0},
        {"transparent texels added", Clear, true, Blend_SrcAlpha, Blend_One, kSpriteWhite, 1, 0, 0},
        {"transparent premultiplied texels", Clear, true, Blend_One, Blend_InvSrcAlpha, kSpriteWhite, 1, 1, 1},
        {"a transparent colour", Half, true, Blend_SrcAlpha, Blend_InvSrcAlpha, 0x00FFFFFF, 1, 0, 0},
        {"transparent texels unblended", Clear, false, Blend_SrcAlpha, Blend_InvSrcAlpha, kSpriteWhite, 1, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimSprite sprite;
        Use(sprite, 32, 32, c.alpha);
        // Both routes must reach the same decision.
        for (bool queued : {true, false}) {
            SCOPED_TRACE(queued ? "queued" : "at once");
            draws().clear();
            Blend(c.blending, c.source, c.destination);
            graphics().SetGlobalAlpha(c.globalAlpha);
            if (queued) {
                CSpriteBatch batch;
                batch.Draw(sprite, 10.0f, 20.0f, c.color);
            } else {
                sprite.Draw(10.0f, 20.0f, c.color);
            }
            // Put back before the checks, since a failed ASSERT leaves the function at once.
            graphics().SetGlobalAlpha(1);
            // Must stop the test on a mismatch, because the checks below index the first draw.
            ASSERT_EQ(int(draws().size()), c.draws);
            if (c.draws == 0)
                continue;
            EXPECT_EQ(draws()[0].blending, c.blended);
            ASSERT_EQ(draws()[0].vertices.size(), 4u);
            EXPECT_EQ(draws()[0].vertices[0].x, 10.0f); // the quad as it was built
            EXPECT_EQ(draws()[0].vertices[2].y, 52.0f);
            // What the screen asked for holds for whatever it draws next.
            EXPECT_EQ(graphics().GetRenderStates().wantedSwitches[Switch_AlphaBlend], c.blending ? 1 : 0);
        }
    }
}

TEST_F(SpriteCells, AQuadDrawnTexelForPixelIsCutIntoCellsJudgedOnTheirOwn)
{
    CAnimSprite frame, over;
    Use(frame, 256, 256, FrameAlpha);
    Use(over, 16, 16, Half);
    Blend(true);
    {
        CSpriteBatch batch(false);
        batch.Draw(frame, 64.0f, 128.0f, kSpriteWhite);
        batch.Draw(over, 70.0f, 130.0f, kSpriteWhite);
    }
    // The border's twelve cells in one draw without blending; the middle's
    // four left out; the sprite above still drawn after them, blended.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].count, 12);
    EXPECT_EQ(draws()[0].blending, 0);
    EXPECT_DOUBLE_EQ(Area({draws()[0]}), 256.0 * 256.0 - 128.0 * 128.0);
    // A cut must keep position and texture in step: the cut at x = 128 has u = (128 - 64) / 256 =
    // 0.25. The hole lies at x 128..256 and y 192..320, and the strict comparisons allow vertices
    // on its rim.
    for (const SRecordedVertex& v : draws()[0].vertices) {
        EXPECT_FLOAT_EQ(v.u, (v.x - 64.0f) / 256.0f);
        EXPECT_FLOAT_EQ(v.v, (v.y - 128.0f) / 256.0f);
        EXPECT_FALSE(v.x > 64 + 64 && v.x < 64 + 192 && v.y > 128 + 64 && v.y < 128 + 192) << v.x << "," << v.y;
    }
    EXPECT_EQ(draws()[1].blending, 1);
    EXPECT_EQ(draws()[1].texture, over.drawState.texture.Get());

    // Cells all alike: the quad stays whole.
    CAnimSprite translucent;
    // 100 is no multiple of 64, so the last cells are narrower; being equally translucent, they
    // still give no reason to cut.
    Use(translucent, 100, 100, Half);
    draws().clear();
    {
        CSpriteBatch batch;
        batch.Draw(translucent, 10.0f, 10.0f, kSpriteWhite);
    }
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 1);

    // Scaled, the quad's texels would be read at other points once cut: it
    // is drawn whole, as before.
    draws().clear();
    {
        CSpriteBatch batch;
        batch.Draw(frame, 0.0f, 0.0f, kSpriteWhite, 1.5f, 1.5f);
    }
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 1);
    EXPECT_EQ(draws()[0].blending, 1);
    // 256 x 1.5 = 384 a side, with the transparent middle included because the quad is whole.
    EXPECT_DOUBLE_EQ(Area(draws()), 384.0 * 384.0);
}

TEST_F(SpriteCells, MoreCellsThanTheBufferHoldsAreDrawnInPieces)
{
    CAnimSprite frame;
    Use(frame, 256, 256, FrameAlpha);
    Blend(true);
    const int sprites = 100; // twelve cells each: more quads than the buffer's 1024
    {
        CSpriteBatch batch;
        // The offsets repeat after six sprites, so many lie exactly on top of each other. None may
        // be merged or dropped: the totals below count all 100.
        for (int i = 0; i < sprites; ++i)
            batch.Draw(frame, float(i % 3) * 256.0f, float(i % 2) * 256.0f, kSpriteWhite);
    }
    int quads = 0;
    for (const SRecordedDraw& d : draws()) {
        EXPECT_EQ(d.blending, 0);
        quads += d.count;
    }
    EXPECT_EQ(quads, 12 * sprites);
    // 1200 quads cannot fit one buffer of 1024, so the batch has to send them in at least two
    // draws.
    EXPECT_GT(draws().size(), 1u);
    EXPECT_DOUBLE_EQ(Area(draws()), sprites * (256.0 * 256.0 - 128.0 * 128.0));
}

TEST_F(SpriteCells, LinearFilteringIsDroppedWhereTexelCentresAreReadOneToOne)
{
    CAnimSprite sprite;
    Use(sprite, 32, 32, Half);
    Blend(true);
    // At whole pixels and scale 1 each pixel centre meets a texel centre, where linear and point
    // filtering read the same value. At x = 10.5 a pixel falls midway between two texels, and at
    // scale 2 between centres as well, so linear filtering has to stay.
    struct SCase
    {
        const char* what;
        float x, y, scale;
        int filter;
    } cases[] = {
        {"whole pixels", 10, 20, 1, Filter_Point},
        {"half a pixel across", 10.5f, 20, 1, Filter_Linear},
        {"scaled", 10, 20, 2, Filter_Linear},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool queued : {true, false}) {
            draws().clear();
            if (queued) {
                CSpriteBatch batch;
                batch.Draw(sprite, c.x, c.y, kSpriteWhite, c.scale, c.scale, SPRITE_FILTER_LINEAR);
            } else {
                sprite.Draw(c.x, c.y, kSpriteWhite, c.scale, c.scale, SPRITE_FILTER_LINEAR);
            }
            ASSERT_EQ(draws().size(), 1u);
            EXPECT_EQ(draws()[0].minFilter, c.filter);
            EXPECT_EQ(draws()[0].magFilter, c.filter);
        }
    }
}

} // namespace
