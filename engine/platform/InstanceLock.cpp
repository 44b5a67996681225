#include "engine/platform/InstanceLock.h"

#include "engine/platform/Environment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Engine::Platform {

namespace {

std::string MakeLockPath(std::string name, const std::string& fallbackFolder)
{
    for (char& ch : name) {
        if (ch == '/')
            ch = '_';
    }
    std::string folder = GetEnvironment("XDG_RUNTIME_DIR");
    if (folder.empty())
        folder = fallbackFolder;
    // No folder: the current one is never written into.
    if (folder.empty())
        return std::string();
    if (folder.back() != '/')
        folder += '/';
    return folder + name + "_GlobalMutex.lock";
}

} // namespace

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::EResult CInstanceLock::Acquire(const std::string& name, const std::string& fallbackFolder)
{
    Release();
    m_path = MakeLockPath(name, fallbackFolder);
    if (m_path.empty())
        return EResult::Unavailable;
    // The file is never removed: unlinking it while another process waits to
    // open it would let two instances lock two different files.
    int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return EResult::Unavailable;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? EResult::AlreadyRunning : EResult::Unavailable;
    }
    m_fd = fd;
    return EResult::Acquired;
}

void CInstanceLock::Release()
{
    if (m_fd >= 0) {
        close(m_fd); // closing the only descriptor drops the lock
        m_fd = -1;
    }
}

} // namespace Engine::Platform
