/*
 * Adds up process CPU time per section. Begin and End bracket a scope, a per-thread nesting depth
 * decides whether that scope counts, and TakeTotals drains the sums shared by all threads.
 */
#include "engine/core/Profiling.h"

#include <ctime>

namespace Engine::Profiling {

namespace Detail {

std::atomic<bool> g_enabled{false};

namespace {

std::atomic<uint64_t> g_totals[Section_Count];
// Per thread: how deep each section's scopes are nested.
thread_local int t_depth[Section_Count];

} // namespace

void Begin(ESection section, uint64_t& start, bool& outermost)
{
    // The old depth decides: 0 makes this scope outermost, 1 or more leaves start untouched.
    outermost = t_depth[section]++ == 0;
    if (outermost)
        start = CpuMicroseconds();
}

void End(ESection section, uint64_t start, bool outermost)
{
    --t_depth[section];
    if (outermost)
        g_totals[section].fetch_add(CpuMicroseconds() - start, std::memory_order_relaxed);
}

} // namespace Detail

void SetEnabled(bool enabled)
{
    Detail::g_enabled.store(enabled, std::memory_order_relaxed);
}

uint64_t CpuMicroseconds()
{
    const std::clock_t now = std::clock();
    if (now == std::clock_t(-1))
        return 0;
    return uint64_t(double(now) * 1e6 / double(CLOCKS_PER_SEC));
}

void TakeTotals(uint64_t (&totals)[Section_Count])
{
    // Reading and zeroing in one exchange loses no time that another thread adds meanwhile.
    for (int i = 0; i < Section_Count; ++i)
        totals[i] = Detail::g_totals[i].exchange(0, std::memory_order_relaxed);
}

} // namespace Engine::Profiling
