// The quit signals (SIGINT, SIGTERM, SIGHUP) at their default for what a
// test sends them to. A runner may start the tests with some of them
// ignored (nohup ignores SIGHUP; a script's background job SIGINT), an
// ignored signal stays ignored in every program started from there, and the
// game rightly keeps a signal it was started ignoring: a test that sends
// one to a program it started, or raises one in its own process, sets it to
// its default first. A test of the ignored case ignores the signal itself.
#pragma once

#include <csignal>

namespace EngineTest {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The quit signals at their default and unblocked in this thread. Only
// async-signal-safe calls: for a child between fork and exec.
inline void SetQuitSignalsToDefault()
{
    sigset_t quit;
    sigemptyset(&quit);
    for (const int signal : kQuitSignals) {
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(signal, &byDefault, nullptr);
        sigaddset(&quit, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
}

// The quit signals at their default (and unblocked) in this process for the
// length of a scope, then as they were.
class CDefaultQuitSignals
{
public:
    CDefaultQuitSignals()
    {
        for (int i = 0; i < kCount; ++i)
            sigaction(kQuitSignals[i], nullptr, &m_previous[i]);
        pthread_sigmask(SIG_SETMASK, nullptr, &m_mask);
        SetQuitSignalsToDefault();
    }
    ~CDefaultQuitSignals()
    {
        for (int i = 0; i < kCount; ++i)
            sigaction(kQuitSignals[i], &m_previous[i], nullptr);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    CDefaultQuitSignals(const CDefaultQuitSignals&) = delete;
    CDefaultQuitSignals& operator=(const CDefaultQuitSignals&) = delete;

private:
    static constexpr int kCount = int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0]));
    struct sigaction m_previous[kCount];
    sigset_t m_mask;
};

} // namespace EngineTest
