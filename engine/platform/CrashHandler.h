// Last words for a process that hits a processor exception (invalid memory
// access, bus error, arithmetic fault, illegal instruction): one line on
// stderr and in the log, then an immediate end with exit status 255. Nothing
// else runs: no destructors, no saving, since the process state is suspect.
#pragma once

#include <string>

namespace Engine::Platform {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE and SIGILL (again is
// harmless). logFd, when not -1, is an open descriptor (the log file's) that
// also gets the line; it stays the caller's and must stay open until it is
// replaced. The handler runs on an alternate stack so that a stack overflow
// is reported too, for faults on the installing thread.
void InstallCrashHandler(int logFd = -1);
// Replaces the extra descriptor (-1 for none), e.g. before the log closes.
void SetCrashLogDescriptor(int fd);
// Opens the file for appending and makes it the extra descriptor, closing
// one opened here before; an empty path closes it. False when it cannot be
// opened. For callers above this layer, which hold no descriptors.
bool SetCrashLogPath(const std::string& path);

} // namespace Engine::Platform
