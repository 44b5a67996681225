// What every command-line tool shares: reading a whole file with the reason
// it could not be read, and the guard around main that turns any exception
// into one line on stderr and status 1 (never an abort).
#pragma once

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace Tools {

// The whole file; false with the reason ("is a folder", "Permission
// denied", ...) when it cannot be opened or read.
template <class TByte> bool ReadWholeFile(const std::string& path, std::vector<TByte>& bytes, std::string& reason)
{
    static_assert(sizeof(TByte) == 1, "bytes");
    bytes.clear();
    reason = Engine::Platform::DescribeReadProblem(path);
    if (!reason.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = Engine::Platform::DescribeError(errno);
        return false;
    }
    TByte buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0)
        reason = Engine::Platform::DescribeError(error);
    return error == 0;
}

// The reason a write to path failed, from errno as the failed call left it.
inline std::string DescribeWriteProblem(const std::string& path, int error)
{
    return Engine::Platform::IsDirectory(path) ? std::string("is a folder") : Engine::Platform::DescribeError(error);
}

// Writes the whole file; false with the reason.
template <class TByte>
bool WriteWholeFile(const std::string& path, const std::vector<TByte>& bytes, std::string& reason)
{
    static_assert(sizeof(TByte) == 1, "bytes");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = DescribeWriteProblem(path, errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (!written || error != 0) {
        reason = Engine::Platform::DescribeError(error != 0 ? error : EIO);
        return false;
    }
    return true;
}

// The engine log goes to stderr, so that the readers' and writers' own
// messages (why a file was refused, a decoder's warning) reach the user.
inline void SendLogToStderr()
{
    Engine::CLog::GetInstance().OpenStream(stderr);
}

// Runs the tool's body and returns its status; an exception from it ends as
// "<tool>: <reason>" on stderr and status 1.
template <class TBody> int RunGuarded(const char* tool, TBody&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown failure\n", tool);
    }
    return 1;
}

} // namespace Tools
