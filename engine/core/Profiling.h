// Measuring scopes for a few sections of the frame that the game's timing
// report breaks the frame cost into. Off by default: a scope then costs one
// relaxed load of a flag. On, each outermost scope of a section adds the
// process CPU time it took (all threads, so that a renderer's worker
// threads count as well) to the section's total; a scope inside another of
// the same section adds nothing. Sections overlap where their code nests
// (the board's drawing flushes sprites).
#pragma once

#include <atomic>
#include <cstdint>

namespace Engine::Profiling {

enum ESection : int
{
    Section_Board,
    Section_Sprites,
    Section_Particles,
    Section_Count,
};

namespace Detail {
extern std::atomic<bool> g_enabled;
void Begin(ESection section, uint64_t& start, bool& outermost);
void End(ESection section, uint64_t start, bool outermost);
} // namespace Detail

inline bool IsEnabled()
{
    return Detail::g_enabled.load(std::memory_order_relaxed);
}
void SetEnabled(bool enabled);

// The process CPU time in microseconds.
uint64_t CpuMicroseconds();

// The totals of every section since the last call, in microseconds; they
// start again from 0.
void TakeTotals(uint64_t (&totals)[Section_Count]);

class CScope
{
public:
    explicit CScope(ESection section) : m_section(section)
    {
        if (IsEnabled()) {
            m_active = true;
            Detail::Begin(section, m_start, m_outermost);
        }
    }
    ~CScope()
    {
        if (m_active)
            Detail::End(m_section, m_start, m_outermost);
    }
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

private:
    ESection m_section;
    bool m_active = false;
    bool m_outermost = false;
    uint64_t m_start = 0;
};

} // namespace Engine::Profiling
