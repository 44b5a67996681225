/*
 * Turns sprites into quads in a recording renderer and checks the draw calls and vertices that
 * come out. A sprite's own Draw sends its quads at once, while CSpriteBatch::Draw queues records
 * that go out when the queue is full, on Flush or when the batch is destroyed, which is why many
 * tests close the batch's scope before reading draws(). BuildQuad is also tried alone: it makes
 * four vertices from one record or returns false. Both paths share one current renderer, one
 * vertex buffer and one next-vertex position, so what an earlier draw used up decides where a
 * later one starts.
 */
#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "testsupport/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

// Keeps the sprite helpers next to the fixture's recording renderer, so a test can go from a
// texture size to recorded vertices in a few lines.
class SpriteQueue : public CSpriteQueueTest
{
protected:
    // A bare-texture sprite of the given size.
    void Bare(CAnimSprite& sprite, int width, int height) { sprite.drawState.texture = MakeTexture(width, height); }

    // The cast is to a reference, so a buffer of another type throws std::bad_cast instead of
    // giving a null. It needs a current vertex buffer, since the pointer is dereferenced first.
    CRecordingVertexBuffer& Buffer() { return dynamic_cast<CRecordingVertexBuffer&>(*GetSpriteVertexBuffer()); }

    // Copies the sprite's draw state and sets the position on the copy, so BuildQuad can be tried
    // with many positions while the sprite stays as it was.
    CSpriteDrawState Record(const CAnimSprite& sprite, float x, float y)
    {
        CSpriteDrawState r(sprite.drawState);
        r.x = x, r.y = y;
        return r;
    }
};

// A sprite file of one sprite whose frames are given.
struct SFakeSprite
{
    // Two textures by default let pieces name index 0 or 1, the third argument of WholePiece;
    // index -1 stands for a piece without texture.
    explicit SFakeSprite(std::vector<SFakeFrame> frames, int textures = 2)
    {
        for (int i = 0; i < textures; ++i)
            file->textures.push_back(MakeTexture(64, 64));
        // Filled after the sprite member was built from the record's address, so the frames must
        // go into this same record and not into a new one.
        record.frames = std::move(frames);
    }
    ref_ptr<CFakeSpriteFile> file{new CFakeSpriteFile};
    CFakeSpriteRecord record;
    // Must stay declared after file and record: members are built in declaration order and this
    // one takes the addresses of both. Destruction runs the other way, so the sprite goes before
    // what it points to.
    CAnimSprite sprite{file.get_raw(), &record};
};

// The queue is emptied by the record that finds it full, not by the one that fills it. That extra
// record then waits alone in the queue until the flush.
TEST_F(SpriteQueue, TheRecordPastTheQueuesCapacityFirstDrawsTheFullQueueInOneCall)
{
    CAnimSprite sprite;
    Bare(sprite, 4, 4);
    CSpriteBatch batch;
    // A grid of 100 per row at a pitch of 5; the 4 pixel sprites do not overlap. Record 205 lands
    // at x 25, y 10.
    for (int i = 0; i < kSpriteQueueCapacity; ++i)
        batch.Draw(sprite, float(i % 100) * 5, float(i / 100) * 5, kSpriteWhite);
    // Exactly full is still not drawn.
    EXPECT_TRUE(draws().empty());
    batch.Draw(sprite, 0.0f, 0.0f, kSpriteWhite);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].type, Primitive_Quads);
    EXPECT_EQ(draws()[0].start, 0);
    EXPECT_EQ(draws()[0].count, kSpriteQueueCapacity);
    EXPECT_EQ(GetSpriteQueueCount(), 1);
    batch.Flush();
    ASSERT_EQ(draws().size(), 2u);
    // The first draw used the buffer up to its end, so the one quad left has no room behind it.
    EXPECT_EQ(Buffer().locks.back().offset, 0); // restarted, discarding
    EXPECT_TRUE(Buffer().locks.back().discard);
}

// The same six sprites, with textures alternating, are drawn sorted and unsorted to show that the
// grouping comes from the sort flag.
TEST_F(SpriteQueue, SortingGroupsTexturesIntoRunsAndKeepsTheOrderOfEqualKeys)
{
    CAnimSprite a, b;
    Bare(a, 4, 4);
    Bare(b, 4, 4);
    for (bool sort : {true, false}) {
        SCOPED_TRACE(sort);
        draws().clear();
        {
            CSpriteBatch batch(sort);
            // Ten pixels apart and 4 wide, so nothing overlaps and the sort is free to group: a at
            // 0, 20, 40 and b at 10, 30, 50.
            for (int i = 0; i < 6; ++i)
                batch.Draw(i % 2 ? b : a, float(10 * i), 0.0f, kSpriteWhite);
        }
        if (!sort) {
            // Unsorted, each change of texture ends a run, and here the texture changes with every
            // record.
            EXPECT_EQ(draws().size(), 6u);
            continue;
        }
        ASSERT_EQ(draws().size(), 2u);
        // Which texture goes first is left open, so the checks hold for either order. Each quad
        // has four vertices, so 0, 4 and 8 are the first corners of the three quads.
        for (const SRecordedDraw& draw : draws()) {
            ASSERT_EQ(draw.count, 3);
            // Overlapping sprites of one texture must not swap between frames.
            EXPECT_LT(draw.vertices[0].x, draw.vertices[4].x);
            EXPECT_LT(draw.vertices[4].x, draw.vertices[8].x);
        }
        // The start is counted in quads, not vertices: three quads on, not twelve.
        EXPECT_EQ(draws()[1].start, draws()[0].start + 3);
    }
}

// Sorting must not change the picture: a sprite of another texture that
// overlaps keeps its place between them, whichever texture's address is lower.
TEST_F(SpriteQueue, SortingNeverMovesASpritePastOneItOverlaps)
{
    CAnimSprite a, b;
    Bare(a, 4, 4);
    Bare(b, 4, 4);
    // Both assignments are run so that one of them has the texture with the lower address first.
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst);
        CAnimSprite& first = aFirst ? a : b;
        CAnimSprite& second = aFirst ? b : a;
        draws().clear();
        {
            CSpriteBatch batch;
            batch.Draw(first, 0.0f, 0.0f, kSpriteWhite);
            batch.Draw(second, 2.0f, 0.0f, kSpriteWhite); // overlaps both of the first texture
            batch.Draw(first, 4.0f, 0.0f, kSpriteWhite);
            batch.Draw(second, 100.0f, 0.0f, kSpriteWhite); // overlaps nothing: joins its kind
            batch.Draw(first, 6.0f, 0.0f, kSpriteWhite); // touches only the one before it of its kind
        }
        // The sprite at 4 covers part of the one at 2 and so cannot join the one at 0. That leaves
        // the runs {0}, {2, 100} and {4, 6}.
        ASSERT_EQ(draws().size(), 3u);
        EXPECT_EQ(draws()[0].count, 1);
        EXPECT_EQ(draws()[0].vertices[0].x, 0.0f);
        ASSERT_EQ(draws()[1].count, 2);
        EXPECT_EQ(draws()[1].vertices[0].x, 2.0f);
        EXPECT_EQ(draws()[1].vertices[4].x, 100.0f);
        ASSERT_EQ(draws()[2].count, 2);
        EXPECT_EQ(draws()[2].vertices[0].x, 4.0f);
        EXPECT_EQ(draws()[2].vertices[4].x, 6.0f);
    }
}

// One texture throughout, so only state bits can split the runs. Additive, no state bit, and
// additive with linear filtering are three different states.
TEST_F(SpriteQueue, RunsSplitOnStateBitsAndApplyTheirBlending)
{
    CAnimSprite sprite;
    Bare(sprite, 4, 4);
    {
        CSpriteBatch batch;
        batch.Draw(sprite, 0.0f, 0.0f, kSpriteWhite, SPRITE_BLEND_ADD);
        batch.Draw(sprite, 10.0f, 0.0f, kSpriteWhite, SPRITE_FLIP_X); // not a state bit
        batch.Draw(sprite, 20.0f, 0.0f, kSpriteWhite, SPRITE_BLEND_ADD | SPRITE_FILTER_LINEAR);
    }
    ASSERT_EQ(draws().size(), 3u);
    EXPECT_EQ(draws()[0].count, 1);
    EXPECT_EQ(draws()[1].blending, 1);
    EXPECT_EQ(draws()[1].blendSource, Blend_One);
    EXPECT_EQ(draws()[1].minFilter, Filter_Point);
    EXPECT_EQ(draws()[2].minFilter, Filter_Linear);
    EXPECT_EQ(graphics().GetRenderStates().wantedFilters[0], Filter_Point); // reset after the filtered run
}

// Most cases set two blend bits at once and the expected factors show which one wins: off before
// alpha, alpha before add, add before add-alpha, add-alpha before premultiplied.
TEST_F(SpriteQueue, BlendBitsApplyInTheirPriorityOrder)
{
    struct SCase
    {
        int flags;
        int blending; // wanted switch 3, -1 untouched
        int source, destination;
    };
    // Off clears the switch and leaves the factors alone, hence the -1 for both. Without a blend
    // bit even the switch stays untouched, so the state set before remains in force.
    const SCase cases[] = {
        {0, -1, -1, -1},
        {SPRITE_FILTER_LINEAR, -1, -1, -1},
        {SPRITE_BLEND_OFF | SPRITE_BLEND_ALPHA, 0, -1, -1},
        {SPRITE_BLEND_ALPHA | SPRITE_BLEND_ADD, 1, Blend_SrcAlpha, Blend_InvSrcAlpha},
        {SPRITE_BLEND_ADD | SPRITE_BLEND_ADD_ALPHA, 1, Blend_One, Blend_One},
        {SPRITE_BLEND_ADD_ALPHA | SPRITE_BLEND_PREMULTIPLIED, 1, Blend_SrcAlpha, Blend_One},
        {SPRITE_BLEND_PREMULTIPLIED, 1, Blend_One, Blend_InvSrcAlpha},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // A new renderer for each case: -1 can only show that a state was left alone if no earlier
        // case has set it.
        CRecordingGraphics fresh(&renderer.host.input);
        ApplySpriteStates(c.flags, fresh);
        const SRenderStateCache& states = fresh.GetRenderStates();
        EXPECT_EQ(states.wantedSwitches[Switch_AlphaBlend], c.blending);
        EXPECT_EQ(states.wantedBlend[0], c.source);
        EXPECT_EQ(states.wantedBlend[1], c.destination);
        // The filter bit works apart from the blend bits, and without it no filter is asked for.
        EXPECT_EQ(states.wantedFilters[0], c.flags & SPRITE_FILTER_LINEAR ? Filter_Linear : -1);
    }
}

// Cutting moves an edge and its texture coordinate together; a quad is refused only once it lies
// wholly past the clip edge.
TEST_F(SpriteQueue, ClipKeepsAQuadTouchingTheEdgeAsZeroWidthAndRejectsOneBeyond)
{
    CAnimSprite sprite;
    Bare(sprite, 10, 10);
    CSpriteDrawState r = Record(sprite, 100, 100); // right edge at 110
    r.clipEnabled = true;
    r.clipY = 0, r.clipWidth = 50, r.clipHeight = 500;
    SSpriteVertex quad[4];
    // The left edge moves from 100 to 110 and meets the right one, so u becomes (110 - 100) / 10 =
    // 1.
    r.clipX = 110;
    ASSERT_TRUE(BuildQuad(r, quad));
    EXPECT_EQ(quad[0].x, 110);
    EXPECT_EQ(quad[1].x, 110);
    EXPECT_FLOAT_EQ(quad[0].u, 1.0f);
    r.clipX = 111;
    EXPECT_FALSE(BuildQuad(r, quad));
    // Inside: the cut moves the texture coordinate by the same fraction.
    r.clipX = 105;
    ASSERT_TRUE(BuildQuad(r, quad));
    // Five of ten pixels are cut, so u starts at 0.5. The right edge at 110 lies inside the clip,
    // which ends at 155, and keeps its u of 1.
    EXPECT_EQ(quad[0].x, 105);
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f);
    EXPECT_FLOAT_EQ(quad[1].u, 1.0f);
}

// The same far-off record is refused upright and built once it has an angle, so callers get quads
// for rotated sprites even where none of it can be seen.
TEST_F(SpriteQueue, ARotatedRecordIgnoresClipAndVisibility)
{
    CAnimSprite sprite;
    Bare(sprite, 10, 10);
    CSpriteDrawState r = Record(sprite, -1000, -1000);
    r.clipEnabled = true;
    r.clipX = 0, r.clipY = 0, r.clipWidth = 10, r.clipHeight = 10;
    SSpriteVertex quad[4];
    EXPECT_FALSE(BuildQuad(r, quad));
    r.angle = 0.25f;
    EXPECT_TRUE(BuildQuad(r, quad));
}

// The limits are inclusive: at x -10 the right edge is at 0 and passes, at -11 it is at -1 and
// fails.
TEST_F(SpriteQueue, VisibilityCountsTouchingAndTheRecordsOffset)
{
    CAnimSprite sprite;
    Bare(sprite, 10, 10);
    SSpriteVertex quad[4];
    EXPECT_TRUE(BuildQuad(Record(sprite, -10, 0), quad)); // right edge on the screen's left
    EXPECT_FALSE(BuildQuad(Record(sprite, -11, 0), quad));
    EXPECT_TRUE(BuildQuad(Record(sprite, 800, 0), quad));
    CSpriteDrawState shifted = Record(sprite, 850, 0);
    // The offset is added to the position before the vertices are made: 850 - 60 = 790.
    shifted.offsetX = -60;
    ASSERT_TRUE(BuildQuad(shifted, quad));
    EXPECT_EQ(quad[0].x, 790);
}

TEST_F(SpriteQueue, GlobalAlphaScalesVertexAlphaOnly)
{
    CAnimSprite sprite;
    Bare(sprite, 10, 10);
    graphics().SetGlobalAlpha(0.5f);
    // An int in this place would be taken as flags, so the colour has to be unsigned. Its alpha
    // becomes 255 * 0.5 = 127.5, cut down to 0x7F, and the other channels stay.
    sprite.Draw(0.0f, 0.0f, uint32_t(0xFF336699));
    ASSERT_EQ(draws().size(), 1u);
    for (const SRecordedVertex& v : draws()[0].vertices)
        EXPECT_EQ(v.color, 0x7F336699u);
}

// Vertices run round the quad from the top left, while the colours are stored row by row, so
// vertex 2 takes colour 3 and vertex 3 takes colour 2.
TEST_F(SpriteQueue, CornerColoursIntegerScaleAndFlips)
{
    CAnimSprite sprite;
    Bare(sprite, 10, 10);
    sprite.drawState.colors[0] = 1, sprite.drawState.colors[1] = 2;
    sprite.drawState.colors[2] = 3, sprite.drawState.colors[3] = 4;
    sprite.drawState.flags = SPRITE_FLIP_Y;
    sprite.Draw(20.0f, 30.0f);
    sprite.Draw(20.0f, 30.0f, uint32_t(0xFF00FF00), 2, 3); // integer scale: exactly twice and three times
    ASSERT_EQ(draws().size(), 2u);
    const std::vector<SRecordedVertex>& v = draws()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The flip swaps the texture coordinates only; the colours stay with their corners on the
    // screen.
    EXPECT_EQ(v[0].color, 1u);
    EXPECT_EQ(v[1].color, 2u);
    EXPECT_EQ(v[2].color, 4u);
    EXPECT_EQ(v[3].color, 3u);
    EXPECT_EQ(v[0].v, 1.0f); // flipped vertically
    EXPECT_EQ(v[2].v, 0.0f);
    const std::vector<SRecordedVertex>& scaled = draws()[1].vertices;
    // From (20, 30), a 10 pixel sprite at 2 by 3 ends at (20 + 20, 30 + 30). The colour given
    // replaces all four corner colours.
    EXPECT_EQ(scaled[0].x, 20);
    EXPECT_EQ(scaled[0].y, 30);
    EXPECT_EQ(scaled[2].x, 40);
    EXPECT_EQ(scaled[2].y, 60);
    EXPECT_EQ(scaled[3].color, 0xFF00FF00u);
    EXPECT_EQ(sprite.drawState.x, 0.0f); // drawing never changes the instance
    EXPECT_EQ(sprite.drawState.colors[3], 4u);
}

TEST_F(SpriteQueue, RotationTurnsClockwiseAboutTheCentre)
{
    CAnimSprite sprite;
    Bare(sprite, 32, 32);
    // With an angle the position is the centre, not the top left corner. The corner at (-16, -16)
    // from it turns to (16, -16), which gives (176 + 16, 56 - 16) = (192, 40).
    sprite.Draw(176.0f, 56.0f, float(M_PI / 2), 1.0f, 1.0f, 0);
    ASSERT_EQ(draws().size(), 1u);
    const SRecordedVertex& topLeftTexel = draws()[0].vertices[0];
    EXPECT_NEAR(topLeftTexel.x, 192, 1e-3);
    EXPECT_NEAR(topLeftTexel.y, 40, 1e-3);
}

// Queued records take no buffer space until they are flushed, so the immediate quads drawn
// meanwhile come first in the buffer. The counts need a capacity of at least 600, or the batch
// would draw early, and below 1100, or the last loop would not wrap.
TEST_F(SpriteQueue, QuadsThatDoNotFitBehindTheNextVertexStartTheBufferOver)
{
    CAnimSprite sprite;
    Bare(sprite, 4, 4);
    CSpriteBatch batch;
    for (int i = 0; i < 600; ++i)
        batch.Draw(sprite, float(i % 100), 0.0f, kSpriteWhite);
    for (int i = 0; i < 600; ++i)
        sprite.Draw(float(i % 100), 10.0f);
    EXPECT_EQ(GetSpriteNextVertex(), 2400);
    batch.Flush(); // would reach vertex 4800 behind the immediate quads
    // 600 immediate draws of one quad each, then one for the whole batch.
    ASSERT_EQ(draws().size(), 601u);
    EXPECT_EQ(draws().back().start, 0);
    EXPECT_EQ(draws().back().count, 600);
    EXPECT_TRUE(Buffer().locks.back().discard);
    EXPECT_EQ(GetSpriteNextVertex(), 2400);
    // Immediate draws wrap at the buffer's end too.
    for (int i = 0; i < 500; ++i)
        sprite.Draw(0.0f, 0.0f);
    // The buffer holds as many quads as the queue, so the position is what is left of 600 + 500
    // quads after one full buffer.
    EXPECT_EQ(GetSpriteNextVertex(), 4 * (600 + 500 - kSpriteQueueCapacity));
}

TEST_F(SpriteQueue, BatchClipAndOffsetApplyToEveryRenderedRecord)
{
    CAnimSprite sprite;
    Bare(sprite, 32, 32);
    sprite.drawState.clipEnabled = true; // a record's own clip is dropped when queued
    sprite.drawState.clipWidth = 0, sprite.drawState.clipHeight = 0;
    {
        CSpriteBatch batch;
        batch.SetOffset(10, 0);
        batch.SetClipEnabled(true);
        batch.SetClipRect(240, 40, 16, 32);
        batch.Draw(sprite, 230.0f, 40.0f, kSpriteWhite);
    }
    // The clip rectangle lies in the records' space, before the offset.
    ASSERT_EQ(draws().size(), 1u);
    const std::vector<SRecordedVertex>& v = draws()[0].vertices;
    // The sprite spans 230 to 262 and is cut to 240 to 256, then moved by 10. The texture
    // coordinates come from the cut alone: 10 and 26 pixels into 32.
    EXPECT_EQ(v[0].x, 250);
    EXPECT_EQ(v[1].x, 266);
    EXPECT_FLOAT_EQ(v[0].u, 10.0f / 32);
    EXPECT_FLOAT_EQ(v[1].u, 26.0f / 32);
}

// Wrapping starts the frame at its source position and brings the cut-off part back behind it, so
// the drawn width stays 32. Both tiles share a texture and go out in one draw.
TEST_F(SpriteQueue, WrapWithAHalfFrameSourceDrawsTwoHalfTiles)
{
    SFakeSprite s({{32, 16, {WholePiece(32, 16, 0)}}});
    s.sprite.drawState.flags = SPRITE_WRAP_X;
    s.sprite.drawState.sourceX = 16;
    {
        CSpriteBatch batch;
        batch.Draw(s.sprite, 100.0f, 50.0f, kSpriteWhite);
    }
    ASSERT_EQ(draws().size(), 1u);
    ASSERT_EQ(draws()[0].count, 2);
    const std::vector<SRecordedVertex>& v = draws()[0].vertices;
    EXPECT_EQ(draws()[0].texture, s.file->textures[0].get_raw());
    // The right half of the frame first, then its left half.
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[1].x, 116);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[4].x, 116);
    EXPECT_FLOAT_EQ(v[5].x, 132);
    EXPECT_FLOAT_EQ(v[4].u, 0.0f);
    EXPECT_FLOAT_EQ(v[5].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].y, 66);
}

// A 40 pixel source over a 16 pixel frame is 2.5 tiles, which each flag handles in its own way.
TEST_F(SpriteQueue, RepeatedTilesFollowNoRepeatAndRepeatFill)
{
    SFakeSprite s({{16, 16, {WholePiece(16, 16, 0)}}});
    s.sprite.drawState.sourceWidth = 40;
    s.sprite.drawState.sourceHeight = 16;
    struct SCase
    {
        int flags;
        size_t draws;
        int quads; // in all draws
    };
    for (const SCase& c : {SCase{0, 1, 1}, SCase{SPRITE_NO_REPEAT, 1, 1}, SCase{SPRITE_REPEAT_FILL, 3, 3}}) {
        SCOPED_TRACE(c.flags);
        draws().clear();
        s.sprite.Draw(0.0f, 0.0f, c.flags);
        // Without a tiling bit the source repeats through the texture
        // coordinates of one quad; tiles are drawn at once, one draw each.
        int quads = 0;
        for (const SRecordedDraw& d : draws())
            quads += d.count;
        EXPECT_EQ(quads, c.quads);
        EXPECT_EQ(draws().size(), c.draws);
        if (c.flags == 0) {
            // 40 / 16 = 2.5 repeats across the one quad.
            EXPECT_FLOAT_EQ(draws()[0].vertices[1].u, 2.5f);
        }
        if (c.flags == SPRITE_REPEAT_FILL) {
            ASSERT_EQ(draws().size(), 3u);
            EXPECT_EQ(draws()[0].texture, s.file->textures[0].get_raw());
            // Only the first tile carries the frame's texture; this one fills the space beside it
            // without any.
            EXPECT_EQ(draws()[1].texture, nullptr);
            EXPECT_FLOAT_EQ(draws()[2].vertices[0].x, 32); // the last tile, 8 pixels wide
            EXPECT_FLOAT_EQ(draws()[2].vertices[1].x, 40);
        }
    }
    // A source far beyond the frame has no home tile to keep.
    draws().clear();
    // 1e12 / 16 is over 6e10 tiles away, more than a 32-bit int can count, so the tile number must
    // not go through one.
    s.sprite.drawState.sourceX = 1e12f;
    s.sprite.Draw(0.0f, 0.0f, SPRITE_NO_REPEAT);
    EXPECT_TRUE(draws().empty());
}

// Each piece is placed by its offset in the frame, and a flip mirrors that offset as well as the
// texture: new offset = frame width - offset - piece width.
TEST_F(SpriteQueue, PiecesDrawAtTheirOffsetsAndMirrorWithTheFrame)
{
    SFakeSprite s({{40, 20, {WholePiece(20, 20, 0), WholePiece(20, 10, 1, 20, 10)}}});
    s.sprite.Draw(10.0f, 10.0f);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].texture, s.file->textures[0].get_raw());
    EXPECT_EQ(draws()[1].texture, s.file->textures[1].get_raw());
    EXPECT_FLOAT_EQ(draws()[1].vertices[0].x, 30);
    EXPECT_FLOAT_EQ(draws()[1].vertices[0].y, 20);

    draws().clear();
    s.sprite.Draw(10.0f, 10.0f, SPRITE_FLIP_X);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].x, 30); // the left piece now on the right
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].u, 1.0f);
    // 40 - 20 - 20 = 0, so the right piece starts at the frame's left edge.
    EXPECT_FLOAT_EQ(draws()[1].vertices[0].x, 10);

    // Queued, the same pieces go out as two records of one batch.
    draws().clear();
    {
        // Unsorted, so the pieces keep their order and draws()[0] is the left one, whatever the
        // textures' addresses.
        CSpriteBatch batch(false);
        batch.Draw(s.sprite, kCentered, 50.0f, 50.0f, kSpriteWhite);
    }
    ASSERT_EQ(draws().size(), 2u);
    // Centred on (50, 50), the 40 by 20 frame starts at (30, 40). The right piece ends at 30 + 20
    // + 20 = 70.
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].x, 30);
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].y, 40);
    EXPECT_FLOAT_EQ(draws()[1].vertices[2].x, 70);
}

TEST_F(SpriteQueue, PiecesTurnAboutTheFramesCentre)
{
    SFakeSprite s({{40, 20, {WholePiece(20, 20, 0), WholePiece(20, 20, 1, 20, 0)}}});
    s.sprite.Draw(100.0f, 100.0f, float(M_PI / 2), 1.0f, 1.0f, 0);
    ASSERT_EQ(draws().size(), 2u);
    // The left piece's centre, 10 pixels left of the frame's, turns to 10 above.
    const SRecordedVertex& left = draws()[0].vertices[0];
    // The left piece's first corner is at (-20, -10) from the frame's centre and turns to (10,
    // -20). The right piece's, at (0, -10), turns to (10, 0).
    EXPECT_NEAR(left.x, 110, 1e-3);
    EXPECT_NEAR(left.y, 80, 1e-3);
    const SRecordedVertex& right = draws()[1].vertices[0];
    EXPECT_NEAR(right.x, 110, 1e-3);
    EXPECT_NEAR(right.y, 100, 1e-3);
}

// The source rectangle is in frame pixels, so it has to be cut against where the piece lies in the
// frame, 20 to 40 here.
TEST_F(SpriteQueue, AWholeFrameSourceCutsAPieceWithAnOffset)
{
    SFakeSprite s({{40, 20, {WholePiece(20, 20, 0, 20, 0)}}});
    CSpriteDrawState r(s.sprite.drawState);
    r.x = 100, r.y = 0;
    r.sourceX = 10, r.sourceY = 0, r.sourceWidth = 20, r.sourceHeight = 20;
    SSpriteVertex quad[4];
    ASSERT_TRUE(BuildQuad(r, quad));
    EXPECT_FLOAT_EQ(quad[0].x, 110); // the piece starts 10 pixels into the source
    EXPECT_FLOAT_EQ(quad[1].x, 120);
    EXPECT_FLOAT_EQ(quad[0].u, 0);
    // The source covers 10 to 30 and the piece starts at 20, so ten of its twenty pixels are
    // shown.
    EXPECT_FLOAT_EQ(quad[1].u, 0.5f);
    r.sourceX = 0, r.sourceWidth = 20; // ends where the piece starts
    // Touching is not enough here, unlike at a clip edge: the source 0 to 20 shares no pixel with
    // the piece.
    EXPECT_FALSE(BuildQuad(r, quad));
}

// The two frames differ in texture and size, so a mix-up of either would show.
TEST_F(SpriteQueue, AStoppedAnimationDrawsFrameZero)
{
    SFakeSprite s({{10, 10, {WholePiece(10, 10, 0)}}, {30, 30, {WholePiece(30, 30, 1)}}});
    s.sprite.SetFrame(-1);
    s.sprite.Draw(0.0f, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].texture, s.file->textures[0].get_raw());
    EXPECT_FLOAT_EQ(draws()[0].vertices[2].x, 10);
}

// Drawing has to cope with a frame of no width, a frame without pieces and a frame number out of
// range, since SetFrame takes any number. A piece without texture is different and still gives a
// quad.
TEST_F(SpriteQueue, EmptyFramesAndMissingPiecesDrawNothing)
{
    SFakeSprite s({{0, 16, {WholePiece(1, 16, 0)}}, {16, 16, {}}, {16, 16, {WholePiece(16, 16, -1)}}});
    for (int flags : {0, int(SPRITE_WRAP_X), int(SPRITE_NO_REPEAT)}) {
        SCOPED_TRACE(flags);
        s.sprite.SetFrame(0);
        s.sprite.Draw(0.0f, 0.0f, flags); // no endless tiles of a frame without width
        s.sprite.SetFrame(1);
        s.sprite.Draw(0.0f, 0.0f, flags);
        s.sprite.SetFrame(7); // unchecked, past the record's frames
        s.sprite.Draw(0.0f, 0.0f, flags);
    }
    EXPECT_TRUE(draws().empty());
    s.sprite.SetFrame(2); // a piece without texture: an untextured quad
    s.sprite.Draw(0.0f, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].texture, nullptr);
}

// The sprite code keeps a plain pointer to the current renderer and a buffer made for it; both
// must be gone once that renderer is destroyed, or later draws would use a dead object.
TEST_F(SpriteQueue, TheRendererTakesTheQueueDownWhenItDiesFirst)
{
    auto dying = std::make_unique<CRecordingGraphics>(&renderer.host.input);
    SetSpriteGraphics(dying.get());
    ASSERT_TRUE(InitSpriteVertexBuffer());
    EXPECT_EQ(GetSpriteVertexBuffer()->GetRestoreGroup(), 1);
    dying.reset();
    EXPECT_EQ(GetSpriteGraphics(), nullptr);
    EXPECT_FALSE(GetSpriteVertexBuffer().IsValid());
}

// Setting the mode already in use still runs the whole restore. The application may draw sprites
// as soon as it hears of it, so their bitmaps have to be back by then.
TEST_F(SpriteQueue, AfterARestoreSpriteBitmapsReloadBeforeTheApplicationHears)
{
    graphics().SetSpriteBitmapReloader([this] { renderer.host.Add("reload"); });
    // Drops what was logged during set-up, as the whole list is compared below.
    renderer.host.calls.clear();
    CVideoMode mode = graphics().GetVideoMode();
    ASSERT_TRUE(graphics().ChangeVideoMode(mode));
    EXPECT_EQ(renderer.host.calls, std::vector<std::string>({"reload", "restored"}));
}

// A renderer in dirty-rectangle mode: the quads go to the current container.
class CDirtyRectsGraphics : public CRecordingGraphics
{
public:
    using CRecordingGraphics::CRecordingGraphics;
    // Dereferences the current container, so call it only after InitDirtyRects.
    const CBufferedSpritesContainer& Current() const { return *m_currentSprites; }
};

// Batched and immediate quads end up in the same container in drawing order, each with its own
// texture and blending, and neither a draw call nor vertex buffer space is used.
TEST_F(SpriteQueue, InDirtyRectangleModeQuadsAreKeptWithTheirTextureAndBlending)
{
    CDirtyRectsGraphics dirty(&renderer.host.input);
    dirty.GetVideoMode().width = 800, dirty.GetVideoMode().height = 600;
    dirty.InitDirtyRects();
    SetSpriteGraphics(&dirty);
    CAnimSprite sprite;
    Bare(sprite, 4, 4);
    {
        CSpriteBatch batch;
        batch.Draw(sprite, 0.0f, 0.0f, kSpriteWhite, SPRITE_BLEND_ADD);
        batch.Draw(sprite, 10.0f, 0.0f, kSpriteWhite, SPRITE_BLEND_ADD);
    }
    // The batch has been flushed by the end of its scope, so this quad comes third.
    sprite.Draw(20.0f, 0.0f, kSpriteWhite, SPRITE_BLEND_ALPHA);
    EXPECT_TRUE(dirty.draws.empty());
    EXPECT_EQ(GetSpriteNextVertex(), 0);
    ASSERT_EQ(dirty.Current().GetQuadCount(), 3u);
    const std::vector<SBufferedQuad>& quads = dirty.Current().GetQuads();
    EXPECT_EQ(quads[0].texture.get_raw(), sprite.drawState.texture.get_raw());
    EXPECT_TRUE(quads[0].blendOn);
    EXPECT_EQ(quads[0].srcBlend, Blend_One);
    EXPECT_EQ(quads[1].vertices[0].x, 10);
    EXPECT_EQ(quads[2].srcBlend, Blend_SrcAlpha);
    EXPECT_EQ(quads[2].dstBlend, Blend_InvSrcAlpha);
    // The renderer is a local of this test, so the fixture's own is made current again before it
    // goes.
    SetSpriteGraphics(&graphics());
}

} // namespace
