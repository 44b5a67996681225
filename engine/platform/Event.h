// Auto-reset events for handing signals between threads (the sound worker
// waits on its buffers' notification events and a stop event).
//
// Set lets exactly one wait return (a waiting thread, or the next one to
// wait) and the event is then clear again; setting a set event does nothing.
// WaitForAnyEvent waits on several events at once and takes the signal of
// the lowest-numbered one that is set.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Engine::Platform {

// Timeouts in milliseconds; this one waits for ever.
constexpr int kWaitInfinite = -1;
// WaitForAnyEvent's result when no event was set in time.
constexpr int kWaitTimeout = -1;

class CEvent
{
public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    // No thread may still wait on the event.
    ~CEvent() = default;

    void Set();
    void Reset();
    // True when the event was set within timeoutMs (0 polls); it is then clear.
    bool Wait(int timeoutMs);

private:
    friend int WaitForAnyEvent(CEvent* const* events, int count, int timeoutMs);

    // A WaitForAnyEvent call, woken by a Set of any of its events.
    struct SWaiter
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool woken = false;
    };

    bool TryConsume();
    // Consumes the signal if set; otherwise registers the waiter (returns false).
    bool TryConsumeOrRegister(SWaiter* waiter);
    void Unregister(SWaiter* waiter);

    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_set = false;
    std::vector<SWaiter*> m_waiters; // multi-event waiters to wake on Set
};

// Index (0..count-1) of the event whose signal this call took, or
// kWaitTimeout when none was set within timeoutMs.
int WaitForAnyEvent(CEvent* const* events, int count, int timeoutMs);

} // namespace Engine::Platform
