// Decoding in the background: jobs run on a few worker threads, started in
// the order they were added, while the thread that owns the queue (the main
// thread, which alone may talk to the renderer) takes the results one by one.
//
// Whoever needs a job's result waits for it by number; a job that no worker
// has started yet then runs on the waiting thread, so a queue without
// workers (or whose workers lag) still makes progress in order. A job's
// exception travels to the waiter. Jobs must not touch what the owner
// changes meanwhile: they get their input by value and leave their output
// where only the waiter reads it after Wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Resources {

class CDecodeQueue
{
public:
    // At most this many workers; 0 runs every job when it is waited for.
    // The threads start with the first job.
    explicit CDecodeQueue(int workers);
    // Cancels: jobs not started are dropped, running ones are waited for.
    ~CDecodeQueue();
    CDecodeQueue(const CDecodeQueue&) = delete;
    CDecodeQueue& operator=(const CDecodeQueue&) = delete;

    // As many as the processors the process may run on, at most 4; none
    // (the owner decodes) on one processor.
    static int GetDefaultWorkerCount();

    // The job's number: 0 for the first added, then counting up.
    int Add(std::function<void()> job);
    // Returns once job n has run (running it here when no worker has taken
    // it), rethrowing what it threw. False for a job dropped by Cancel or a
    // number never handed out.
    bool Wait(int n);
    // Drops the jobs not started yet and returns when none runs any more.
    // Jobs added afterwards run again.
    void Cancel();

    int GetWorkerCount() const { return m_maxWorkers; }
    // Threads started so far (for tests).
    int GetStartedWorkerCount() const;

private:
    enum class EState
    {
        Queued,
        Running,
        Done,
        Dropped,
    };
    struct SJob
    {
        std::function<void()> run;
        EState state = EState::Queued;
        std::exception_ptr error;
    };

    void WorkerLoop();
    // Runs the job outside the lock; the lock is held on entry and on return.
    void Run(SJob& job, std::unique_lock<std::mutex>& lock);
    void StartWorker();

    const int m_maxWorkers;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SJob> m_jobs; // by number; never shrinks, so references stay valid
    size_t m_next = 0; // the first job a worker may still find queued
    int m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace Engine::Resources
