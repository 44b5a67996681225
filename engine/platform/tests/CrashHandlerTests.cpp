/*
 * Lets child processes crash and checks what they leave: exit status 255 and a line naming the
 * signal, on stderr and in the log if one is set. Each child installs the handler itself, so the
 * test process keeps its own signal handling and reads the log after the child is gone. The last
 * case loads a shared library, looks up symbols and takes the error text of misses.
 */
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Library.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

namespace {

// Not null (the undefined-behaviour checker would stop at that first), but
// in the never-mapped first page all the same.
int ReadUnmappedAddress()
{
    // Volatile, so that the compiler keeps the read though the caller drops its value.
    volatile int* pointer = reinterpret_cast<volatile int*>(uintptr_t(16));
    return *pointer;
}

} // namespace

TEST(CrashHandlerDeathTest, AnInvalidAccessEndsWithOneLineAndStatus255)
{
    // A plain fork: the child must write to this test's scratch folder, which
    // a re-executed child would create anew under another name.
    testing::FLAGS_gtest_death_test_style = "fast";
    CTempFolder temp;
    std::string logPath = temp / "game.log";
    EXPECT_EXIT(
        {
            int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            InstallCrashHandler(fd);
            ReadUnmappedAddress();
        },
        testing::ExitedWithCode(255), "^Fatal exception occurred: SIGSEGV \\(signal 11\\) at address 0x0+10\n$");
    // The log gets the same line as stderr; address 16 is 0x10, padded to sixteen digits.
    EXPECT_EQ(ReadWholeFile(logPath), "Fatal exception occurred: SIGSEGV (signal 11) at address 0x0000000000000010\n");
}

TEST(CrashHandlerDeathTest, ALogNamedByPathGetsTheLineUntilItIsClosed)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    CTempFolder temp;
    std::string logPath = temp / "game.log";
    WriteWholeFile(logPath, "earlier lines\n");
    EXPECT_EXIT(
        {
            InstallCrashHandler();
            SetCrashLogPath(temp / "missing/x.log"); // fails, and leaves no descriptor
            SetCrashLogPath(logPath);
            raise(SIGBUS);
        },
        testing::ExitedWithCode(255), "SIGBUS");
    // A raised signal carries no faulting address, so the line ends after the number.
    EXPECT_EQ(ReadWholeFile(logPath), "earlier lines\nFatal exception occurred: SIGBUS (signal 7)\n");

    // These two calls run in the test process itself, for their results; an empty path succeeds,
    // as it closes the log.
    EXPECT_FALSE(SetCrashLogPath(temp / "missing/x.log"));
    EXPECT_TRUE(SetCrashLogPath(""));
    EXPECT_EXIT(
        {
            InstallCrashHandler();
            SetCrashLogPath(logPath);
            SetCrashLogPath(""); // the log closed: nothing more goes there
            raise(SIGFPE);
        },
        testing::ExitedWithCode(255), "SIGFPE");
    // Unchanged from the first child: the SIGFPE line went to stderr alone.
    EXPECT_EQ(ReadWholeFile(logPath), "earlier lines\nFatal exception occurred: SIGBUS (signal 7)\n");
}

TEST(CrashHandlerDeathTest, EverySignalOfTheSetIsCaught)
{
    // This style runs the test program anew for each child; no scratch folder is shared here, so
    // nothing is lost by it.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::pair<int, const char*> signals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}};
    for (const auto& [number, name] : signals) {
        EXPECT_EXIT(
            {
                InstallCrashHandler();
                raise(number);
            },
            testing::ExitedWithCode(255), std::string("Fatal exception occurred: ") + name)
            << name;
    }
}

TEST(Library, LoadsSymbolsAndReportsMisses)
{
    LibraryHandle library = LoadLibrary("libm.so.6");
    ASSERT_NE(library, nullptr) << GetLibraryError();
    auto cosine = reinterpret_cast<double (*)(double)>(GetSymbol(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetSymbol(library, "NoSuchSymbol"), nullptr);
    EXPECT_NE(std::string(GetLibraryError()), "");
    FreeLibrary(library);

    EXPECT_EQ(LoadLibrary("libCrashReporterThatIsNotThere.so"), nullptr);
    EXPECT_NE(std::string(GetLibraryError()).find("libCrashReporterThatIsNotThere.so"), std::string::npos);
    // An empty name and a null handle must give null, and freeing null must return quietly.
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(GetSymbol(nullptr, "cos"), nullptr);
    FreeLibrary(nullptr);
}
