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
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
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
// the window system's paint request says so. The next present, of a part
// of the picture that changed, shows the whole window, the black around
// the picture too (read back from the X server).
TEST_F(SystemWindow, AfterAPaintRequestThePresentShowsTheWholeWindow)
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
    ASSERT_TRUE(window->PresentPixels(frame.data(), 200, 150, 800, &whole, 1, &target));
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
    ASSERT_TRUE(cover->PresentPixels(covering.data(), 150, 300, 600, &all, 1, nullptr));
    cover.reset();
    bool painted = false;
    for (int i = 0; i < 50 && !painted; ++i) {
        events.clear();
        window->Poll(events, true, 100);
        for (const SEvent& e : events)
            painted = painted || e.type == EEventType::Paint;
    }
    ASSERT_TRUE(painted) << "no paint request after the covering window went";
    ASSERT_TRUE(window->PresentPixels(frame.data(), 200, 150, 800, &part, 1, &target));

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->GetNativeHandle()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, 150, 300, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int lit = 0, grey = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 150; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFu;
            lit += x < 100 && pixel != 0;
            grey += x >= 100 && pixel == 0x808080u;
        }
    }
    XDestroyImage(image);
    EXPECT_EQ(lit, 0) << "pixels of the bar not black";
    EXPECT_EQ(grey, 50 * 300) << "of the picture's strip under the covering window";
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
