#include "engine/sound/SoundDriver2.h"
#include "testsupport/ThreadSleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <unistd.h>

using namespace Engine::Sound;

namespace {

// A driver with only the lock and the worker of the base.
class CLockOnlyDriver : public CSoundDriver2
{
public:
    CLockOnlyDriver() : CSoundDriver2(nullptr) {}
    bool Init(const CDriverParams&, int32_t, int32_t) override { return true; }
    void Done() override { m_worker.Join(); }
    CSampleImpl* CreateSampleImpl() override { return nullptr; }

    void StartWorker(std::function<void()>* body)
    {
        m_worker.Create([](uintptr_t arg) { (*reinterpret_cast<std::function<void()>*>(arg))(); },
                        reinterpret_cast<uintptr_t>(body));
    }
};

// The main thread holds the lock twice; the other party's Lock must wait for
// the main thread's outermost Unlock, not the inner one. Judged once the
// other party is blocked in its Lock: an Unlock that let it in would have
// woken it.
void ExpectWaitsForOutermostUnlock(CLockOnlyDriver& driver, const std::function<void(std::function<void()>*)>& start,
                                   const std::function<void()>& join)
{
    std::atomic<pid_t> other{0};
    std::atomic<bool> entered{false};
    std::function<void()> body = [&] {
        other = gettid();
        driver.Lock();
        driver.Lock(); // nested on the waiting side only counts
        entered = true;
        driver.Unlock();
        driver.Unlock();
    };
    driver.Lock();
    driver.Lock();
    start(&body);
    while (other == 0)
        std::this_thread::yield();
    EXPECT_TRUE(EngineTest::WaitUntilAsleep(other)) << "the other thread never waited";
    EXPECT_FALSE(entered);
    driver.Unlock();
    EXPECT_TRUE(EngineTest::WaitUntilAsleep(other)) << "the inner Unlock woke the other thread";
    EXPECT_FALSE(entered) << "the inner Unlock let the other thread in";
    driver.Unlock();
    join();
    EXPECT_TRUE(entered);
    // Free again for the main thread.
    driver.Lock();
    driver.Unlock();
}

} // namespace

TEST(SoundDriverLock, WorkerWaitsForTheMainThreadsOutermostUnlock)
{
    CLockOnlyDriver driver;
    ExpectWaitsForOutermostUnlock(
        driver, [&](std::function<void()>* body) { driver.StartWorker(body); }, [&] { driver.Done(); });
}

// A device's callback thread is neither the main thread nor the worker: it
// must be kept out as well.
TEST(SoundDriverLock, AThirdThreadWaitsForTheMainThreadToo)
{
    CLockOnlyDriver driver;
    std::thread callbackThread;
    ExpectWaitsForOutermostUnlock(
        driver, [&](std::function<void()>* body) { callbackThread = std::thread(*body); },
        [&] { callbackThread.join(); });
}
