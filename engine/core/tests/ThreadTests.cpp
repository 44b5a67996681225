/*
 * Checks that threads started in quick succession keep their arguments apart, that a thread object
 * refuses a second start, and that one thread can enter a critical section twice.
 */
#include "engine/core/CriticalSection.h"
#include "engine/core/Exception.h"
#include "engine/core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

using namespace Engine;

namespace {
void AddArgument(uintptr_t argument)
{
    auto* pair = reinterpret_cast<std::pair<std::atomic<uint64_t>*, uint64_t>*>(argument);
    pair->first->fetch_add(pair->second);
}
} // namespace

TEST(Thread, OverlappingStartsEachGetTheirOwnPointerSizedArgument)
{
    std::atomic<uint64_t> sum{0};
    // Values above 32 bits prove the argument is not truncated.
    std::pair<std::atomic<uint64_t>*, uint64_t> args[8];
    // Declared after args and sum, and joined before the check, so the data the threads point to
    // outlives their use of it.
    CThread threads[8];
    for (int i = 0; i < 8; ++i) {
        args[i] = {&sum, (uint64_t(1) << 40) + uint64_t(i)};
        threads[i].Create(&AddArgument, reinterpret_cast<uintptr_t>(&args[i]));
    }
    for (auto& thread : threads)
        thread.Join();
    // The indices 0 to 7 add up to 28. A start that received another's argument would change this
    // sum.
    EXPECT_EQ(sum.load(), 8 * (uint64_t(1) << 40) + 28);
}

TEST(Thread, SecondStartOnOneObjectThrows)
{
    CThread thread;
    thread.Create([](uintptr_t) {}, 0);
    try {
        thread.Create([](uintptr_t) {}, 0);
        FAIL() << "expected CException";
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(), "Engine::CThread::Create(...) : FAILED");
    }
}

TEST(CriticalSection, IsReentrant)
{
    CCriticalSection section;
    EXPECT_TRUE(section.Enter());
    // A lock that is not reentrant would block or fail here. Each Enter is paired with its own
    // Leave.
    EXPECT_TRUE(section.Enter());
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.Leave());
}
