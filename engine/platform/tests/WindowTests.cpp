// The system window and display modes on a real X server (the test suite's
// Xvfb); skipped without a display.
#include "engine/platform/DisplayModeSource.h"
#include "engine/platform/VideoSubsystem.h"
#include "engine/platform/Window.h"
#include "engine/platform/tests/PlatformTestSupport.h"
#include "testsupport/Prerequisites.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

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
