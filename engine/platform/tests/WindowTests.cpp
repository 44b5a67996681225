// The system window and display modes on a real X server (the test suite's
// Xvfb); skipped without a display.
#include "engine/platform/DisplayModeSource.h"
#include "engine/platform/VideoSubsystem.h"
#include "engine/platform/Window.h"
#include "engine/platform/tests/PlatformTestSupport.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Engine::Platform;

namespace {

class SystemWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ENGINE_REQUIRE_DISPLAY();
        env.Set("SDL_VIDEODRIVER", "x11"); // never a silent fallback to another driver
    }

    Testing::CScopedEnvironment env;
};

// How long a wait for what a window receives may take: only a fault takes
// it (SDL hands a focus change on 200 ms after X reports it; a busy
// machine adds to that).
constexpr std::chrono::seconds kEventDeadline(30);

// Polls the window until `done` holds, or the deadline passes, then takes
// what is queued behind; the words Name made of the events ("" for the
// others), for the test to judge.
template <typename Name, typename Done> std::vector<std::string> PollUntil(IWindow& window, Name name, Done done)
{
    std::vector<std::string> seen;
    std::vector<SEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    for (bool last = false; !last;) {
        last = done(seen) || std::chrono::steady_clock::now() > deadline;
        events.clear();
        window.Poll(events, !last, 20);
        for (const SEvent& e : events) {
            std::string word = name(e);
            if (!word.empty())
                seen.push_back(std::move(word));
        }
    }
    return seen;
}

} // namespace

TEST_F(SystemWindow, TheDisplayReportsItsDesktopAmongItsModes)
{
    auto source = CreateSystemDisplayModeSource();
    SDisplayMode desktop;
    ASSERT_TRUE(source->GetDesktopMode(desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    EXPECT_GE(desktop.bitsPerPixel, 16);
    bool listed = false;
    for (const SDisplayMode& mode : source->GetModes())
        listed = listed || (mode.width == desktop.width && mode.height == desktop.height);
    EXPECT_TRUE(listed);
}

TEST_F(SystemWindow, AWindowHasTheRequestedClientSizeAndTakesCursorShapes)
{
    SWindowPlacement placement;
    placement.x = 10;
    placement.y = 20;
    placement.width = 320;
    placement.height = 200;
    auto window = CreateSystemWindow("engine window test", placement, 0);
    ASSERT_NE(window, nullptr) << GetLastWindowError();
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_NE(window->GetNativeHandle(), nullptr);
    for (int shape = 0; shape <= int(ESystemCursor::Help); ++shape)
        window->SetCursor(shape % 2 == 0, ESystemCursor(shape));
    window->SetTitle(u8"caf\u00e9");
    std::vector<SEvent> events;
    window->Poll(events, false, 0);
    for (const SEvent& e : events)
        EXPECT_NE(e.type, EEventType::Quit);
}

// Another window covered the black beside the picture and went away: an X
// window keeps what the other showed there until it is drawn again, and
// the window system's paint request says so. A present of a part of the
// picture leaves it; one asked to show the whole window (as the renderers
// ask after a paint request) shows the black around the picture too, and
// the picture (read back from the X server).
TEST_F(SystemWindow, APresentOfTheWholeWindowShowsTheBlackAroundThePicture)
{
    const EngineTest::CPrivateXServer server;
    ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
    env.Set("DISPLAY", server.GetDisplay().c_str());
    SWindowPlacement placement;
    placement.width = 400;
    placement.height = 300;
    auto window = CreateSystemWindow("engine window test", placement, 0);
    ASSERT_NE(window, nullptr) << GetLastWindowError();
    // A grey 200 x 150 frame scaled into the middle: bars 100 wide.
    const std::vector<uint32_t> frame(200 * 150, 0xFF808080u);
    const SPresentRect target{100, 300, 0, 300}, whole{0, 200, 0, 150}, part{10, 20, 10, 20};
    ASSERT_TRUE(window->PresentPixels(frame.data(), 200, 150, 800, &whole, 1, &target, false));
    std::vector<SEvent> events;
    window->Poll(events, false, 0);

    SWindowPlacement over;
    over.width = 150;
    over.height = 300;
    over.decorated = false;
    auto cover = CreateSystemWindow("cover", over, 0);
    ASSERT_NE(cover, nullptr) << GetLastWindowError();
    const std::vector<uint32_t> covering(150 * 300, 0xFFFF0000u);
    const SPresentRect all{0, 150, 0, 300};
    ASSERT_TRUE(cover->PresentPixels(covering.data(), 150, 300, 600, &all, 1, nullptr, false));
    cover.reset();
    const std::vector<std::string> paints = PollUntil(
        *window, [](const SEvent& e) { return std::string(e.type == EEventType::Paint ? "paint" : ""); },
        [](const std::vector<std::string>& seen) { return !seen.empty(); });
    ASSERT_FALSE(paints.empty()) << "no paint request after the covering window went";

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->GetNativeHandle()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    // The lit pixels of the bar and the grey ones of the picture's strip
    // that was under the cover.
    int lit = 0, grey = 0;
    auto read = [&] {
        lit = grey = 0;
        XSync(info.info.x11.display, False);
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, 150, 300, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 150; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFu;
                lit += x < 100 && pixel != 0;
                grey += x >= 100 && pixel == 0x808080u;
            }
        }
        XDestroyImage(image);
    };
    ASSERT_TRUE(window->PresentPixels(frame.data(), 200, 150, 800, &part, 1, &target, false));
    read();
    EXPECT_GT(lit, 0) << "the window system drew the bar again itself: nothing here is left to the present";
    ASSERT_TRUE(window->PresentPixels(frame.data(), 200, 150, 800, &part, 1, &target, true));
    read();
    EXPECT_EQ(lit, 0) << "pixels of the bar not black";
    EXPECT_EQ(grey, 50 * 300) << "of the picture's strip under the covering window";
}

namespace {

// Sends the window an X event as the server would deliver it.
void SendToWindow(const SDL_SysWMinfo& info, XEvent event)
{
    event.xany.display = info.info.x11.display;
    event.xany.window = info.info.x11.window;
    XSendEvent(info.info.x11.display, info.info.x11.window, False, NoEventMask, &event);
    XSync(info.info.x11.display, False);
}

void SendButton(const SDL_SysWMinfo& info, int type, unsigned int button)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.button = button;
    event.xbutton.x = 40, event.xbutton.y = 30;
    event.xbutton.same_screen = True;
    event.xbutton.state = type == ButtonRelease ? (Button1Mask << (button - 1)) : 0;
    SendToWindow(info, event);
}

void SendMotion(const SDL_SysWMinfo& info, int x, int y)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.x = x, event.xmotion.y = y;
    event.xmotion.same_screen = True;
    SendToWindow(info, event);
}

void SendFocus(const SDL_SysWMinfo& info, int type)
{
    XEvent event{};
    event.xfocus.type = type;
    event.xfocus.mode = NotifyNormal;
    event.xfocus.detail = NotifyNonlinear;
    SendToWindow(info, event);
}

// The events Name makes words of, up to and with `last` and what is queued
// behind it (all of them after the deadline, when it never comes).
template <typename Name> std::vector<std::string> EventsUntil(IWindow& window, Name name, const std::string& last)
{
    return PollUntil(window, name, [&](const std::vector<std::string>& seen) {
        return std::find(seen.begin(), seen.end(), last) != seen.end();
    });
}

// Polls until the window has the focus, or has lost it; false at the
// deadline.
bool WaitForFocus(IWindow& window, bool focused)
{
    PollUntil(
        window, [](const SEvent&) { return std::string(); },
        [&](const std::vector<std::string>&) { return window.HasFocus() == focused; });
    return window.HasFocus() == focused;
}

// The pointer's events up to `last`, as "move 40 30", "down 0", "up 0".
std::vector<std::string> Buttons(IWindow& window, const std::string& last)
{
    return EventsUntil(
        window,
        [](const SEvent& e) -> std::string {
            if (e.type == EEventType::MouseMove)
                return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
            if (e.type == EEventType::MouseButtonDown || e.type == EEventType::MouseButtonUp)
                return (e.type == EEventType::MouseButtonDown ? "down " : "up ") + std::to_string(e.button);
            return "";
        },
        last);
}

// A window of the system's on X, and what X knows of it to send it events:
// a small one, or a full-screen one (on an X server of the test's own: the
// full screen would cover the shared one's other windows).
void CreateX11Window(std::unique_ptr<IWindow>& window, SDL_SysWMinfo& info, bool fullscreen = false)
{
    SWindowPlacement placement;
    placement.width = fullscreen ? 640 : 160;
    placement.height = fullscreen ? 480 : 120;
    placement.fullscreen = fullscreen;
    placement.decorated = !fullscreen;
    window = CreateSystemWindow("engine window test", placement, 0);
    ASSERT_NE(window, nullptr) << GetLastWindowError();
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->GetNativeHandle()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
}

} // namespace

// A press on the window, then the focus went (to a program that popped up)
// and the button was released over that program's window: the release went
// there, and SDL, which let go of the pointer with the focus, still holds
// the button down. The next click on the window is a press and a release
// all the same, as the player made them.
TEST_F(SystemWindow, AClickAfterAPressReleasedOverAnotherWindowIsWhole)
{
    std::unique_ptr<IWindow> window;
    SDL_SysWMinfo info;
    ASSERT_NO_FATAL_FAILURE(CreateX11Window(window, info));
    SendFocus(info, FocusIn);
    SendMotion(info, 40, 30); // not reported: the pointer has not entered
    ASSERT_TRUE(WaitForFocus(*window, true));

    SendButton(info, ButtonPress, Button1);
    EXPECT_EQ(Buttons(*window, "down 0"), std::vector<std::string>{"down 0"});
    SendFocus(info, FocusOut); // the release goes to the other window
    ASSERT_TRUE(WaitForFocus(*window, false));
    SendFocus(info, FocusIn);
    ASSERT_TRUE(WaitForFocus(*window, true));
    SendButton(info, ButtonPress, Button1);
    SendButton(info, ButtonRelease, Button1);
    EXPECT_EQ(Buttons(*window, "up 0"), std::vector<std::string>({"move 40 30", "down 0", "up 0"}));
    // The right button, which SDL did not think held, as always.
    SendButton(info, ButtonPress, Button3);
    SendButton(info, ButtonRelease, Button3);
    EXPECT_EQ(Buttons(*window, "up 1"), std::vector<std::string>({"down 1", "up 1"}));
}

namespace {

void SendKey(const SDL_SysWMinfo& info, int type, KeySym key)
{
    XEvent event{};
    event.xkey.type = type;
    event.xkey.keycode = XKeysymToKeycode(info.info.x11.display, key);
    event.xkey.same_screen = True;
    event.xkey.time = CurrentTime;
    SendToWindow(info, event);
}

// The keys and the focus of the window's polls up to the focus's loss, as
// "down 28", "up 28", "deactivate".
std::vector<std::string> KeysUntilDeactivated(IWindow& window)
{
    return EventsUntil(
        window,
        [](const SEvent& e) -> std::string {
            if (e.type == EEventType::KeyDown || e.type == EEventType::KeyUp)
                return (e.type == EEventType::KeyDown ? "down " : "up ") + std::to_string(e.key);
            return e.type == EEventType::Deactivate ? "deactivate" : "";
        },
        "deactivate");
}

} // namespace

// Enter held on a button when another program takes the focus: SDL lets go
// of the keys it holds as the focus goes, and that release would press the
// button, though the player let go of nothing over the game. Only a release
// the player made (before the focus went) is reported.
TEST_F(SystemWindow, AKeyStillHeldAsTheFocusGoesIsNotReleasedOverTheWindow)
{
    std::unique_ptr<IWindow> window;
    SDL_SysWMinfo info;
    ASSERT_NO_FATAL_FAILURE(CreateX11Window(window, info));
    for (const bool released : {false, true}) {
        SendFocus(info, FocusIn);
        ASSERT_TRUE(WaitForFocus(*window, true));
        SendKey(info, KeyPress, XK_Return);
        if (released)
            SendKey(info, KeyRelease, XK_Return);
        SendFocus(info, FocusOut);
        EXPECT_EQ(KeysUntilDeactivated(*window),
                  released ? std::vector<std::string>({"down 28", "up 28", "deactivate"})
                           : std::vector<std::string>({"down 28", "deactivate"}))
            << (released ? "released before the focus went" : "held");
    }
}

// With no display, SDL would start its offscreen driver by itself, and a
// game would run with no window anyone sees: only a driver asked for by
// SDL_VIDEODRIVER starts then.
TEST(VideoSubsystem, WithoutADisplayOnlyAnAskedForStandInStarts)
{
    const struct
    {
        const char* driver;
        bool starts;
    } cases[] = {{nullptr, false}, {"offscreen", true}};
    for (const auto& c : cases) {
        Testing::CScopedEnvironment env;
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("SDL_VIDEODRIVER", c.driver);
        const bool started = StartVideoSubsystem();
        EXPECT_EQ(started, c.starts) << (c.driver ? c.driver : "no driver named") << ": " << SDL_GetError();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, started);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The focus lost and back before the game reads either: the window says it
// has the focus as it hands out the loss, so that a loss handled late asks
// for nothing (the application's window procedure); a loss not undone is a
// loss.
TEST_F(SystemWindow, AWindowSaysItHasTheFocusBackAsItHandsOutTheLoss)
{
    std::unique_ptr<IWindow> window;
    SDL_SysWMinfo info;
    ASSERT_NO_FATAL_FAILURE(CreateX11Window(window, info));
    SendFocus(info, FocusIn);
    ASSERT_TRUE(WaitForFocus(*window, true));
    SendFocus(info, FocusOut);
    SendFocus(info, FocusIn);
    std::vector<SEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (events.empty() && std::chrono::steady_clock::now() < deadline)
        window->Poll(events, true, 20);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(window->HasFocus()) << "with the first of the events";
    SendFocus(info, FocusOut);
    EXPECT_TRUE(WaitForFocus(*window, false));
}

// A full-screen window of the system's on an X server of the test's own
// (the full screen would cover the shared one's other windows), with the
// focus.
class SystemFullScreenWindow : public SystemWindow
{
protected:
    void SetUp() override
    {
        SystemWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
        env.Set("DISPLAY", server.GetDisplay().c_str());
        ASSERT_NO_FATAL_FAILURE(CreateX11Window(window, info, true));
        SendFocus(info, FocusIn);
        ASSERT_TRUE(WaitForFocus(*window, true));
    }

    const EngineTest::CPrivateXServer server;
    std::unique_ptr<IWindow> window;
    SDL_SysWMinfo info{};
};

namespace {

// What another client of the test's X server (a window manager, another
// program) does to the window and reads of it.
class COtherClient
{
public:
    explicit COtherClient(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~COtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    COtherClient(const COtherClient&) = delete;
    COtherClient& operator=(const COtherClient&) = delete;

    Display* Get() const { return m_display; }
    // A shown window of another program's takes the keyboard, as the
    // player's switch to it gives it (a real focus change, which the X
    // server reports to the game's window). One a manager manages carries
    // WM_STATE.
    void TakeKeyboard(bool managed)
    {
        if (!m_program) {
            m_program = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 40, 30, 0, 0, 0);
            if (managed) {
                const Atom state = XInternAtom(m_display, "WM_STATE", False);
                const unsigned long normal[2] = {NormalState, None};
                XChangeProperty(m_display, m_program, state, state, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(normal), 2);
            }
            XMapWindow(m_display, m_program);
        }
        GiveKeyboard(m_program);
    }
    // The keyboard to a window, or to nobody (None).
    void GiveKeyboard(::Window window)
    {
        XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }
    bool IsShown(::Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }
    std::string Geometry(::Window window) const
    {
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        ::Window child = 0;
        if (!XGetWindowAttributes(m_display, window, &attributes) ||
            !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
            return "gone";
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(attributes.width) + "x" +
            std::to_string(attributes.height);
    }
    // Says on the root window that a window manager runs, as a manager
    // does (_NET_SUPPORTING_WM_CHECK on the root and on a window of its own
    // naming itself), and that it answers a request for a window's frame
    // extents (_NET_SUPPORTED); nothing else of a manager.
    void ClaimWindowManager()
    {
        const ::Window check = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        const unsigned long id = check;
        for (const ::Window on : {DefaultRootWindow(m_display), check})
            XChangeProperty(m_display, on, property, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&id), 1);
        const unsigned long supported = XInternAtom(m_display, "_NET_REQUEST_FRAME_EXTENTS", False);
        XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_SUPPORTED", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&supported), 1);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    ::Window m_program = 0;
};

// Polls the window until `done` holds or the deadline passes; `done` once
// more at the end.
template <typename Done> bool PollWindowUntil(IWindow& window, Done done)
{
    std::vector<SEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        window.Poll(events, true, 20);
    return done();
}

} // namespace

// The focus gone to another program, the full-screen window steps aside:
// the manager is asked to minimise it as it is, at full screen. SDL's own
// minimise would take it out of full screen first, and a tiling manager
// (i3), which ignores the minimise, then has it out of full screen, tiled,
// when the player comes back to its workspace; and a window of a fixed size
// (its least and largest size the same, which SDL gives a window that
// cannot be resized as it leaves full screen) is one such a manager floats
// above the others. Back, a window still at full screen over the display
// needs no placing.
TEST_F(SystemFullScreenWindow, AFullScreenWindowSteppingAsideStaysAtFullScreenAndIsNotOfAFixedSize)
{
    COtherClient other(server.GetDisplay());
    ASSERT_NE(other.Get(), nullptr);
    const std::string full = other.Geometry(info.info.x11.window);
    other.TakeKeyboard(false);
    ASSERT_TRUE(WaitForFocus(*window, false));

    EXPECT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::AskMinimise);
    EXPECT_TRUE(window->IsAwayFromFullScreen());
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(info.info.x11.display, info.info.x11.window, &hints, &supplied));
    const bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
        hints.min_height == hints.max_height;
    EXPECT_FALSE(fixed) << "least " << hints.min_width << "x" << hints.min_height << ", largest " << hints.max_width
                        << "x" << hints.max_height;
    EXPECT_EQ(other.Geometry(info.info.x11.window), full);

    other.GiveKeyboard(info.info.x11.window);
    ASSERT_TRUE(WaitForFocus(*window, true));
    EXPECT_FALSE(window->ComeBackToFullScreen()) << "at full screen still, at " << full;
    EXPECT_FALSE(window->IsAwayFromFullScreen());
}

// Another program (or the manager, tiling it beside another program) moved
// and resized the full-screen window behind SDL's back, which still counts
// it at full screen. When the player was away meanwhile, the return places
// it over the display again. When the player stayed in the game, the window
// keeps the shape it was given, and its sizes are the player's (not away).
TEST_F(SystemFullScreenWindow, AFullScreenWindowMovedOutOfPlaceIsPlacedOverTheDisplayOnTheReturn)
{
    COtherClient other(server.GetDisplay());
    ASSERT_NE(other.Get(), nullptr);
    const std::string full = other.Geometry(info.info.x11.window);
    ASSERT_EQ(full, "0,0 640x480");
    for (const bool left : {false, true}) {
        const std::string what = left ? "the player away meanwhile" : "the player in the game";
        if (left) {
            other.TakeKeyboard(false);
            ASSERT_TRUE(WaitForFocus(*window, false)) << what;
            window->StepAsideFromFullScreen();
        }
        XMoveResizeWindow(other.Get(), info.info.x11.window, 320, 0, 320, 480);
        XSync(other.Get(), False);
        int width = 0, height = 0;
        EXPECT_TRUE(PollWindowUntil(*window, [&] {
            window->GetClientSize(width, height);
            return width == 320;
        })) << what;
        if (left) {
            other.GiveKeyboard(info.info.x11.window);
            ASSERT_TRUE(WaitForFocus(*window, true)) << what;
        }
        EXPECT_EQ(window->IsAwayFromFullScreen(), left) << what;

        EXPECT_EQ(window->ComeBackToFullScreen(), left) << what;
        EXPECT_TRUE(PollWindowUntil(
            *window, [&] { return other.Geometry(info.info.x11.window) == (left ? full : "320,0 320x480"); }))
            << what << ": " << other.Geometry(info.info.x11.window);
    }
}

// The game's own minimise, asked as the focus went, is still outstanding
// when the player comes back (no manager here says it ignored it); it lands
// after the return (here: another client unmaps the window, an iconify as
// SDL sees it). The window undoes it as it reads it: shown again.
TEST_F(SystemFullScreenWindow, AMinimiseOfItsOwnThatLandsAfterTheReturnIsUndone)
{
    COtherClient other(server.GetDisplay());
    ASSERT_NE(other.Get(), nullptr);
    other.TakeKeyboard(false);
    ASSERT_TRUE(WaitForFocus(*window, false));
    ASSERT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::AskMinimise);
    other.GiveKeyboard(info.info.x11.window);
    ASSERT_TRUE(WaitForFocus(*window, true));
    window->ComeBackToFullScreen();

    XUnmapWindow(other.Get(), info.info.x11.window);
    XSync(other.Get(), False);
    EXPECT_TRUE(PollWindowUntil(*window, [&] { return other.IsShown(info.info.x11.window); }))
        << "the window stays unmapped";
}

// Another program iconifies the full-screen window and shows it again
// before the window's events are read (one poll reads both): SDL, which
// takes a window out of full screen as it is iconified, shows nothing of it
// in its flags by then. The window knows it left full screen all the same,
// and the return places it at full screen again.
TEST_F(SystemFullScreenWindow, AFullScreenWindowIconifiedAndShownBetweenTwoPollsIsPlacedAgain)
{
    ASSERT_FALSE(window->IsAwayFromFullScreen());

    // Without a window manager, the unmap is an iconify as SDL sees it.
    Display* other = XOpenDisplay(server.GetDisplay().c_str());
    ASSERT_NE(other, nullptr);
    XUnmapWindow(other, info.info.x11.window);
    XSync(other, False);
    XMapWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);
    // Not one poll more than it takes: the next would place the window by
    // itself.
    std::vector<SEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (!window->IsAwayFromFullScreen() && std::chrono::steady_clock::now() < deadline)
        window->Poll(events, true, 20);
    EXPECT_TRUE(window->IsAwayFromFullScreen());
    EXPECT_FALSE(window->IsMinimized()) << "the iconify and the return read in one poll";
    EXPECT_TRUE(window->ComeBackToFullScreen());
    EXPECT_FALSE(window->IsAwayFromFullScreen());
}

// The same iconify and return, read only after the application came back
// (SDL hands out the iconify after the focus at times): the window's next
// poll places it at full screen by itself.
TEST_F(SystemFullScreenWindow, AnIconifyReadAfterTheReturnIsPlacedByTheNextPoll)
{
    EXPECT_FALSE(window->ComeBackToFullScreen());
    COtherClient other(server.GetDisplay());
    ASSERT_NE(other.Get(), nullptr);
    XUnmapWindow(other.Get(), info.info.x11.window);
    XSync(other.Get(), False);
    XMapWindow(other.Get(), info.info.x11.window);
    XSync(other.Get(), False);
    std::vector<SEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (!window->IsAwayFromFullScreen() && std::chrono::steady_clock::now() < deadline)
        window->Poll(events, true, 20);
    ASSERT_TRUE(window->IsAwayFromFullScreen());
    window->Poll(events, false, 0);
    EXPECT_FALSE(window->IsAwayFromFullScreen()) << "not placed by the poll after the iconify";
}

namespace {

// A full-screen window on an X server of the test's own, with or without a
// window manager claimed on it (a claim alone: nothing manages the window,
// so that what the window itself does stays in sight).
class SystemWindowUnderAManager : public SystemWindow
{
protected:
    void Start(bool managed)
    {
        ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
        env.Set("DISPLAY", server.GetDisplay().c_str());
        other = std::make_unique<COtherClient>(server.GetDisplay());
        ASSERT_NE(other->Get(), nullptr);
        if (managed)
            other->ClaimWindowManager();
        XSelectInput(other->Get(), DefaultRootWindow(other->Get()), SubstructureNotifyMask);
        ASSERT_NO_FATAL_FAILURE(CreateX11Window(window, info, true));
        XSelectInput(other->Get(), info.info.x11.window, StructureNotifyMask);
        XSync(other->Get(), False);
    }
    // What the window asked the manager since the last call ("WM_CHANGE_STATE,
    // _NET_WM_STATE remove _NET_WM_STATE_FULLSCREEN"), and the maps and
    // unmaps of the window ("map"), as the other client saw them. A request
    // for frame extents is answered as a manager answers it, when `answer`
    // is set.
    std::string Asked(bool answer = false)
    {
        std::string asked;
        XSync(info.info.x11.display, False);
        XSync(other->Get(), False);
        while (XPending(other->Get())) {
            XEvent event;
            XNextEvent(other->Get(), &event);
            std::string word;
            if ((event.type == MapNotify || event.type == UnmapNotify) && event.xany.window == info.info.x11.window)
                word = event.type == MapNotify ? "map" : "unmap";
            if (event.type == ClientMessage)
                word = Request(event.xclient, answer);
            if (!word.empty())
                asked += (asked.empty() ? "" : ", ") + word;
        }
        return asked;
    }
    std::string Request(const XClientMessageEvent& request, bool answer)
    {
        char* name = XGetAtomName(other->Get(), request.message_type);
        std::string word = name ? name : "?";
        XFree(name);
        if (word == "_NET_WM_STATE") {
            char* state = XGetAtomName(other->Get(), Atom(request.data.l[1]));
            word += std::string(request.data.l[0] == 0 ? " remove " : " add/toggle ") + (state ? state : "?");
            XFree(state);
        } else if (word == "_NET_REQUEST_FRAME_EXTENTS" && request.window != info.info.x11.window &&
                   !other->IsShown(request.window)) {
            word += " of a window never shown";
            unanswered.push_back(request.window);
            if (answer)
                Answer();
        }
        return request.window == info.info.x11.window || word.find("never shown") != std::string::npos
            ? word
            : word + " of another window";
    }
    // The window's maps and unmaps since the last call, as the other client
    // saw them ("unmap map").
    // The manager answers the requests for frame extents it was asked, and
    // the window reads the answers and handles them (two polls: the second
    // runs after the events of the first were handled).
    void Answer()
    {
        const long extents[4] = {0, 0, 0, 0};
        for (const ::Window asked : unanswered)
            XChangeProperty(other->Get(), asked, XInternAtom(other->Get(), "_NET_FRAME_EXTENTS", False), XA_CARDINAL,
                            32, PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
        unanswered.clear();
        XSync(other->Get(), False);
    }
    void ReadAnswers()
    {
        XSync(info.info.x11.display, False);
        std::vector<SEvent> events;
        window->Poll(events, false, 0);
        window->Poll(events, false, 0);
    }
    // Sets the window's states as a manager does (the full-screen one, or
    // none).
    void SetStates(bool fullScreen)
    {
        const unsigned long state = XInternAtom(other->Get(), "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(other->Get(), info.info.x11.window, XInternAtom(other->Get(), "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&state), fullScreen ? 1 : 0);
        XSync(other->Get(), False);
    }
    // The window's states, by name, in order.
    std::string States()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string states;
        if (XGetWindowProperty(other->Get(), info.info.x11.window, XInternAtom(other->Get(), "_NET_WM_STATE", False), 0,
                               16, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(other->Get(), Atom(reinterpret_cast<unsigned long*>(data)[i]));
                states += (states.empty() ? "" : " ") + std::string(name ? name : "?");
                XFree(name);
            }
        }
        if (data)
            XFree(data);
        return states;
    }
    std::string Maps()
    {
        std::string seen;
        XSync(other->Get(), False);
        while (XPending(other->Get())) {
            XEvent event;
            XNextEvent(other->Get(), &event);
            if ((event.type == MapNotify || event.type == UnmapNotify) && event.xany.window == info.info.x11.window)
                seen += std::string(seen.empty() ? "" : " ") + (event.type == MapNotify ? "map" : "unmap");
        }
        return seen;
    }
    std::string Hints()
    {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(other->Get(), info.info.x11.window, &hints, &supplied))
            return "none";
        const bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
            hints.min_height == hints.max_height;
        return fixed ? "fixed " + std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height)
                     : "resizable";
    }

    const EngineTest::CPrivateXServer server;
    std::unique_ptr<COtherClient> other;
    std::unique_ptr<IWindow> window;
    SDL_SysWMinfo info{};
    std::vector<::Window> unanswered; // asked about, not answered yet
};

} // namespace

// A window manager decides how to manage a window as it maps it (a tiling
// one floats a window of a fixed size and tiles one that can be resized)
// and keeps to it. Placed in a window, the full-screen window is of a fixed
// size, and under a manager it is withdrawn and mapped again so that the
// manager manages it as one (i3 kept it in its tile, and stretched the
// picture over it, or ended the game with an X error); back at full screen
// it is mapped again as one that can be resized, in the manager's
// full-screen state from the first moment. With no manager there is nobody
// to decide: the window is not mapped again.
TEST_F(SystemWindowUnderAManager, AWindowChangingBetweenFullScreenAndAWindowIsMappedAgainAsItsNewKind)
{
    for (const bool managed : {true, false}) {
        const std::string what = managed ? "under a manager" : "without one";
        ASSERT_NO_FATAL_FAILURE(Start(managed)) << what;
        ASSERT_EQ(Hints(), "resizable") << what;
        Maps();

        SWindowPlacement placement;
        placement.width = 320, placement.height = 240, placement.x = 40, placement.y = 30;
        window->SetPlacement(placement);
        EXPECT_EQ(Hints(), "fixed 320x240") << what;
        EXPECT_EQ(Maps(), managed ? "unmap map" : "") << what;

        placement.fullscreen = true, placement.decorated = false, placement.topmost = true;
        window->SetPlacement(placement);
        EXPECT_EQ(Hints(), "resizable") << what;
        EXPECT_EQ(Maps(), managed ? "unmap map" : "") << what;
        if (managed) { // what the manager read as it mapped the window: its states and the full screen's, once
            EXPECT_EQ(States(), "_NET_WM_STATE_ABOVE _NET_WM_STATE_FULLSCREEN") << what;
        }
        window.reset();
        other.reset();
    }
}

// What the window asks the manager as it steps aside at full screen: to
// iconify it as it is, and to say when it caught up. Nothing takes it out
// of full screen first (SDL's minimise would, and a tiling manager, which
// ignores the minimise, then tiled the window on the game's workspace, to be
// seen squeezed beside another program on the way back to full screen).
TEST_F(SystemWindowUnderAManager, AFullScreenWindowSteppingAsideAsksTheManagerOnlyToIconifyIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    other->TakeKeyboard(true);
    ASSERT_TRUE(WaitForFocus(*window, false));
    Asked();

    EXPECT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::AskMinimise);
    EXPECT_EQ(Asked(), "WM_CHANGE_STATE, _NET_REQUEST_FRAME_EXTENTS of a window never shown");
}

// Under a window manager the keyboard is the manager's to give: a window
// that took it itself (at the current time) left the manager's later
// changes, stamped older, refused by the X server, and the first switch to
// another program unnoticed. Without a manager nobody gives it, and the
// window takes it.
TEST_F(SystemWindowUnderAManager, TheWindowTakesTheKeyboardItselfOnlyWithoutAWindowManager)
{
    for (const bool managed : {true, false}) {
        const std::string what = managed ? "under a manager" : "without one";
        ASSERT_NO_FATAL_FAILURE(Start(managed)) << what;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(other->Get(), &focus, &revert);
        EXPECT_EQ(focus == info.info.x11.window, !managed) << what;
        window.reset();
        other.reset();
    }
}

// A focus change that follows a request of the window's own is the
// manager at work, not the player leaving: the placement at full screen on
// the return, or the remap of a switch from a window to full screen, takes
// the keyboard from the window (to another program's window, as a manager
// falls back on when the window goes, or to nobody), and the loss is read
// before the manager gives it back, the manager's other changes (of the
// window's states, of another property) read before it: the window asks
// for no minimise. Only the manager's answer to the window's request to
// catch up, with the keyboard back, ends the request: the player's loss
// after it steps aside.
TEST_F(SystemWindowUnderAManager, AFocusLossThatFollowsARequestOfTheWindowsOwnAsksNothing)
{
    for (const bool remap : {false, true}) {
        for (const bool toProgram : {true, false}) {
            const std::string what = std::string(remap ? "the switch to full screen" : "the return's placement") +
                (toProgram ? ", the keyboard to another program" : ", the keyboard to nobody");
            ASSERT_NO_FATAL_FAILURE(Start(true)) << what;
            other->GiveKeyboard(info.info.x11.window);
            ASSERT_TRUE(WaitForFocus(*window, true)) << what;
            if (remap) {
                SWindowPlacement placement;
                placement.width = 320, placement.height = 240;
                window->SetPlacement(placement);
                placement.fullscreen = true, placement.decorated = false;
                window->SetPlacement(placement);
            } else {
                other->TakeKeyboard(true); // the player leaves
                ASSERT_TRUE(WaitForFocus(*window, false)) << what;
                ASSERT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::AskMinimise) << what;
                Asked(true);
                ReadAnswers();
                XMoveResizeWindow(other->Get(), info.info.x11.window, 320, 0, 320, 480); // the manager tiles it
                other->GiveKeyboard(info.info.x11.window); // the player comes back
                ASSERT_TRUE(WaitForFocus(*window, true)) << what;
                ASSERT_TRUE(window->ComeBackToFullScreen()) << what;
            }
            Asked();
            SetStates(true);
            XChangeProperty(other->Get(), unanswered.empty() ? info.info.x11.window : unanswered.back(), XA_WM_NAME,
                            XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
            ReadAnswers(); // none of them an answer
            if (toProgram)
                other->TakeKeyboard(true);
            else
                other->GiveKeyboard(None);
            ASSERT_TRUE(WaitForFocus(*window, false)) << what;
            EXPECT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::OwnRequest) << what;
            EXPECT_EQ(Asked().find("WM_CHANGE_STATE"), std::string::npos) << what;
            other->GiveKeyboard(info.info.x11.window);
            ASSERT_TRUE(WaitForFocus(*window, true)) << what;
            EXPECT_FALSE(window->ComeBackToFullScreen()) << what << ": placed again";

            Answer();
            ReadAnswers();
            other->TakeKeyboard(true);
            ASSERT_TRUE(WaitForFocus(*window, false)) << what;
            EXPECT_EQ(window->StepAsideFromFullScreen(), CAwayFromFullScreen::EStepAside::AskMinimise) << what;
            window.reset();
            other.reset();
            unanswered.clear();
        }
    }
}

// Where the keyboard went decides whether a loss is the player leaving:
// another program's window (one the manager manages) has it, and the window
// steps aside; nobody has it, or a window of the manager's own (not a
// program's), and it does not, until the manager names another window
// active: the loss is heard again and judged again then.
TEST_F(SystemWindowUnderAManager, WhereTheKeyboardWentDecidesWhetherTheWindowStepsAside)
{
    using EStepAside = CAwayFromFullScreen::EStepAside;
    enum EWhere
    {
        Program,
        Nobody,
        ManagersOwn,
    };
    const struct
    {
        const char* what;
        EWhere where;
        EStepAside step;
    } cases[] = {
        {"another program's window", Program, EStepAside::AskMinimise},
        {"nobody", Nobody, EStepAside::NobodyHasIt},
        {"a window of the manager's own", ManagersOwn, EStepAside::NobodyHasIt},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(true)) << c.what;
        other->GiveKeyboard(info.info.x11.window);
        ASSERT_TRUE(WaitForFocus(*window, true)) << c.what;
        Asked();
        if (c.where == Program) {
            other->TakeKeyboard(true);
        } else if (c.where == Nobody) {
            other->GiveKeyboard(None);
        } else {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            const ::Window own =
                XCreateWindow(other->Get(), DefaultRootWindow(other->Get()), -10, -10, 1, 1, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
            XMapWindow(other->Get(), own);
            other->GiveKeyboard(own);
        }
        ASSERT_TRUE(WaitForFocus(*window, false)) << c.what;
        EXPECT_EQ(window->StepAsideFromFullScreen(), c.step) << c.what;
        EXPECT_EQ(Asked().find("WM_CHANGE_STATE") != std::string::npos, c.step == EStepAside::AskMinimise) << c.what;
        if (c.step == EStepAside::NobodyHasIt) {
            // The player goes to another program: the manager names it active.
            other->TakeKeyboard(true);
            const unsigned long active = 0; // a window the game does not know; the change is what counts
            XChangeProperty(other->Get(), DefaultRootWindow(other->Get()),
                            XInternAtom(other->Get(), "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&active), 1);
            XSync(other->Get(), False);
            const std::vector<std::string> heard = EventsUntil(
                *window, [](const SEvent& e) { return std::string(e.type == EEventType::Deactivate ? "loss" : ""); },
                "loss");
            EXPECT_EQ(heard, std::vector<std::string>{"loss"}) << c.what;
            EXPECT_EQ(window->StepAsideFromFullScreen(), EStepAside::AskMinimise) << c.what << ", judged again";
        }
        window.reset();
        other.reset();
    }
}

// The manager takes the window out of its full-screen state, over the
// display still. While the player is in the game that is the window's shape
// (not away: its sizes are laid out) and the question costs the X server
// nothing, frame after frame. The player away meanwhile, the return finds
// the window out of the state and places it again; in the state, it places
// nothing.
TEST_F(SystemWindowUnderAManager, AReturnPlacesAWindowTheManagerTookOutOfItsFullScreenState)
{
    for (const bool stateKept : {true, false}) {
        const std::string what = stateKept ? "in the manager's full-screen state" : "taken out of it";
        ASSERT_NO_FATAL_FAILURE(Start(true)) << what;
        SetStates(true);
        other->GiveKeyboard(info.info.x11.window);
        ASSERT_TRUE(WaitForFocus(*window, true)) << what;
        if (!stateKept) {
            SetStates(false);
            ReadAnswers();
            EXPECT_FALSE(window->IsAwayFromFullScreen()) << what << ", the player in the game";
        }
        other->TakeKeyboard(true);
        ASSERT_TRUE(WaitForFocus(*window, false)) << what;
        EXPECT_EQ(window->IsAwayFromFullScreen(), !stateKept) << what << ", before the loss is handled";
        const unsigned long before = NextRequest(info.info.x11.display);
        for (int frame = 0; frame < 10; ++frame)
            window->IsAwayFromFullScreen();
        EXPECT_EQ(NextRequest(info.info.x11.display), before) << what << ": asked of the X server every frame";
        window->StepAsideFromFullScreen();
        other->GiveKeyboard(info.info.x11.window);
        ASSERT_TRUE(WaitForFocus(*window, true)) << what;
        EXPECT_EQ(window->ComeBackToFullScreen(), !stateKept) << what;
        window.reset();
        other.reset();
    }
}
