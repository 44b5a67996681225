/*
 * Records quit signals in atomics from a handler and lets the program ask for them, take them and
 * finally end by them. The handler keeps the first signal for good and sets a pending flag that
 * TakeQuitSignal clears. It also writes to a pipe, whose thread calls the wake for as long as the
 * flag stays set. A CQuitSignalWatch puts a second handler with its own slot in place, then
 * restores the earlier handling and raises what it caught, so the signal takes its usual course.
 */
#include "engine/platform/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature.
#define ENGINE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_LEAK_CHECK 1
#endif
#endif
#ifdef ENGINE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace Engine::Platform {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kQuitSignalCount = int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0]));

std::atomic<bool> g_pending{false};
std::atomic<int> g_first{0};
std::atomic<int> g_watched{0};
// The wake's thread hears of each quit signal through this pipe (-1 until
// the thread runs).
std::atomic<int> g_wakeWrite{-1};
std::atomic<QuitSignalWake> g_wake{nullptr};

// What the watch replaced, to put back at its end.
struct SWatchState
{
    bool active = false;
    bool replaced[kQuitSignalCount] = {};
    struct sigaction previous[kQuitSignalCount];
};
SWatchState g_watch;

void NoteFirst(std::atomic<int>& slot, int signal)
{
    int none = 0;
    // Only the change from 0 succeeds, so SIGINT followed by SIGTERM leaves SIGINT in the slot.
    slot.compare_exchange_strong(none, signal);
}

extern "C" void OnQuitSignal(int signal)
{
    // Stored before g_pending, so code that sees a pending signal also finds its number in
    // GetQuitSignal.
    NoteFirst(g_first, signal);
    g_pending.store(true);
    const int fd = g_wakeWrite.load();
    if (fd >= 0) {
        // write may change errno, and the interrupted code may be just about to read its own.
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1); // full: a wake is on its way already
        errno = saved;
    }
}

// The wake's thread: from a quit signal on, while it stays untaken, the wake
// every kQuitWakeAfterMs. The signals go to the other threads, as before it
// ran.
void RunQuitWakes(int readFd)
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        pollfd heard{readFd, POLLIN, 0};
        // With nothing pending the thread sleeps until a byte arrives. A signal at 0 ms is drained
        // at once and the wait restarts, so the wake comes at about 500 ms, 1000 ms and so on
        // until it is taken.
        const int ready = poll(&heard, 1, g_pending.load() ? kQuitWakeAfterMs : -1);
        if (ready > 0) {
            char bytes[64];
            while (read(readFd, bytes, sizeof(bytes)) > 0) {}
            continue; // a signal: its wake is kQuitWakeAfterMs later
        }
        // Asked again because the signal may have been taken during the wait.
        if (ready == 0 && g_pending.load())
            if (const QuitSignalWake wake = g_wake.load())
                wake();
    }
}

extern "C" void OnWatchedSignal(int signal)
{
    NoteFirst(g_watched, signal);
}

} // namespace

bool IsIgnored(const struct sigaction& action)
{
    // With SA_SIGINFO the action holds sa_sigaction, which may share storage with sa_handler, so
    // the flag is tested first.
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void SetSignalToDefault(int signal)
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
}

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals) {
        struct sigaction previous = {};
        sigaction(signal, nullptr, &previous);
        if (!IsIgnored(previous))
            sigaction(signal, &action, nullptr);
    }
}

bool IsQuitSignalPending()
{
    return g_pending.load();
}

bool TakeQuitSignal()
{
    // Reads and clears in one step, so a signal arriving between the two cannot be lost.
    return g_pending.exchange(false);
}

int GetQuitSignal()
{
    return g_first.load();
}

void EndByQuitSignal()
{
    const int signal = g_first.load();
    if (signal == 0)
        return;
    // Death by a signal runs no stdio clean-up, so buffered output has to go out now.
    std::fflush(nullptr);
    SetSignalToDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would stay pending and raise would return. The default handling is already
    // in place, so one that was waiting ends the process here.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: the signal ends the process
}

void EndByQuitSignalAtExit()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Registered after the sanitizers' own end, so run before it.
    std::atexit([] {
        if (g_first.load() == 0)
            return;
#ifdef ENGINE_LEAK_CHECK
        // Ending by the signal skips the sanitizer's own exit work, so the check is called by
        // hand.
        __lsan_do_leak_check();
#endif
        EndByQuitSignal();
    });
}

void SetQuitSignalWake(QuitSignalWake wake)
{
    g_wake.store(wake);
    // The static's initialiser runs once, so later calls only swap the function. A signal already
    // pending is not missed, since the thread's first poll looks at g_pending.
    static const bool started = [] {
        int fds[2];
        // Neither end may block: the handler must return even when the pipe is full, and the
        // thread's read loop ends when it is empty.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        std::thread(RunQuitWakes, fds[0]).detach();
        g_wakeWrite.store(fds[1]);
        return true;
    }();
    (void)started;
}

const char* GetSignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        break;
    }
    // The text lasts until the same thread next asks for an unlisted signal.
    static thread_local char name[24];
    std::snprintf(name, sizeof(name), "signal %d", signal);
    return name;
}

CQuitSignalWatch::CQuitSignalWatch()
{
    // An inner watch leaves m_watching false, so its destructor changes nothing, while its
    // GetSignal reads the same slot as the outer one.
    if (g_watch.active)
        return;
    g_watch.active = m_watching = true;
    g_watched.store(0);
    struct sigaction watching = {};
    watching.sa_handler = &OnWatchedSignal;
    sigemptyset(&watching.sa_mask);
    for (int i = 0; i < kQuitSignalCount; ++i) {
        sigaction(kQuitSignals[i], nullptr, &g_watch.previous[i]);
        // A signal the program ignores (SIGHUP under nohup) ends no wait.
        g_watch.replaced[i] = !IsIgnored(g_watch.previous[i]);
        if (g_watch.replaced[i])
            sigaction(kQuitSignals[i], &watching, nullptr);
    }
}

CQuitSignalWatch::~CQuitSignalWatch()
{
    if (!m_watching)
        return;
    for (int i = 0; i < kQuitSignalCount; ++i)
        if (g_watch.replaced[i])
            sigaction(kQuitSignals[i], &g_watch.previous[i], nullptr);
    // The handlers are back and the state is cleared before the raise, so the signal meets the
    // program's own handling. Of several signals caught, only the first is raised.
    g_watch = SWatchState();
    if (const int signal = g_watched.exchange(0))
        std::raise(signal);
}

int CQuitSignalWatch::GetSignal() const
{
    return g_watched.load();
}

} // namespace Engine::Platform
