#include "engine/reflection/Noise.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace Engine {
namespace Geometry {
namespace {

const int kTableSize = 512;
const int kTableCopy = 514; // entries repeated after the table, so index + 1 never wraps

struct CNoiseTables
{
    float gradient[kTableSize + kTableCopy];
    int permutation[kTableSize + kTableCopy];

    CNoiseTables();
};

// The classic linear congruential generator the noise was designed with,
// kept private: the C library's rand differs between platforms, and
// reseeding it would disturb every other user of it.
class CNoiseGenerator
{
public:
    explicit CNoiseGenerator(uint32_t seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

CNoiseTables::CNoiseTables()
{
    CNoiseGenerator random(548485);
    for (int i = 0; i < kTableSize; ++i) {
        permutation[i] = i;
        gradient[i] = float((random.Next() % 1024) - 512) / 512.0f;
    }
    for (int j = 0; j < kTableSize - 1; ++j)
        std::swap(permutation[kTableSize - 1 - j], permutation[random.Next() % kTableSize]);
    for (int i = 0; i < kTableCopy; ++i) {
        gradient[kTableSize + i] = gradient[i];
        permutation[kTableSize + i] = permutation[i];
    }
}

const CNoiseTables& GetTables()
{
    static const CNoiseTables tables; // built once, thread-safe
    return tables;
}

double CellGradient(int64_t cell)
{
    const CNoiseTables& tables = GetTables();
    return tables.gradient[tables.permutation[cell & (kTableSize - 1)]];
}

// The antiderivative of a cell's polynomial t·g0 + ((t−1)·g1 − t·g0)·(3t² − 2t³).
double CellAntiderivative(double g0, double g1, double t)
{
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    return g0 * (t2 / 2 - 0.75 * t4 + 0.4 * t5) + g1 * (-t3 + 1.25 * t4 - 0.4 * t5);
}

double CellIntegral(int64_t cell, double from, double to)
{
    const double g0 = CellGradient(cell), g1 = CellGradient(cell + 1);
    return CellAntiderivative(g0, g1, to) - CellAntiderivative(g0, g1, from);
}

// Beyond 2^24 a float has no fraction left; the limit keeps the cell index
// far inside 64 bits.
bool ShiftToLattice(float x, float& u)
{
    u = x + 10000.0f;
    if (!std::isfinite(u))
        return false;
    const float limit = 1099511627776.0f; // 2^40
    u = u > limit ? limit : (u < -limit ? -limit : u);
    return true;
}

} // namespace

float GetNoiseGradient(int index)
{
    return GetTables().gradient[index & (kTableSize - 1)];
}

float Noise1D(float x)
{
    float u;
    if (!ShiftToLattice(x, u))
        return 0.0f;
    const float cell = std::floor(u);
    const float t = u - cell;
    const int64_t i = int64_t(cell);
    const float g0 = float(CellGradient(i)), g1 = float(CellGradient(i + 1));
    const float a = t * g0;
    const float b = (t - 1) * g1;
    const float s = t * t * (3 - 2 * t);
    return a + (b - a) * s;
}

float NoiseIntegral(float a, float b)
{
    float lo, hi;
    if (!ShiftToLattice(std::fmin(a, b), lo) || !ShiftToLattice(std::fmax(a, b), hi))
        return 0.0f;
    const float c0 = std::floor(lo), c1 = std::floor(hi);
    const int64_t i0 = int64_t(c0), i1 = int64_t(c1);
    const double t0 = lo - c0, t1 = hi - c1;
    if (i0 == i1)
        return float(CellIntegral(i0, t0, t1));
    // The whole cells between telescope: Σ 0.15·(g[k] − g[k+1]) over
    // k = i0+1 .. i1−1 is 0.15·(g[i0+1] − g[i1]), so long spans cost nothing.
    double whole = 0.0;
    if (i1 - i0 >= 2)
        whole = 0.15 * (CellGradient(i0 + 1) - CellGradient(i1));
    return float(CellIntegral(i0, t0, 1.0) + whole + CellIntegral(i1, 0.0, t1));
}

} // namespace Geometry
} // namespace Engine
