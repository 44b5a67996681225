#include "engine/core/ByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

// Low byte first whatever the machine's order, and the top bit of each byte
// kept: a byte with its high bit set must not spread into the bits above it.
TEST(ByteOrder, SixteenBitWordsAreLowByteFirst)
{
    const struct
    {
        uint8_t bytes[2];
        uint16_t value;
    } cases[] = {{{0x34, 0x12}, 0x1234}, {{0xFF, 0x00}, 0x00FF}, {{0x00, 0xFF}, 0xFF00}, {{0xFF, 0xFF}, 0xFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadLE16(c.bytes), c.value);
        uint8_t stored[3] = {0, 0, 0xA5};
        StoreLE16(stored, c.value);
        EXPECT_EQ(stored[0], c.bytes[0]) << std::hex << c.value;
        EXPECT_EQ(stored[1], c.bytes[1]) << std::hex << c.value;
        EXPECT_EQ(stored[2], 0xA5) << "wrote past the word";
    }
}

TEST(ByteOrder, ThirtyTwoBitWordsAreLowByteFirst)
{
    const uint8_t bytes[4] = {0x78, 0x56, 0x34, 0xF2};
    EXPECT_EQ(LoadLE32(bytes), 0xF2345678u);
    uint8_t stored[4] = {};
    StoreLE32(stored, 0xF2345678u);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 4), std::vector<uint8_t>(bytes, bytes + 4));
}
