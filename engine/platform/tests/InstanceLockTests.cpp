/*
 * Checks that a lock on a name has one holder at a time, between processes and within one. The
 * lock file goes into XDG_RUNTIME_DIR when that is set, otherwise into the folder passed to
 * Acquire. A forked child plays the second process and hands its result back as its exit status,
 * so the result values must fit in eight bits.
 */
#include "engine/platform/InstanceLock.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

namespace {

// What a second process gets when it tries the same lock.
CInstanceLock::EResult AcquireInChildProcess(const std::string& name, const std::string& fallback)
{
    pid_t pid = fork();
    if (pid == 0) {
        CInstanceLock lock;
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or appear twice.
        _exit(int(lock.Acquire(name, fallback)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return CInstanceLock::EResult(WEXITSTATUS(status));
}

} // namespace

TEST(InstanceLock, ASecondProcessIsRefusedWhileTheLockIsHeld)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", temp.Path().c_str());
    {
        CInstanceLock lock;
        ASSERT_EQ(lock.Acquire("Generic Application", "/unused"), CInstanceLock::EResult::Acquired);
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_EQ(lock.GetPath(), temp / "Generic Application_GlobalMutex.lock");
        EXPECT_EQ(AcquireInChildProcess("Generic Application", "/unused"), CInstanceLock::EResult::AlreadyRunning);
        EXPECT_EQ(AcquireInChildProcess("Other Game", "/unused"), CInstanceLock::EResult::Acquired);
    }
    // Released with the object.
    EXPECT_EQ(AcquireInChildProcess("Generic Application", "/unused"), CInstanceLock::EResult::Acquired);
}

TEST(InstanceLock, FallsBackToTheGivenFolderAndReportsAMissingOne)
{
    CTempFolder temp;
    CScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", nullptr);
    CInstanceLock lock;
    // The slash in the name becomes an underscore, and the one ending the folder makes no
    // difference: the second lock passes the folder without it and meets the same file.
    EXPECT_EQ(lock.Acquire("a/b", temp.Path() + "/"), CInstanceLock::EResult::Acquired);
    EXPECT_EQ(lock.GetPath(), temp / "a_b_GlobalMutex.lock");
    CInstanceLock second; // a second holder in the same process is refused too
    EXPECT_EQ(second.Acquire("a/b", temp.Path()), CInstanceLock::EResult::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());

    // Acquire gives up the lock already held even when the new one cannot be had, which is why the
    // second lock then gets "a/b".
    EXPECT_EQ(lock.Acquire("Game", temp / "missing"), CInstanceLock::EResult::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(second.Acquire("a/b", temp.Path()), CInstanceLock::EResult::Acquired);

    // No folder at all: never a lock file in the current folder.
    EXPECT_EQ(lock.Acquire("NoFolderGame", ""), CInstanceLock::EResult::Unavailable);
    EXPECT_FALSE(std::filesystem::exists("NoFolderGame_GlobalMutex.lock"));
}
