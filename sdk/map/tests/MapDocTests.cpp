/*
 * Tests map reading and writing through in-memory files. SBytes builds files by hand, which checks
 * the reader without the writer; CMapWriter produces the files for the round trips. SReadDoc loads
 * either kind into a new document and library and checks that the stream is used up. The remaining
 * cases feed in damaged files and an id too wide for its version and look at the error that comes
 * back.
 */
#include "sdk/map/MapDoc.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "sdk/map/MapWriter.h"
#include "sdk/place/PlaceException.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace MapSDK;
using Engine::CArchive;
using Engine::CMemoryFile;
using EngineTest::ThrownMessage;

namespace {

// A document with a plain library, as the tools read one.
struct SReadDoc
{
    // Declared in this order because doc keeps a pointer to factory and lib is built on doc;
    // destruction then runs the other way round.
    CMapFactory factory;
    CMapDoc doc{&factory};
    SprSDK::CSprSpriteLib lib{&doc};

    void Read(const std::vector<uint8_t>& bytes)
    {
        CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CArchive ar(file, false);
        doc.Serialize(ar);
        // Bytes left over would mean that the reader and the layout disagree even if the values
        // look right.
        EXPECT_EQ(file.Tell(), file.GetSize());
    }
    std::string CellName(size_t layer, int column, int row)
    {
        SprSDK::CSprSprite* sprite = doc.m_layers[layer]->GetCell(column, row).sprite;
        return sprite ? sprite->m_name.c_str() : "-";
    }
};

// Little-endian bytes built by hand, to pin the layout independently of the
// writer.
struct SBytes
{
    std::vector<uint8_t> b;
    SBytes& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first: U32(0x1012) adds the hex bytes 12 10 00 00.
    SBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    SBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    SBytes& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    SBytes& Str(const char* s)
    {
        // One length byte, then the characters without a closing zero: "red" becomes 3, r, e, d.
        // That is enough for the short names used here.
        U8(uint8_t(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
    // Magic, version, both view blocks and (up to 0x1011) library version
    // 0x1002, whose library has no chunk headers.
    SBytes& Header(uint32_t version)
    {
        // The scale, the first flag and the colors differ from the document's defaults, so a field
        // that is not read shows up.
        U32(CMapDoc::kMagic).U32(version).F32(2.0f).U8(0).U32(0x111111).U32(0x222222);
        U8(1).U32(0x333333).U32(0x444444).U32(0x555555);
        if (version >= 0x1012)
            U32(0).U32(9);
        else
            U32(0x1002);
        return *this;
    }
    // One file "spr/gems.spr" with sprite "red" under id 7 (no chunks).
    SBytes& Library()
    {
        U32(1).Str("spr/gems.spr").U32(1).U32(7).Str("red");
        for (int i = 0; i < 6; ++i)
            U32(0);
        return *this;
    }
    SBytes& LayerHead(const char* name, int32_t columns, int32_t rows)
    {
        // The four floats differ from each other and the flag from its default, so swapped or
        // skipped fields show up.
        Str(name).U32(uint32_t(columns)).U32(uint32_t(rows)).U32(64).U32(32);
        F32(1).F32(2).F32(3).F32(4).U32(0).U8(0);
        return *this;
    }
};

TEST(MapDoc, ReadsAHandBuiltOldFileWithTwoByteIds)
{
    // Cells: id 7 ("red"), id 0 (empty), id 99 (not in the library).
    SBytes bytes;
    bytes.Header(0x1010).Library().U32(1).LayerHead("Board", 3, 1);
    bytes.U16(7).U8(5).U8(6).U16(0).U8(0).U8(0).U16(99).U8(0).U8(0);
    SReadDoc r;
    r.Read(bytes.b);
    EXPECT_EQ(r.doc.m_version, 0x1010u);
    EXPECT_EQ(r.doc.m_viewScale, 2.0f);
    EXPECT_FALSE(r.doc.m_viewFlag);
    EXPECT_EQ(r.doc.m_gridColor3, 0x555555);
    ASSERT_EQ(r.doc.m_layers.size(), 1u);
    const CMapLayer& layer = *r.doc.m_layers[0];
    EXPECT_EQ(layer.m_name, "Board");
    EXPECT_EQ(layer.GetWidth(), 3);
    EXPECT_EQ(layer.GetHeight(), 1);
    EXPECT_EQ(layer.GetCellSize(), Engine::Geometry::CPoint(64, 32));
    EXPECT_EQ(layer.m_values[3], 4.0f);
    EXPECT_FALSE(layer.m_flag);
    EXPECT_EQ(r.CellName(0, 0, 0), "red");
    EXPECT_EQ(layer.GetCell(0, 0).value1, 5);
    EXPECT_EQ(layer.GetCell(0, 0).value2, 6);
    EXPECT_EQ(r.CellName(0, 1, 0), "-");
    EXPECT_EQ(r.CellName(0, 2, 0), "-"); // an id the library does not know
}

TEST(MapDoc, EveryVersionReadsBackWhatWasWritten)
{
    // 0x1011 widens each cell id by two bytes; 0x1012 drops the library
    // version and adds two view values.
    std::vector<size_t> sizes;
    for (uint32_t version : {0x1010u, 0x1011u, 0x1012u}) {
        CMapWriter writer(version);
        // Set for all three versions, but only 0x1012 stores it, so the older files must read back
        // the default 0.
        writer.GetDocument().m_gridValue = 5;
        CMapLayer* board = writer.AddLayer("Board", 3, 2, 64, 64);
        ASSERT_TRUE(writer.SetCells(board, "spr/gems.spr", {"red", "-", "blue", "blue", "red", ""}));
        // The name differs from the first only in case, and both layers must survive.
        writer.AddLayer("board", 1, 1, 8, 8);
        const std::vector<uint8_t> bytes = writer.Store();
        sizes.push_back(bytes.size());

        SReadDoc r;
        r.Read(bytes);
        EXPECT_EQ(r.doc.m_version, version);
        EXPECT_EQ(r.doc.m_gridValue, version >= 0x1012 ? 5 : 0) << version;
        ASSERT_EQ(r.doc.m_layers.size(), 2u);
        std::string cells;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                cells += r.CellName(0, column, row) + " ";
        EXPECT_EQ(cells, "red - blue blue red - ") << version;
        EXPECT_EQ(r.doc.m_layers[1]->m_name, "board");
        ASSERT_EQ(r.lib.m_files.size(), 1u);
        EXPECT_EQ(r.lib.m_files[0]->m_path, "spr/gems.spr");
    }
    // 3 x 2 cells plus 1 x 1 make 7, so the wider ids add 14 bytes. The comparison works because
    // the writers keep library version 0x1003 in all three versions, which leaves the library's
    // own bytes equal.
    const size_t cells = 7;
    EXPECT_EQ(sizes[1] - sizes[0], cells * 2);
    EXPECT_EQ(sizes[2] - sizes[1], 8u - 4u);
}

TEST(MapDoc, AMapWithoutLayersReads)
{
    CMapWriter writer;
    SReadDoc r;
    r.Read(writer.Store());
    EXPECT_TRUE(r.doc.m_layers.empty());
}

TEST(MapDoc, DamagedFilesAreRefusedWithoutHugeAllocations)
{
    const std::string shortRead = "Archive serialization error: Cannot read";
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message; // prefix; empty: the empty message
    };
    std::vector<SCase> cases;
    {
        SBytes b;
        b.Header(0x1012).Library().U32(0);
        b.b[0] ^= 1;
        cases.push_back({"wrong magic", b.b, ""});
    }
    {
        SBytes b;
        b.Header(0x1013).Library().U32(0);
        cases.push_back({"version 0x1013", b.b, ""});
    }
    {
        SBytes b;
        b.Header(0xFFFFFFFF).Library().U32(0);
        cases.push_back({"version -1 (unsigned)", b.b, ""});
    }
    {
        SBytes b;
        b.Header(0x1011).Library().U32(0x7FFFFFFF);
        cases.push_back({"layer count", b.b, shortRead});
    }
    {
        SBytes b;
        // 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass a check made on the
        // product.
        b.Header(0x1011).Library().U32(1).LayerHead("L", 0x10000, 0x10000);
        cases.push_back({"grid size", b.b, shortRead});
    }
    {
        SBytes b;
        // About 4.6e18 cells of 6 bytes come to 2.8e19, past the int64_t limit of 9.2e18.
        b.Header(0x1011).Library().U32(1).LayerHead("L", 0x7FFFFFFF, 0x7FFFFFFF);
        cases.push_back({"grid size beyond 64 bits", b.b, shortRead});
    }
    {
        SBytes b;
        // Four cells need 24 bytes and 4 are there, so the layer is refused before a cell is read.
        b.Header(0x1011).Library().U32(1).LayerHead("L", 2, 2).U32(7);
        cases.push_back({"cut in the cells", b.b, shortRead});
    }
    {
        SBytes b;
        b.Header(0x1011).Library().U32(1).LayerHead("L", -1, 2);
        cases.push_back({"negative columns", b.b, "CMapLayer::Serialize() : FAILED"});
    }
    for (const SCase& c : cases) {
        SReadDoc r;
        bool placeException = false;
        const std::string message = ThrownMessage([&] {
            try {
                r.Read(c.bytes);
            } catch (const PlaceSDK::CPlaceException&) {
                // ThrownMessage yields only the text, so the type is noted here and the exception
                // passed on.
                placeException = true;
                throw;
            }
        });
        if (c.message.empty()) {
            EXPECT_TRUE(placeException) << c.what;
            EXPECT_EQ(message, "") << c.what;
        } else {
            // rfind from position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << message;
        }
        // Holds for the damaged grids too, because Read adds a layer only after it is complete.
        EXPECT_TRUE(r.doc.m_layers.empty()) << c.what;
    }
}

TEST(MapDoc, TwoByteIdsRefuseToWriteAnIdThatDoesNotFit)
{
    CMapWriter writer(0x1010);
    CMapLayer* layer = writer.AddLayer("L", 1, 1, 8, 8);
    ASSERT_TRUE(writer.SetCells(layer, "spr/a.spr", {"x"}));
    SprSDK::CSprSprite* sprite = layer->GetCell(0, 0).sprite;
    // Plants the first id past 0xFFFF directly, which avoids adding tens of thousands of sprites.
    writer.GetDocument().m_spriteIds[0x10000] = sprite;
    EXPECT_NE(ThrownMessage([&] { writer.Store(); }).find("does not fit version 0x1010"), std::string::npos);
}

} // namespace
