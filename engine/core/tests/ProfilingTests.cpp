// The measuring scopes of the frame's timing: off they count nothing; on, a
// section counts the process CPU time of its outermost scope once, however
// its scopes nest, and taking the totals starts them again.
#include "engine/core/Profiling.h"

#include <gtest/gtest.h>

namespace Profiling = Engine::Profiling;

namespace {

// Burns the process CPU time given, in microseconds.
void Spin(uint64_t microseconds)
{
    const uint64_t start = Profiling::CpuMicroseconds();
    volatile uint64_t sink = 0;
    while (Profiling::CpuMicroseconds() - start < microseconds)
        sink = sink + 1;
}

struct SProfilingOff
{
    ~SProfilingOff()
    {
        Profiling::SetEnabled(false);
        uint64_t totals[Profiling::Section_Count];
        Profiling::TakeTotals(totals);
    }
};

} // namespace

TEST(Profiling, SectionsCountTheirOutermostScopesOnlyWhileOn)
{
    const SProfilingOff restore;
    uint64_t totals[Profiling::Section_Count];
    Profiling::TakeTotals(totals);
    {
        const Profiling::CScope off(Profiling::Section_Board);
        Spin(2000);
    }
    Profiling::TakeTotals(totals);
    EXPECT_EQ(totals[Profiling::Section_Board], 0u);

    Profiling::SetEnabled(true);
    const uint64_t start = Profiling::CpuMicroseconds();
    {
        const Profiling::CScope board(Profiling::Section_Board);
        Spin(10000);
        {
            const Profiling::CScope again(Profiling::Section_Board);
            Spin(10000);
        }
        const Profiling::CScope sprites(Profiling::Section_Sprites);
        Spin(10000);
    }
    const uint64_t span = Profiling::CpuMicroseconds() - start;
    Profiling::TakeTotals(totals);
    EXPECT_GE(totals[Profiling::Section_Board], 30000u);
    EXPECT_LE(totals[Profiling::Section_Board], span) << "the nested scope of the same section counted twice";
    EXPECT_GE(totals[Profiling::Section_Sprites], 10000u);
    EXPECT_LE(totals[Profiling::Section_Sprites], totals[Profiling::Section_Board]);
    EXPECT_EQ(totals[Profiling::Section_Particles], 0u);

    Profiling::TakeTotals(totals);
    for (uint64_t total : totals)
        EXPECT_EQ(total, 0u);
}
