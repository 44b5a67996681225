/*
 * Checks one sprite file object at a time, without the manager: documents are built by a writer,
 * stored to bytes in memory and read back through an archive. Most of the tests go through
 * LoadFrom, which loads and then makes textures unless told to delay. They then ask the file for
 * frames, pieces and instances, or look at what the fixture's graphics object received. Two tests
 * change the stored bytes first, to produce an older frame form and a damaged pack.
 */
#include "engine/resources/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using EngineTest::ThrownMessage;

namespace {

class SprFileTest : public CSprFileTest
{
protected:
    // The writer's document read back as an engine file, textures made.
    ref_ptr<CSprFile> LoadFrom(CSprFileWriter& writer, bool delayed = false)
    {
        const std::vector<uint8_t> bytes = writer.Store();
        CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
        CArchive ar(stream, false);
        // The name is given with a backslash on purpose; the file is expected to report it as
        // 'mem/test.spr'.
        ref_ptr<CSprFile> file(new CSprFile(&graphics, "mem\\test.spr"));
        file->Load(ar, delayed);
        // The stream ends with this function, so a file loaded delayed has no source for its
        // bitmaps later. It serves for questions about its document, such as frames and pieces.
        if (!delayed)
            file->CreateTextures();
        return file;
    }
};

TEST_F(SprFileTest, FrameAtTime)
{
    // At 10 frames a second 0.35 is tick 3 and 0.45 is tick 4. With 4 frames and loop 0 the frames
    // repeat, so tick 4 gives 4 mod 4 = 0. With loop 2 there are 8 ticks: 0.75 is tick 7 and shows
    // frame 3, while 0.8 is tick 8 and past the end.
    struct SCase
    {
        int frames;
        int loop;
        // Ping-pong doubles a loop and shows the end frame twice: 0 1 2 3 3 2 1 0, so tick 4 is
        // frame 3 and tick 8 is over. Reversed as well it runs 3 2 1 0 0 1 2 3, and tick 4 is
        // frame 0.
        bool pingPong, reverse;
        float time;
        // The value -1 stands for nothing to show, either since the loops have run out or since
        // the sprite has no frames. The time 1e30 gives a tick far beyond an int, and a single
        // repeating frame must still answer 0.
        int frame;
    } cases[] = {
        {4, 0, false, false, 0.35f, 3}, {4, 0, false, false, 0.45f, 0}, {4, 1, true, false, 0.45f, 3},
        {4, 1, true, false, 0.8f, -1},  {4, 0, false, true, 0.0f, 3},   {4, 2, false, false, 0.75f, 3},
        {4, 2, false, false, 0.8f, -1}, {4, 1, true, true, 0.45f, 0},   {0, 0, false, false, 1.0f, -1},
        {1, 0, false, false, 1e30f, 0},
    };
    for (const SCase& c : cases) {
        CSprFileWriter writer;
        std::vector<Resources::CBitmapIO::CImage> frames(size_t(c.frames), SolidImage(2, 2, 0xFFFFFFFF));
        AnimSDK::CSprAnimation* s = writer.AddSprite("s", frames);
        s->m_frameRate = 10, s->m_loopCount = c.loop, s->m_pingPong = c.pingPong, s->m_reverse = c.reverse;
        // Delayed is enough here, as picking a frame needs the document and no pixels.
        ref_ptr<CSprFile> file = LoadFrom(writer, true);
        EXPECT_EQ(file->FindSprite("s")->GetFrameAtTime(c.time), c.frame)
            << c.frames << " frames, loop " << c.loop << (c.pingPong ? " ping-pong" : "")
            << (c.reverse ? " reverse" : "") << " at " << c.time;
    }
}

TEST_F(SprFileTest, InstancesSharedAndPrivate)
{
    CSprFileWriter writer;
    writer.AddSprite("dup", {SolidImage(4, 4, 0xFF0000FF)});
    // The second sprite has two frames and the first has one, so the frame count tells which of
    // them a search by name returned.
    writer.AddSprite("dup", {SolidImage(8, 8, 0xFF0000FF), SolidImage(8, 8, 0xFF0000FF)});
    ref_ptr<CSprFile> file = LoadFrom(writer);
    EXPECT_EQ(file->GetName(), "mem/test.spr");
    CSprFile::CSpriteEntry* first = file->FindSprite("dup");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFrameCount(), 1) << "two sprites of one name: the first is found";
    EXPECT_EQ(file->FindSprite("none"), nullptr);

    // One shared instance belongs to the sprite record and is returned again on later requests,
    // while CreateAnimSprite makes a separate one at each call. The file lists both kinds, hence
    // 3.
    CAnimSprite* shared = file->FindOrCreateAnimSprite("dup");
    EXPECT_EQ(file->GetAnimSprite("dup"), shared);
    EXPECT_EQ(shared->GetSpriteRecord(), first);
    CAnimSprite* a = file->CreateAnimSprite(first);
    CAnimSprite* b = file->CreateAnimSprite(first);
    EXPECT_NE(a, b);
    EXPECT_EQ(file->GetInstances().size(), 3u);
    EXPECT_EQ(ThrownMessage([&] { file->FindOrCreateAnimSprite("x"); }), "Can't find anim sprite 'x'");

    delete a; // the instance takes itself out of the file's list
    EXPECT_EQ(file->GetInstances().size(), 2u);
    delete shared; // and a shared one out of its record too
    // The record must have forgotten the deleted shared instance, or this would return a dangling
    // pointer. A new one is made instead, and the list goes from 1 back to 2.
    EXPECT_NE(file->FindOrCreateAnimSprite("dup"), nullptr);
    EXPECT_EQ(file->GetInstances().size(), 2u);
    file->RemoveAnimSprite(nullptr);
    EXPECT_EQ(file->GetInstances().size(), 2u);
}

TEST_F(SprFileTest, TextureConditionsFollowTheSpritesThatUseABitmap)
{
    CSprFileWriter writer;
    // Bitmaps are numbered in the order they are added: 0 has no user, 1 belongs to keep and 2 to
    // drop.
    const int unused = writer.AddBitmap(SolidImage(4, 4, 0xFF0000FF));
    AnimSDK::CSprAnimation* keep = writer.AddSprite("keep", {SolidImage(4, 4, 0xFF0000FF)});
    AnimSDK::CSprAnimation* drop = writer.AddSprite("drop", {SolidImage(4, 4, 0xFF0000FF)});
    drop->m_flags = AnimSDK::CSprAnimation::kDiscardImage | AnimSDK::CSprAnimation::kMipMaps;
    keep->m_frames[0]->AddPiece() = drop->m_frames[0]->m_pieces[0]; // keep also uses drop's bitmap
    // Assigning the piece also copied its pointer to the frame it came from, which is drop's. It
    // has to point to the frame that now holds it.
    keep->m_frames[0]->m_pieces.back().m_frame = keep->m_frames[0].get();
    writer.GetProfile().m_alphaBits = 4;
    writer.GetProfile().m_colorDither = 0;
    ref_ptr<CSprFile> file = LoadFrom(writer);
    ASSERT_EQ(graphics.textures.size(), 3u);

    // An image is discarded when no user needs it kept: bitmap 0 has no users and goes, while
    // bitmap 2 stays because keep uses it, although drop would discard it. Mipmaps work the other
    // way round, and drop's request alone is enough for bitmap 2.
    struct SCase
    {
        int bitmap;
        bool discard, mipMaps;
    } cases[] = {{unused, true, false}, {1, false, false}, {2, false, true}};
    for (const SCase& c : cases) {
        const auto& params = graphics.textures[size_t(c.bitmap)]->GetParameters();
        EXPECT_EQ(params.discardPixelsAfterUpload != 0, c.discard) << c.bitmap;
        EXPECT_EQ(params.mipMaps != 0, c.mipMaps) << c.bitmap;
        // Alpha bits and dithering come from the file's profile, so they are the same for the
        // three textures.
        EXPECT_EQ(params.minAlphaBits, 4);
        EXPECT_EQ(params.colorDither, 0);
    }
    EXPECT_TRUE(file->GetBitmapEntries()[size_t(unused)]->image->IsEmpty());
    EXPECT_FALSE(file->GetBitmapEntries()[1]->image->IsEmpty()) << "kept for a device reset";
}

TEST_F(SprFileTest, PiecesCarryTextureCoordinates)
{
    // The capture starts before the first load, because the warning counted at the end is written
    // while loading.
    EngineTest::CLogCapture log;
    CSprFileWriter writer(AnimSDK::CSprProfile::PackTga);
    AnimSDK::CSprAnimation* s =
        writer.AddSprite("font", {SolidImage(16, 8, 0xFF0000FF), SolidImage(48, 8, 0x00FF00FF)}, true);
    // The file has a single bitmap, number 0, so a piece that names bitmap 5 refers to nothing. It
    // is given a size so that it still counts as a real piece.
    CSprFrame& stray = s->m_frames[0]->AddPiece();
    stray.m_bitmap = 5, stray.m_right = 2, stray.m_bottom = 2;
    SSpritePiece piece;
    // The piece is copied into a local variable, so it stays valid after the temporary file from
    // LoadFrom is gone at the end of the statement.
    ASSERT_TRUE(LoadFrom(writer, true)->FindSprite("font")->GetPiece(1, 0, piece));
    EXPECT_EQ(piece.du, 0.0f) << "no coordinates before the texture exists";

    ref_ptr<CSprFile> file = LoadFrom(writer);
    CSprFile::CSpriteEntry* sprite = file->FindSprite("font");
    ASSERT_TRUE(sprite->GetPiece(1, 0, piece));
    EXPECT_EQ(piece.width, 48);
    EXPECT_EQ(piece.height, 8);
    // Both frames share one strip of 16 + 48 = 64 by 8 texels. The second frame starts at 16, so u
    // is 16 / 64 = 0.25, and one texel is 1/64 wide and 1/8 high.
    EXPECT_FLOAT_EQ(piece.u, 0.25f);
    EXPECT_FLOAT_EQ(piece.du, 1.0f / 64);
    EXPECT_FLOAT_EQ(piece.dv, 1.0f / 8);
    EXPECT_EQ(piece.texture, 0);
    EXPECT_NE(file->GetSpriteTexture(0), nullptr);
    EXPECT_EQ(file->GetSpriteTexture(1), nullptr);

    ASSERT_TRUE(sprite->GetPiece(0, 1, piece));
    EXPECT_EQ(piece.texture, -1) << "a piece naming no bitmap draws untextured";
    // The first frame has pieces 0 and 1 and the sprite has frames 0 and 1. An index one past
    // either end returns false.
    EXPECT_FALSE(sprite->GetPiece(0, 2, piece));
    EXPECT_FALSE(sprite->GetPiece(2, 0, piece));
    EXPECT_EQ(log.Count("CSprFile::Load(...) : 'mem/test.spr' sprite 'font': piece 1 names no bitmap 5, it draws "
                        "untextured"),
              2)
        << "once per load";
}

TEST_F(SprFileTest, AnOldGridFrameOfRowsWithoutColumnsLoadsEmpty)
{
    // One row is the plain case. INT32_MAX shows that the row count read from the file does not
    // drive a loop when there are no columns.
    for (const int32_t rows : {1, INT32_MAX}) {
        CSprFileWriter writer;
        writer.AddSprite("walk", {SolidImage(4, 4, 0xFF0000FF)});
        // The frame is added last so that it ends the stored bytes. It can then be found from the
        // end and made longer by appending.
        writer.GetDocument().AddSprite("old")->AddFrame();
        std::vector<uint8_t> bytes = writer.Store();
        // The last frame, written as width, height and no pieces, turned into
        // the older grid form: its version 1, then columns 0, the rows and
        // the word readers ignore.
        const size_t frame = bytes.size() - 24;
        // The chunk id is read low byte first. If the writer's layout changed, this stops the test
        // before it patches the wrong bytes.
        ASSERT_EQ(bytes[frame] | bytes[frame + 1] << 8, int(AnimSDK::CSprAnimFrame::kChunkId));
        // The low byte of the version word is at offset 4 of the chunk. The piece count of 0
        // already in place is then read as the number of columns.
        bytes[frame + 4] = 1;
        for (const int32_t word : {rows, 0})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(uint32_t(word) >> (8 * i)));
        CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
        CArchive ar(stream, false);
        ref_ptr<CSprFile> file(new CSprFile(&graphics, "mem/old.spr"));
        EXPECT_EQ(ThrownMessage([&] { file->Load(ar, false); }), "(nothing thrown)") << rows << " rows";
        CSprFile::CSpriteEntry* old = file->FindSprite("old");
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(old->GetFrameCount(), 1);
        EXPECT_EQ(old->GetPieceCount(0), 0) << rows << " rows";
        EXPECT_EQ(file->GetDocument().m_gridRowsRead, 0u) << "no empty row walked of " << rows;
        // The sprite stored before the changed frame must come through whole.
        EXPECT_EQ(file->FindSprite("walk")->GetPieceCount(0), 1);
    }
}

TEST_F(SprFileTest, PacksOfEveryWritableKindDecode)
{
    // The source colour is written red first, while the recorded pixel has red in its low byte.
    // Yellow is therefore expected as 255, 255, 0 and alpha 255 from the low byte upwards.
    const uint32_t yellow = 0xFFFF00FF;
    struct SCase
    {
        int32_t color, alpha;
    } cases[] = {{6, 0}, {3, 7}, {5, 8}, {1, 0}, {10, 0}, {15, 7}, {17, 0}, {5, 16}, {15, 16}};
    for (const SCase& c : cases) {
        CSprFileWriter writer(c.color, c.alpha);
        writer.AddSprite("s", {SolidImage(8, 8, yellow)});
        // Cleared for each case, so that index 0 is the texture made by this writer.
        graphics.textures.clear();
        ref_ptr<CSprFile> file = LoadFrom(writer);
        ASSERT_EQ(graphics.textures.size(), 1u) << c.color;
        const uint32_t pixel = graphics.textures[0]->firstPixel;
        if (c.color == 10) // DXT stays compressed on its way to the device
            continue;
        // The tolerance of 3 leaves room for lossy codecs. The casts to int keep the difference
        // from wrapping around as an unsigned value would.
        EXPECT_NEAR(int(pixel & 0xFF), 255, 3) << c.color;
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), 255, 3) << c.color;
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0, 3) << c.color;
        EXPECT_NEAR(int(pixel >> 24), 255, 3) << c.color;
    }
    CSprFileWriter pvr(AnimSDK::CSprProfile::PackPvrtc);
    pvr.AddSprite("s", {SolidImage(8, 8, yellow)});
    // A kind that cannot be written is reported by an empty result from Store, so callers have to
    // check for it.
    EXPECT_TRUE(pvr.Store().empty()) << "PVRTC packs cannot be written here";
    // Alpha packs give the alpha only, whatever their codec: the colour
    // stays as the colour pack has it.
    uint32_t reference = 0;
    // The case without an alpha pack must come first, since it supplies the reference colour that
    // the others are compared with.
    for (int32_t alpha : {0, int32_t(AnimSDK::CSprProfile::AlphaJpeg2000), 7, 8}) {
        CSprFileWriter writer(AnimSDK::CSprProfile::PackPngAlpha, alpha);
        writer.AddSprite("s", {SolidImage(8, 8, 0x80204080)});
        graphics.textures.clear();
        ref_ptr<CSprFile> file = LoadFrom(writer);
        ASSERT_EQ(graphics.textures.size(), 1u) << alpha;
        const uint32_t pixel = graphics.textures[0]->firstPixel;
        if (alpha == 0)
            reference = pixel;
        EXPECT_EQ(pixel & 0xFFFFFF, reference & 0xFFFFFF) << alpha;
        EXPECT_NEAR(int(pixel >> 24), 0x80, 3) << alpha;
    }
}

TEST_F(SprFileTest, BadPacksAndFailedTextures)
{
    CSprFileWriter writer;
    writer.AddSprite("s", {SolidImage(4, 4, 0xFF0000FF)});
    std::vector<uint8_t> bytes = writer.Store();
    const AnimSDK::CAnimBitmap& b = *writer.GetDocument().GetBitmap(0);
    bytes[size_t(b.m_imagePackOffset) + 1] ^= 0xFF; // damage the PNG signature
    {
        CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
        CArchive ar(stream, false);
        // The file is read from a bare stream here, so the message has no file name added to it.
        ref_ptr<CSprFile> file(new CSprFile(&graphics, "x.spr"));
        EXPECT_EQ(ThrownMessage([&] { file->Load(ar, false); }), "Unable to load .anim bitmap");
    }
    graphics.failTextures = true;
    // The damage was done to a copy of the bytes, and LoadFrom stores the writer's document
    // afresh. Loading therefore succeeds, and the refused textures show up as false from
    // CreateTextures and a null texture, not as an exception.
    ref_ptr<CSprFile> file = LoadFrom(writer);
    EXPECT_FALSE(file->CreateTextures());
    EXPECT_EQ(file->GetSpriteTexture(0), nullptr);
}

} // namespace
