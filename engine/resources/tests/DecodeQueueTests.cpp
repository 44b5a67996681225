#include "engine/resources/DecodeQueue.h"

#include "engine/core/Exception.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using Engine::CException;
using Engine::Resources::CDecodeQueue;
using EngineTest::ThrownMessage;

namespace {

// Every job runs once and its result is there when Wait returns, whether a
// worker ran it or the waiter did, with any number of workers.
TEST(DecodeQueue, EveryJobRunsOnceAndIsDoneWhenWaitedFor)
{
    for (int workers : {0, 1, 3}) {
        CDecodeQueue queue(workers);
        const int n = 200;
        std::vector<std::atomic<int>> runs(n);
        std::vector<int> results(n, -1);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(queue.Add([&, i] {
                ++runs[size_t(i)];
                results[size_t(i)] = i * i;
            }),
                      i);
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(queue.Wait(i)) << workers;
            EXPECT_EQ(results[size_t(i)], i * i) << workers;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), 1) << workers << " job " << i;
        EXPECT_LE(queue.GetStartedWorkerCount(), workers);
        EXPECT_TRUE(queue.Wait(0)) << "a job waited for again is still done";
        EXPECT_FALSE(queue.Wait(n)) << "never handed out";
        EXPECT_FALSE(queue.Wait(-1));
    }
}

// Without workers nothing runs until it is waited for, and then only the job
// asked for: the owner decides the order.
TEST(DecodeQueue, WithoutWorkersAJobRunsWhenWaitedFor)
{
    CDecodeQueue queue(0);
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        queue.Add([&, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(queue.Wait(2));
    EXPECT_TRUE(queue.Wait(0));
    EXPECT_EQ(order, (std::vector<int>{2, 0}));
    EXPECT_EQ(queue.GetStartedWorkerCount(), 0);
}

// A single worker takes the jobs in the order they were added.
TEST(DecodeQueue, AWorkerStartsTheJobsInOrder)
{
    CDecodeQueue queue(1);
    std::vector<int> order; // written by the one worker only
    std::promise<void> last;
    for (int i = 0; i < 6; ++i)
        queue.Add([&, i] {
            order.push_back(i);
            if (i == 5)
                last.set_value();
        });
    last.get_future().wait(); // not Wait, which would run a queued job here
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(queue.GetStartedWorkerCount(), 1);
}

// A job's exception reaches whoever waits for it, once; the other jobs are
// not disturbed.
TEST(DecodeQueue, AJobsErrorReachesItsWaiter)
{
    for (int workers : {0, 2}) {
        CDecodeQueue queue(workers);
        int after = 0;
        queue.Add([] { throw CException("bad pack"); });
        queue.Add([&] { after = 7; });
        EXPECT_EQ(ThrownMessage([&] { queue.Wait(0); }), "bad pack") << workers;
        EXPECT_TRUE(queue.Wait(0)) << workers;
        EXPECT_TRUE(queue.Wait(1)) << workers;
        EXPECT_EQ(after, 7) << workers;
    }
}

// Cancel drops what has not started (its captures go too) and waits for
// what runs; the queue takes new jobs afterwards. The destructor cancels.
TEST(DecodeQueue, CancelDropsWhatHasNotStarted)
{
    auto input = std::make_shared<int>(1);
    CDecodeQueue queue(0);
    bool ran = false;
    queue.Add([&ran, input] { ran = true; });
    queue.Cancel();
    EXPECT_FALSE(queue.Wait(0));
    EXPECT_FALSE(ran);
    EXPECT_EQ(input.use_count(), 1) << "a dropped job's input is freed";
    EXPECT_EQ(queue.Add([&] { ran = true; }), 1);
    EXPECT_TRUE(queue.Wait(1));
    EXPECT_TRUE(ran);

    std::atomic<bool> finished{false};
    std::promise<void> started;
    std::promise<void> release;
    std::thread releaser;
    {
        CDecodeQueue running(1);
        running.Add([&, wait = release.get_future().share()] {
            started.set_value();
            wait.wait();
            finished = true;
        });
        started.get_future().wait();
        releaser = std::thread([&] { release.set_value(); });
    }
    releaser.join();
    EXPECT_TRUE(finished.load()) << "the running job ended before the queue went";
}

// The default follows the processors the process may run on, as taskset or
// a container's cpuset leaves them, not the machine's count: held to one,
// two or three processors, the owner takes one and the rest decode.
TEST(DecodeQueue, TheDefaultWorkersFollowTheProcessorsTheProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    struct SRestore
    {
        const cpu_set_t& set;
        ~SRestore() { sched_setaffinity(0, sizeof(set), &set); }
    } restore{all};
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            cpus.push_back(cpu);
    for (size_t count = 1; count <= std::min<size_t>(3, cpus.size()); ++count) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < count; ++i)
            CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        EXPECT_EQ(CDecodeQueue::GetDefaultWorkerCount(), count == 1 ? 0 : int(count)) << count << " processors";
    }
}

} // namespace
