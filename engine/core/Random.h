// The engine's pseudo-random generator: 17 words of 32-bit state walked by
// two cursors. The process-wide instance is seeded from the monotonic clock,
// so every run deals different boards; tests call Seed for fixed sequences.
#pragma once

#include <cstdint>

namespace Engine {

class CRandom
{
public:
    static CRandom& GetInstance();

    explicit CRandom(uint32_t seed);
    CRandom();

    void Seed(uint32_t seed);
    uint32_t Next();
    // An integer in [low, high]; bounds given the wrong way round are swapped.
    int Range(int low, int high);
    // A number in [0, 1], both ends included.
    float NextFloat();

    int GetCursorA() const { return m_a; }
    int GetCursorB() const { return m_b; }

private:
    static constexpr int kWords = 17;
    uint32_t m_w[kWords];
    int m_a = 0;
    int m_b = 1;
};

} // namespace Engine
