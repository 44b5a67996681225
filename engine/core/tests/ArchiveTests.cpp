/*
 * Checks the byte format that CArchive writes and reads, using a CMemoryFile as the stream behind
 * it. The usual path is to write through an archive opened with true, compare the raw bytes, seek
 * the file to the start and read back through a second archive opened with false. Both archives
 * share the file's one position, so that seek must come between them. Failure cases run inside a
 * helper that turns the thrown exception into text, because the exact wording and byte counts are
 * part of what is tested.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::CAbstractFile;
using Engine::CArchive;
using Engine::CMemoryFile;
using Engine::CString;

namespace {

// Copies by file size and not by current position, so it can be called straight after writing
// without a seek and leaves the position alone.
std::vector<uint8_t> Bytes(CMemoryFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// The message of the CException the call throws, or "" when none.
template <class F> std::string ThrownBy(F&& call)
{
    // An exception of another type is not caught here and fails the running test.
    try {
        call();
    } catch (const Engine::CException& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Archive, StringLengthPrefixes)
{
    const struct
    {
        // A length below 255 takes one byte. From 255 the byte 0xFF comes first, then 16 bits;
        // from 65534 the 16 bits are 0xFFFF and 32 bits follow. 70000 is 0x00011170, stored as 70
        // 11 01 00. The cases sit on both sides of each switch.
        int length;
        std::vector<uint8_t> prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const std::string text(size_t(c.length), 'k');
        CMemoryFile file;
        // The temporary archive is gone at the end of this statement, while the file lives on and
        // keeps the bytes.
        CArchive(file, true) << CString(text.c_str());
        const std::vector<uint8_t> bytes = Bytes(file);
        // Must stop the test on a mismatch: the next line takes prefix-many bytes from the front
        // and would run past the end of a shorter vector.
        ASSERT_EQ(bytes.size(), c.prefix.size() + size_t(c.length)) << c.length;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(c.prefix.size())), c.prefix) << c.length;
        file.Seek(0, CAbstractFile::kFromStart);
        CArchive in(file, false);
        const CString back = in.ReadString();
        EXPECT_EQ(back.GetLength(), c.length);
        EXPECT_EQ(std::string(back.c_str()), text);
    }
}

TEST(Archive, SixteenBitFFFEAnnouncesA32BitLength)
{
    // After 0xFF the 16-bit word is 0xFFFE, low byte first, and the 32-bit length 3 follows. This
    // is why 65534 cannot be written as a plain 16-bit length: the reader would take it for this
    // marker.
    const uint8_t bytes[] = {0xFF, 0xFE, 0xFF, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
    CMemoryFile file(bytes, sizeof(bytes));
    CArchive in(file, false);
    EXPECT_EQ(in.ReadString(), "abc");
}

TEST(Archive, PrimitivesAreLittleEndianAndRoundTrip)
{
    CMemoryFile file;
    CArchive out(file, true);
    // The stream operator stores a bool as one byte, while WriteBool below takes four. 1.5f is
    // 0x3FC00000 and so ends in C0 3F; 0.25 is 0x3FD0000000000000 and ends in D0 3F. The sizes add
    // up to 34 bytes.
    out << int32_t(-2) << uint32_t(0x01020304) << int16_t(-3) << uint16_t(0xABCD) << uint8_t(0x7F) << true << 1.5f
        << 0.25;
    out.WriteBool(true);
    out.WriteInt32(7);
    const std::vector<uint8_t> expected = {
        0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFD, 0xFF, 0xCD, 0xAB, 0x7F, 0x01, 0x00, 0x00, 0xC0,
        0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(Bytes(file), expected);

    file.Seek(0, CAbstractFile::kFromStart);
    CArchive in(file, false);
    int32_t i32;
    uint32_t u32;
    int16_t i16;
    uint16_t u16;
    uint8_t u8;
    bool b;
    float f;
    double d;
    in >> i32 >> u32 >> i16 >> u16 >> u8 >> b >> f >> d;
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i16, -3);
    EXPECT_EQ(u16, 0xABCD);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadInt32(), 7);
}

TEST(Archive, AnyNonZeroBoolIsTrue)
{
    // The first two bytes are read one at a time, the last four as one 32-bit value whose set bit
    // lies outside the low byte, so a reader looking at that byte alone would wrongly give false.
    const uint8_t bytes[] = {0x02, 0x00, 0x00, 0x01, 0x00, 0x00};
    CMemoryFile file(bytes, sizeof(bytes));
    CArchive in(file, false);
    EXPECT_TRUE(in.ReadByteBool());
    EXPECT_FALSE(in.ReadByteBool());
    EXPECT_TRUE(in.ReadBool()); // 0x00000100
}

TEST(Archive, NestedChunksPatchTheirSizes)
{
    CMemoryFile file;
    CArchive out(file, true);
    out.BeginChunk(0xA1, 2);
    out << int32_t(1);
    // The 999 is a size given up front; the header read back below holds 3, so EndChunk overwrites
    // it with the real count.
    out.BeginChunk(0xB2, 3, 999);
    out << uint8_t(9) << uint16_t(8);
    out.EndChunk();
    EXPECT_EQ(out.GetChunkDepth(), 1);
    out.EndChunk();
    // Patching a size means going back to the header, so this makes sure EndChunk returns to the
    // end; otherwise the next write would land inside the chunk.
    EXPECT_EQ(file.Tell(), file.GetSize());
    EXPECT_EQ(file.GetSize(), 12 + 4 + 12 + 3);

    file.Seek(0, CAbstractFile::kFromStart);
    CArchive in(file, false);
    const CArchive::SChunkHeader outer = in.ReadChunkHeader();
    EXPECT_EQ(outer.id, 0xA1u);
    EXPECT_EQ(outer.version, 2u);
    // A chunk's size leaves out its own 12-byte header but counts nested headers: 4 for the
    // integer, 12 for the inner header and 3 for its data, 19 in total.
    EXPECT_EQ(outer.size, 4u + 12u + 3u);
    EXPECT_EQ(in.ReadInt32(), 1);
    CArchive::SChunkHeader inner;
    in.ReadChunkHeader(inner);
    EXPECT_EQ(inner.id, 0xB2u);
    EXPECT_EQ(inner.version, 3u);
    EXPECT_EQ(inner.size, 3u);
    // Reading a header does not open a chunk; the depth counts those begun for writing, so a
    // reader has no matching EndChunk call to make.
    EXPECT_EQ(in.GetChunkDepth(), 0);
}

TEST(Archive, ChunkMisuseThrows)
{
    CMemoryFile file;
    CArchive out(file, true);
    EXPECT_EQ(ThrownBy([&] { out.EndChunk(); }), "CArchive::EndChunk() : FAILED : No opened chunks were found");
    CArchive in(file, false);
    EXPECT_EQ(ThrownBy([&] { in.BeginChunk(1, 1); }),
              "CArchive::BeginChunk() : FAILED : File must be opened for writing");
    // The reading archive also has no open chunk, yet the message is about the mode, so the mode
    // is tested first.
    EXPECT_EQ(ThrownBy([&] { in.EndChunk(); }), "CArchive::EndChunk() : FAILED : File must be opened for writing");
}

TEST(Archive, ShortReadsThrowWithTheCounts)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    CMemoryFile file(bytes, sizeof(bytes));
    CArchive in(file, false);
    EXPECT_EQ(in.ReadInt32(), 0x04030201);
    // Six bytes less the first four leave two. The failed read still consumes them, which is why
    // the next one reports 0.
    EXPECT_EQ(ThrownBy([&] { in.ReadInt32(); }), "Archive serialization error: Cannot read 4 bytes, 2 readed");
    EXPECT_EQ(ThrownBy([&] { in.ReadByte(); }), "Archive serialization error: Cannot read 1 bytes, 0 readed");
    char raw[3];
    EXPECT_EQ(ThrownBy([&] { in.Read(raw, 3); }), "Archive serialization error: Cannot read 3 bytes, 0 readed");
}

TEST(Archive, HugeStringLengthsAreCheckedBeforeAllocating)
{
    // The lengths are 0xFFFFFFFF, 0x40000000, 0x2710 (10000) and 5, so each prefix form is
    // covered, and in each case fewer bytes follow than announced.
    const std::vector<std::vector<uint8_t>> inputs = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'},
        {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 'a'},
        {0xFF, 0x10, 0x27, 'a', 'b', 'c'},
        {0x05, 'a', 'b'},
    };
    const char* messages[] = {
        "Archive serialization error: Cannot read 4294967295 bytes, 2 readed",
        "Archive serialization error: Cannot read 1073741824 bytes, 1 readed",
        "Archive serialization error: Cannot read 10000 bytes, 3 readed",
        "Archive serialization error: Cannot read 5 bytes, 2 readed",
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        CMemoryFile file(inputs[i].data(), int32_t(inputs[i].size()));
        CArchive in(file, false);
        CString target("kept");
        EXPECT_EQ(ThrownBy([&] { in >> target; }), messages[i]);
        // A failed read must leave the target string as it was, not emptied or half filled.
        EXPECT_EQ(target, "kept");
    }
}

TEST(Archive, ShortWritesThrow)
{
    char outside[2] = {};
    CMemoryFile full(outside, 2);
    // Seeking far past the two bytes is allowed. A 4-byte write from 2147483646 would end at
    // 2147483650, beyond what an int32_t position can hold, so the file takes nothing and the
    // archive reports 0.
    full.Seek(INT32_MAX - 1, CAbstractFile::kFromStart);
    CArchive out(full, true);
    EXPECT_EQ(ThrownBy([&] { out.WriteInt32(1); }), "Archive serialization error: Cannot write 4 bytes, 0 writed");
}

namespace Geometry {
struct SPair
{
    int32_t x, y;
};
// Both operators live in the namespace of SPair so that argument-dependent lookup finds them from
// inside Serialize, although they are declared after Archive.h is included.
inline CArchive& operator<<(CArchive& archive, const SPair& p)
{
    return archive << p.x << p.y;
}
inline CArchive& operator>>(CArchive& archive, SPair& p)
{
    return archive >> p.x >> p.y;
}
} // namespace Geometry

TEST(Archive, SerializePicksTheDirectionAlsoForValueTypesOfOtherHeaders)
{
    CMemoryFile file;
    Geometry::SPair p{3, -4};
    CString name("n");
    // Serialize writes or reads depending on how the archive was opened and returns the archive,
    // so calls can be chained. The same order of calls must be used in both directions.
    CArchive(file, true).Serialize(p).Serialize(name);
    file.Seek(0, CAbstractFile::kFromStart);
    Geometry::SPair q{};
    CString other;
    CArchive(file, false).Serialize(q).Serialize(other);
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, -4);
    EXPECT_EQ(other, "n");
    file.Seek(0, CAbstractFile::kFromStart);
    CArchive again(file, false);
    EXPECT_EQ(again.ReadValue<Geometry::SPair>().y, -4);
}
