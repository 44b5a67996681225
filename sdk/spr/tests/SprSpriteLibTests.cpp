/*
 * Round-trips sprite libraries through memory and checks what reading rebuilds, refuses and cleans
 * up. Store writes a library to bytes, Load reads them into another, and SampleBytes supplies a
 * small library for the format and damage tests. CRefDoc plays the embedding document: its
 * references show whether they get cleared, and it collects reported errors. A document is
 * declared before its library throughout, because dying sprites still reach into the document's id
 * map and references.
 */
#include "sdk/spr/SprSpriteLib.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "sdk/place/PlaceException.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SprSDK;
using Engine::CArchive;
using Engine::CMemoryFile;
using EngineTest::ThrownMessage;

namespace {

// A document with a list of stored sprite references, as maps and scene
// documents have.
class CRefDoc : public CSpriteLibDoc
{
public:
    void VisitSprites(CSprSpriteVisitor& visitor) override
    {
        // Taken by reference, so a visitor that sets a sprite to null changes the list entry
        // itself and not a copy.
        for (CSprSprite*& ref : refs)
            visitor.Visit(ref);
    }
    Engine::CString DescribeSpriteUse(CSprSprite*) override { return "cell (1, 2)"; }
    void ReportError(const char* text) override { errors += text; }

    std::vector<CSprSprite*> refs;
    std::string errors;
};

std::vector<uint8_t> Store(CSprSpriteLib& lib, uint32_t version)
{
    CMemoryFile file;
    {
        // The inner scope destroys the archive before the buffer is copied, so output it may still
        // hold is in the file by then.
        CArchive ar(file, true);
        lib.Serialize(ar, version);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

void Load(CSprSpriteLib& lib, const std::vector<uint8_t>& bytes, uint32_t version)
{
    CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    CArchive ar(file, false);
    lib.Serialize(ar, version);
}

// Two files; "a.spr" with sprites walk and run, "b.spr" with idle.
std::vector<uint8_t> SampleBytes(uint32_t version)
{
    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    CSprSpriteFile* a = lib.AddFile("spr/a.spr");
    a->AddSprite("walk")->m_value1 = 7;
    a->AddSprite("run");
    lib.AddFile("spr/b.spr")->AddSprite("idle");
    return Store(lib, version);
}

TEST(SprSpriteLib, VersionsWithAndWithoutChunks)
{
    for (uint32_t version : {0x1002u, 0x1003u}) {
        const std::vector<uint8_t> bytes = SampleBytes(version);
        CRefDoc doc;
        CSprSpriteLib lib(&doc);
        Load(lib, bytes, version);
        ASSERT_EQ(lib.m_files.size(), 2u) << version;
        EXPECT_EQ(lib.m_files[0]->m_path, "spr/a.spr");
        ASSERT_EQ(lib.m_files[0]->m_sprites.size(), 2u);
        EXPECT_EQ(lib.m_files[0]->m_sprites[0]->m_value1, 7);
        EXPECT_EQ(lib.m_files[0]->m_sprites[1]->m_value1, -1);
        // Counted before GetSpriteId is called, since that call would give a missing sprite an id
        // and hide the gap.
        EXPECT_EQ(doc.m_spriteIds.size(), 3u);
        EXPECT_EQ(doc.FindSprite(doc.GetSpriteId(lib.m_files[1]->m_sprites[0].get()))->m_name, "idle");
    }
    // Each chunk header takes 12 bytes: one for the library and one for each of the three sprites,
    // 48 bytes more in all.
    EXPECT_EQ(SampleBytes(0x1003).size(), SampleBytes(0x1002).size() + 12 + 3 * 12);

    std::vector<uint8_t> bytes = SampleBytes(0x1003);
    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    EXPECT_EQ(ThrownMessage([&] { Load(lib, SampleBytes(0x1002), 0x1003); }), "");
    // The offset is 30: 12 header bytes, 4 of file count, 10 for the nine-character path and 4
    // more before the first sprite. A 0x20 becomes 0x21, so the id no longer equals
    // kSpriteChunkId.
    bytes[12 + 4 + 10 + 4] = 0x21; // the first sprite's chunk id
    EXPECT_EQ(ThrownMessage([&] { Load(lib, bytes, 0x1003); }), "CFileChunk:Error");
    EXPECT_TRUE(doc.m_spriteIds.empty()) << "no entry of a file that failed to read";
}

TEST(SprSpriteLib, DamagedStreamsFailCleanly)
{
    const std::vector<uint8_t> good = SampleBytes(0x1003);
    // Each cut, from no bytes up to one byte short, has to throw; the full length is left out
    // because it reads well.
    for (size_t n = 0; n < good.size(); ++n) {
        CRefDoc doc;
        CSprSpriteLib lib(&doc);
        EXPECT_THROW(Load(lib, std::vector<uint8_t>(good.begin(), good.begin() + long(n)), 0x1003), Engine::CException)
            << n;
    }
    std::vector<uint8_t> bytes = good;
    // The low byte comes first, so the count becomes 0x7FFFFFFF, far more files than the remaining
    // bytes could hold.
    bytes[12] = 0xFF, bytes[13] = 0xFF, bytes[14] = 0xFF, bytes[15] = 0x7F; // file count
    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    EXPECT_THROW(Load(lib, bytes, 0x1003), PlaceSDK::CPlaceException);
}

TEST(SprSpriteLib, SamePathIsMergedAndReferencesRepointed)
{
    CRefDoc writerDoc;
    CSprSpriteLib writer(&writerDoc);
    CSprSpriteFile* first = writer.AddFile("spr/a.spr");
    first->AddSprite("walk");
    CSprSpriteFile* second = writer.AddFile("spr/a.spr");
    second->AddSprite("walk");
    second->AddSprite("ghost");
    // Asking for the ids before storing fixes them, so the same numbers can be looked up in the
    // document that reads the bytes.
    const uint32_t walk2 = writerDoc.GetSpriteId(second->m_sprites[0].get());
    const uint32_t ghost = writerDoc.GetSpriteId(second->m_sprites[1].get());
    const std::vector<uint8_t> bytes = Store(writer, 0x1003);

    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    CSprSpriteFile* stale = lib.AddFile("spr/old.spr");
    stale->AddSprite("x");
    doc.refs.push_back(stale->m_sprites[0].get());
    Load(lib, bytes, 0x1003);
    ASSERT_EQ(lib.m_files.size(), 1u) << "the second file merged, the file not in the stream deleted";
    EXPECT_EQ(doc.refs[0], nullptr) << "references to a deleted file's sprites are cleared";
    // The id of the second file's walk now leads to the kept file's walk, matched by name. The
    // first file has no ghost, so that id finds nothing instead of a deleted sprite.
    EXPECT_EQ(doc.FindSprite(walk2), lib.m_files[0]->m_sprites[0].get());
    EXPECT_EQ(doc.FindSprite(ghost), nullptr);
}

TEST(SprSpriteLib, SpritesAddedAfterTheLargestIdsGetFreeOnes)
{
    // Ids as a file may hold them: the largest there are, and 0, which
    // stands for no sprite. A sprite added after reading gets an id of its
    // own, and one stored with 0 gets one when written, so that every
    // sprite reads back as itself.
    struct SCase
    {
        // Counting on from 0xFFFFFFFF wraps to 0, which is reserved; in the second case 1 and 2
        // are then taken as well, so a free id has to be searched for. The last two cases hold a 0
        // themselves.
        uint32_t ids[3];
    } cases[] = {{{0xFFFFFFFEu, 0xFFFFFFFFu, 5}}, {{0xFFFFFFFFu, 1, 2}}, {{0, 7, 8}}, {{3, 0xFFFFFFFFu, 0}}};
    for (const SCase& c : cases) {
        CRefDoc writerDoc;
        CSprSpriteLib writer(&writerDoc);
        CSprSpriteFile* written = writer.AddFile("spr/a.spr");
        // The ids go straight into the map, because GetSpriteId would pick its own.
        for (int i = 0; i < 3; ++i)
            writerDoc.m_spriteIds[c.ids[i]] = written->AddSprite(std::to_string(i).c_str());
        const std::vector<uint8_t> bytes = Store(writer, 0x1003);

        CRefDoc doc;
        CSprSpriteLib lib(&doc);
        Load(lib, bytes, 0x1003);
        CSprSpriteFile* file = lib.m_files[0].get();
        doc.refs.push_back(file->AddSprite("added"));
        // All four ids are handed out before any is checked. An id given twice maps to one sprite
        // only, so the check fails for the other.
        std::vector<uint32_t> ids;
        for (const auto& sprite : file->m_sprites)
            ids.push_back(doc.GetSpriteId(sprite.get()));
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NE(ids[i], 0u) << c.ids[0] << " sprite " << i;
            EXPECT_EQ(doc.FindSprite(ids[i]), file->m_sprites[i].get()) << c.ids[0] << " sprite " << i;
        }

        CRefDoc again;
        CSprSpriteLib reread(&again);
        Load(reread, Store(lib, 0x1003), 0x1003);
        EXPECT_EQ(again.m_spriteIds.size(), 4u) << c.ids[0];
        for (size_t i = 0; i < ids.size(); ++i) {
            const CSprSprite* read = again.FindSprite(ids[i]);
            EXPECT_EQ(read ? read->m_name : "(none)", file->m_sprites[i]->m_name) << c.ids[0] << " sprite " << i;
        }
    }
}

TEST(SprSpriteLib, DeletingSpritesClearsReferences)
{
    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    CSprSpriteFile* file = lib.AddFile("a.spr");
    CSprSprite* walk = file->AddSprite("walk");
    CSprSprite* run = file->AddSprite("run");
    doc.refs = {walk, run, walk};
    const uint32_t id = doc.GetSpriteId(walk);
    file->DeleteSprite(walk);
    EXPECT_EQ(doc.refs, (std::vector<CSprSprite*>{nullptr, run, nullptr}));
    EXPECT_EQ(doc.FindSprite(id), nullptr);
    // Deleting the file clears the remaining reference to run through the library, which is still
    // alive here.
    lib.m_files.clear();
    EXPECT_EQ(doc.refs[1], nullptr);
}

// The library's own loading path over a document whose packs decode to
// nothing: images off, so only the binding and the checks run.
TEST(SprSpriteLib, LoadFromStreamBindsAndReportsMissingSprites)
{
    AnimSDK::CSprFile spr;
    spr.AddSprite("walk");
    spr.AddSprite("extra");
    CMemoryFile stream;
    {
        CArchive ar(stream, true);
        spr.Serialize(ar);
    }
    CRefDoc doc;
    CSprSpriteLib lib(&doc);
    CSprSpriteFile* file = lib.AddFile("a.spr");
    file->AddSprite("walk");
    doc.refs.push_back(file->AddSprite("gone"));
    file->AddSprite("unused");
    Engine::CString errors;
    file->LoadFromStream(stream, errors, false);
    ASSERT_NE(file->m_document, nullptr);
    std::vector<std::string> names;
    for (const auto& s : file->m_sprites)
        names.push_back(s->m_name.c_str());
    // walk is on both sides and is bound. gone is missing from the loaded document but still
    // referenced, so it stays and is reported; unused has no reference and is dropped without a
    // message; extra exists only in the document and is added at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"walk", "gone", "extra"}));
    EXPECT_EQ(file->m_sprites[0]->m_animation, file->m_document->m_sprites[0].get());
    EXPECT_EQ(doc.errors, "Can't find sprite 'gone', empty assigned: cell (1, 2)\r\n");
    EXPECT_EQ(errors, doc.errors.c_str());

    CSprSpriteFile* broken = lib.AddFile("b.spr");
    CMemoryFile empty;
    EXPECT_THROW(broken->LoadFromStream(empty, errors, false), Engine::CException);
    EXPECT_EQ(broken->m_document, nullptr);
    EXPECT_EQ(ThrownMessage([&] { broken->LoadSpriteFile("no/such.spr", errors, false); }),
              "CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open 'no/such.spr'");
}

} // namespace
