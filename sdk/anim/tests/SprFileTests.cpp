/*
 * Checks the sprite library's reader and writer by round trips through memory and by files built
 * byte by byte. A sample document is filled, stored and loaded again, whole, cut short or with
 * single words overwritten, while a small byte builder makes the older record forms that the
 * writer does not produce. Packs are raw pixels decoded by a subclass of the document, so no image
 * codec is needed. Failures are compared by their exact message where it matters. Other tests work
 * on documents, bitmaps and sprites made directly in memory.
 */
#include "sdk/anim/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace AnimSDK;
using Engine::CArchive;
using Engine::CMemoryFile;
using EngineTest::ThrownMessage;

namespace {

// A document whose packs are raw images: i32 width, i32 height, then RGBA
// words; an alpha pack is one byte per pixel.
class CRawSprFile : public CSprFile
{
public:
    // For a colour pack width and height are results; for an alpha pack they are inputs, and
    // pixels must already hold that many entries.
    bool DecodePack(const uint8_t* data, int32_t size, bool alphaOnly, int32_t& width, int32_t& height,
                    std::vector<uint32_t>& pixels) override
    {
        if (alphaOnly) {
            if (size != width * height)
                return false;
            // Only the top byte is replaced: alpha 30 turns 0xFF00FF00 into 0x1E00FF00.
            for (int32_t i = 0; i < size; ++i)
                pixels[size_t(i)] = (pixels[size_t(i)] & 0x00FFFFFFu) | (uint32_t(data[i]) << 24);
            return true;
        }
        // The two size words take 8 bytes, so anything shorter is refused before they are copied
        // out.
        if (size < 8)
            return false;
        std::memcpy(&width, data, 4);
        std::memcpy(&height, data + 4, 4);
        // The size must match exactly: a 4 x 1 image needs 4 x 1 x 4 = 16 bytes after the header,
        // 24 in all.
        if (width < 0 || height < 0 || int64_t(width) * height * 4 != size - 8)
            return false;
        pixels.resize(size_t(width) * size_t(height));
        std::memcpy(pixels.data(), data + 8, pixels.size() * 4);
        return true;
    }
};

// Builds the colour pack that CRawSprFile::DecodePack accepts, all of one colour. A 2 x 2 image
// gives 8 + 16 = 24 bytes.
std::vector<uint8_t> RawPack(int32_t width, int32_t height, uint32_t color)
{
    std::vector<uint8_t> pack(8 + size_t(width) * size_t(height) * 4);
    std::memcpy(pack.data(), &width, 4);
    std::memcpy(pack.data() + 4, &height, 4);
    for (size_t i = 8; i < pack.size(); i += 4)
        std::memcpy(&pack[i], &color, 4);
    return pack;
}

// Two profiles, two bitmaps (the second with an alpha pack), and a sprite
// with two frames, the second of two pieces.
void FillSample(CSprFile& doc)
{
    // A new document already holds one profile, so this is the second and gets id 1002.
    CSprProfile* second = doc.AddProfile();
    second->m_name = "hard";
    second->m_colorPackType = CSprProfile::PackDds;
    second->m_alphaBits = 4;
    // Zero is the telling value here: it must be stored as 1, since a stored 0 would come back as
    // 128.
    second->m_alphaThreshold = 0;
    // These differ from the defaults (true, 1 and 0), so a field lost on the way would show up
    // after the read.
    second->m_flag2 = false;
    second->m_colorDither = 0;
    second->m_alphaDither = 2;
    CAnimBitmap* a = doc.AddBitmap();
    a->m_profile = doc.m_profiles[0].get();
    a->m_colorPack = RawPack(2, 2, 0xFF0000FFu);
    CAnimBitmap* b = doc.AddBitmap();
    b->m_profile = second;
    b->m_colorPack = RawPack(4, 1, 0xFF00FF00u);
    b->m_alphaPack = {10, 20, 30, 40};
    CSprAnimation* walk = doc.AddSprite("walk");
    walk->m_frameRate = 12.5f;
    walk->m_loopCount = 3;
    walk->m_pingPong = true;
    walk->m_flags = CSprAnimation::kDiscardImage | CSprAnimation::kMipMaps;
    CSprAnimFrame* f0 = walk->AddFrame();
    f0->m_width = 2, f0->m_height = 2;
    CSprFrame& p0 = f0->AddPiece();
    p0.m_bitmap = 0, p0.m_right = 2, p0.m_bottom = 2;
    CSprAnimFrame* f1 = walk->AddFrame();
    f1->m_width = 8, f1->m_height = 3;
    CSprFrame& p1 = f1->AddPiece();
    p1.m_bitmap = 1, p1.m_left = 1, p1.m_right = 3, p1.m_top = 0, p1.m_bottom = 1;
    p1.m_destLeft = 5, p1.m_destTop = 2;
    CSprFrame& p2 = f1->AddPiece();
    // The document has only two bitmaps, so index 7 points at none. Reading accepts that; the
    // texture coordinates of this piece come out as 0.
    p2.m_bitmap = 7, p2.m_right = 1, p2.m_bottom = 1;
    // A frame without pieces covers the zero count in the piece list.
    doc.AddSprite("idle")->AddFrame();
}

// The bytes are copied out because the memory file ends with this function.
std::vector<uint8_t> Store(CSprFile& doc)
{
    CMemoryFile file;
    CArchive ar(file, true);
    doc.Serialize(ar);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// The archive starts at the first byte, where Serialize expects the magic. An exception from the
// reader passes through to the test.
void Load(CSprFile& doc, const std::vector<uint8_t>& bytes)
{
    CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    CArchive ar(file, false);
    doc.Serialize(ar);
}

// Gives each test its own copy, which it may overwrite or cut.
std::vector<uint8_t> SampleBytes()
{
    CRawSprFile doc;
    FillSample(doc);
    return Store(doc);
}

// Hand-built files in the older forms the writer no longer makes.
class CBytes
{
public:
    // Values go in with the host's byte order and without padding, so a chain of calls spells out
    // the file's layout field by field.
    CBytes& U32(uint32_t v) { return Raw(&v, 4); }
    CBytes& I32(int32_t v) { return Raw(&v, 4); }
    CBytes& U16(uint16_t v) { return Raw(&v, 2); }
    CBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // The size stays 0 in the hand-built files except for the skipped chunk in Head, where 3
    // counts its three filler bytes.
    CBytes& Chunk(uint32_t id, uint32_t version, uint32_t size = 0) { return U32(id).U32(version).U32(size); }
    CBytes& Str(const char* s)
    {
        Byte(uint8_t(std::strlen(s))); // short strings: a length byte
        return Raw(s, std::strlen(s));
    }
    // Magic, version, an empty skipped chunk, the sprite chunk and the body.
    CBytes& Head(uint32_t spriteVersion, uint32_t bodyVersion)
    {
        // The document version 0x1010 is below the current one and must still be read. The sprite
        // and body versions are the ones that choose the record forms, so the caller passes them.
        return U32(CSprFile::kMagic)
            .U32(0x1010)
            .Chunk(1, 1, 3)
            .Byte(0)
            .Byte(0)
            .Byte(0)
            .Chunk(CSprFile::kSprChunkId, spriteVersion)
            .Chunk(CSprFile::kBodyChunkId, bodyVersion);
    }
    // Every other method ends up here, and the returned reference is what lets the calls be
    // chained.
    CBytes& Raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

} // namespace

TEST(SprFile, WrittenDocumentReadsBackFieldByField)
{
    CRawSprFile doc;
    Load(doc, SampleBytes());

    ASSERT_EQ(doc.m_profiles.size(), 2u);
    EXPECT_EQ(doc.m_profiles[0]->m_name, "default profile");
    const CSprProfile& hard = *doc.m_profiles[1];
    // The current record form stores no id, so the reader hands out the next one: 1001 for the
    // first profile, 1002 for this.
    EXPECT_EQ(hard.m_id, 1002);
    EXPECT_EQ(hard.m_name, "hard");
    EXPECT_EQ(hard.m_colorPackType, CSprProfile::PackDds);
    EXPECT_EQ(hard.m_alphaThreshold, 0);
    EXPECT_FALSE(hard.m_flag2);
    EXPECT_EQ(hard.m_colorDither, 0);
    EXPECT_EQ(hard.m_alphaDither, 2);
    EXPECT_EQ(hard.m_alphaBits, 4);

    ASSERT_EQ(doc.GetBitmapCount(), 2);
    const CAnimBitmap& b = *doc.GetBitmap(1);
    EXPECT_EQ(b.m_profile, &hard);
    // 8 bytes of size words and four pixels of 4 bytes each.
    EXPECT_EQ(b.m_ImagePackSize, 8 + 16);
    EXPECT_EQ(b.m_alphaPackSize, 4);
    // Loading records only where the packs lie. The alpha pack begins 4 bytes after the end of the
    // colour pack.
    EXPECT_EQ(b.m_alphaPackOffset, b.m_imagePackOffset + b.m_ImagePackSize + 4);
    EXPECT_EQ(doc.GetBitmap(0)->m_alphaPackSize, 0);

    ASSERT_EQ(doc.m_sprites.size(), 2u);
    const CSprAnimation& walk = *doc.m_sprites[0];
    EXPECT_EQ(walk.m_name, "walk");
    EXPECT_FLOAT_EQ(walk.m_frameRate, 12.5f);
    EXPECT_EQ(walk.m_loopCount, 3);
    EXPECT_TRUE(walk.m_pingPong);
    EXPECT_FALSE(walk.m_reverse);
    EXPECT_TRUE(walk.IsDiscardImage() && walk.IsMipMaps());
    ASSERT_EQ(walk.GetFrameCount(), 2);
    const CSprAnimFrame& f1 = *walk.m_frames[1];
    EXPECT_EQ(f1.m_width, 8);
    EXPECT_EQ(f1.m_height, 3);
    ASSERT_EQ(f1.m_pieces.size(), 2u);
    const CSprFrame& p = f1.m_pieces[0];
    EXPECT_EQ(p.m_bitmap, 1);
    EXPECT_EQ(p.m_left, 1);
    EXPECT_EQ(p.m_right, 3);
    EXPECT_EQ(p.m_bottom, 1);
    EXPECT_EQ(p.m_destLeft, 5);
    EXPECT_EQ(p.m_destTop, 2);
    // The far corner is not in the file but derived from the source rectangle: 5 + (3 - 1) = 7
    // across and 2 + (1 - 0) = 3 down.
    EXPECT_EQ(p.m_destRight, 7);
    EXPECT_EQ(p.m_destBottom, 3);
    EXPECT_EQ(doc.m_sprites[1]->m_name, "idle");
}

TEST(SprFile, HeaderAndRecordErrorsName)
{
    const std::vector<uint8_t> good = SampleBytes();
    // Offsets in the written file: magic 0, version 4, skipped chunk 8 (its
    // body: the empty name, one byte), sprite chunk 21, body chunk 33,
    // profiles 45, the first profile record 61.
    struct SCase
    {
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {0, 0x6D696E62, ".spr File ID is Wrong"},
        {4, 0x1018, ".spr File Version does not Supported"},
        {4, 0xFFFFFFFF, ".spr File Version does not Supported"},
        {21, 0x00727074, ".spr SPR Part of File ID is Wrong"},
        {33, 0x1414, "SPR File ID is Wrong"},
        {61, 0x1002, "File Format not Supported"},
    };
    // One field is overwritten at a time in a fresh copy, so the message can only come from that
    // field. The offsets add up from the layout: 8 + 12 + 1 = 21, two more 12-byte headers lead to
    // 45, and the profile chunk's header and count to 61.
    for (const SCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        CRawSprFile doc;
        EXPECT_EQ(ThrownMessage([&] { Load(doc, bytes); }), c.message) << c.offset;
    }
    std::vector<uint8_t> bytes = good;
    // The highest version still accepted; the table above shows that 0x1018, one more, is refused.
    const uint32_t accepted = 0x1017;
    std::memcpy(&bytes[4], &accepted, 4);
    CRawSprFile doc;
    EXPECT_NO_THROW(Load(doc, bytes));
}

TEST(SprFile, EveryTruncationAndCorruptCountFailsCleanly)
{
    const std::vector<uint8_t> good = SampleBytes();
    // Covers every proper prefix, the empty file included. The full length is left out because it
    // must load.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        CRawSprFile doc;
        EXPECT_THROW(Load(doc, cut), Engine::CException) << n;
    }
    // Every 32-bit field set to a huge or negative count: a clean error or
    // a document, never an allocation of the stored size.
    for (size_t at = 0; at + 4 <= good.size(); at += 4) {
        // As signed numbers these are the largest, the smallest and -1, which tests both the upper
        // limit and the sign check.
        for (uint32_t value : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            std::vector<uint8_t> bytes = good;
            std::memcpy(&bytes[at], &value, 4);
            CRawSprFile doc;
            // Loading may succeed, as many words are plain values and not counts. Any exception
            // other than CException, such as a failed allocation, escapes and fails the test.
            try {
                Load(doc, bytes);
            } catch (const Engine::CException&) {}
        }
    }
}

TEST(SprFile, OldBodyHasTwoProfilesAndBitmapsOnTheFirst)
{
    CBytes f;
    // Body version 0x1001 has no profile chunk: the bitmap count follows the body header at once,
    // and a bitmap record names no profile.
    f.Head(0x1017, 0x1001).I32(1).I32(0).I32(0).I32(6); // one bitmap, no packs, alpha bits 6
    f.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(0);
    CRawSprFile doc;
    Load(doc, f.bytes);
    ASSERT_EQ(doc.m_profiles.size(), 2u);
    EXPECT_EQ(doc.m_profiles[0]->m_name, "default profile");
    EXPECT_TRUE(doc.m_profiles[1]->m_name.IsEmpty());
    EXPECT_EQ(doc.GetBitmap(0)->m_profile, doc.m_profiles[0].get());
    // The alpha bits stored with a bitmap end up in its profile, replacing the default 8.
    EXPECT_EQ(doc.m_profiles[0]->m_alphaBits, 6);
}

TEST(SprFile, ProfileRecordForms)
{
    struct SCase
    {
        uint16_t storedThreshold;
        int32_t packType;
        uint16_t threshold;
        int32_t readPackType;
    } cases[] = {{0, 12, 128, 10}, {1, 6, 0, 6}, {201, 14, 200, 10}, {5, 15, 4, 15}};
    // The cases pair a threshold with a pack type. Stored thresholds 0, 1, 201 and 5 read as 128,
    // 0, 200 and 4; pack types 12 and 14 become 10, while 6 and 15, outside the range 11 to 14,
    // stay.
    for (const SCase& c : cases) {
        CBytes f;
        f.Head(0x1017, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(1);
        // Version 0x1016 is the first with the flag word but still lacks the name, the dither
        // fields and the reserved word, so none of these may appear in the bytes.
        f.Chunk(CSprProfile::kChunkId, 0x1016).I32(1).I32(2).I32(c.packType).I32(0).I32(75).I32(75).I32(0);
        // Bit 2 clears m_flag2, since it is stored inverted, and bit 4 sets m_flag3.
        f.U16(8).U16(c.storedThreshold).Byte(1).I32(2 | 4);
        f.I32(0).Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(0);
        CRawSprFile doc;
        Load(doc, f.bytes);
        const CSprProfile& p = *doc.m_profiles[0];
        EXPECT_EQ(p.m_alphaThreshold, c.threshold);
        EXPECT_EQ(p.m_colorPackType, c.readPackType);
        EXPECT_EQ(p.m_name, "default profile") << "names are stored from record version 0x1017";
        EXPECT_FALSE(p.m_flag2);
        EXPECT_TRUE(p.m_flag3);
        EXPECT_TRUE(p.m_optionFlag);
    }
    // The oldest form: id, second size, first size, alpha bits, pack types.
    CBytes f;
    f.Head(0x1017, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(2);
    // The sizes are unequal so that a swap would be noticed: 256 is the second size, 128 the
    // first. Pack type 13 checks that the old form is mapped to 10 too.
    f.Chunk(CSprProfile::kOldChunkId, 1).I32(77).I32(256).I32(128).I32(1).I32(13).I32(0);
    f.Chunk(CSprProfile::kOldChunkId, 1).I32(78).I32(0).I32(0).I32(8).I32(3).I32(7);
    f.I32(1).I32(78).I32(0).I32(0).I32(4); // a bitmap on the second profile
    f.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(0);
    CRawSprFile doc;
    Load(doc, f.bytes);
    ASSERT_EQ(doc.m_profiles.size(), 2u);
    EXPECT_EQ(doc.m_profiles[0]->m_id, 77);
    EXPECT_EQ(doc.m_profiles[0]->m_size1, 128);
    EXPECT_EQ(doc.m_profiles[0]->m_size2, 256);
    EXPECT_EQ(doc.m_profiles[0]->m_colorPackType, 10);
    EXPECT_EQ(doc.GetBitmap(0)->m_profile, doc.m_profiles[1].get());
    // The bitmap's 4 has replaced the 8 that the profile record itself held.
    EXPECT_EQ(doc.m_profiles[1]->m_alphaBits, 4);
}

TEST(SprFile, ProfileIdsAfterTheLargestAreRefused)
{
    // Two profile records: the first of the oldest form, which carries its
    // id; the second of that form too (its own id), or of today's, which
    // takes the id after the largest held. None is left after INT32_MAX.
    struct SCase
    {
        int32_t firstId;
        bool secondOld;
        const char* error; // null: read, the second profile with secondId
        int32_t secondId;
    } cases[] = {
        {INT32_MAX, false,
         "AnimSDK::CSprFile::AddProfile() : FAILED : profile 2 needs an id after 2147483647, the largest a profile "
         "can have",
         0},
        {INT32_MAX, true, nullptr, 5},
        {INT32_MAX - 1, false, nullptr, INT32_MAX},
        {INT32_MIN, false, nullptr, 1001},
        {77, false, nullptr, 1001},
        {1500, false, nullptr, 1501},
    };
    // Ids below 1001 do not pull the next one down: after 77 or INT32_MIN comes 1001, but after
    // 1500 comes 1501. An old second record brings its own id 5, so it loads even when the first
    // holds INT32_MAX.
    for (const SCase& c : cases) {
        CBytes f;
        f.Head(0x1017, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(2);
        f.Chunk(CSprProfile::kOldChunkId, 1).I32(c.firstId).I32(0).I32(0).I32(8).I32(3).I32(7);
        if (c.secondOld)
            f.Chunk(CSprProfile::kOldChunkId, 1).I32(5).I32(0).I32(0).I32(8).I32(3).I32(7);
        else
            f.Chunk(CSprProfile::kChunkId, 0x1016)
                .I32(1)
                .I32(2)
                .I32(6)
                .I32(0)
                .I32(75)
                .I32(75)
                .I32(0)
                .U16(8)
                .U16(0)
                .Byte(0)
                .I32(0);
        f.I32(0).Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(0);
        CRawSprFile doc;
        // ThrownMessage gives "(nothing thrown)" when loading succeeds, which the check further
        // down relies on.
        const std::string error = ThrownMessage([&] { Load(doc, f.bytes); });
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.firstId;
            // After a failed load there are no finished profiles to compare.
            continue;
        }
        ASSERT_EQ(error, "(nothing thrown)") << c.firstId;
        ASSERT_EQ(doc.m_profiles.size(), 2u);
        EXPECT_EQ(doc.m_profiles[0]->m_id, c.firstId);
        EXPECT_EQ(doc.m_profiles[1]->m_id, c.secondId) << c.firstId;
    }
    // A document made in memory meets the same end.
    CSprFile doc;
    doc.m_profiles[0]->m_id = INT32_MAX;
    EXPECT_EQ(ThrownMessage([&] { doc.AddProfile(); }),
              "AnimSDK::CSprFile::AddProfile() : FAILED : profile 2 needs an id after 2147483647, the largest a "
              "profile can have");
    // The id is refused before the list changes, so the document keeps its single profile.
    EXPECT_EQ(doc.m_profiles.size(), 1u);
}

TEST(SprFile, BitmapWithUnknownProfileTakesTheFirstLogged)
{
    // The capture must exist before Load, which is where the line is logged.
    EngineTest::CLogCapture log;
    CBytes f;
    f.Head(0x1017, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0);
    // One bitmap naming profile 4242, without packs, with alpha bits 3. Those bits go to the
    // profile taken in its place.
    f.I32(1).I32(4242).I32(0).I32(0).I32(3);
    f.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(0);
    CRawSprFile doc;
    Load(doc, f.bytes);
    EXPECT_EQ(doc.GetBitmap(0)->m_profile, doc.m_profiles[0].get());
    EXPECT_EQ(doc.m_profiles[0]->m_alphaBits, 3);
    EXPECT_EQ(log.Count("AnimSDK::CSprFile::Serialize() : bitmap 0 names no profile 4242, the first profile is taken"),
              1);
}

TEST(SprFile, GridFrameLaysPiecesOutRowByRow)
{
    // Sprite version 0x1015: no sprite or frame chunks, frames in grid form.
    CBytes f;
    f.Head(0x1015, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
    f.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(2);
    for (int s = 0; s < 2; ++s) { // two sprites stored with the same empty name
        f.Str("").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
        // Width, height, two columns, two rows, then the word the grid reader drops.
        f.I32(30).I32(10).I32(2).I32(2).I32(0);
        for (int row = 0; row < 2; ++row) {
            // Each cell is bitmap, top, left, bottom, right, so the last two numbers are height
            // and width.
            f.I32(0).I32(0).I32(0).I32(5).I32(10); // 10 x 5
            f.I32(0).I32(0).I32(0).I32(5).I32(20); // 20 x 5
        }
    }
    CRawSprFile doc;
    Load(doc, f.bytes);
    // The reader must append without looking at names: AddSprite would return null for the second
    // empty name.
    ASSERT_EQ(doc.m_sprites.size(), 2u) << "every record gets a sprite of its own";
    const CSprAnimFrame& frame = *doc.m_sprites[1]->m_frames[0];
    EXPECT_FLOAT_EQ(doc.m_sprites[1]->m_frameRate, 10.0f);
    ASSERT_EQ(frame.m_pieces.size(), 4u);
    // Across, the second cell starts at the first one's width, 10. Down, the second row starts at
    // the height of the last cell above it, 5.
    const int expected[4][2] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.m_pieces[size_t(i)].m_destLeft, expected[i][0]) << i;
        EXPECT_EQ(frame.m_pieces[size_t(i)].m_destTop, expected[i][1]) << i;
    }
}

TEST(SprFile, GridRowsWithoutColumnsMakeAnEmptyFrame)
{
    // Older files hold frames of rows without columns. Two billion of them
    // are read at once: the reader walks no empty row, only the next
    // sprite's one. The sprite after it reads from where the grid ends.
    const int32_t cases[][2] = {{0, INT32_MAX}, {0, 1}, {0, 0}, {1, 0}};
    // With no columns the reader leaves before it looks at the rows. The pair {1, 0} takes the
    // other path: its cell count is 0 and the row loop does not run.
    for (const auto& [columns, rows] : cases) {
        CBytes f;
        f.Head(0x1015, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
        f.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(2);
        f.Str("").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
        f.I32(30).I32(10).I32(columns).I32(rows).I32(0);
        f.Str("next").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
        // A 1 x 1 grid whose only cell is 4 wide and 5 high. Reading it correctly proves that the
        // empty grid consumed exactly its five words.
        f.I32(4).I32(5).I32(1).I32(1).I32(0).I32(0).I32(0).I32(0).I32(5).I32(4);
        CRawSprFile doc;
        EXPECT_EQ(ThrownMessage([&] { Load(doc, f.bytes); }), "(nothing thrown)") << columns << " x " << rows;
        ASSERT_EQ(doc.m_sprites.size(), 2u) << columns << " x " << rows;
        const CSprAnimFrame& empty = *doc.m_sprites[0]->m_frames[0];
        EXPECT_TRUE(empty.m_pieces.empty()) << columns << " x " << rows;
        EXPECT_EQ(empty.m_width, 30);
        EXPECT_EQ(doc.m_sprites[1]->m_name, "next");
        ASSERT_EQ(doc.m_sprites[1]->m_frames[0]->m_pieces.size(), 1u) << columns << " x " << rows;
        EXPECT_EQ(doc.m_sprites[1]->m_frames[0]->m_pieces[0].m_right, 4);
        // The single row belongs to the second sprite; walking the empty rows would raise the
        // count to as much as 2147483648.
        EXPECT_EQ(doc.m_gridRowsRead, 1u) << columns << " x " << rows;
    }
}

TEST(SprFile, LibraryImageLoaderAndTextureCoords)
{
    EngineTest::CLogCapture log;
    std::vector<uint8_t> bytes = SampleBytes();
    CRawSprFile doc;
    Load(doc, bytes);
    CMemoryFile stream(bytes.data(), int32_t(bytes.size()));

    CAnimBitmap& b = *doc.GetBitmap(1);
    // The stream must hold the same bytes the document was read from, because the bitmap finds its
    // packs by the recorded offsets.
    b.LoadImageFromSprFile(stream);
    ASSERT_EQ(b.m_width, 4);
    ASSERT_EQ(b.m_height, 1);
    // Pixel 2 takes the third alpha byte, 30, which is 0x1E; the green below it is unchanged.
    EXPECT_EQ(b.m_pixels[2], 0x1E00FF00u) << "alpha from the alpha pack";

    float uv[4];
    doc.m_sprites[0]->m_frames[1]->m_pieces[0].GetTextureCoords(uv);
    // The piece spans pixels 1 to 3 of a bitmap 4 wide, hence 1 / 4 and 3 / 4. Its bottom edge, 1
    // of 1, gives 1.0.
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[2], 0.75f);
    EXPECT_FLOAT_EQ(uv[3], 1.0f);
    doc.m_sprites[0]->m_frames[1]->m_pieces[1].GetTextureCoords(uv); // bitmap 7 does not exist
    EXPECT_EQ(uv[0] + uv[1] + uv[2] + uv[3], 0.0f);

    // A damaged alpha pack keeps the colour image.
    b.m_alphaPackSize = 3;
    b.LoadImageFromSprFile(stream);
    // Three alpha bytes do not match four pixels, so the decoder refuses them. The colour pack was
    // decoded anew, which is why the alpha is 0xFF again and not 0x1E.
    EXPECT_EQ(b.m_pixels[2], 0xFF00FF00u);
    EXPECT_EQ(log.Count("AnimSDK::CAnimBitmap::LoadImageFromSprFile - alpha pack not loaded, the colour image is kept"),
              1);

    // Zero is refused with the same message as a negative size, before any decoding.
    b.m_ImagePackSize = 0;
    EXPECT_EQ(ThrownMessage([&] { b.LoadImageFromSprFile(stream); }),
              "AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0");
    // Nine bytes leave one after the size words, where a 4 x 1 image needs 16.
    b.m_ImagePackSize = 9; // not a whole image
    EXPECT_EQ(ThrownMessage([&] { b.LoadImageFromSprFile(stream); }),
              "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
    // The pack starts well inside the file, so a length equal to the whole file must run over its
    // end.
    b.m_ImagePackSize = int32_t(bytes.size()); // past the end
    EXPECT_EQ(ThrownMessage([&] { b.LoadImageFromSprFile(stream); }),
              "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
}

TEST(SprFile, CreateRefusesSizesItCannotHold)
{
    CAnimBitmap b(nullptr);
    b.Create(3, 2);
    EXPECT_EQ(b.m_pixels.size(), 6u);
    // The message gives the byte count: -1 x 2 x 4 = -8.
    EXPECT_EQ(ThrownMessage([&] { b.Create(-1, 2); }), "CAnimBitmap::Create() : Can't allocate -8 bytes!");
    // 65536 x 65536 pixels of 4 bytes make 17179869184, beyond a 32-bit size, and the message then
    // shows -1.
    EXPECT_EQ(ThrownMessage([&] { b.Create(1 << 16, 1 << 16); }), "CAnimBitmap::Create() : Can't allocate -1 bytes!");
    EXPECT_EQ(b.m_width, 3) << "a failed create keeps the old image";
}

TEST(SprFile, AddSpriteRefusesATakenName)
{
    CSprFile doc;
    // The name is free at first and taken afterwards. The second call must return null and add
    // nothing.
    EXPECT_NE(doc.AddSprite("a"), nullptr);
    EXPECT_EQ(doc.AddSprite("a"), nullptr);
    EXPECT_EQ(doc.m_sprites.size(), 1u);
}

TEST(SprFile, PieceRectanglesThatWouldWrapAreRefused)
{
    // Piece-list form (one sprite, one frame, one piece: bitmap, top, left,
    // bottom, right, x, y) and grid form (one cell at the origin).
    struct SCase
    {
        int32_t top, left, bottom, right, x, y;
        bool loads;
    } cases[] = {
        {0, 0, 5, 10, 0, 0, true},
        {0, 0, 5, INT32_MAX, 0, 0, true},
        {INT32_MIN, 0, -1, 0, 0, 0, true},
        {0, -2, 5, INT32_MAX, 0, 0, false},
        {0, 1, 5, INT32_MIN, 0, 0, false},
        {INT32_MIN, 0, 1, 0, 0, 0, false},
        {INT32_MAX, 0, -2, 0, 0, 0, false},
        {0, 0, 5, 10, INT32_MAX - 5, 0, false},
        {0, 0, 5, 10, 0, INT32_MAX - 4, false},
    };
    // The loading cases sit exactly on the limit: a width or height of 2147483647. The refused
    // ones go past it, as -2 to INT32_MAX does with 2147483649, or below it, as 1 to INT32_MIN
    // does with -2147483649. The last two have small rectangles whose far edge overflows:
    // INT32_MAX - 5 + 10 and INT32_MAX - 4 + 5.
    for (const SCase& c : cases) {
        CBytes list;
        list.Head(0x1017, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
        list.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(1);
        list.Chunk(CSprAnimation::kChunkId, 1).Str("s").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
        // Frame version 2 selects the piece list. The bitmap index -1 names no bitmap, so the file
        // needs none.
        list.Chunk(CSprAnimFrame::kChunkId, 2)
            .I32(10)
            .I32(5)
            .I32(1)
            .I32(-1)
            .I32(c.top)
            .I32(c.left)
            .I32(c.bottom)
            .I32(c.right);
        list.I32(c.x).I32(c.y);
        CRawSprFile listDoc;
        const std::string listError = ThrownMessage([&] { Load(listDoc, list.bytes); });
        if (c.loads) {
            EXPECT_EQ(listError, "(nothing thrown)") << c.left << "," << c.right;
        } else {
            EXPECT_NE(listError.find("piece rectangle"), std::string::npos)
                << c.left << "," << c.right << " " << listError;
        }
        if (c.x != 0 || c.y != 0)
            continue; // a grid places its cells itself
        CBytes grid;
        grid.Head(0x1015, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
        grid.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(1);
        grid.Str("").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
        grid.I32(10).I32(5).I32(1).I32(1).I32(0).I32(-1).I32(c.top).I32(c.left).I32(c.bottom).I32(c.right);
        CRawSprFile gridDoc;
        const std::string gridError = ThrownMessage([&] { Load(gridDoc, grid.bytes); });
        // The same rectangle at the origin must be accepted or refused alike in both forms.
        EXPECT_EQ(gridError == "(nothing thrown)", c.loads) << c.left << "," << c.right << " " << gridError;
    }
    // Grid cells side by side whose widths add up past the largest position.
    CBytes wide;
    wide.Head(0x1015, 0x1002).Chunk(CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
    wide.Chunk(CSprFile::kSpritesChunkId, 0x1001).I32(1);
    wide.Str("").U32(0x41200000).I32(0).Byte(0).Byte(0).I32(0).I32(1);
    wide.I32(10).I32(5).I32(3).I32(1).I32(0);
    // Each cell is 1073741823 wide. The second ends at 2147483646 and still fits; the third would
    // end at 3221225469 and must be refused, although every rectangle is valid by itself.
    for (int i = 0; i < 3; ++i)
        wide.I32(-1).I32(0).I32(0).I32(1).I32(INT32_MAX / 2);
    CRawSprFile wideDoc;
    EXPECT_NE(ThrownMessage([&] { Load(wideDoc, wide.bytes); }).find("piece rectangle"), std::string::npos);
}
