// The config file's body scrambling and checksum.
//
// Both are obfuscation, not security: they keep players from editing their
// progress with a hex editor and catch damaged files; anyone with the program
// can undo them. The constants below are part of the file format: changing
// any of them makes every existing config file unreadable (it would be set
// aside and replaced by defaults), which the golden-file test guards against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

// Seed of the keystream. Each keystream byte is the top byte of a 32-bit
// linear congruential generator (Numerical Recipes constants) stepped once
// per byte.
constexpr uint32_t kConfigScrambleSeed = 0x7A3C19E5u;
constexpr uint32_t kConfigScrambleMultiplier = 1664525u;
constexpr uint32_t kConfigScrambleIncrement = 1013904223u;

// The 17 words the checksum combines; every visited bit advances the index,
// set bits xor the word in.
constexpr uint32_t kConfigChecksumTable[17] = {
    0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5CEDC834u, 0x2D2E96A1u, 0xB5297A4Du, 0x68E31DA4u, 0x1B873593u, 0xCC9E2D51u,
    0xE6546B64u, 0x85EBCA6Bu, 0xC2B2AE35u, 0x27D4EB2Fu, 0x165667B1u, 0xD3A2646Cu, 0xFD7046C5u, 0xB55A4F09u,
};

// Xors the bytes in place with the keystream from its start; applying it a
// second time restores them.
void ScrambleConfigBytes(uint8_t* data, size_t size);

// Visits the bits byte by byte, each byte from its least significant bit;
// bit number k (counting every bit, modulo 17) xors in table word k when set.
uint32_t ComputeConfigChecksum(const uint8_t* data, size_t size);

} // namespace Engine
