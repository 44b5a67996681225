#include "engine/core/Random.h"
#include "engine/core/MathConstants.h"
#include "particles/LumoInternal.h"

#include <cmath>

namespace LumoParticles {

float SCurve::Interpolate(float x) const
{
    const size_t n = keys.size();
    // The strict lower bound keeps the span above 0, so keys sharing a time
    // never divide by zero: the later one simply takes over.
    for (size_t k = 0; k + 1 < n; ++k) {
        const SCurveKey& a = keys[k];
        const SCurveKey& b = keys[k + 1];
        if (a.time < x && x <= b.time) {
            float t = (x - a.time) / (b.time - a.time);
            if (smooth)
                t = t * t * (3 - 2 * t);
            return a.value + t * (b.value - a.value);
        }
    }
    return keys[n - 1].value;
}

SCurve SCurve::Constant(float value)
{
    SCurve curve;
    SCurveKey key;
    key.value = value;
    curve.keys.push_back(key);
    return curve;
}

void SColorCurve::EvaluateSpan(float x, float out[4]) const
{
    const size_t n = keys.size();
    if (n == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const auto copy = [out](const SColorKey& key) {
        for (int i = 0; i < 4; ++i)
            out[i] = key.rgba[i];
    };
    if (n == 1 || x <= keys[0].time) {
        copy(keys[0]);
        return;
    }
    if (repeat > 1) {
        const float span = keys[n - 1].time - keys[0].time;
        // A repeat over no span would take the remainder by zero: the curve
        // then behaves as its first key.
        if (!(span > 0)) {
            copy(keys[0]);
            return;
        }
        x = std::fmod(x * float(repeat), span) + keys[0].time;
    }
    if (x >= keys[n - 1].time) {
        copy(keys[n - 1]);
        return;
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        const SColorKey& a = keys[k];
        const SColorKey& b = keys[k + 1];
        if (a.time < x && x <= b.time) {
            const float t = (x - a.time) / (b.time - a.time);
            for (int i = 0; i < 4; ++i)
                out[i] = a.rgba[i] + t * (b.rgba[i] - a.rgba[i]);
            return;
        }
    }
    copy(keys[0]);
}

int SShape::FrameAt(float seconds) const
{
    const int n = int(frames.size());
    if (n < 2)
        return 0;
    const int e = pingPong ? n - 1 : n;
    const double k0 = double(fps) * double(seconds);
    // Out-of-range or undefined products (damaged rates, endless ages) show
    // the first frame instead of an undefined conversion.
    if (!(k0 >= 0 && k0 < 2147483647.0))
        return 0;
    const uint32_t k = uint32_t(k0);
    const uint32_t q = k / uint32_t(e);
    uint32_t f = k % uint32_t(e);
    uint32_t cycles = q;
    if (pingPong) {
        cycles = q / 2;
        if (q & 1)
            f = uint32_t(n) - f - 1;
    }
    if (loopCount != 0 && cycles >= loopCount)
        return 0;
    if (reverse)
        f = uint32_t(n) - f - 1;
    return int(f);
}

namespace LumoRandom {

uint32_t Next()
{
    return Engine::CRandom::GetInstance().Next();
}

float Signed()
{
    return float(double(Next()) * 2.0 / 4294967295.0 - 1.0);
}

float Unit()
{
    return float(double(Next()) / 4294967295.0);
}

float Angle()
{
    return float(double(Next()) * (2 * Engine::kPi) / 4294967295.0);
}

} // namespace LumoRandom

namespace ParticlePool {
namespace {
struct SBlock
{
    // Records start on a cache line, so that each spans as few as it can.
    alignas(64) CParticle records[64];
    SBlock* next;
};
SBlock* g_blocks = nullptr;
CParticle* g_free = nullptr;
int g_live = 0;
int g_limit = 1 << 20;
} // namespace

CParticle* Take()
{
    if (g_live >= g_limit)
        return nullptr;
    if (!g_free) {
        auto* block = new SBlock;
        block->next = g_blocks;
        g_blocks = block;
        for (CParticle& record : block->records) {
            record.next = g_free;
            g_free = &record;
        }
    }
    CParticle* p = g_free;
    g_free = p->next;
    ++g_live;
    return p;
}

void Give(CParticle* particle)
{
    particle->next = g_free;
    g_free = particle;
    --g_live;
}

int GetLiveCount()
{
    return g_live;
}

void SetLimit(int limit)
{
    g_limit = limit;
}

int GetLimit()
{
    return g_limit;
}

} // namespace ParticlePool

} // namespace LumoParticles
