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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Engine::Platform;

namespace {

// What the handler before ours saw: each error's resource and code.
struct SSeenError
{
    XID resource;
    int code;
    bool operator==(const SSeenError& other) const { return resource == other.resource && code == other.code; }
};
std::vector<SSeenError> g_handedOn;

int RecordError(Display*, XErrorEvent* error)
{
    g_handedOn.push_back({error->resourceid, error->error_code});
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

// The handler before ours, as the window is made: one that records what it
// is handed and lives through it, or Xlib's own, which ends the process.
enum class EHandlerBefore
{
    Recording,
    Xlibs,
};

std::unique_ptr<IWindow> MakeWindow(::Window& id, Display*& display, bool fullscreen = false,
                                    EHandlerBefore before = EHandlerBefore::Recording)
{
    const EngineTest::CPrivateXServer& server = StartServer();
    Check(!server.GetDisplay().empty(), "an X server of the test's own (Xvfb) starts");
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Before SDL's video starts: SDL hands on to the handler it found.
    XSetErrorHandler(before == EHandlerBefore::Recording ? &RecordError : nullptr);
    SWindowPlacement placement;
    placement.width = 200;
    placement.height = 150;
    placement.fullscreen = fullscreen;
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
    // A deadline, not a count of polls: a poll may return early or late.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        events.clear();
        window.Poll(events, true, 50);
        for (const SEvent& event : events)
            if (event.type == EEventType::Quit)
                return true;
    }
    return false;
}

// Destroys the window from another connection; returns once the X server
// has done it.
void DestroyFromOutside(::Window id)
{
    Display* other = XOpenDisplay(g_server->GetDisplay().c_str());
    Check(other != nullptr, "a second connection opens");
    XDestroyWindow(other, id);
    XCloseDisplay(other);
}

// Errors on the window's display that are the caller's own: about a window
// made and destroyed there, and about window 0.
void CauseErrors(Display* display, ::Window& destroyed)
{
    destroyed = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, destroyed);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, destroyed, &attributes);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, None, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XSync(display, False);
}

// What the error handler was told, in order with what was handed on.
std::vector<std::string> g_told;

void TellError(void* context, const char* error)
{
    g_told.push_back(std::string(static_cast<const char*>(context)) + ": " + error + " (" +
                     std::to_string(g_handedOn.size()) + " handed on before)");
}

// Destroyed from outside: a Quit, and no X error after it ends the process
// or reaches the handler that was there before, whatever it is about; the
// window's release waits for nothing. While the window is there, the
// errors on its display are handed on, in order, by the next poll.
void WindowDestroyedFromOutside()
{
    {
        ::Window id = 0;
        Display* display = nullptr;
        std::unique_ptr<IWindow> window = MakeWindow(id, display);
        Check(GetWindowLoss() == nullptr, "no loss before the window is destroyed");
        static char context[] = "told";
        SetDisplayErrorHandler(&TellError, context);
        ::Window destroyed = 0;
        CauseErrors(display, destroyed);
        std::vector<SEvent> events;
        window->Poll(events, false, 0);
        Check(g_handedOn == std::vector<SSeenError>{{destroyed, BadWindow}, {None, BadWindow}},
              "while the window is there, the errors on its display are handed on, in order, by the next poll");
        Check(g_told.size() == 1 && g_told[0].rfind("told: BadWindow", 0) == 0 &&
                  g_told[0].find("(0 handed on before)") != std::string::npos,
              "the error handler hears of the first error once, before any is handed on");
        SetDisplayErrorHandler(nullptr, nullptr);
        Check(GetWindowLoss() == nullptr, "a genuine error is no loss");
        g_handedOn.clear();
        DestroyFromOutside(id);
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
        CauseErrors(display, destroyed);
        window->Poll(events, false, 0);
        Check(g_handedOn.empty(), "after the loss, no error on the window's display is handed on");
        window.reset();
    }
    g_server.reset();
    std::fprintf(stderr, "ended in order\n");
    std::exit(0);
}

// The full-screen window destroyed from outside. On its way out SDL steps
// out of full screen, and asks about the window's parent, which the failed
// question about the window left unset: an error about window 0 (or
// whatever id was left there), before the pump has read the window's
// DestroyNotify. SDL's step depends on what its stack held; the question
// about window 0 is asked here too, in that order. Judged before the pump
// has read anything (judgedFirst), the X server, asked then, says the
// window is gone, and the error is the loss's all the same.
void FullScreenWindowDestroyedFromOutside(bool judgedFirst)
{
    {
        ::Window id = 0;
        Display* display = nullptr;
        std::unique_ptr<IWindow> window = MakeWindow(id, display, true);
        DestroyFromOutside(id);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, None, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        XSync(display, False);
        if (judgedFirst) {
            Check(IsWindowLossPending(), "the loss is known before any event is read");
            Check(g_handedOn.empty(), "the error of the window's loss is not handed on");
        }
        Check(PollForQuit(*window), "a Quit comes within a minute");
        Check(g_handedOn.empty(), "no error of the window's loss is handed on");
        window.reset();
    }
    g_server.reset();
    std::fprintf(stderr, "ended in order\n");
    std::exit(0);
}

// An X error on the window's display that is not the window's loss, and
// that Xlib's own handler (the one before ours) ends the process for: the
// error handler is told first, outside Xlib's handler, then Xlib's prints
// it and ends the process with its status, 1.
void AnErrorXlibEndsTheProcessFor()
{
    static char context[] = "saved";
    ::Window id = 0;
    Display* display = nullptr;
    std::unique_ptr<IWindow> window = MakeWindow(id, display, false, EHandlerBefore::Xlibs);
    SetDisplayErrorHandler(
        [](void* what, const char* error) { std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(what), error); },
        context);
    XCreatePixmap(display, DefaultRootWindow(display), 1, 1, 99); // no screen has that depth
    XSync(display, False);
    std::vector<SEvent> events;
    window->Poll(events, false, 0);
    Check(false, "the process ends at the poll that judges the error");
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline)
        window->Poll(events, true, 50);
    Check(false, "the process ends within a minute of the server's end");
}

} // namespace

TEST(DisplayLoss, AWindowDestroyedFromOutsideIsAQuitAndItsErrorsAreDropped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WindowDestroyedFromOutside(), ::testing::ExitedWithCode(0), "ended in order");
}

TEST(DisplayLoss, AFullScreenWindowDestroyedFromOutsideIsAQuitWhateverItsErrorsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FullScreenWindowDestroyedFromOutside(false), ::testing::ExitedWithCode(0), "ended in order");
}

TEST(DisplayLoss, AServerThatEndsRunsTheHandlerThenEndsWithTheLostDisplaysStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServerEnds(), ::testing::ExitedWithCode(kDisplayLostStatus),
                "saved \\(the context\\): the connection to the X display ':[0-9]+' was lost");
}

TEST(DisplayLoss, TheErrorsOfADestroyedWindowJudgedBeforeAnyEventIsReadAreTheLoss)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FullScreenWindowDestroyedFromOutside(true), ::testing::ExitedWithCode(0), "ended in order");
}

TEST(DisplayLoss, AnErrorXlibsHandlerEndsTheProcessForIsToldFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AnErrorXlibEndsTheProcessFor(), ::testing::ExitedWithCode(1),
                "saved: BadValue \\(integer parameter out of range for operation\\), request 53\\.0, value 0x63\n"
                "X Error of failed request: +BadValue");
}
