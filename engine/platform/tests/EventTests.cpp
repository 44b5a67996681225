/*
 * Checks that an event hands each signal to a single wait, on one event or on a list of them. The
 * tests on one thread pin down which signal is taken and that a timed wait does not end too soon.
 * The others set an event while another thread waits, or pass signals both ways.
 */
#include "engine/platform/Event.h"
#include "testsupport/ThreadSleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

using namespace Engine::Platform;

namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions, so a wait of 29.9 ms counts as 29 and fails a check for 30.
long ElapsedMs(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

TEST(Event, ASignalIsTakenByOneWaitOnly)
{
    CEvent event;
    event.Set();
    event.Set(); // setting a set event adds nothing
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));

    event.Set();
    event.Reset();
    auto start = Clock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(ElapsedMs(start), 30);
}

TEST(Event, AWaitingThreadWakesOnSet)
{
    CEvent event;
    std::atomic<pid_t> waiting{0};
    std::atomic<bool> set{false}, woke{false}, early{false};
    std::thread waiter([&] {
        waiting = gettid();
        woke = event.Wait(kWaitInfinite);
        // The flag is raised before the event is set, so a wait that ends with it still down was
        // not woken by that Set.
        early = !set;
    });
    while (waiting == 0)
        std::this_thread::yield();
    EXPECT_TRUE(EngineTest::WaitUntilAsleep(waiting));
    set = true;
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_FALSE(early.load()) << "the wait ended before the event was set";
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WaitForAnyTakesTheLowestSetEventOrTimesOut)
{
    CEvent events[3];
    CEvent* list[] = {&events[0], &events[1], &events[2]};
    EXPECT_EQ(WaitForAnyEvent(list, 3, 0), kWaitTimeout);
    auto start = Clock::now();
    EXPECT_EQ(WaitForAnyEvent(list, 3, 30), kWaitTimeout);
    EXPECT_GE(ElapsedMs(start), 30);

    // Set in reverse, so that the place in the list decides and not the order of setting: index 1,
    // then 2, then a timeout.
    events[2].Set();
    events[1].Set();
    EXPECT_EQ(WaitForAnyEvent(list, 3, 0), 1);
    EXPECT_EQ(WaitForAnyEvent(list, 3, 0), 2);
    EXPECT_EQ(WaitForAnyEvent(list, 3, 0), kWaitTimeout);
}

TEST(Event, WaitForAnyWakesOnASetFromAnotherThread)
{
    CEvent events[3];
    CEvent* list[] = {&events[0], &events[1], &events[2]};
    const pid_t self = gettid();
    for (int timeout : {kWaitInfinite, 5000}) {
        std::thread setter([&] {
            EngineTest::WaitUntilAsleep(self);
            events[2].Set();
        });
        EXPECT_EQ(WaitForAnyEvent(list, 3, timeout), 2);
        setter.join();
        // The waiter left no registration behind: a later Set is kept for the next wait.
        events[0].Set();
        EXPECT_TRUE(events[0].Wait(0));
    }
}

// Producer and consumer hand signals back and forth many times: a lost
// wake-up would hang here (bounded by the timeouts) instead of finishing.
TEST(Event, NoSignalIsLostBetweenTwoThreads)
{
    CEvent ping, pong, idle;
    CEvent* list[] = {&idle, &ping};
    constexpr int kRounds = 2000;
    std::atomic<int> received{0};
    std::thread consumer([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The idle event is never set, so a ping comes back as index 1. After a timeout the
            // consumer leaves, the producer's own wait runs out, and the count stays below
            // kRounds.
            if (WaitForAnyEvent(list, 2, 5000) != 1)
                return;
            ++received;
            pong.Set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.Set();
        if (!pong.Wait(5000))
            break;
    }
    consumer.join();
    EXPECT_EQ(received.load(), kRounds);
}
