/*
 * Turns a fatal processor signal into one line on stderr and in an optional log, then ends the
 * process. Installation stores the log descriptor and sets up the alternate stack before it
 * registers the handler, so the first fault already finds both. The handler builds its line in a
 * local buffer with the append helpers, each of which returns the new write position for the next.
 * The descriptor is the state shared with normal code, held in a lock-free atomic so that it can
 * be replaced while the handler is installed.
 */
#include "engine/platform/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Engine::Platform {

namespace {

std::atomic<int> g_logFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Large enough for the handler's small frame plus ASan's bookkeeping.
alignas(16) char g_alternateStack[64 * 1024];

const char* GetCrashSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

// The helpers below only touch the caller's buffer: async-signal-safe.
char* AppendText(char* out, char* end, const char* text)
{
    while (*text && out < end)
        *out++ = *text++;
    return out;
}

char* AppendDecimal(char* out, char* end, int value)
{
    char digits[12];
    int count = 0;
    // Negated as unsigned, since negating the lowest int would overflow: -2147483648 gives the
    // magnitude 2147483648.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && count < 11);
    if (value < 0 && out < end)
        *out++ = '-';
    while (count > 0 && out < end)
        *out++ = digits[--count];
    return out;
}

char* AppendHex(char* out, char* end, uintptr_t value)
{
    out = AppendText(out, end, "0x");
    // Every digit is written, leading zeros too: with 64-bit addresses the shift runs from 60 down
    // to 0, giving 16 digits.
    for (int shift = int(sizeof(value) * 8) - 4; shift >= 0 && out < end; shift -= 4)
        *out++ = "0123456789abcdef"[(value >> shift) & 0xf];
    return out;
}

void WriteFully(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written <= 0)
            return; // EINTR cannot help here; give up quietly
        data += written;
        size -= size_t(written);
    }
}

void OnProcessorException(int signal, siginfo_t* info, void* /*context*/)
{
    char line[160];
    // One byte is held back from the helpers, so the newline fits even when they fill the line.
    char* end = line + sizeof(line) - 1;
    char* out = AppendText(line, end, "Fatal exception occurred: ");
    out = AppendText(out, end, GetCrashSignalName(signal));
    out = AppendText(out, end, " (signal ");
    out = AppendDecimal(out, end, signal);
    out = AppendText(out, end, ")");
    // Only a fault the kernel raised has an address; a signal sent by kill or
    // raise (si_code <= 0) holds a process id in that place.
    if (info && info->si_code > 0) {
        out = AppendText(out, end, " at address ");
        out = AppendHex(out, end, uintptr_t(info->si_addr));
    }
    *out++ = '\n';
    WriteFully(STDERR_FILENO, line, size_t(out - line));
    int logFd = g_logFd.load();
    if (logFd >= 0) {
        WriteFully(logFd, line, size_t(out - line));
        fsync(logFd);
    }
    _exit(255);
}

void InstallAlternateStack()
{
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr); // without it, only a stack overflow goes unreported
}

} // namespace

void InstallCrashHandler(int logFd)
{
    SetCrashLogDescriptor(logFd);
    InstallAlternateStack();
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &OnProcessorException;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

void SetCrashLogDescriptor(int fd)
{
    g_logFd.store(fd);
}

bool SetCrashLogPath(const std::string& path)
{
    // Only a descriptor opened here is remembered and closed; one given to SetCrashLogDescriptor
    // stays its caller's.
    static int s_ownFd = -1;
    const int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // The new descriptor is published before the old one is closed, so a fault in between does not
    // pick up a closed number. A failed open publishes -1 and still closes the old file.
    SetCrashLogDescriptor(fd);
    if (s_ownFd >= 0)
        close(s_ownFd);
    s_ownFd = fd;
    return path.empty() || fd >= 0;
}

} // namespace Engine::Platform
