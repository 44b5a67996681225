// A display that goes away under a window: its X server ends, or another
// program destroys the window. Each case runs in a process of its own (a
// death test's), on an X server of its own, so that Xlib's handlers and an
// ending process touch nothing else.
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/Window.h"
#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Engine::Platform;

namespace {

// The first error the handler before ours saw: its resource, its code.
XID g_errorResource = 0;
int g_errorCode = 0;

int RecordError(Display*, XErrorEvent* error)
{
    if (!g_errorResource) {
        g_errorResource = error->resourceid;
        g_errorCode = error->error_code;
    }
    return 0;
}

// The case's X server, ended when the process ends (but by a signal).
std::unique_ptr<EngineTest::CPrivateXServer> g_server;

// A case that hangs (a wait for the X server's word about a window that is
// gone) fails after two minutes, its server ended.
extern "C" void OnCaseTimeout(int)
{
    static const char kMessage[] = "FAILED: the case still ran after two minutes\n";
    (void)!write(2, kMessage, sizeof(kMessage) - 1);
    if (g_server)
        g_server->End(); // kill and waitpid: safe in a signal handler
    _exit(1);
}

const EngineTest::CPrivateXServer& StartServer()
{
    signal(SIGALRM, &OnCaseTimeout);
    alarm(120);
    // The death test's pipes stay out of the server: a server that outlived
    // a case would keep its parent waiting for their end.
    for (int fd = 3; fd < 1024; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0)
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    g_server = std::make_unique<EngineTest::CPrivateXServer>();
    return *g_server;
}

// Ends the process with status 1 and the reason on stderr when the
// condition fails (the death test reads both).
void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::fflush(stderr);
    g_server.reset();
    _exit(1);
}

std::unique_ptr<IWindow> MakeWindow(::Window& id, Display*& display)
{
    const EngineTest::CPrivateXServer& server = StartServer();
    Check(!server.GetDisplay().empty(), "an X server of the test's own (Xvfb) starts");
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Before SDL's video starts: SDL hands on to the handler it found.
    XSetErrorHandler(&RecordError);
    SWindowPlacement placement;
    placement.width = 200;
    placement.height = 150;
    std::unique_ptr<IWindow> window = CreateSystemWindow("display loss test", placement, 0);
    Check(window != nullptr, "the window is made");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Check(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->GetNativeHandle()), &info) == SDL_TRUE,
          "the window's X ids are known");
    id = info.info.x11.window;
    display = info.info.x11.display;
    return window;
}

// Polls until a Quit comes; false after a minute.
bool PollForQuit(IWindow& window)
{
    std::vector<SEvent> events;
    for (int waited = 0; waited < 60000; waited += 50) {
        events.clear();
        window.Poll(events, true, 50);
        for (const SEvent& event : events)
            if (event.type == EEventType::Quit)
                return true;
    }
    return false;
}

// Destroyed from outside: a Quit, no X error the window's calls bring ends
// the process, errors about anything else still reach the handler that was
// there before, and the window's release waits for nothing.
void WindowDestroyedFromOutside()
{
    {
        ::Window id = 0;
        Display* display = nullptr;
        std::unique_ptr<IWindow> window = MakeWindow(id, display);
        Check(GetWindowLoss() == nullptr, "no loss before the window is destroyed");
        Display* other = XOpenDisplay(g_server->GetDisplay().c_str());
        Check(other != nullptr, "a second connection opens");
        XDestroyWindow(other, id);
        XCloseDisplay(other);
        Check(PollForQuit(*window), "a Quit comes within a minute");
        Check(GetWindowLoss() && std::string(GetWindowLoss()) == "the window was destroyed", "the loss is named");
        // Calls on the window that is gone: their errors are dropped, and
        // none waits for the X server's word about it.
        SWindowPlacement placement;
        placement.width = 300;
        placement.height = 200;
        window->SetPlacement(placement);
        window->StepAsideFromFullScreen();
        window->ComeBackToFullScreen();
        window->SetTitle("gone");
        window->SetCursor(true, ESystemCursor::Hand);
        XSync(display, False);
        Check(g_errorResource == 0, "the gone window's errors are dropped");
        // Another window's error is not ours to drop.
        const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, gone, &attributes);
        XSync(display, False);
        Check(g_errorResource == gone && g_errorCode == BadWindow, "another window's error is handed on");
        window.reset();
    }
    g_server.reset();
    std::fprintf(stderr, "ended in order\n");
    std::exit(0);
}

void SaveOnLoss(void* context, const char* reason)
{
    std::fprintf(stderr, "saved (%s): %s\n", static_cast<const char*>(context), reason);
}

// The X server ends under a window: the handler runs, and the process ends
// with the status of a lost display, not Xlib's 1.
void ServerEnds()
{
    static char context[] = "the context";
    ::Window id = 0;
    Display* display = nullptr;
    std::unique_ptr<IWindow> window = MakeWindow(id, display);
    SetDisplayLostHandler(&SaveOnLoss, context);
    g_server->End();
    std::vector<SEvent> events;
    for (int waited = 0; waited < 60000; waited += 50)
        window->Poll(events, true, 50);
    Check(false, "the process ends within a minute of the server's end");
}

} // namespace

TEST(DisplayLoss, AWindowDestroyedFromOutsideIsAQuitAndItsErrorsAreDropped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WindowDestroyedFromOutside(), ::testing::ExitedWithCode(0), "ended in order");
}

TEST(DisplayLoss, AServerThatEndsRunsTheHandlerThenEndsWithTheLostDisplaysStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServerEnds(), ::testing::ExitedWithCode(kDisplayLostStatus),
                "saved \\(the context\\): the connection to the X display ':[0-9]+' was lost");
}
