// Real message boxes on an X server of the test's own, found and answered
// there as a player would see and answer them.
#include "engine/platform/MessageBox.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/tests/PlatformTestSupport.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
// that it was shown.
TEST_F(MessageBoxOnADisplay, ABoxWaitsForItsOkAndSaysItWasShown)
{
    bool shown = false;
    std::string why;
    std::thread box([&] { shown = ShowMessageBox("Box under test", "text", EMessageBoxKind::Information, &why); });
    const bool seen = WaitForWindow("Box under test");
    if (seen)
        PressReturn("Box under test");
    box.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(shown) << why;
    EXPECT_TRUE(WaitForWindow("Box under test", false));
}

// SIGINT and SIGTERM end a program whose box waits, at once, as they end it
// at any other time: by default the process ends by the signal; a program
// that notes the quit signals (the game) notes it and goes on to its end.
// Either way the box goes with it. A dialog helper on PATH (zenity, as on
// most desktops) changes nothing: SDL's own box shows on X.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GetSignalName(c.signal)) + (c.notes ? ", noted" : ", by default") +
                     (c.helper ? ", a helper on PATH" : ""));
        m_env.Set("PATH", (c.helper ? helpers.Path() + ":/usr/bin:/bin" : std::string("/usr/bin:/bin")).c_str());
        const pid_t program = fork();
        if (program == 0) {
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
