#include "engine/platform/QuitSignals.h"
#include "testsupport/DefaultSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace Engine::Platform;

namespace {

// The program's own handling of the signal for the length of a scope.
class CScopedHandling
{
public:
    CScopedHandling(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &m_previous);
    }
    ~CScopedHandling() { sigaction(m_signal, &m_previous, nullptr); }
    CScopedHandling(const CScopedHandling&) = delete;
    CScopedHandling& operator=(const CScopedHandling&) = delete;

private:
    int m_signal;
    struct sigaction m_previous;
};

} // namespace

// A watch notes a quit signal in place of the program's handling, and at
// its end hands it on to that handling: the game notes it, a signal the
// program ignores ends nothing, and by default the process ends by it.
TEST(QuitSignalWatch, NotesTheSignalAndHandsItOnAtItsEnd)
{
    const EngineTest::CDefaultQuitSignals byDefault;
    {
        InstallQuitSignals();
        TakeQuitSignal();
        const int first = GetQuitSignal();
        {
            const CQuitSignalWatch watch;
            ASSERT_EQ(raise(SIGTERM), 0);
            EXPECT_EQ(watch.GetSignal(), SIGTERM);
            EXPECT_FALSE(IsQuitSignalPending()) << "the program's handling waits for the watch's end";
        }
        EXPECT_TRUE(TakeQuitSignal());
        EXPECT_EQ(GetQuitSignal(), first ? first : SIGTERM);
    }
    {
        const CScopedHandling ignored(SIGHUP, SIG_IGN);
        const CQuitSignalWatch watch;
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_EQ(watch.GetSignal(), 0);
    }
    EXPECT_FALSE(IsQuitSignalPending());
    EXPECT_EXIT(
        {
            const CScopedHandling byDefault(SIGINT, SIG_DFL);
            {
                const CQuitSignalWatch watch;
                raise(SIGINT);
                if (watch.GetSignal() != SIGINT)
                    std::exit(1);
            }
            std::exit(2); // not reached: the signal ends the process
        },
        testing::KilledBySignal(SIGINT), "");
}

// A quit signal the program was started ignoring (SIGHUP under nohup) stays
// ignored once the program notes the others: it neither ends the game nor
// is noted. Each case in a process of its own, whose signals start afresh.
TEST(QuitSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EngineTest::CDefaultQuitSignals byDefault; // but for the one this test ignores
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN); // as nohup starts the program
            InstallQuitSignals();
            raise(SIGHUP);
            if (IsQuitSignalPending() || GetQuitSignal() != 0)
                std::exit(1);
            raise(SIGTERM);
            std::exit(IsQuitSignalPending() && GetQuitSignal() == SIGTERM ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// A program a quit signal ended ends by that signal once it has done what
// ending does, so that its parent sees it (a shell's 128 + N): at once, or
// at its normal end; without a quit signal it ends as it would.
TEST(QuitSignals, EndByQuitSignalEndsAsTheSignalWould)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EngineTest::CDefaultQuitSignals byDefault;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                static char buffer[256];
                std::setvbuf(stderr, buffer, _IOFBF, sizeof(buffer));
                InstallQuitSignals();
                raise(signal);
                std::fprintf(stderr, "still buffered");
                EndByQuitSignal();
                std::exit(1);
            },
            testing::KilledBySignal(signal), "still buffered")
            << GetSignalName(signal);
    }
    EXPECT_EXIT(
        {
            InstallQuitSignals();
            EndByQuitSignal();
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            InstallQuitSignals();
            EndByQuitSignalAtExit();
            raise(SIGTERM);
            std::exit(3);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            InstallQuitSignals();
            EndByQuitSignalAtExit();
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}
