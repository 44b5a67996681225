// Real message boxes on an X server of the test's own, found and answered
// there as a player would see and answer them.
#include "engine/platform/MessageBox.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/tests/PlatformTestSupport.h"
#include "testsupport/DefaultSignals.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Engine::Platform;

namespace {

// The window of that title below `window`, 0 when there is none.
Window FindTitled(Display* display, Window window, const std::string& title)
{
    // The name as the box set it (a UTF-8 title is not the plain string
    // XFetchName reads); a plain title reads the same either way.
    XTextProperty name = {};
    const bool found = XGetWMName(display, window, &name) && name.value &&
        title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
    if (name.value)
        XFree(name.value);
    if (found)
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window match = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !match; ++i)
            match = FindTitled(display, children[i], title);
        if (children)
            XFree(children);
    }
    return match;
}

// The titles of the windows below `window`, for a failure's message.
void ListTitles(Display* display, Window window, std::string& titles)
{
    XTextProperty name = {};
    if (XGetWMName(display, window, &name) && name.value && name.nitems > 0)
        titles +=
            (titles.empty() ? "'" : ", '") + std::string(reinterpret_cast<const char*>(name.value), name.nitems) + "'";
    if (name.value)
        XFree(name.value);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            ListTitles(display, children[i], titles);
        if (children)
            XFree(children);
    }
}

// The processes whose environment holds `marker` (NAME=value): a probe and
// everything it started.
std::vector<pid_t> FindProcessesMarked(const std::string& marker)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string environment = Testing::ReadWholeFile("/proc/" + std::string(entry->d_name) + "/environ");
        if (environment.find(std::string(1, '\0') + marker + '\0') != std::string::npos ||
            environment.compare(0, marker.size() + 1, marker + '\0') == 0)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// One start of the probe (MessageBoxProbe.cpp) on the test's display, its
// output in files, marked so that whatever it starts can be found.
class CProbe
{
public:
    CProbe(const std::vector<std::string>& command, const std::string& marker)
    {
        std::vector<char*> argv, environment;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (char** variable = environ; *variable; ++variable)
            environment.push_back(*variable);
        environment.push_back(const_cast<char*>(marker.c_str()));
        environment.push_back(nullptr);
        const std::string out = Out(), err = Err();
        m_pid = fork();
        if (m_pid == 0) {
            EngineTest::SetQuitSignalsToDefault();
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            execve(argv[0], argv.data(), environment.data());
            _exit(127);
        }
    }
    ~CProbe()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;

    // Waits a minute at most (only a fault takes that long) for the end.
    bool WaitForEnd()
    {
        for (int waited = 0; waited < 60000 && !m_ended; waited += 20) {
            m_ended = waitpid(m_pid, &m_status, WNOHANG) == m_pid;
            if (!m_ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_ended;
    }
    int GetStatus() const { return m_status; }
    std::string GetOutput() const { return Testing::ReadWholeFile(Out()); }
    // What it said on stdout, and stderr's end (the box's text goes there too).
    std::string Describe() const
    {
        const std::string err = Testing::ReadWholeFile(Err());
        return "probe's stdout: [" + GetOutput() + "] stderr's end: [" +
            err.substr(err.size() > 600 ? err.size() - 600 : 0) + "]";
    }

private:
    std::string Out() const { return m_folder / "stdout.txt"; }
    std::string Err() const { return m_folder / "stderr.txt"; }

    const Testing::CTempFolder m_folder;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

class MessageBoxOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ENGINE_REQUIRE(!m_server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
        m_env.Set("DISPLAY", m_server.GetDisplay().c_str());
        m_env.Set("WAYLAND_DISPLAY", nullptr);
        m_env.Set("ENGINE_NO_MESSAGEBOX", nullptr);
        m_display = XOpenDisplay(m_server.GetDisplay().c_str());
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Waits until the server shows a window of that title (or none, when
    // `present` is false); false after a minute, which only a fault takes.
    bool WaitForWindow(const std::string& title, bool present = true)
    {
        for (int waited = 0; waited < 60000; waited += 20) {
            if ((FindTitled(m_display, DefaultRootWindow(m_display), title) != 0) == present)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The titled windows the server shows, for a failure's message.
    std::string DescribeWindows()
    {
        std::string titles;
        ListTitles(m_display, DefaultRootWindow(m_display), titles);
        return "the display shows " + (titles.empty() ? std::string("no titled window") : titles);
    }

    // Waits until no process of the marker is left (a minute at most), and
    // ends any that is; false when one was.
    static bool WaitUntilNoneLeft(const std::string& marker)
    {
        for (int waited = 0; waited < 60000; waited += 20) {
            if (FindProcessesMarked(marker).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const pid_t pid : FindProcessesMarked(marker))
            kill(pid, SIGKILL);
        return false;
    }

    // A marker of this test's own for the probe's processes.
    static std::string NewMarker()
    {
        static int count = 0;
        return "MESSAGEBOX_TEST_RUN=" + std::to_string(getpid()) + "-" + std::to_string(++count);
    }

    // The Return key pressed and released on the box, as its OK takes it.
    void PressReturn(const std::string& title)
    {
        const Window box = FindTitled(m_display, DefaultRootWindow(m_display), title);
        XKeyEvent key = {};
        key.display = m_display;
        key.window = box;
        key.root = DefaultRootWindow(m_display);
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(m_display, XK_Return);
        for (const int type : {KeyPress, KeyRelease}) {
            key.type = type;
            XEvent event;
            event.xkey = key;
            XSendEvent(m_display, box, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush(m_display);
    }

    const EngineTest::CPrivateXServer m_server;
    Testing::CScopedEnvironment m_env;
    Display* m_display = nullptr;
};

} // namespace

// The box waits on the display until its OK is taken, and only then says
// that it was shown: by a process of its own (the program started once
// again), also for a text longer than an argument may be and for a program
// started with SIGCHLD ignored (its children are taken away as they end);
// and where the program cannot be started again, by SDL in the program's
// own process, without a try to start it. Each in a program of its own, so
// that a box that never comes fails the test with what the display showed.
TEST_F(MessageBoxOnADisplay, ABoxWaitsForItsOkAndSaysItWasShown)
{
    const std::string probe = MESSAGEBOX_PROBE, loader = GetDynamicLoaderPath();
    ASSERT_FALSE(loader.empty());
    const std::string ownProcess = "shown=1 way=box-process starts=1 why=[]\n",
                      thisProcess = "shown=1 way=this-process starts=0 why=[]\n";
    const struct
    {
        const char* name;
        std::vector<std::string> command;
        const std::string& output;
    } cases[] = {
        {"a box", {probe, "Box under test"}, ownProcess},
        // Longer than an argument may be (128 KiB).
        {"a long text", {probe, "Box under test", "--text-bytes", "200000"}, ownProcess},
        {"SIGCHLD ignored", {probe, "Box under test", "--ignore-sigchld"}, ownProcess},
        {"started through the dynamic loader", {loader, probe, "Box under test"}, thisProcess},
        {"no /proc", {probe, "Box under test", "--hide-proc"}, thisProcess},
    };
    std::string hidingFailed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marker = NewMarker();
        CProbe program(c.command, marker);
        const bool seen = WaitForWindow("Box under test");
        const std::string sawThen = DescribeWindows();
        if (seen)
            PressReturn("Box under test");
        const bool ended = program.WaitForEnd();
        if (ended && WIFEXITED(program.GetStatus()) && WEXITSTATUS(program.GetStatus()) == 77) {
            hidingFailed = program.GetOutput();
            continue;
        }
        EXPECT_TRUE(seen) << "no box within a minute: " << sawThen << "; " << program.Describe();
        EXPECT_TRUE(ended) << "the program still waits a minute after OK: " << program.Describe();
        EXPECT_EQ(program.GetOutput(), c.output) << program.Describe();
        EXPECT_TRUE(WaitForWindow("Box under test", false)) << DescribeWindows();
        EXPECT_TRUE(WaitUntilNoneLeft(marker)) << "a process of the box outlived the program";
    }
    ENGINE_REQUIRE(hidingFailed.empty(), "a user and mount namespace of the test's own (" << hidingFailed << ")");
}

// SIGINT, SIGTERM and SIGHUP end a program whose box waits, at once, as they
// end it at any other time: by default the process ends by the signal; a
// program that notes the quit signals (the game) notes it and goes on to
// its end. Either way the box goes with it. Each signal has a row: a
// runner may start the tests ignoring any of them (SIGHUP under `nohup`),
// which the program the test starts must not keep. A dialog helper on PATH
// (zenity, as on most desktops) changes nothing: SDL's own box shows on X.
TEST_F(MessageBoxOnADisplay, AQuitSignalEndsTheWaitAndTheBox)
{
    const Testing::CTempFolder helpers;
    const std::string started = helpers / "helper started";
    Testing::WriteWholeFile(helpers / "zenity", "#!/bin/sh\n: > '" + started + "'\nexec sleep 600\n");
    ASSERT_EQ(chmod((helpers / "zenity").c_str(), 0755), 0);
    const struct
    {
        int signal;
        bool notes; // the program notes quit signals, as the game does
        bool helper; // a dialog helper on PATH
    } cases[] = {
        {SIGINT, true, false},
        {SIGTERM, true, true},
        {SIGTERM, false, false},
        {SIGINT, false, true},
        // Ignored by a runner under nohup, as SIGINT is by a background job.
        {SIGHUP, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GetSignalName(c.signal)) + (c.notes ? ", noted" : ", by default") +
                     (c.helper ? ", a helper on PATH" : ""));
        m_env.Set("PATH", (c.helper ? helpers.Path() + ":/usr/bin:/bin" : std::string("/usr/bin:/bin")).c_str());
        const pid_t program = fork();
        if (program == 0) {
            EngineTest::SetQuitSignalsToDefault();
            if (c.notes)
                InstallQuitSignals();
            ShowMessageBox("Box under test", "text", EMessageBoxKind::Error);
            _exit(GetQuitSignal());
        }
        ASSERT_GT(program, 0);
        const bool seen = WaitForWindow("Box under test");
        kill(program, c.signal);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 60000 && !ended; waited += 20) {
            ended = waitpid(program, &status, WNOHANG) == program;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(ended) << "the program still waits a minute after the signal";
        if (c.notes) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.signal) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        EXPECT_TRUE(WaitForWindow("Box under test", false)) << "the box outlived the program";
        EXPECT_NE(access(started.c_str(), F_OK), 0) << "a helper showed the box";
    }
}

// A quit signal that comes while the box's process starts ends the wait and
// the box as one that comes later does.
TEST_F(MessageBoxOnADisplay, AQuitSignalWhileTheBoxStartsEndsTheWaitAndTheBox)
{
    const struct
    {
        int signal;
        bool notes;
    } cases[] = {{SIGTERM, true}, {SIGINT, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GetSignalName(c.signal)) + (c.notes ? ", noted" : ", by default"));
        std::vector<std::string> command = {MESSAGEBOX_PROBE, "Box under test", "--signal-at-start",
                                            std::to_string(c.signal)};
        if (c.notes)
            command.push_back("--note-quit-signals");
        const std::string marker = NewMarker();
        CProbe program(command, marker);
        EXPECT_TRUE(program.WaitForEnd())
            << "the program still waits a minute after the signal: " << DescribeWindows() << "; " << program.Describe();
        if (c.notes) {
            EXPECT_TRUE(WIFEXITED(program.GetStatus()) && WEXITSTATUS(program.GetStatus()) == c.signal)
                << program.GetStatus();
            EXPECT_EQ(program.GetOutput(),
                      "shown=0 way=none starts=1 why=[ended by " + std::string(GetSignalName(c.signal)) + "]\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(program.GetStatus()) && WTERMSIG(program.GetStatus()) == c.signal)
                << program.GetStatus();
        }
        EXPECT_TRUE(WaitUntilNoneLeft(marker)) << "the box outlived the program: " << DescribeWindows();
        EXPECT_TRUE(WaitForWindow("Box under test", false)) << DescribeWindows();
    }
}

// Only a box's start makes a program a box: the argument alone, as a user
// may type it after any program's name, starts the program as usual (here:
// the probe, which refuses arguments it does not know).
TEST(MessageBoxProcess, TheArgumentAloneStartsTheProgramAsUsual)
{
    const struct
    {
        std::vector<std::string> command;
        int status;
        const char* output;
    } cases[] = {
        {{MESSAGEBOX_PROBE, "--engine-message-box"}, 0, "shown=0 way=none starts=0 why=[no display]\n"},
        {{MESSAGEBOX_PROBE, "--engine-message-box", "error", "Title", "text"}, 2, ""},
    };
    Testing::CScopedEnvironment env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.size());
        CProbe program(c.command, "MESSAGEBOX_TEST_RUN=plain");
        ASSERT_TRUE(program.WaitForEnd()) << program.Describe();
        EXPECT_TRUE(WIFEXITED(program.GetStatus()) && WEXITSTATUS(program.GetStatus()) == c.status)
            << program.GetStatus() << ": " << program.Describe();
        EXPECT_EQ(program.GetOutput(), c.output) << program.Describe();
    }
}
