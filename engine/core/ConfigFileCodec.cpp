/*
 * Scrambles config bytes and computes their checksum, both in bit-exact agreement with the file
 * format.
 */
#include "engine/core/ConfigFileCodec.h"

namespace Engine {

void ScrambleConfigBytes(uint8_t* data, size_t size)
{
    uint32_t state = kConfigScrambleSeed;
    for (size_t i = 0; i < size; ++i) {
        state = state * kConfigScrambleMultiplier + kConfigScrambleIncrement;
        data[i] ^= static_cast<uint8_t>(state >> 24);
    }
}

uint32_t ComputeConfigChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    unsigned k = 0;
    for (size_t i = 0; i < size; ++i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (data[i] & (1u << bit))
                sum ^= kConfigChecksumTable[k];
            // Wraps after the 17th word: bit 0 of the third byte takes word 16, its bit 1 word 0.
            k = k == 16 ? 0 : k + 1;
        }
    }
    return sum;
}

} // namespace Engine
