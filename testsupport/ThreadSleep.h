// A wait until another thread of the test's process is blocked, so that a
// test of what wakes it (or keeps it out) sees the thread inside its wait,
// not one that had not yet begun it; no fixed delay.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/types.h>

namespace EngineTest {

// Waits until the thread (its gettid) sleeps in the kernel, as one blocked
// in a wait or on a lock does; false after half a minute, which only a
// fault takes (or a thread that ended).
inline bool WaitUntilAsleep(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // "tid (name) S ...": the state follows the name's last parenthesis.
        std::ifstream in(path);
        const std::string fields((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t name = fields.rfind(')');
        if (name != std::string::npos && name + 2 < fields.size() && fields[name + 2] == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace EngineTest
