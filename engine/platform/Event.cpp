#include "engine/platform/Event.h"

#include <algorithm>
#include <chrono>

namespace Engine::Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Only for finite timeouts (timeoutMs >= 0).
Clock::time_point GetDeadline(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

} // namespace

// Lock order: an event's mutex, then a waiter's mutex.
void CEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_set)
        return;
    m_set = true;
    m_condition.notify_one();
    for (SWaiter* waiter : m_waiters) {
        std::lock_guard<std::mutex> waiterLock(waiter->mutex);
        waiter->woken = true;
        waiter->condition.notify_one();
    }
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto isSet = [this] { return m_set; };
    if (timeoutMs < 0)
        m_condition.wait(lock, isSet);
    else if (!m_condition.wait_until(lock, GetDeadline(timeoutMs), isSet))
        return false;
    m_set = false;
    return true;
}

bool CEvent::TryConsume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool wasSet = m_set;
    m_set = false;
    return wasSet;
}

bool CEvent::TryConsumeOrRegister(SWaiter* waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_set) {
        m_set = false;
        return true;
    }
    m_waiters.push_back(waiter);
    return false;
}

void CEvent::Unregister(SWaiter* waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

// Registers with every event, then sleeps until one of them wakes it. A Set
// between a check and the sleep is not lost: it marks the waiter woken under
// the waiter's own mutex. Another thread may take the signal first, so each
// wake-up checks the events again.
int WaitForAnyEvent(CEvent* const* events, int count, int timeoutMs)
{
    CEvent::SWaiter waiter;
    auto unregisterFirst = [&](int n) {
        for (int i = 0; i < n; ++i)
            events[i]->Unregister(&waiter);
    };
    for (int i = 0; i < count; ++i) {
        if (events[i]->TryConsumeOrRegister(&waiter)) {
            unregisterFirst(i);
            return i;
        }
    }
    Clock::time_point deadline = timeoutMs < 0 ? Clock::time_point() : GetDeadline(timeoutMs);
    for (;;) {
        bool timedOut;
        {
            std::unique_lock<std::mutex> lock(waiter.mutex);
            auto isWoken = [&] { return waiter.woken; };
            if (timeoutMs < 0) {
                waiter.condition.wait(lock, isWoken);
                timedOut = false;
            } else {
                timedOut = !waiter.condition.wait_until(lock, deadline, isWoken);
            }
            waiter.woken = false;
        }
        for (int i = 0; i < count; ++i) {
            if (events[i]->TryConsume()) {
                unregisterFirst(count);
                return i;
            }
        }
        if (timedOut) {
            unregisterFirst(count);
            return kWaitTimeout;
        }
    }
}

} // namespace Engine::Platform
