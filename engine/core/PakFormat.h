// The layout of the "FPAK" data pack, shared by the reader (CPakFile) and the
// writer (CPakWriter, the pack tool).
//
// Layout, little-endian: magic, version, flags, file count (4 bytes each),
// then count index entries of 73 bytes (65-byte NUL-terminated name, offset,
// size), then the stored files.
//
// The index scrambling and the byte substitution are obfuscation only: they
// keep casual eyes off the game's files and protect nothing. The index is
// XORed with a keystream from a fixed linear congruential generator (so the
// transform is its own inverse); stored bytes pass through a fixed
// permutation of 0..255 that the writer applies and the reader undoes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Engine {
namespace PakFormat {

constexpr uint32_t kMagic = 0x4B415046; // "FPAK"
constexpr int32_t kHeaderSize = 16;
constexpr int32_t kEntrySize = 73;
constexpr int32_t kNameSize = 65; // 64 characters and the terminator
constexpr int32_t kNameOffset = 0;
constexpr int32_t kOffsetOffset = 65;
constexpr int32_t kSizeOffset = 69;
constexpr uint32_t kFlagScrambledIndex = 1u << 0;
constexpr uint32_t kFlagSubstitutedBytes = 1u << 1;
// Paths longer than this are never pack paths (the reader's path limit).
constexpr int kMaxPath = 259;

// XORs the index block with the keystream; applying it twice restores it.
inline void ScrambleIndex(uint8_t* bytes, size_t count)
{
    uint32_t state = 0x46504B21u;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] ^= uint8_t(state >> 24);
    }
}

using ByteTable = std::array<uint8_t, 256>;

namespace Detail {
// A Fisher-Yates shuffle of 0..255 driven by a fixed generator.
constexpr ByteTable MakeStoredToPlain()
{
    ByteTable table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i);
    uint32_t state = 0x2F6B1D93u;
    for (int i = 255; i > 0; --i) {
        state = state * 22695477u + 1u;
        const int j = int((state >> 16) % uint32_t(i + 1));
        const uint8_t swap = table[size_t(i)];
        table[size_t(i)] = table[size_t(j)];
        table[size_t(j)] = swap;
    }
    return table;
}

constexpr ByteTable Invert(const ByteTable& table)
{
    ByteTable inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[table[size_t(i)]] = uint8_t(i);
    return inverse;
}
} // namespace Detail

// Reading: stored byte -> original byte.
constexpr ByteTable kStoredToPlain = Detail::MakeStoredToPlain();
// Writing: original byte -> stored byte.
constexpr ByteTable kPlainToStored = Detail::Invert(kStoredToPlain);

// Maps stored bytes back to the original ones in place (kStoredToPlain),
// a whole buffer at a time: 64 bytes per step where the processor can look
// up a 256-byte table in registers, else byte by byte.
void UnsubstituteBytes(uint8_t* bytes, size_t count);

} // namespace PakFormat
} // namespace Engine
