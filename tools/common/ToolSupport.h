// What every command-line tool shares: reading a whole file with the reason
// it could not be read, the guard around main that turns any exception
// into one line on stderr and status 1 (never an abort), and the batch mode
// the tests run their tables through.
#pragma once

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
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

// `TOOL --batch FOLDER` runs a table of the tool's commands in one process,
// for the tests (a process start under the sanitizers costs more than most
// commands); any other command line runs as ever. Stdin holds the commands
// as NUL-ended words: the number of arguments, then the arguments. Command N
// (from 1) writes its stdout, stderr and status to FOLDER/N.out, N.err and
// N.status; what the process writes to stderr after the last one (a leak
// report at exit) goes to FOLDER/end.err. Status 1 when stdin ends inside a
// command or a file cannot be opened.
template <class TRun> int RunBatchOr(int argc, char** argv, TRun&& run)
{
    if (argc != 3 || std::strcmp(argv[1], "--batch") != 0)
        return run(argc, argv);
    const std::string folder = argv[2];
    auto readWord = [](std::string& word) {
        word.clear();
        int c;
        while ((c = std::getchar()) != EOF && c != 0)
            word += char(c);
        return c == 0;
    };
    auto redirect = [](const std::string& path, FILE* stream) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stream);
        return std::freopen(path.c_str(), "w", stream) != nullptr;
    };
    int status = 0;
    std::string word;
    for (int n = 1; status == 0 && readWord(word); ++n) {
        std::vector<std::string> args{argv[0]};
        for (int count = std::atoi(word.c_str()); status == 0 && count > 0; --count) {
            args.emplace_back();
            if (!readWord(args.back()))
                status = 1;
        }
        std::vector<char*> pointers;
        for (std::string& arg : args)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const std::string prefix = folder + "/" + std::to_string(n);
        if (status != 0 || !redirect(prefix + ".out", stdout) || !redirect(prefix + ".err", stderr))
            return 1;
        const int result = run(int(args.size()), pointers.data());
        redirect(folder + "/end.err", stderr);
        if (!redirect(folder + "/end.out", stdout))
            return 1;
        std::ofstream(prefix + ".status") << result << '\n';
    }
    return status;
}

} // namespace Tools
