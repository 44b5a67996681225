/*
 * Checks how a sprite picks a frame and what it then reports about that frame. The sprites built
 * on a fake file and record answer from the record's frames, while a sprite without a file answers
 * from the texture in its draw state. Frame setters write `drawState.frame`, and the size, piece
 * and texture queries read it back, so each test sets a frame before it asks. The last test covers
 * what a reset leaves alone and what the destructor undoes in the file and record.
 */
#include "engine/graphics/AnimSprite.h"
#include "testsupport/SpriteFixtures.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

// Frame i measures 10 + i by 20 + i, so a size alone tells which frame was read: 13 x 23 can only
// be frame 3. Frame 4 names texture -1, meaning none, and frame 3 gets a second piece so that its
// piece count differs from the others.
struct SFiveFrames
{
    SFiveFrames()
    {
        file->textures.push_back(MakeTexture(8, 8));
        for (int i = 0; i < 5; ++i)
            record.frames.push_back({10 + i, 20 + i, {WholePiece(10 + i, 20 + i, i == 4 ? -1 : 0)}});
        record.frames[3].pieces.push_back(WholePiece(2, 2, 0));
    }
    ref_ptr<CFakeSpriteFile> file{new CFakeSpriteFile};
    CFakeSpriteRecord record;
};

TEST(AnimSprite, FrameSelection)
{
    SFiveFrames s;
    CAnimSprite sprite(s.file.get_raw(), &s.record);
    struct SCase
    {
        void (CAnimSprite::*set)(int);
        int index, frame;
    };
    // Wrapping must give a non-negative remainder: -6 % 5 is -1 in C++, which has to become 4,
    // while -5 lands on 0. Plain SetFrame stores its argument unchecked, so 9 and -1 stay as they
    // are.
    const SCase cases[] = {
        {&CAnimSprite::SetFrameWrapped, -1, 4}, {&CAnimSprite::SetFrameWrapped, 5, 0},
        {&CAnimSprite::SetFrameWrapped, -5, 0}, {&CAnimSprite::SetFrameWrapped, -6, 4},
        {&CAnimSprite::SetFrameWrapped, 12, 2}, {&CAnimSprite::SetFrameClamped, 10, 4},
        {&CAnimSprite::SetFrameClamped, -3, 0}, {&CAnimSprite::SetFrame, 9, 9},
        {&CAnimSprite::SetFrame, -1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.index);
        (sprite.*c.set)(c.index);
        EXPECT_EQ(sprite.drawState.frame, c.frame);
    }
    sprite.SetFrame(-1);
    EXPECT_EQ(sprite.drawState.GetFrameIndex(), 0);
    EXPECT_EQ(sprite.GetFrameWidth(), 10); // frame -1 reads as frame 0
}

TEST(AnimSprite, TimedFramesStopAtANegativeFrameUnlessForced)
{
    SFiveFrames s;
    CAnimSprite sprite(s.file.get_raw(), &s.record);
    sprite.SetFrameByTime(2.5f, false);
    EXPECT_EQ(sprite.drawState.frame, 2);
    sprite.SetFrameByTime(9.0f, false); // past the end
    EXPECT_EQ(sprite.drawState.frame, -1);
    // The frame is now -1, which an unforced call leaves alone whatever the time; only the forced
    // call below starts it again.
    sprite.SetFrameByTime(1.0f, false);
    EXPECT_EQ(sprite.drawState.frame, -1);
    sprite.SetFrameByTime(1.0f, true);
    EXPECT_EQ(sprite.drawState.frame, 1);
}

TEST(AnimSprite, SizesPiecesAndTexturesComeFromTheRecord)
{
    SFiveFrames s;
    CAnimSprite sprite(s.file.get_raw(), &s.record);
    sprite.SetFrame(3);
    EXPECT_EQ(sprite.GetFrameCount(), 5);
    EXPECT_EQ(sprite.GetPieceCount(), 2);
    EXPECT_EQ(sprite.GetFrameSize(), Geometry::CPoint(13, 23));
    int w = 0, h = 0;
    sprite.GetFrameSizeOf(1, w, h);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 21);
    // An index past the last frame has width 0; it is not clamped to frame 4, which would give 14.
    EXPECT_EQ(sprite.GetFrameWidth(7), 0);
    EXPECT_TRUE(sprite.NeedsTransform(sprite.drawState));

    // Resolving works on a copy, so the sprite's own draw state keeps its texture.
    CSpriteDrawState r(sprite.drawState);
    r.ResolveTexture();
    EXPECT_EQ(r.texture.get_raw(), s.file->textures[0].get_raw());
    r.frame = 4; // its piece names no texture
    // The texture found for frame 3 is still held here, so resolving has to clear it and not
    // merely skip the assignment.
    r.ResolveTexture();
    EXPECT_EQ(r.texture.get_raw(), nullptr);
}

TEST(AnimSprite, ABareTextureInstanceHasOneFrameOfItsTexturesSize)
{
    CAnimSprite sprite;
    EXPECT_EQ(sprite.GetFrameCount(), 1);
    EXPECT_EQ(sprite.GetPieceCount(), 1);
    EXPECT_EQ(sprite.GetFrameWidth(), 0);
    ref_ptr<CTexture> texture = MakeTexture(30, 40);
    sprite.drawState.texture = texture;
    EXPECT_EQ(sprite.GetFrameSize(), Geometry::CPoint(30, 40));
    sprite.SetFrameWrapped(-3);
    EXPECT_EQ(sprite.drawState.frame, 0);
    CSpriteDrawState r(sprite.drawState);
    r.ResolveTexture(); // no file: the texture it carries stays
    EXPECT_EQ(r.texture.get_raw(), texture.get_raw());
    // The three references are the local variable, the sprite's draw state and the copy r.
    EXPECT_EQ(texture->GetRefCount(), 3);
    EXPECT_FALSE(CAnimSprite::GetEmpty().HasSpriteRecord());
    EXPECT_EQ(CAnimSprite::GetEmpty().drawState.sprite, &CAnimSprite::GetEmpty());
}

TEST(AnimSprite, ASpriteWithoutFramesWrapsToFrameZero)
{
    ref_ptr<CFakeSpriteFile> file(new CFakeSpriteFile);
    CFakeSpriteRecord record;
    CAnimSprite sprite(file.get_raw(), &record);
    // With no frames there is no count to take a remainder by, so zero has to be handled before
    // the division.
    sprite.SetFrameWrapped(-1);
    EXPECT_EQ(sprite.drawState.frame, 0);
    sprite.SetFrameWrapped(3);
    EXPECT_EQ(sprite.drawState.frame, 0);
    sprite.SetFrameClamped(3);
    EXPECT_EQ(sprite.drawState.frame, 0);
}

TEST(AnimSprite, ResetKeepsPositionAndTextureAndTheDestructorLeavesItsFile)
{
    SFiveFrames s;
    auto* sprite = new CAnimSprite(s.file.get_raw(), &s.record);
    // The sprite is entered in the file and the record by hand, which gives the destructor two
    // links to undo. Both owners outlive the delete, so they can be inspected afterwards.
    s.file->instances.push_back(sprite);
    s.record.shared = sprite;
    sprite->drawState.x = 5;
    sprite->drawState.flags = SPRITE_FLIP_X;
    sprite->drawState.colors[2] = 0;
    sprite->drawState.sourceWidth = 3;
    sprite->ResetDrawState();
    EXPECT_EQ(sprite->drawState.x, 5);
    EXPECT_EQ(sprite->drawState.flags, 0);
    EXPECT_EQ(sprite->drawState.colors[2], kSpriteWhite);
    EXPECT_EQ(sprite->drawState.sourceWidth, -1);
    EXPECT_EQ(sprite->drawState.piece, -1);
    EXPECT_TRUE(sprite->drawState.wholeFrame);
    EXPECT_EQ(sprite->GetSprFile().get_raw(), s.file.get_raw());
    delete sprite;
    EXPECT_TRUE(s.file->instances.empty());
    EXPECT_EQ(s.record.shared, nullptr);
}

} // namespace
