// Starts a worker thread that runs one callback with one argument.
//
// The argument is pointer-sized and travels in a record owned by the new
// thread, so any number of starts may overlap. Waiting for the thread is the
// owner's business (Join); thread priorities have no effect on Linux.
#pragma once

#include <cstdint>
#include <thread>

namespace Engine {

class CThread
{
public:
    using Callback = void (*)(uintptr_t argument);

    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    // A thread still running when its owner goes is joined, never abandoned.
    ~CThread();

    // Throws CException "Engine::CThread::Create(...) : FAILED" when the
    // thread cannot start, or when this object already runs one.
    void Create(Callback callback, uintptr_t argument);
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }
    std::thread::id GetId() const { return m_thread.get_id(); }
    void SetPriority(int /*priority*/) {}

private:
    std::thread m_thread;
};

} // namespace Engine
