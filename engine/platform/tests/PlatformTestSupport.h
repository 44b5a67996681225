// Fixtures shared by the platform tests: a scratch folder removed afterwards,
// environment variables restored at the end of a test, and a wait for a
// thread to block.
#pragma once

#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/types.h>

namespace Engine::Platform::Testing {

// Named for the platform's tests.
class CTempFolder : public EngineTest::CTempFolder
{
public:
    CTempFolder() : EngineTest::CTempFolder("engine-platform") {}
};

using EngineTest::CScopedEnvironment;

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Waits until the thread (its gettid) sleeps in the kernel, as one blocked
// in a wait does, so that what wakes it is tested rather than a wait that
// had not begun; false after half a minute, which only a fault takes.
inline bool WaitUntilAsleep(pid_t thread)
{
    const std::string stat = "/proc/self/task/" + std::to_string(thread) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // "tid (name) S ...": the state follows the name's last parenthesis.
        const std::string fields = ReadWholeFile(stat);
        const size_t name = fields.rfind(')');
        if (name != std::string::npos && name + 2 < fields.size() && fields[name + 2] == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace Engine::Platform::Testing
