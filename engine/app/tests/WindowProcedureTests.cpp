#include "engine/app/PlatformMessagePump.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

using Engine::CWindowProcedure;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using Engine::Platform::EEventType;
using Strings = std::vector<std::string>;

namespace {

class WindowProcedure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.Create());
        f.host.calls.clear();
    }
    // One pump call over the given events; returns the calls it made.
    Strings Pump(std::vector<Engine::Platform::SEvent> events, bool* quit = nullptr)
    {
        f.host.calls.clear();
        f.Queue(std::move(events));
        const bool q = procedure.Pump(&f.graphics, true);
        if (quit)
            *quit = q;
        return f.host.calls;
    }

    SRendererFixture f;
    CWindowProcedure procedure{f.host};
};

} // namespace

TEST_F(WindowProcedure, AltEnterTogglesOnceAndHidesTheEnterRelease)
{
    EXPECT_EQ(Pump({Event(EEventType::KeyDown, 56), Event(EEventType::FullscreenToggle, 28),
                    Event(EEventType::KeyUp, 28), Event(EEventType::KeyUp, 56)}),
              Strings({"down 56", "toggle", "up 56"}));
    // A later Enter is passed on as usual.
    EXPECT_EQ(Pump({Event(EEventType::KeyDown, 28), Event(EEventType::Char, 13), Event(EEventType::KeyUp, 28)}),
              Strings({"down 28", "char 13", "up 28"}));
}

// The toggle's Enter release may go to another window (the switch or the
// player moved the focus away first): the next Enter, once the window has
// the focus again, is a press of its own.
TEST_F(WindowProcedure, AnEnterWhoseReleaseWentElsewhereDoesNotSwallowTheNext)
{
    EXPECT_EQ(Pump({Event(EEventType::KeyDown, 56), Event(EEventType::FullscreenToggle, 28),
                    Event(EEventType::Deactivate), Event(EEventType::Activate)}),
              Strings({"down 56", "toggle", "deactivate", "pause", "activate", "resume"}));
    EXPECT_EQ(Pump({Event(EEventType::KeyDown, 28), Event(EEventType::KeyUp, 28)}), Strings({"down 28", "up 28"}));
}

TEST_F(WindowProcedure, AHeldKeyIsPressedInItsFirstTickOnly)
{
    Engine::Input::CKeyboardState& keyboard = f.host.input.GetKeyboard();
    Pump({Event(EEventType::KeyDown, 157)});
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsKeyPressed(157));
    for (int tick = 0; tick < 2; ++tick) {
        Pump({Event(EEventType::KeyDown, 157)}); // auto-repeat
        keyboard.Update();
        EXPECT_TRUE(keyboard.IsKeyDown(157));
        EXPECT_FALSE(keyboard.IsKeyPressed(157));
    }
    Pump({Event(EEventType::KeyUp, 157)});
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsKeyDown(157));
}

TEST_F(WindowProcedure, KeyCodesOutsideTheTableChangeNothing)
{
    Engine::Input::CKeyboardState& keyboard = f.host.input.GetKeyboard();
    keyboard.Update();
    Pump({Event(EEventType::KeyDown, 300), Event(EEventType::KeyDown, -1)});
    keyboard.Update();
    for (int code = 0; code < 256; ++code)
        ASSERT_FALSE(keyboard.IsKeyDown(code)) << code;
}

TEST_F(WindowProcedure, MovesAreMappedAndClampedToTheLogicalScreen)
{
    f.window.capture = true; // a button is held: the pointer may leave
    EXPECT_EQ(Pump({Event(EEventType::MouseMove, 0, -5, 900)}), Strings({"move 0 599"}));
    EXPECT_EQ(Pump({Event(EEventType::MouseMove, 0, 2000, -40)}), Strings({"move 799 0"}));
    EXPECT_EQ(Pump({Event(EEventType::MouseMove, 0, 400, 300)}), Strings({"move 400 300"}));

    Engine::Input::CMouseState& mouse = f.host.input.GetMouse();
    mouse.Update();
    EXPECT_EQ(mouse.GetX(), 400);
    EXPECT_EQ(mouse.GetY(), 300);
}

TEST_F(WindowProcedure, WheelStepsOfOneTickAddUp)
{
    Engine::Input::CMouseState& mouse = f.host.input.GetMouse();
    const auto step = Event(EEventType::MouseWheel, 120);
    Pump({step, step, step});
    mouse.Update();
    EXPECT_EQ(mouse.GetWheelDelta(), 360);
    mouse.Update();
    EXPECT_EQ(mouse.GetWheelDelta(), 0);
}

TEST_F(WindowProcedure, ButtonsCaptureThePointerAndLeavingWhileCapturedIsQuiet)
{
    EXPECT_EQ(Pump({Event(EEventType::MouseButtonDown, 1)}), Strings({"bdown 1"}));
    EXPECT_TRUE(f.window.capture);
    EXPECT_EQ(Pump({Event(EEventType::MouseLeave)}), Strings());
    EXPECT_EQ(Pump({Event(EEventType::MouseButtonUp, 1)}), Strings({"bup 1"}));
    EXPECT_FALSE(f.window.capture);
    // Back over the window the first move announces it.
    EXPECT_EQ(Pump({Event(EEventType::MouseMove, 0, 10, 10)}), Strings({"enter", "move 10 10"}));
    EXPECT_EQ(Pump({Event(EEventType::MouseLeave)}), Strings({"leave"}));
}

TEST_F(WindowProcedure, ActivationChangesAreReportedOnceWithAPause)
{
    EXPECT_EQ(Pump({Event(EEventType::Activate)}), Strings()); // already active
    EXPECT_EQ(Pump({Event(EEventType::Deactivate), Event(EEventType::Activate)}),
              Strings({"deactivate", "pause", "activate", "resume"}));
}

// A click lost after a return is seen in the log: the first press and the
// first release after each change of the focus say whether the window had
// the focus, whether the application was active, where the pointer was and
// what was done with them; the later ones say nothing. So do the first key
// press and release.
TEST_F(WindowProcedure, TheFirstPressAndReleaseAfterAChangeOfTheFocusAreLogged)
{
    const EngineTest::CLogCapture log;
    auto logged = [&](const char* from = "CWindowProcedure::OnPointer()") {
        Strings lines;
        for (const std::string& line : log.Lines())
            if (line.find(from) != std::string::npos)
                lines.push_back(line.substr(line.find(" : ") + 3));
        return lines;
    };
    f.window.focused = true;
    Pump({Event(EEventType::Deactivate), Event(EEventType::Activate), Event(EEventType::MouseMove, 0, 400, 306),
          Event(EEventType::MouseButtonDown, 0, 400, 306), Event(EEventType::MouseButtonUp, 0, 400, 306),
          Event(EEventType::MouseButtonDown, 0, 400, 306), Event(EEventType::MouseButtonUp, 0, 400, 306),
          Event(EEventType::KeyDown, 28), Event(EEventType::KeyUp, 28), Event(EEventType::KeyDown, 28)});
    const Strings came = logged();
    ASSERT_EQ(came.size(), 2u) << ::testing::PrintToString(came);
    EXPECT_NE(came[0].find("the first press since the focus came "), std::string::npos) << came[0];
    EXPECT_NE(came[0].find(" : left button at 400,306 on the screen : the window has the focus, the application "
                           "active, the pointer over the window, not captured : handed to the application, the "
                           "pointer captured"),
              std::string::npos)
        << came[0];
    EXPECT_NE(came[1].find("the first release since the focus came "), std::string::npos) << came[1];
    EXPECT_NE(came[1].find(", captured : handed to the application, the capture let go"), std::string::npos) << came[1];

    // And the keys' (Enter here).
    const Strings keys = logged("CWindowProcedure::OnKey()");
    ASSERT_EQ(keys.size(), 2u) << ::testing::PrintToString(keys);
    EXPECT_NE(keys[0].find("the first key press since the focus came "), std::string::npos) << keys[0];
    EXPECT_NE(keys[0].find(" : key 28 : the window has the focus, the application active : handed to the application"),
              std::string::npos)
        << keys[0];
    EXPECT_NE(keys[1].find("the first key release since the focus came "), std::string::npos) << keys[1];

    // A press while the focus is away: nothing acts on it, and the line says so.
    f.window.focused = false;
    // (The focus back ends the pump's wait of an inactive application.)
    Pump({Event(EEventType::Deactivate), Event(EEventType::MouseLeave), Event(EEventType::MouseButtonDown, 0, 10, 20),
          Event(EEventType::Activate)});
    const Strings went = logged();
    ASSERT_EQ(went.size(), 3u) << ::testing::PrintToString(went);
    EXPECT_NE(went[2].find("the first press since the focus went "), std::string::npos) << went[2];
    EXPECT_NE(went[2].find(" : the window has not the focus, the application inactive, the pointer outside the "
                           "window, not captured : "),
              std::string::npos)
        << went[2];
}

TEST_F(WindowProcedure, CloseAndQuitEndTheLoop)
{
    bool quit = false;
    Pump({Event(EEventType::Close)}, &quit);
    EXPECT_TRUE(quit);
    EXPECT_NE(f.graphics.GetWindow(), nullptr); // closing does not destroy the window
    EXPECT_TRUE(procedure.Pump(&f.graphics, true)); // and every later call says so at once

    SRendererFixture other;
    ASSERT_TRUE(other.Create());
    other.Queue({Event(EEventType::Quit)});
    EXPECT_TRUE(CWindowProcedure(other.host).Pump(&other.graphics, true));
}

TEST_F(WindowProcedure, AnInactiveApplicationWaitsInsideThePump)
{
    f.host.active = false;
    f.window.batches.push_back({});
    f.window.batches.push_back({});
    f.window.batches.push_back({Event(EEventType::Activate)});
    f.window.pollWaits.clear();
    EXPECT_FALSE(procedure.Pump(&f.graphics, true));
    // Waited until activated, then fetched without waiting.
    EXPECT_EQ(f.window.pollWaits, std::vector<bool>({true, true, true, false}));
    EXPECT_EQ(f.host.calls, Strings({"activate", "resume"}));

    // Work that goes on without the focus (loading) is serviced without a
    // wait: the events there are handled, and the call returns.
    f.host.calls.clear();
    f.host.active = false;
    f.window.batches.push_back({Event(EEventType::Paint)});
    f.window.pollWaits.clear();
    EXPECT_FALSE(procedure.Pump(&f.graphics, false));
    EXPECT_EQ(f.window.pollWaits, std::vector<bool>({false, false}));
}

// A paint request shows the last frame again when it comes, active or not:
// no frame may follow it (at full screen none runs once the focus goes).
TEST_F(WindowProcedure, APaintShowsTheLastFrameAgainWhateverFollowsIt)
{
    f.graphics.gEndScene();
    f.graphics.gFlipBuffers();
    ASSERT_EQ(f.graphics.GetPresentCount(), 1);
    const struct
    {
        const char* what;
        std::vector<Engine::Platform::SEvent> events;
    } cases[] = {
        {"a paint while active", {Event(EEventType::Paint)}},
        {"a paint, then the focus gone", {Event(EEventType::Paint), Event(EEventType::Deactivate)}},
        {"the focus gone, then a paint", {Event(EEventType::Deactivate), Event(EEventType::Paint)}},
    };
    int presents = 1;
    for (const auto& c : cases) {
        f.host.active = true;
        f.Queue(c.events);
        EXPECT_FALSE(procedure.Pump(&f.graphics, false)); // no wait once the focus went
        EXPECT_EQ(f.graphics.GetPresentCount(), ++presents) << c.what;
    }
}

TEST_F(WindowProcedure, ShapeFifteenHidesThePointerOverTheClientAreaOnly)
{
    f.host.showSystemCursor = 1;
    f.window.cursorX = 100;
    f.window.cursorY = 100;
    f.graphics.SetCursorShape(12);
    EXPECT_EQ(f.window.cursor, Engine::Platform::ESystemCursor::Hand);
    EXPECT_TRUE(f.window.cursorShown);
    f.graphics.SetCursorShape(15);
    EXPECT_FALSE(f.window.cursorShown);
    f.window.cursorX = -10; // outside: the arrow
    f.graphics.UpdateCursor(false);
    EXPECT_TRUE(f.window.cursorShown);
    EXPECT_EQ(f.window.cursor, Engine::Platform::ESystemCursor::Arrow);
    const int calls = f.window.cursorCalls;
    f.graphics.UpdateCursor(false); // nothing changed: nothing sent
    EXPECT_EQ(f.window.cursorCalls, calls);
}

TEST_F(WindowProcedure, WithoutTheSystemCursorThePointerHidesOverTheClientArea)
{
    f.host.showSystemCursor = 0; // the game draws its own pointer
    f.window.cursorX = 100;
    f.window.cursorY = 100;
    f.graphics.UpdateCursor(true);
    EXPECT_FALSE(f.window.cursorShown);
    f.window.cursorY = 600;
    f.graphics.UpdateCursor(false);
    EXPECT_TRUE(f.window.cursorShown);
}

TEST(WindowProcedureFullScreen, ADesktopSizedClientAreaIsScaledToTheDisplay)
{
    SRendererFixture f({1024, 768, 60, 32}, {{800, 600, 60, 32}, {1024, 768, 60, 32}});
    f.graphics.SetLetterboxAllowed(false);
    ASSERT_TRUE(f.Create(800, 600, true));
    EXPECT_TRUE(f.window.placement.fullscreen);
    f.window.width = 1024; // the window covers the desktop
    f.window.height = 768;
    f.host.calls.clear();
    f.Queue({Event(EEventType::MouseMove, 0, 512, 384), Event(EEventType::MouseMove, 0, 1023, 767)});
    CWindowProcedure(f.host).Pump(&f.graphics, true);
    EXPECT_EQ(f.host.calls, Strings({"move 400 300", "move 799 599"}));
}

// At full screen the window gets out of the way of the program the player
// switches to: minimised once the application heard it lost the focus, and
// shown again when it is activated, before the application hears of it;
// its size while minimised (not full screen) lays nothing out. In a window
// nothing of that, nor for an application that stays active whatever the
// window does (a scripted game).
TEST(WindowProcedureFullScreen, LosingTheFocusMinimisesTheWindowAndActivationShowsItAgain)
{
    const Engine::Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    for (const bool fullScreen : {true, false}) {
        for (const bool staysActive : {false, true}) {
            const std::string what = std::string(fullScreen ? "full screen" : "a window") +
                (staysActive ? ", the application staying active" : "");
            SRendererFixture f(desktop, {desktop, {800, 600, 60, 32, 0}});
            CWindowProcedure procedure(f.host);
            f.window.width = fullScreen ? 1024 : 800, f.window.height = fullScreen ? 768 : 600;
            ASSERT_TRUE(f.Create(800, 600, fullScreen)) << what;
            const CVideoMode laid = f.graphics.GetVideoMode();
            f.host.calls.clear();
            f.host.staysActive = staysActive;
            Engine::Platform::SEvent iconSize = Event(EEventType::Resize), fullSize = Event(EEventType::Resize);
            iconSize.width = 800, iconSize.height = 600;
            fullSize.width = f.window.width, fullSize.height = f.window.height;
            const bool minimised = fullScreen && !staysActive;

            procedure.Handle(&f.graphics, Event(EEventType::Deactivate));
            EXPECT_EQ(f.window.shows, minimised ? Strings{"minimize"} : Strings{}) << what;
            if (minimised) { // iconified, out of full screen
                f.window.width = 800, f.window.height = 600;
                procedure.Handle(&f.graphics, iconSize);
            }
            procedure.Handle(&f.graphics, Event(EEventType::Activate));
            if (minimised) { // full screen again
                f.window.width = fullSize.width, f.window.height = fullSize.height;
                procedure.Handle(&f.graphics, fullSize);
            }
            EXPECT_EQ(f.window.shows, minimised ? Strings({"minimize", "restore"}) : Strings{}) << what;
            EXPECT_EQ(f.host.calls,
                      staysActive ? Strings({"deactivate", "pause"})
                                  : Strings({"deactivate", "pause", "activate", "resume"}))
                << what;
            EXPECT_EQ(f.graphics.GetVideoMode().displayWidth, laid.displayWidth) << what;
            EXPECT_EQ(f.graphics.GetVideoMode().viewport.right, laid.viewport.right) << what;
            EXPECT_FALSE(f.window.placement.topmost) << what;
        }
    }
}

namespace {

// The window system gives the fixture's window another size, and the pump
// tells; the calls the pump made.
Strings ResizeWindow(SRendererFixture& f, int width, int height)
{
    f.window.width = width;
    f.window.height = height;
    Engine::Platform::SEvent resized = Event(EEventType::Resize);
    resized.width = width;
    resized.height = height;
    f.host.calls.clear();
    f.Queue({resized, Event(EEventType::MouseMove, 0, width / 2, 40)});
    EXPECT_FALSE(CWindowProcedure(f.host).Pump(&f.graphics, true));
    return f.host.calls;
}

// What a layout shows: the letterbox flag, the display's size and the
// viewport.
std::vector<int> Layout(const CVideoMode& mode)
{
    return {mode.letterbox,    mode.displayWidth,   mode.displayHeight,  mode.viewport.left,
            mode.viewport.top, mode.viewport.right, mode.viewport.bottom};
}

// The layout of a renderer started at full screen on a desktop of that size,
// its only mode.
std::vector<int> FreshStartLayout(int width, int height)
{
    const Engine::Platform::SDisplayMode there{width, height, 60, 32, 0};
    SRendererFixture fresh(there, {there});
    fresh.window.width = width, fresh.window.height = height;
    EXPECT_TRUE(fresh.Create(800, 600, true)) << width << "x" << height;
    return Layout(fresh.graphics.GetVideoMode());
}

} // namespace

// A window manager gives a full-screen window the display's new size (a
// monitor plugged in, another program's mode change), and the renderer
// hears of it: the picture is laid out for the window as a start at that
// size lays it out for its desktop (letterbox and all), and a point of the
// window maps to the logical screen through that layout. The window is left
// as the window manager made it.
TEST(WindowResize, AFullScreenWindowIsLaidOutAgainAsAStartAtItsNewSize)
{
    const Engine::Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    SRendererFixture f(desktop, {desktop});
    f.window.width = desktop.width, f.window.height = desktop.height;
    ASSERT_TRUE(f.Create(800, 600, true));
    const Engine::Platform::SWindowPlacement placed = f.window.placement;
    const struct
    {
        int width, height;
        const char* move; // the pointer at the window's middle, 40 pixels down
    } cases[] = {
        {1280, 1024, "move 400 5"}, {900, 700, "move 400 24"}, {1366, 768, "move 400 31"}, {1024, 768, "move 400 31"}};
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(ResizeWindow(f, c.width, c.height), Strings({"restored", c.move})) << size;
        EXPECT_TRUE(f.graphics.GetVideoMode().fullScreen) << size;
        EXPECT_EQ(Layout(f.graphics.GetVideoMode()), FreshStartLayout(c.width, c.height)) << size;
        EXPECT_EQ(f.window.placement.width, placed.width) << size;
    }
    // The size the layout was made for, reported again (the last step of
    // a mode change of our own): nothing is laid out.
    EXPECT_EQ(ResizeWindow(f, 1024, 768), Strings({"move 400 31"}));
}

// A display switched to a mode smaller than the picture (640 x 480, where no
// 800 x 600 mode is listed), or any size a window manager gives the
// full-screen window, however small or odd: the game goes on, the picture
// scaled down into the window's letterbox as a start at that size shows it,
// and a point of the window maps to the logical screen through it.
TEST(WindowResize, AWindowSmallerThanThePictureShowsItScaledDown)
{
    const Engine::Platform::SDisplayMode desktop{1366, 768, 60, 32, 0};
    SRendererFixture f(desktop, {desktop, {1024, 768, 60, 32, 0}, {640, 480, 60, 32, 0}});
    f.window.width = desktop.width, f.window.height = desktop.height;
    ASSERT_TRUE(f.Create(800, 600, true));
    const struct
    {
        int width, height;
        std::vector<int> viewport;
        const char* move; // the pointer at the window's middle, 40 pixels down
    } cases[] = {
        {640, 480, {0, 0, 640, 480}, "move 400 50"},
        {600, 700, {0, 125, 600, 575}, "move 400 0"}, // above the picture
        {500, 100, {183, 0, 316, 100}, "move 403 240"},
        {3, 1, {1, 0, 2, 1}, "move 0 599"},
        {1, 1, {0, 0, 1, 1}, "move 0 599"},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(ResizeWindow(f, c.width, c.height), Strings({"restored", c.move})) << size;
        const CVideoMode& laid = f.graphics.GetVideoMode();
        EXPECT_TRUE(laid.fullScreen) << size;
        EXPECT_EQ(
            Layout(laid),
            (std::vector<int>{true, c.width, c.height, c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]}))
            << size;
        EXPECT_EQ(laid.width, 800) << size; // the game still draws 800 x 600
        EXPECT_EQ(Layout(laid), FreshStartLayout(c.width, c.height)) << size;
    }
}

// Where no letterbox may show the picture, a display switched to a mode
// whose size the fit cannot take (no 800 x 600 listed any more) leaves the
// picture laid out as it was, shown scaled over the window: the game goes
// on, and the next size event tries again.
TEST(WindowResize, ASizeTheFitRefusesKeepsTheLayoutItHad)
{
    const Engine::Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    SRendererFixture f(desktop, {desktop, {800, 600, 60, 32, 0}});
    f.graphics.SetLetterboxAllowed(false);
    f.window.width = desktop.width, f.window.height = desktop.height;
    ASSERT_TRUE(f.Create(800, 600, true));
    const std::vector<int> before = Layout(f.graphics.GetVideoMode());
    const Engine::Platform::SDisplayMode switched{640, 480, 60, 32, 0};
    f.graphics.SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(switched, std::vector{switched}));
    EXPECT_EQ(ResizeWindow(f, 640, 480), Strings({"move 400 50"}));
    EXPECT_TRUE(f.graphics.GetVideoMode().fullScreen);
    EXPECT_EQ(Layout(f.graphics.GetVideoMode()), before);
    // The display lists 800 x 600 again: the same size, reported again, is
    // laid out.
    f.graphics.SetDisplayModeSource(
        std::make_unique<CFakeDisplayModes>(switched, std::vector{switched, {800, 600, 60, 32, 0}}));
    EXPECT_EQ(ResizeWindow(f, 640, 480), Strings({"restored", "move 400 50"}));
}

// A window resized by a program outside keeps its mode and its size (it is
// not put back to the mode's): the picture shows scaled over it, the pointer
// mapped the same way, and the next frame is drawn whole.
TEST(WindowResize, AWindowResizedFromOutsideKeepsItsModeAndShowsThePictureOverIt)
{
    SRendererFixture f;
    ASSERT_TRUE(f.Create());
    const Engine::Platform::SWindowPlacement placed = f.window.placement;
    EXPECT_EQ(ResizeWindow(f, 1000, 750), Strings({"restored", "move 400 32"}));
    EXPECT_TRUE(f.graphics.IsWindowed());
    EXPECT_EQ(f.graphics.GetVideoMode().displayWidth, 800);
    EXPECT_EQ(f.graphics.GetVideoMode().displayHeight, 600);
    EXPECT_EQ(f.window.placement.width, placed.width);
    EXPECT_EQ(f.window.placement.height, placed.height);
    const Engine::Geometry::CRect shown = f.graphics.GetViewportInClient();
    EXPECT_EQ(std::vector<int>({shown.left, shown.top, shown.right, shown.bottom}),
              std::vector<int>({0, 0, 1000, 750}));
    EXPECT_EQ(ResizeWindow(f, 800, 600), Strings({"restored", "move 400 40"}));
    EXPECT_EQ(ResizeWindow(f, 800, 600), Strings({"move 400 40"}));
}

// A focus loss the game handles only after the focus came back (a busy
// game, a player quick to return): a minimise asked then would land after
// the return and hide the game for good. Nothing is asked; the window may
// have gone to an icon and back meanwhile without SDL saying so (openbox
// then leaves it out of full screen): it is placed at full screen again
// when it is not there, and left alone when it is; the application hears
// both.
TEST(WindowProcedureFullScreen, AFocusLossHandledAfterTheFocusCameBackLeavesTheWindowAtFullScreen)
{
    const Engine::Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    for (const bool leftOut : {false, true}) {
        const std::string what = leftOut ? "left out of full screen meanwhile" : "at full screen still";
        SRendererFixture f(desktop, {desktop, {800, 600, 60, 32, 0}});
        f.window.width = desktop.width, f.window.height = desktop.height;
        ASSERT_TRUE(f.Create(800, 600, true)) << what;
        CWindowProcedure procedure(f.host);
        f.host.calls.clear();
        f.window.focused = true;
        if (leftOut)
            f.window.TakeOutOfFullScreen(800, 600);
        f.Queue({Event(EEventType::Deactivate), Event(EEventType::Activate)});
        procedure.Pump(&f.graphics, false);
        EXPECT_EQ(f.window.shows, leftOut ? Strings{"fullscreen"} : Strings{}) << what;
        EXPECT_FALSE(f.window.outOfFullScreen) << what;
        EXPECT_TRUE(f.window.placement.fullscreen) << what;
        EXPECT_EQ(f.host.calls, Strings({"deactivate", "pause", "activate", "resume"})) << what;
    }
}

// Away from full screen and back: under a window manager that minimises
// (openbox, here late); under one that ignores the request (i3, a tiling
// manager), which leaves the window at full screen on its workspace while
// the player looks at another one, or takes it out of full screen itself,
// tiled beside the program activated on the game's workspace, before the
// focus goes. Active again, the window is at full screen over the display,
// the picture laid out as at the start; nothing was laid out on the way out
// or back (a layout is a mode change of the back end: a device reset, the
// textures loaded again), as the display kept its size.
TEST(WindowProcedureFullScreen, AwayAndBackTheWindowIsAtFullScreenWithNothingLaidOutOnTheWay)
{
    const Engine::Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    enum EManager
    {
        Minimises,
        IgnoresOnAnotherWorkspace,
        IgnoresAndTiles,
    };
    for (const EManager manager : {Minimises, IgnoresOnAnotherWorkspace, IgnoresAndTiles}) {
        const std::string what = manager == Minimises ? "minimised"
            : manager == IgnoresAndTiles              ? "tiled beside another program"
                                                      : "left on another workspace";
        SRendererFixture f(desktop, {desktop, {800, 600, 60, 32, 0}});
        f.window.width = desktop.width, f.window.height = desktop.height;
        f.window.minimisesLate = manager == Minimises; // landed below
        f.window.ignoresMinimise = manager != Minimises;
        f.window.answersCatchUp = manager != Minimises;
        ASSERT_TRUE(f.Create(800, 600, true)) << what;
        const std::vector<int> started = Layout(f.graphics.GetVideoMode());
        CWindowProcedure procedure(f.host);
        f.host.calls.clear();
        auto sized = [&f]() {
            Engine::Platform::SEvent resized = Event(EEventType::Resize);
            resized.width = f.window.width, resized.height = f.window.height;
            return resized;
        };
        if (manager == IgnoresAndTiles) {
            f.window.TakeOutOfFullScreen(512, 768);
            f.Queue({sized(), Event(EEventType::Deactivate)});
        } else {
            f.Queue({Event(EEventType::Deactivate)});
        }
        EXPECT_FALSE(procedure.Pump(&f.graphics, false)) << what;
        if (manager == Minimises) {
            f.window.LandMinimise();
            f.window.width = 800, f.window.height = 600; // out of full screen as it goes
            f.Queue({sized()});
            procedure.Pump(&f.graphics, false);
            f.window.ShowAgain(); // the player brings it back
        }
        procedure.Pump(&f.graphics, false);
        f.window.focused = true;
        f.Queue({Event(EEventType::Activate)});
        procedure.Pump(&f.graphics, false);
        f.window.width = desktop.width, f.window.height = desktop.height;
        f.Queue({sized()}); // over the display again
        procedure.Pump(&f.graphics, false);

        EXPECT_EQ(f.window.shows,
                  manager == IgnoresOnAnotherWorkspace ? Strings{"minimize"} : Strings({"minimize", "fullscreen"}))
            << what;
        EXPECT_TRUE(f.window.placement.fullscreen) << what;
        EXPECT_FALSE(f.window.outOfFullScreen) << what;
        EXPECT_EQ(f.host.calls, Strings({"deactivate", "pause", "activate", "resume"}))
            << what << ": a \"restored\" is a layout";
        EXPECT_EQ(Layout(f.graphics.GetVideoMode()), started) << what;
    }
}

namespace {

// A full-screen renderer on the fake window, started active with the focus.
struct SFullScreenGame
{
    SFullScreenGame() : f(kDesktop, {kDesktop, {800, 600, 60, 32, 0}})
    {
        f.window.width = kDesktop.width, f.window.height = kDesktop.height;
        f.window.focused = true;
        created = f.Create(800, 600, true);
        started = Layout(f.graphics.GetVideoMode());
        f.host.calls.clear();
    }
    void Pump(std::vector<Engine::Platform::SEvent> events)
    {
        f.Queue(std::move(events));
        procedure.Pump(&f.graphics, false);
    }

    static constexpr Engine::Platform::SDisplayMode kDesktop{1024, 768, 60, 32, 0};
    SRendererFixture f;
    CWindowProcedure procedure{f.host};
    bool created = false;
    std::vector<int> started;
};

} // namespace

// The focus loss read in one poll asks the manager to minimise the window;
// the player comes back before the manager carries it out, and the
// activation is handled first (the window is not iconic yet, and at full
// screen still: nothing to place). Then the minimise lands, and the focus
// goes with it: the return must not be lost. The window undoes the
// minimise it no longer wants: shown again (which activates it) and at full
// screen over the display, the application active, nothing more asked of
// the manager as the landing minimise takes the focus: its loss read with
// the landing, in the next poll (the window shown again by then but not
// active yet), or in the poll before the iconify is read.
TEST(WindowProcedureFullScreen, AMinimiseThatLandsAfterTheReturnIsUndone)
{
    enum ELoss
    {
        WithTheLanding,
        AfterIt,
        BeforeTheIconify,
    };
    for (const ELoss loss : {WithTheLanding, AfterIt, BeforeTheIconify}) {
        const std::string what = loss == AfterIt ? "the focus loss read after the landing"
            : loss == BeforeTheIconify           ? "read before the iconify"
                                                 : "read with it";
        SFullScreenGame game;
        ASSERT_TRUE(game.created);
        SWindowLog& window = game.f.window;
        window.minimisesLate = true;
        window.focused = false;
        game.Pump({Event(EEventType::Deactivate)});
        window.focused = true; // the player is back before the manager acted
        game.Pump({Event(EEventType::Activate)});
        EXPECT_EQ(window.shows, Strings{"minimize"}) << what;
        ASSERT_TRUE(window.minimiseOutstanding) << what;

        if (loss == BeforeTheIconify) {
            window.focused = false;
            game.Pump({Event(EEventType::Deactivate)});
            window.LandMinimise();
        } else {
            window.LandMinimise();
            if (loss == AfterIt)
                game.Pump({});
            game.Pump({Event(EEventType::Deactivate)});
        }
        game.Pump({}); // the restore carried out, the window activated
        game.Pump({});
        game.Pump({});

        EXPECT_FALSE(window.minimized) << what;
        EXPECT_FALSE(window.outOfFullScreen) << what;
        EXPECT_TRUE(window.placement.fullscreen) << what;
        EXPECT_EQ(window.shows, Strings({"minimize", "restore", "fullscreen"})) << what;
        EXPECT_EQ(game.f.host.calls,
                  Strings({"deactivate", "pause", "activate", "resume", "deactivate", "pause", "activate", "resume"}))
            << what;
        EXPECT_TRUE(game.f.host.IsActive()) << what;
        EXPECT_EQ(Layout(game.f.graphics.GetVideoMode()), game.started) << what;
    }
}

// A tiling manager ignores the minimise and says so (it answers the
// request to catch up): nothing of it is left to undo. The player's own
// minimise later (by the manager's means) is not the ignored one landing:
// the window stays minimised until the player brings it back.
TEST(WindowProcedureFullScreen, AMinimiseTheManagerIgnoredIsNotUndoneLater)
{
    SFullScreenGame game;
    ASSERT_TRUE(game.created);
    SWindowLog& window = game.f.window;
    window.ignoresMinimise = true;
    window.answersCatchUp = true;
    window.focused = false;
    game.Pump({Event(EEventType::Deactivate)});
    window.focused = true;
    game.Pump({Event(EEventType::Activate)});
    game.Pump({});

    window.Iconify(); // the player minimises the game
    game.Pump({Event(EEventType::Deactivate)});
    game.Pump({});
    game.Pump({});

    EXPECT_TRUE(window.minimized);
    EXPECT_EQ(window.shows, Strings{"minimize"});
    EXPECT_EQ(game.f.host.calls, Strings({"deactivate", "pause", "activate", "resume", "deactivate", "pause"}));
}

// Another program minimised the full-screen window and brought it back
// before the game read any of it: one poll holds the focus lost and back,
// so nothing is asked of the manager (it would land after the return). The
// window went to the icon and came back out of full screen, though (SDL
// takes a window out of full screen as it is iconified, and its own return
// to full screen may not stick when the events are read late), and SDL may
// hand out the iconify only in the next poll: the window is placed at full
// screen over the display again all the same, with nothing laid out for
// the sizes it passed through.
TEST(WindowProcedureFullScreen, AWindowIconifiedAndBackBetweenTwoPollsEndsAtFullScreen)
{
    for (const bool iconifyLater : {false, true}) {
        const std::string what = iconifyLater ? "the iconify read after the focus" : "read with it";
        SFullScreenGame game;
        ASSERT_TRUE(game.created);
        SWindowLog& window = game.f.window;
        // Iconified, shown again and activated, out of full screen.
        window.Iconify();
        window.minimized = false;
        window.focused = true;
        window.width = 800, window.height = 600;
        Engine::Platform::SEvent iconSize = Event(EEventType::Resize);
        iconSize.width = 800, iconSize.height = 600;
        if (iconifyLater) {
            window.iconifiedSincePoll = false; // SDL hands it out one poll late
            game.Pump({Event(EEventType::Deactivate), Event(EEventType::Activate)});
            window.iconifiedSincePoll = true;
            game.Pump({iconSize});
        } else {
            game.Pump({Event(EEventType::Deactivate), iconSize, Event(EEventType::Activate)});
        }
        Engine::Platform::SEvent fullSize = Event(EEventType::Resize);
        fullSize.width = window.width, fullSize.height = window.height;
        game.Pump({fullSize});

        // Placed on the return, and again once the iconify is read after it.
        EXPECT_EQ(window.shows, iconifyLater ? Strings({"fullscreen", "fullscreen"}) : Strings{"fullscreen"}) << what;
        EXPECT_FALSE(window.outOfFullScreen) << what;
        EXPECT_TRUE(window.placement.fullscreen) << what;
        EXPECT_EQ(game.f.host.calls, Strings({"deactivate", "pause", "activate", "resume"}))
            << what << ": a \"restored\" is a layout";
        EXPECT_EQ(Layout(game.f.graphics.GetVideoMode()), game.started) << what;
    }
}

// The window manager takes the full-screen game out of full screen while
// the player is in it (i3's full-screen toggle tiles it beside another
// program): that is the window's shape. The picture is laid out for the
// window as a start at its size lays it out, letterboxed, and the pointer
// maps to what is drawn; nothing is placed or minimised, and the game stays
// at full screen for its settings. Put back at full screen by the manager,
// the picture is laid out as at the start.
TEST(WindowProcedureFullScreen, AGameTheManagerTakesOutOfFullScreenIsLaidOutForTheWindowItGave)
{
    SFullScreenGame game;
    ASSERT_TRUE(game.created);
    SWindowLog& window = game.f.window;
    window.TakeOutOfFullScreen(679, 748);
    Engine::Platform::SEvent tile = Event(EEventType::Resize);
    tile.width = 679, tile.height = 748;
    game.Pump({tile, Event(EEventType::MouseMove, 0, 339, 374)});
    EXPECT_EQ(Layout(game.f.graphics.GetVideoMode()), FreshStartLayout(679, 748));
    EXPECT_EQ(game.f.host.calls, Strings({"restored", "move 399 300"}));
    EXPECT_TRUE(game.f.graphics.GetVideoMode().fullScreen);
    EXPECT_TRUE(window.shows.empty());

    window.width = SFullScreenGame::kDesktop.width, window.height = SFullScreenGame::kDesktop.height;
    window.outOfFullScreen = false;
    Engine::Platform::SEvent whole = Event(EEventType::Resize);
    whole.width = window.width, whole.height = window.height;
    game.Pump({whole});
    EXPECT_EQ(Layout(game.f.graphics.GetVideoMode()), game.started);
    EXPECT_TRUE(window.shows.empty());
}

// The player comes back to a game the manager tiled meanwhile: it is placed
// at full screen again, and the manager moves the keyboard as it carries
// that out (to its task bar, another program's window, or to nobody), the
// loss read before the keyboard is back. That is no player leaving: nothing
// is asked of the manager, and the game stays shown.
TEST(WindowProcedureFullScreen, AFocusLossOfTheReturnsOwnPlacementAsksNothing)
{
    using EKeyboard = Engine::Platform::CAwayFromFullScreen::EKeyboard;
    for (const EKeyboard where : {EKeyboard::Elsewhere, EKeyboard::Nowhere}) {
        const std::string what = where == EKeyboard::Elsewhere ? "to another program" : "to nobody";
        SFullScreenGame game;
        ASSERT_TRUE(game.created);
        SWindowLog& window = game.f.window;
        window.ignoresMinimise = true;
        window.focused = false;
        window.TakeOutOfFullScreen(512, 768);
        game.Pump({Event(EEventType::Deactivate)});
        window.focused = true;
        game.Pump({Event(EEventType::Activate)});
        ASSERT_EQ(window.shows, Strings({"minimize", "fullscreen"})) << what;

        window.focused = false;
        window.keyboardWithout = where;
        game.Pump({Event(EEventType::Deactivate)});
        window.focused = true;
        game.Pump({Event(EEventType::Activate)});
        game.Pump({});

        EXPECT_EQ(window.shows, Strings({"minimize", "fullscreen"})) << what;
        EXPECT_FALSE(window.minimized) << what;
        EXPECT_EQ(game.f.host.calls,
                  Strings({"deactivate", "pause", "activate", "resume", "deactivate", "pause", "activate", "resume"}))
            << what;
    }
}
