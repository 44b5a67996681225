/*
 * Produces each number by mixing the two state words under the cursors, writing both back and
 * moving on; Range and NextFloat build on Next.
 */
#include "engine/core/Random.h"

#include "engine/platform/Time.h"

#include <utility>

namespace Engine {

namespace {
uint32_t RotateLeft(uint32_t v, int bits)
{
    // bits must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
    return (v << bits) | (v >> (32 - bits));
}
} // namespace

CRandom& CRandom::GetInstance()
{
    static CRandom instance;
    return instance;
}

CRandom::CRandom(uint32_t seed)
{
    Seed(seed);
}

CRandom::CRandom() : CRandom(uint32_t(Platform::GetMonotonicNanoseconds())) {}

void CRandom::Seed(uint32_t s)
{
    for (uint32_t& word : m_w) {
        word = (s - 97832771u) ^ (s + 341392369u);
        s = RotateLeft(s, 25) + 1734929173u;
    }
}

uint32_t CRandom::Next()
{
    const uint32_t a = m_w[m_a];
    const uint32_t b = m_w[m_b];
    const uint32_t t = ((a + b) << 7) ^ (b >> 7);
    const uint32_t r = b + 371u * t - 1260060265u;
    m_w[m_a] = a ^ r;
    m_w[m_b] = m_w[m_b] + 317u * r * r + t + 2342812u;
    // When m_b wraps, m_a waits: 15 and 16 become 15 and 0, so their gap changes each lap. Equal
    // cursors step again, because Next needs two different words.
    do {
        if (++m_b == kWords) {
            m_b = 0;
        } else if (++m_a == kWords) {
            m_a = 0;
        }
    } while (m_a == m_b);
    return r;
}

int CRandom::Range(int low, int high)
{
    if (low == high)
        return low;
    if (low > high)
        std::swap(low, high);
    // Unsigned arithmetic avoids signed overflow: -2 to 3 gives 6, the full int range wraps to 0.
    const uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
    if (span == 0) // the whole 32-bit range
        return int(Next());
    return int(uint32_t(low) + Next() % span);
}

float CRandom::NextFloat()
{
    return float(static_cast<long double>(Next()) * 2.3283064370807974e-10L);
}

} // namespace Engine
