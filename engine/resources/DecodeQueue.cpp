#include "engine/resources/DecodeQueue.h"

#include "engine/platform/Processors.h"

#include <algorithm>
#include <system_error>

namespace Engine::Resources {

CDecodeQueue::CDecodeQueue(int workers) : m_maxWorkers(std::max(workers, 0)) {}

CDecodeQueue::~CDecodeQueue()
{
    Cancel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

int CDecodeQueue::GetDefaultWorkerCount()
{
    // The processors the process may use, not the machine's, a worker for
    // each: while loading, the main thread mostly waits for their pictures.
    // A process held to one processor decodes on the main thread.
    const int processors = Platform::GetUsableProcessorCount();
    return processors > 1 ? std::min(processors, 4) : 0;
}

int CDecodeQueue::Add(std::function<void()> job)
{
    int n = 0;
    bool startOne = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back({std::move(job), EState::Queued, nullptr});
        n = int(m_jobs.size()) - 1;
        // One more thread while queued jobs outnumber the idle ones.
        size_t queued = 0;
        for (size_t i = m_next; i < m_jobs.size(); ++i)
            queued += m_jobs[i].state == EState::Queued ? 1 : 0;
        const int idle = int(m_workers.size()) - m_running;
        startOne = (int(m_workers.size()) < m_maxWorkers) && (int(queued) > idle);
    }
    if (startOne)
        StartWorker();
    m_changed.notify_all();
    return n;
}

void CDecodeQueue::StartWorker()
{
    // Without a thread the jobs still run, on the waiting thread.
    try {
        std::thread worker([this] { WorkerLoop(); });
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.push_back(std::move(worker));
    } catch (const std::system_error&) {}
}

bool CDecodeQueue::Wait(int n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (n < 0 || size_t(n) >= m_jobs.size())
        return false;
    SJob& job = m_jobs[size_t(n)];
    if (job.state == EState::Queued)
        Run(job, lock);
    m_changed.wait(lock, [&] { return job.state == EState::Done || job.state == EState::Dropped; });
    if (job.state == EState::Dropped)
        return false;
    if (job.error) {
        std::exception_ptr error = job.error;
        job.error = nullptr;
        std::rethrow_exception(error);
    }
    return true;
}

void CDecodeQueue::Cancel()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (size_t i = m_next; i < m_jobs.size(); ++i) {
        if (m_jobs[i].state == EState::Queued) {
            m_jobs[i].state = EState::Dropped;
            m_jobs[i].run = nullptr;
        }
    }
    m_next = m_jobs.size();
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_running == 0; });
}

int CDecodeQueue::GetStartedWorkerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_workers.size());
}

void CDecodeQueue::Run(SJob& job, std::unique_lock<std::mutex>& lock)
{
    job.state = EState::Running;
    ++m_running;
    std::function<void()> run = std::move(job.run);
    lock.unlock();
    std::exception_ptr error;
    try {
        run();
    } catch (...) {
        error = std::current_exception();
    }
    // The job's captures (its input) go before the waiter hears of it.
    run = nullptr;
    lock.lock();
    job.error = error;
    job.state = EState::Done;
    --m_running;
    m_changed.notify_all();
}

void CDecodeQueue::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (m_next < m_jobs.size() && m_jobs[m_next].state != EState::Queued)
            ++m_next;
        if (m_stopping)
            return;
        if (m_next < m_jobs.size()) {
            Run(m_jobs[m_next], lock);
            continue;
        }
        m_changed.wait(lock);
    }
}

} // namespace Engine::Resources
