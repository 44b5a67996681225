/*
 * Builds pack images with the engine's writer, mounts them through the shared file manager and
 * reads the entries back through CFile. Tests of bad input patch bytes of a built image before
 * mounting, which ties them to the layout: a 16-byte header, then index entries with the name
 * first, the offset at byte 65 and the size at byte 69. Others cover the order of lookup between
 * packs and loose files, both storage flags, buffered reading and seeking, and use from several
 * threads. Many results are checked through the log lines that the fixture captures.
 */
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/PakWriter.h"
#include "engine/core/tests/FilesTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

using Engine::CFile;
using Engine::CFileManager;
using Engine::CPakWriter;
using Engine::CString;
namespace PakFormat = Engine::PakFormat;
using FilesTest::PutLE32;

namespace {

class PakTest : public FilesTest::CFilesTest
{
protected:
    // A pack of three small files, written through the engine's writer.
    std::vector<uint8_t> SamplePack(uint32_t flags = 0)
    {
        CPakWriter writer(flags, 0x00010002);
        Add(writer, "a.txt", "alpha");
        // The length is given because the first byte is zero; without it the string would end up
        // empty. Four special bytes and seven of text make 11.
        Add(writer, "spr/b.bin", std::string("\0\x01\xFF\x80 binary", 11));
        // The data of this entry ends the image. The tests that cut bytes off the end depend on
        // that, and on its size of 4.
        Add(writer, "x.xml", "<x/>");
        return writer.Build();
    }
    // ASSERT_TRUE returns only from this helper, so the calling test goes on after a failure,
    // though it is marked as failed.
    static void Add(CPakWriter& writer, const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(writer.AddFile(name, bytes.data(), bytes.size()));
    }
    // Writes to the same test.pak each time, so a second call replaces the file on disk. The path
    // is kept for tests that expect it in log lines.
    bool MountImage(const std::vector<uint8_t>& image)
    {
        m_pakPath = WriteFile("test.pak", image).string();
        return CFileManager::GetInstance().Mount(m_pakPath.c_str());
    }
    std::string m_pakPath;
};

} // namespace

TEST_F(PakTest, EmptyPackMountsWithItsLogLinesAndFindsNothing)
{
    // With no entries the data starts directly after the 16-byte header, so data offset and total
    // size are both 16. The version is logged as eight hex digits.
    ASSERT_TRUE(MountImage(CPakWriter(0, 0x12AB).Build()));
    EXPECT_EQ(CFileManager::GetInstance().GetPakCount(), 1);
    const std::vector<std::string> expected = {
        "[Adding PAK File '" + m_pakPath + "' begin]",
        "Opening '" + m_pakPath + "' : OK",
        "Reading header : Found 0 file(s), Version 0x000012ab",
        "Data started at offset : 16",
        "Total PAK file size : 16",
        "[Adding PAK File '" + m_pakPath + "' end]",
    };
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(ReadAll("a.txt"), "<missing>");
    EXPECT_TRUE(LogContains("CFile::Open(...) : Unable to open file 'a.txt'"));
}

TEST_F(PakTest, EntriesReadBackUnderEveryFlagCombination)
{
    // Values 0 to 3 run through every setting of the two lowest flag bits.
    for (uint32_t flags = 0; flags < 4; ++flags) {
        // The pack mounted first wins a lookup, so one left from the previous round would answer
        // in place of the new one.
        CFileManager::GetInstance().UnmountAll();
        ASSERT_TRUE(MountImage(SamplePack(flags))) << flags;
        EXPECT_TRUE(LogContains("Reading header : Found 3 file(s), Version 0x00010002"));
        EXPECT_EQ(ReadAll("a.txt"), "alpha") << flags;
        // The stored name is 'spr/b.bin'; case and the kind of separator are ignored on lookup,
        // under a scrambled index as well.
        EXPECT_EQ(ReadAll("SPR\\B.BIN"), std::string("\0\x01\xFF\x80 binary", 11)) << flags;
        EXPECT_EQ(ReadAll("X.Xml"), "<x/>") << flags;
    }
}

TEST_F(PakTest, SavedPackEqualsTheBuiltImage)
{
    CPakWriter writer(PakFormat::kFlagScrambledIndex | PakFormat::kFlagSubstitutedBytes);
    Add(writer, "one", "1111");
    // An entry without data must take its place in the index like the others.
    Add(writer, "two", "");
    Add(writer, "three", "333");
    const std::string path = (m_dir / "saved.pak").string();
    ASSERT_TRUE(writer.Save(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, writer.Build());
    // The parent folder does not exist and Save does not create it, so it returns false.
    EXPECT_FALSE(writer.Save((m_dir / "no/such/folder.pak").c_str()));
    // 65 characters would fill the whole name field; such a name is refused and not shortened.
    EXPECT_FALSE(writer.AddFile(std::string(65, 'n').c_str(), "x", 1));
    EXPECT_FALSE(writer.AddFile("", "x", 1));
}

TEST_F(PakTest, ScrambledPackHidesNamesAndSubstitutedPackHidesBytes)
{
    const std::vector<uint8_t> image = SamplePack(PakFormat::kFlagScrambledIndex | PakFormat::kFlagSubstitutedBytes);
    const std::string text(image.begin(), image.end());
    // The same search would succeed in an image built without flags, where names and data are
    // stored as they are.
    EXPECT_EQ(text.find("spr/b.bin"), std::string::npos);
    EXPECT_EQ(text.find("alpha"), std::string::npos);
}

TEST_F(PakTest, SubstitutionTableIsABijectionAndScramblingItsOwnInverse)
{
    std::set<int> seen(PakFormat::kStoredToPlain.begin(), PakFormat::kStoredToPlain.end());
    // 256 different values in a byte table mean that none occurs twice, so each stored byte has
    // one plain byte. The loop below checks that the other table is the exact inverse.
    EXPECT_EQ(seen.size(), 256u);
    int fixedPoints = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(PakFormat::kStoredToPlain[PakFormat::kPlainToStored[size_t(i)]], i);
        fixedPoints += PakFormat::kStoredToPlain[size_t(i)] == i;
    }
    // A table that left many bytes unchanged would pass the inverse check and still leave the data
    // readable.
    EXPECT_LT(fixedPoints, 8);
    std::vector<uint8_t> block(200);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    const std::vector<uint8_t> original = block;
    // Applying the scramble twice must restore the block, so one function serves both writing and
    // reading. The check in between rules out a function that does nothing.
    PakFormat::ScrambleIndex(block.data(), block.size());
    EXPECT_NE(block, original);
    PakFormat::ScrambleIndex(block.data(), block.size());
    EXPECT_EQ(block, original);
}

TEST_F(PakTest, DamagedPacksAreRefusedWithTheirLogLine)
{
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // The first index entry, a.txt, follows the header; its offset field is at +65 and its size
    // field at +69. The file count is at byte 12 of the header.
    const size_t entry0 = PakFormat::kHeaderSize;
    // Each edit breaks one rule of a good image. Offset 20 points into the index instead of the
    // data; a size equal to the whole image runs past the end because the offset is above zero;
    // and cutting one byte leaves the last entry one byte too long. A count of 0x7FFFFFFF has to
    // fail at the end of the file.
    const struct
    {
        const char* name;
        Edit edit;
        const char* line;
    } cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "Reading header : Wrong pak file ID"},
        {"negative count", [](auto& b) { PutLE32(b, 12, uint32_t(-1)); }, "Reading header : Invalid number of files"},
        {"count beyond the file", [](auto& b) { PutLE32(b, 12, 0x7FFFFFFF); }, "Unexpected end of file in the index"},
        {"truncated header", [](auto& b) { b.resize(10); }, "Reading header : Unexpected end of file"},
        {"offset below data", [&](auto& b) { PutLE32(b, entry0 + 65, 20); }, "Corrupted file index!"},
        {"offset past the end", [&](auto& b) { PutLE32(b, entry0 + 65, uint32_t(b.size() + 1)); },
         "Corrupted file index!"},
        {"negative size", [&](auto& b) { PutLE32(b, entry0 + 69, uint32_t(-3)); }, "Corrupted file index!"},
        {"size past the end", [&](auto& b) { PutLE32(b, entry0 + 69, uint32_t(b.size())); }, "Corrupted file index!"},
        {"truncated data", [](auto& b) { b.resize(b.size() - 1); }, "Corrupted file index!"},
    };
    for (const auto& c : cases) {
        // Every case starts from an undamaged image, so edits do not add up.
        std::vector<uint8_t> image = SamplePack();
        c.edit(image);
        EXPECT_FALSE(MountImage(image)) << c.name;
        EXPECT_TRUE(LogContains(c.line)) << c.name;
        // A refused pack must not stay in the list of mounted ones.
        EXPECT_EQ(CFileManager::GetInstance().GetPakCount(), 0) << c.name;
        // Several cases expect the same 'Corrupted file index!' text, so a line kept from one case
        // would satisfy the next.
        ASSERT_TRUE(Engine::CLog::GetInstance().Open(false));
    }
}

TEST_F(PakTest, MissingFolderOrOverlongPackPathsAreRefusedSayingWhy)
{
    const std::string missing = (m_dir / "none.pak").string();
    EXPECT_FALSE(CFileManager::GetInstance().Mount(missing.c_str()));
    EXPECT_TRUE(LogContains("Opening '" + missing + "' : Can't open file (No such file or directory)"));
    const std::string folder = (m_dir / "folder.pak").string();
    // The folder carries a .pak name, so only its kind can be the reason for the refusal.
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(CFileManager::GetInstance().Mount(folder.c_str()));
    EXPECT_TRUE(LogContains("Opening '" + folder + "' : Can't open file (is a folder)"));
    const std::string overlong = (m_dir / std::string(300, 'p')).string();
    EXPECT_FALSE(CFileManager::GetInstance().Mount(overlong.c_str()));
    EXPECT_TRUE(LogContains("Opening '" + overlong + "' : Path is too long"));
}

TEST_F(PakTest, FirstOfTwoEqualNamesWinsAndSeparatorsAndCaseDoNotMatter)
{
    CPakWriter writer;
    Add(writer, "spr/menu.spr", "first");
    // The writer accepts both spellings although they match the same lookup; the reader then takes
    // the entry with the lower index.
    Add(writer, "SPR\\Menu.SPR", "second");
    ASSERT_TRUE(MountImage(writer.Build()));
    EXPECT_EQ(ReadAll("Spr\\Menu.SPR"), "first");
    // A doubled separator is not folded into one, and the shorter name below shows that the whole
    // name must match, not just its beginning.
    EXPECT_EQ(ReadAll("spr//menu.spr"), "<missing>");
    EXPECT_EQ(ReadAll("spr/menu.sp"), "<missing>");
}

TEST_F(PakTest, LooseFileReadAfterASubstitutedEntryIsNotSubstituted)
{
    WriteFile("data/loose.txt", "plain text");
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    CFileManager::GetInstance().SetBaseFolder((m_dir / "data").c_str());
    ASSERT_TRUE(MountImage(SamplePack(PakFormat::kFlagSubstitutedBytes)));
    CFile file;
    ASSERT_TRUE(file.Open("a.txt"));
    EXPECT_TRUE(file.IsSubstituted());
    // Opens the same object again while it still holds the pack entry. The substitution state must
    // be set anew by each Open, or the plain bytes would be run through the table.
    ASSERT_TRUE(file.Open("loose.txt"));
    EXPECT_FALSE(file.IsSubstituted());
    char text[10];
    ASSERT_EQ(file.Read(text, 10), 10);
    EXPECT_EQ(std::string(text, 10), "plain text");
}

TEST_F(PakTest, EarlierPackAndPackBeforeLooseFiles)
{
    WriteFile("data/a.txt", "loose");
    WriteFile("data/only.txt", "loose only");
    CFileManager& manager = CFileManager::GetInstance();
    manager.SetLooseFilesAllowed(true);
    manager.SetBaseFolder((m_dir / "data").c_str());
    ASSERT_TRUE(MountImage(SamplePack()));
    CPakWriter second;
    Add(second, "a.txt", "second pack");
    ASSERT_TRUE(manager.Mount(WriteFile("second.pak", second.Build()).c_str()));
    // a.txt exists in three places: the first pack answers before the second, and both come before
    // the loose file.
    EXPECT_EQ(ReadAll("a.txt"), "alpha");
    EXPECT_EQ(ReadAll("only.txt"), "loose only");
    // The switch takes effect on the next Open, without mounting anything again.
    manager.SetLooseFilesAllowed(false);
    EXPECT_EQ(ReadAll("only.txt"), "<missing>");
}

TEST_F(PakTest, EntryAtTheVeryEndWithSizeZeroOpensEmpty)
{
    std::vector<uint8_t> image = SamplePack();
    // An offset equal to the image size is allowed when the size is 0, because the entry then ends
    // exactly at the end of the file. One byte further is refused as a corrupted index.
    PutLE32(image, PakFormat::kHeaderSize + 65, uint32_t(image.size()));
    PutLE32(image, PakFormat::kHeaderSize + 69, 0);
    ASSERT_TRUE(MountImage(image));
    CFile file;
    ASSERT_TRUE(file.Open("a.txt"));
    EXPECT_EQ(file.GetSize(), 0);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST_F(PakTest, NameFillingItsWholeFieldIsReadWithinIt)
{
    std::vector<uint8_t> image = SamplePack();
    // Overwrites the whole name field of the first entry, leaving no zero to end it. The writer
    // refuses names of 65 characters, so the image has to be patched by hand.
    std::fill_n(image.begin() + PakFormat::kHeaderSize, PakFormat::kNameSize, uint8_t('n'));
    ASSERT_TRUE(MountImage(image));
    const Engine::CPakFile& pak = CFileManager::GetInstance().GetPak(0);
    EXPECT_EQ(pak.GetEntryName(0), CString(std::string(65, 'n').c_str()));
    EXPECT_EQ(ReadAll(std::string(65, 'N').c_str()), "alpha");
    // One character more than the field holds must miss, not match on the first 65.
    EXPECT_EQ(ReadAll(std::string(66, 'n').c_str()), "<missing>");
}

TEST_F(PakTest, OpenedEntriesHaveTheirOwnHandles)
{
    ASSERT_TRUE(MountImage(SamplePack(PakFormat::kFlagSubstitutedBytes)));
    CFile a, x;
    ASSERT_TRUE(a.Open("a.txt"));
    ASSERT_TRUE(x.Open("x.xml"));
    char got[8] = {};
    // The reads alternate between two entries of one pack: 'al' from a, '<x' from x, then 'pha'
    // from a. If the entries shared a file position, the second read of a would continue at the
    // wrong place.
    ASSERT_EQ(a.Read(got, 2), 2);
    ASSERT_EQ(x.Read(got + 2, 2), 2);
    ASSERT_EQ(a.Read(got + 4, 3), 3);
    EXPECT_EQ(std::string(got, 7), "al<xpha");
    // Pack entries can't be written; Write reports 0 bytes.
    EXPECT_EQ(a.Write("z", 1), 0);
}

TEST_F(PakTest, PackShrunkAfterMountThrowsOnOpen)
{
    std::vector<uint8_t> image = SamplePack();
    ASSERT_TRUE(MountImage(image));
    // The index was checked at Mount and still promises 4 bytes for x.xml. After the cut only 1
    // byte is left, hence '1 < 4' in the message below.
    image.resize(image.size() - 3);
    WriteFile("test.pak", image);
    CFile file;
    try {
        (void)file.Open("x.xml");
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.what(), "CInFile : Requested size is invalid (1 < 4)");
    }
    // After the exception the object must not count as open.
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(PakTest, FindFilesListsPackEntriesAsStored)
{
    ASSERT_TRUE(MountImage(SamplePack()));
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles("*.txt", names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "a.txt");
    names.clear();
    // '*' also matches 'spr/b.bin', so the separator does not stop the pattern.
    CFileManager::GetInstance().FindFiles("*", names);
    EXPECT_EQ(names.size(), 3u);
}

namespace {

// Bytes that differ from their neighbours and from the other entries, so a
// read from the wrong place or one not un-substituted shows.
std::string PatternBytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        c = char(state >> 24);
    }
    return bytes;
}

// Reads the rest of the file in steps of the given size (0: one read of the
// whole size), checking Tell after every step.
std::string ReadInSteps(CFile& file, int step)
{
    std::string out;
    const int32_t start = file.Tell();
    // The extra byte keeps the buffer from being empty when both the step and the file size are 0.
    std::vector<char> buffer(size_t(std::max(step, file.GetSize()) + 1));
    for (;;) {
        // With step 0 the first read asks for the whole file, and the next one finds the end and
        // stops the loop. With 4097 bytes and step 4096 the reads return 4096, 1 and 0.
        const int32_t want = step > 0 ? step : file.GetSize();
        const int32_t got = file.Read(buffer.data(), want);
        if (got <= 0)
            break;
        out.append(buffer.data(), size_t(got));
        // Counted from the position at entry, so the check also holds after a seek into the
        // middle.
        if (file.Tell() != start + int32_t(out.size()))
            return "<wrong position>";
    }
    return out;
}

} // namespace

TEST_F(PakTest, EntriesReadTheSameBytesUnderEveryFlagAndReadPattern)
{
    // Sizes around the read buffer (4096); the last entry ends the file.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"first.bin", PatternBytes(4097, 1)},      {"empty.bin", std::string()},
        {"one.bin", PatternBytes(1, 2)},           {"mid/buffer.bin", PatternBytes(4096, 3)},
        {"mid/large.bin", PatternBytes(20000, 4)}, {"last.bin", PatternBytes(9001, 5)},
    };
    // Covers both flags alone and together, since the index and the data are transformed
    // independently.
    const struct
    {
        const char* name;
        uint32_t flags;
    } flagCases[] = {
        {"plain", 0},
        {"scrambled index", PakFormat::kFlagScrambledIndex},
        {"substituted bytes", PakFormat::kFlagSubstitutedBytes},
        {"both", PakFormat::kFlagScrambledIndex | PakFormat::kFlagSubstitutedBytes},
    };
    for (const auto& flags : flagCases) {
        CPakWriter writer(flags.flags);
        for (const auto& [name, bytes] : files)
            Add(writer, name.c_str(), bytes);
        CFileManager::GetInstance().UnmountAll();
        ASSERT_TRUE(MountImage(writer.Build())) << flags.name;
        for (const auto& [name, bytes] : files) {
            // 4095, 4096 and 5000 lie just below, at and above the buffer size, while 1 and 7
            // cross its edge in small steps. Each step opens the file afresh, so no buffered bytes
            // carry over.
            for (int step : {0, 1, 7, 4095, 4096, 5000}) {
                CFile file;
                ASSERT_TRUE(file.Open(name.c_str())) << flags.name << " " << name;
                EXPECT_EQ(file.GetSize(), int32_t(bytes.size()));
                EXPECT_TRUE(ReadInSteps(file, step) == bytes) << flags.name << " " << name << " step " << step;
                EXPECT_EQ(file.Tell(), int32_t(bytes.size()));
            }
            // Seeks land inside the entry, also back into bytes already buffered.
            CFile file;
            ASSERT_TRUE(file.Open(name.c_str()));
            char first = 0;
            (void)file.Read(&first, 1);
            // For 4097 bytes this is 2048; for sizes 0 and 1 it is 0, so those files are read
            // again from the start.
            const int32_t middle = int32_t(bytes.size() / 2);
            EXPECT_EQ(file.Seek(middle, CFile::kFromStart), middle);
            EXPECT_TRUE(ReadInSteps(file, 3) == bytes.substr(size_t(middle))) << flags.name << " " << name;
            // The target lies far before the entry and is held at 0. It must not reach bytes of
            // the pack that come before this entry.
            EXPECT_EQ(file.Seek(-1000000, CFile::kFromCurrent), 0);
            EXPECT_TRUE(ReadInSteps(file, 0) == bytes) << flags.name << " " << name;
            // Five past the end is held at the entry's size, so the read below returns 0 and not
            // the data of the entry that follows in the pack.
            EXPECT_EQ(file.Seek(5, CFile::kFromEnd), int32_t(bytes.size()));
            EXPECT_EQ(file.Read(&first, 1), 0);
        }
    }
}

TEST_F(PakTest, UnsubstitutingWholeBuffersMatchesTheTableAtEveryLengthAndAlignment)
{
    std::vector<uint8_t> stored(300);
    // 7 is odd, so the first 256 positions take every byte value once: position 0 holds 3, and
    // position 37 holds 262 - 256 = 6.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = uint8_t(i * 7 + 3);
    // Three starts and every length that fits exercise the beginnings and ends left over if the
    // function works on several bytes at a time.
    for (size_t start = 0; start < 3; ++start) {
        for (size_t length = 0; start + length <= stored.size(); ++length) {
            std::vector<uint8_t> bytes = stored;
            PakFormat::UnsubstituteBytes(bytes.data() + start, length);
            for (size_t i = 0; i < bytes.size(); ++i) {
                // The whole buffer is compared, so a write before or after the requested range is
                // caught as well.
                const bool inside = i >= start && i < start + length;
                const uint8_t expected = inside ? PakFormat::kStoredToPlain[stored[i]] : stored[i];
                ASSERT_EQ(bytes[i], expected) << "start " << start << " length " << length << " at " << i;
            }
        }
    }
}

TEST_F(PakTest, EntriesOfOnePackReadIndependentlyOnSeveralThreadsAndOutliveTheMount)
{
    CPakWriter writer(PakFormat::kFlagSubstitutedBytes);
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i) {
        // Sizes run from 3000 for f0 to 13500 for f7, and each entry has its own seed, so bytes
        // from a wrong entry don't match.
        contents.push_back(PatternBytes(size_t(3000 + i * 1500), 10 + i));
        Add(writer, ("f" + std::to_string(i)).c_str(), contents.back());
    }
    ASSERT_TRUE(MountImage(writer.Build()));
    // Two entries open at once on one thread, read in turns.
    CFile a, b;
    ASSERT_TRUE(a.Open("f0"));
    ASSERT_TRUE(b.Open("f7"));
    std::string gotA, gotB;
    for (;;) {
        char chunkA[100], chunkB[37];
        const int32_t n = a.Read(chunkA, sizeof(chunkA));
        const int32_t m = b.Read(chunkB, sizeof(chunkB));
        // Stops only when both files are at their end. f0 is done after 30 reads of 100 bytes,
        // while f7 needs 365 reads of 37, so a keeps returning nothing for most rounds.
        if (n <= 0 && m <= 0)
            break;
        gotA.append(chunkA, size_t(std::max(n, 0)));
        gotB.append(chunkB, size_t(std::max(m, 0)));
    }
    EXPECT_TRUE(gotA == contents[0]);
    EXPECT_TRUE(gotB == contents[7]);
    // Opens and reads on four threads at once.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads count failures instead of using test macros. Each writes only its own
        // element and contents is only read, so no lock is needed. t is captured by value because
        // the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // The threads start at f0, f3, f6 and f1 and step through all eight entries, so
                // different threads open the same entries during the run.
                const int i = (t * 3 + round) % 8;
                CFile file;
                if (!file.Open(("f" + std::to_string(i)).c_str())) {
                    ++failures[size_t(t)];
                    continue;
                }
                std::string got(size_t(file.GetSize()), '\0');
                if (file.Read(got.data(), file.GetSize()) != file.GetSize() || got != contents[size_t(i)])
                    ++failures[size_t(t)];
            }
        });
    }
    // All threads must be joined before failures is read, and before the vectors they refer to go
    // away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    // An entry still open keeps reading after its pack is unmounted.
    CFile kept;
    ASSERT_TRUE(kept.Open("f3"));
    // The open file must keep what it needs from the pack by itself. Nothing has been read from it
    // yet, so all 7500 bytes of f3 are fetched after the unmount.
    CFileManager::GetInstance().UnmountAll();
    std::string rest(size_t(kept.GetSize()), '\0');
    EXPECT_EQ(kept.Read(rest.data(), kept.GetSize()), kept.GetSize());
    EXPECT_TRUE(rest == contents[3]);
}
