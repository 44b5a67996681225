// The single-instance guard: an exclusive lock on a file named after the
// application, held for the life of this object. The kernel drops the lock
// when the process ends however it ends, so a crash leaves no stale lock.
#pragma once

#include <string>

namespace Engine::Platform {

class CInstanceLock
{
public:
    enum class EResult
    {
        Acquired, // this object holds the lock
        AlreadyRunning, // another process (or another lock object) holds it
        Unavailable, // no lock file could be opened; the caller may run unguarded
    };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Locks "<name>_GlobalMutex.lock" in $XDG_RUNTIME_DIR, or in
    // fallbackFolder (normally the data folder) when that is unset; with
    // neither, Unavailable. A '/' in the name becomes '_'. An object holds at most one lock: a second call
    // releases the first.
    EResult Acquire(const std::string& name, const std::string& fallbackFolder);
    void Release();

    bool IsHeld() const { return m_fd >= 0; }
    // The lock file's path after Acquire, whatever the result.
    const std::string& GetPath() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace Engine::Platform
