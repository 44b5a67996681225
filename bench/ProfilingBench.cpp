// The cost of a measuring scope of the frame's timing report: the same loop
// body bare, inside a scope while timing is off (what every sprite flush,
// board drawing and particle layer pays in play), and inside a scope while
// timing is on (two reads of the process CPU clock). Nanoseconds per scope.
#include "engine/core/Profiling.h"

#include "bench/Minimum.h"

#include <benchmark/benchmark.h>

namespace {

using Engine::Profiling::CScope;

// A little work per scope, so that the loop is not folded away.
int Work(int value)
{
    benchmark::DoNotOptimize(value);
    return value * 3 + 1;
}

void BM_Profiling_Bare(benchmark::State& state)
{
    int value = 1;
    for (auto _ : state)
        value = Work(value);
    benchmark::DoNotOptimize(value);
}

void Scoped(benchmark::State& state, bool enabled)
{
    Engine::Profiling::SetEnabled(enabled);
    int value = 1;
    for (auto _ : state) {
        const CScope scope(Engine::Profiling::Section_Sprites);
        value = Work(value);
    }
    benchmark::DoNotOptimize(value);
    Engine::Profiling::SetEnabled(false);
    uint64_t totals[Engine::Profiling::Section_Count];
    Engine::Profiling::TakeTotals(totals);
}

void BM_Profiling_ScopeOff(benchmark::State& state)
{
    Scoped(state, false);
}

void BM_Profiling_ScopeOn(benchmark::State& state)
{
    Scoped(state, true);
}

#define PROFILING_BENCH(name)                                                                                          \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kNanosecond)                                                                                 \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", Bench::Minimum)                                                                     \
        ->ReportAggregatesOnly(true)

PROFILING_BENCH(BM_Profiling_Bare);
PROFILING_BENCH(BM_Profiling_ScopeOff);
PROFILING_BENCH(BM_Profiling_ScopeOn);

} // namespace
