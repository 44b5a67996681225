/*
 * Tests the stream classes that share the CAbstractFile interface: the growing memory file, the
 * window onto part of another stream, and the buffered file read from a mounted archive. Most
 * tests fill a stream with known bytes, move around in it and compare returned positions and data.
 * The classes differ in how they treat a seek out of range: a memory file refuses a negative
 * target and accepts one past its end, while a window clamps both.
 */
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/InFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/PakWriter.h"
#include "engine/core/tests/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Engine::CAbstractFile;
using Engine::CInFile;
using Engine::CMemoryFile;

namespace {

// Rewinds at the end, since writing leaves the position behind the last byte and a read from there
// would give nothing.
void Fill(CMemoryFile& file, const std::string& bytes)
{
    file.Write(bytes.data(), int32_t(bytes.size()));
    file.Seek(0, CAbstractFile::kFromStart);
}

// Cuts the string to the number of bytes actually read, so callers can ask for too much on purpose
// and see where the stream ends.
std::string Take(CAbstractFile& file, int32_t count)
{
    std::string bytes(size_t(count), '\0');
    bytes.resize(size_t(file.Read(bytes.data(), count)));
    return bytes;
}

} // namespace

TEST(MemoryFile, CapacityGrowsFrom128ByDoubling)
{
    CMemoryFile file;
    EXPECT_EQ(file.GetCapacity(), 0);
    const char byte = 'x';
    std::vector<int32_t> capacities;
    for (int i = 0; i < 600; ++i) {
        file.Write(&byte, 1);
        // Records a capacity only when it changes. The steps come at writes 1, 129, 257 and 513,
        // so 600 writes end at 1024.
        if (capacities.empty() || capacities.back() != file.GetCapacity())
            capacities.push_back(file.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{128, 256, 512, 1024}));
    EXPECT_EQ(file.GetSize(), 600);
}

TEST(MemoryFile, LoadedFromAStreamRoundsCapacityUpFrom16)
{
    CMemoryFile source;
    Fill(source, std::string(17, 'q'));
    CMemoryFile copy(&source, source.GetSize());
    // 16 is too small for 17 bytes and is doubled once.
    EXPECT_EQ(copy.GetCapacity(), 32);
    EXPECT_EQ(copy.GetSize(), 17);
    EXPECT_EQ(Take(copy, 100), std::string(17, 'q'));
    // A stream that gives fewer bytes than asked: the size is what came.
    CMemoryFile shortSource;
    Fill(shortSource, "abc");
    CMemoryFile partial(&shortSource, 10);
    EXPECT_EQ(partial.GetSize(), 3);
}

TEST(MemoryFile, SeekReadAndWriteAtTheEdges)
{
    CMemoryFile file;
    Fill(file, "0123456789");
    EXPECT_EQ(file.Seek(5, CAbstractFile::kFromEnd), 10); // the end, not past it
    EXPECT_EQ(file.Seek(-1, CAbstractFile::kFromStart), -1);
    // A refused seek returns -1 and leaves the position at 10.
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Seek(-20, CAbstractFile::kFromCurrent), -1);
    EXPECT_EQ(file.Seek(14, CAbstractFile::kFromStart), 14);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0); // past the end
    // Written at 14, so the read past the end did not move the position, and the size becomes 16.
    EXPECT_EQ(file.Write("xy", 2), 2); // the gap 10..13 becomes zeros
    EXPECT_EQ(file.GetSize(), 16);
    file.Seek(8, CAbstractFile::kFromStart);
    // The length 8 is given explicitly because the text contains zero bytes, at which a plain
    // literal would end.
    EXPECT_EQ(Take(file, 20), std::string("89\0\0\0\0xy", 8));
    file.Close();
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetCapacity(), 0);
    EXPECT_EQ(file.GetBuffer(), nullptr);
}

TEST(MemoryFile, ViewIsNeverWrittenThrough)
{
    char outside[] = "abcdef";
    CMemoryFile view(outside, 6);
    // Built from a pointer and a size, the file uses the caller's memory without owning it until
    // the first write.
    EXPECT_FALSE(view.OwnsBuffer());
    EXPECT_EQ(Take(view, 3), "abc");
    view.Seek(1, CAbstractFile::kFromStart);
    EXPECT_EQ(view.Write("XY", 2), 2);
    EXPECT_STREQ(outside, "abcdef");
    // The write made the file take its own copy first, with the untouched bytes carried over: 'a'
    // before the new "XY" and "def" after it.
    EXPECT_TRUE(view.OwnsBuffer());
    view.Seek(0, CAbstractFile::kFromStart);
    EXPECT_EQ(Take(view, 10), "aXYdef");
}

TEST(InFile, WindowClampsReadsAndSeeks)
{
    CMemoryFile stream;
    Fill(stream, "0123456789");
    // The arguments are size, then start: four bytes from offset 3, which are "3456". Positions in
    // the window count from its own start.
    CInFile window(&stream, 4, 3);
    EXPECT_EQ(window.GetSize(), 4);
    EXPECT_EQ(window.Tell(), 0);
    EXPECT_EQ(Take(window, 10), "3456");
    EXPECT_EQ(window.Read(nullptr, 1), 0);
    EXPECT_EQ(window.Seek(-5, CAbstractFile::kFromStart), 0);
    EXPECT_EQ(Take(window, 1), "3");
    // From position 1 this would be 100; it stops at the window's end, 4.
    EXPECT_EQ(window.Seek(99, CAbstractFile::kFromCurrent), 4);
    EXPECT_EQ(window.Seek(-2, CAbstractFile::kFromEnd), 4); // offset ignored
    EXPECT_EQ(window.Skip(-3), 1);
    EXPECT_EQ(Take(window, 2), "45");
    // A size of -1 means everything from the start offset on: 10 - 6 gives 4 bytes.
    CInFile rest(&stream, -1, 6);
    EXPECT_EQ(rest.GetSize(), 4);
    EXPECT_EQ(Take(rest, 10), "6789");
}

TEST(InFile, WindowsThatDoNotFitThrow)
{
    CMemoryFile stream;
    Fill(stream, "0123456789");
    const struct
    {
        // The message compares the bytes left after start with the size asked for: start 8 leaves
        // 2 of 10, start 11 leaves -1. A negative start has its own message.
        int32_t size;
        int32_t start;
        const char* message;
    } cases[] = {
        {5, 8, "CInFile : Requested size is invalid (2 < 5)"},
        {0, 11, "CInFile : Requested size is invalid (-1 < 0)"},
        {-1, 12, "CInFile : Requested size is invalid (-2 < -1)"}, // nothing may be read before start
        {1, -1, "CInFile : Requested start is invalid (-1)"},
    };
    for (const auto& c : cases) {
        try {
            CInFile window(&stream, c.size, c.start);
            ADD_FAILURE() << c.message;
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Starting exactly at the end is valid as long as no bytes are asked for.
    CInFile atEnd(&stream, 0, 10);
    EXPECT_EQ(atEnd.GetSize(), 0);
}

namespace {
// Adds nothing to the base fixture; it gives the test a suite name of its own.
class BufferedFileTest : public FilesTest::CFilesTest
{};
} // namespace

TEST_F(BufferedFileTest, PositionsStayExactAroundTheReadBuffer)
{
    std::string content(10000, '\0');
    // 7 * i repeats every 256 bytes, so i / 256 is added to tell the blocks apart: byte 0 is 0 and
    // byte 256 is 1. Data taken from the wrong block then shows.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 256);
    Engine::CPakWriter writer(Engine::PakFormat::kFlagSubstitutedBytes);
    // Added first so that "big" is not the archive's first entry and its positions must be counted
    // from its own start.
    ASSERT_TRUE(writer.AddFile("pad", "xyz", 3));
    ASSERT_TRUE(writer.AddFile("big", content.data(), content.size()));
    ASSERT_TRUE(Engine::CFileManager::GetInstance().Mount(WriteFile("b.pak", writer.Build()).c_str()));
    Engine::CFile file;
    ASSERT_TRUE(file.Open("big"));
    EXPECT_EQ(file.GetSize(), 10000);
    EXPECT_EQ(Take(file, 10), content.substr(0, 10));
    // Tell must report what the caller has consumed, not how far the buffer has read ahead; the
    // relative seek to 15 builds on the same number.
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Seek(5, CAbstractFile::kFromCurrent), 15);
    EXPECT_EQ(Take(file, 3), content.substr(15, 3));
    // From 18 back to 10, over bytes that were already read.
    EXPECT_EQ(file.Skip(-8), 10);
    EXPECT_EQ(Take(file, 5000), content.substr(10, 5000)); // larger than the buffer
    EXPECT_EQ(file.Tell(), 5010);
    // As with the window, the offset from the end is ignored.
    EXPECT_EQ(file.Seek(-4, CAbstractFile::kFromEnd), 10000);
    EXPECT_EQ(file.Seek(9990, CAbstractFile::kFromStart), 9990);
    EXPECT_EQ(Take(file, 100), content.substr(9990));
    EXPECT_EQ(file.Tell(), 10000);
}
