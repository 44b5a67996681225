/*
 * Stores a point and two vectors in a memory file, checks the raw bytes, then rewinds and loads
 * them back; a second test loads from too few bytes.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/GeometryText.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Engine;
using namespace Engine::Geometry;

TEST(GeometryArchive, LittleEndianFieldsInOrder)
{
    CMemoryFile file;
    {
        CArchive out(file, true);
        out << CPoint(1, -2) << CVector2(1.0f, -2.5f) << CVector3(0.5f, 2, -1);
    }
    // Seven 4-byte fields with no padding or type tags: 2 for the point, then 2 and 3 for the
    // vectors, 28 bytes in all.
    ASSERT_EQ(file.GetSize(), 4 * 7);
    const uint8_t point[8] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(file.GetBuffer(), point, 8), 0);
    const uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F}; // 1.0f
    EXPECT_EQ(std::memcmp(file.GetBuffer() + 8, one, 4), 0);

    // Both archives work on the same file, so it must be rewound before reading.
    file.Seek(0, 0);
    CArchive in(file, false);
    CPoint p;
    CVector2 v2;
    CVector3 v3;
    in >> p >> v2 >> v3;
    EXPECT_EQ(p, CPoint(1, -2));
    EXPECT_EQ(v2, CVector2(1.0f, -2.5f));
    EXPECT_EQ(v3, CVector3(0.5f, 2, -1));
    // Serialize picks the direction for these types too.
    file.Seek(0, 0);
    CPoint again;
    in.Serialize(again);
    EXPECT_EQ(again, p);
}

TEST(GeometryArchive, ShortInputThrows)
{
    // Six bytes hold the whole of x but only half of y.
    const uint8_t bytes[6] = {1, 0, 0, 0, 2, 0};
    CMemoryFile file(bytes, int32_t(sizeof(bytes)));
    CArchive in(file, false);
    CPoint p;
    EXPECT_THROW(in >> p, CException);
}
