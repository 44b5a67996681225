/*
 * Runs the renderer's video mode logic over invented desktops and mode lists. EnumVideoModes has
 * to read the list first; AdjustVideoMode then changes a request in place into the mode to be
 * used, with its display size, depth, refresh rate and viewport. The later tests set up a mode by
 * hand to check point mapping and window placement, and read the logged list back. A display mode
 * is written as width, height, refresh rate and bits per pixel.
 */
#include "engine/core/Exception.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using SysInfoLogTest = EngineTest::CLogTest;

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using Engine::Geometry::CPoint;
using Engine::Geometry::CRect;
using Engine::Platform::SDisplayMode;

namespace {

// The depth asked for is 24 in every request, so a 16 in a result comes from the adjustment.
CVideoMode Request(int width, int height, bool fullScreen, int refresh = 0)
{
    CVideoMode mode;
    mode.width = width;
    mode.height = height;
    mode.colorBits = 24;
    mode.fullScreen = fullScreen;
    mode.refreshRate = refresh;
    return mode;
}

// The renderer over a desktop and a mode list, adjusting one request.
CVideoMode Adjust(SDisplayMode desktop, std::vector<SDisplayMode> modes, CVideoMode mode, bool letterbox = true)
{
    // The mode is the caller's copy, so one request can be adjusted several times. The letterbox
    // switch and the list must both be in place before AdjustVideoMode looks at them.
    SRendererFixture f(desktop, std::move(modes));
    f.graphics.SetLetterboxAllowed(letterbox);
    f.graphics.EnumVideoModes();
    f.graphics.AdjustVideoMode(mode);
    return mode;
}

} // namespace

TEST(VideoModes, AWideDesktopLetterboxesTheFullScreenPicture)
{
    const CVideoMode mode =
        Adjust({1920, 1080, 60, 32}, {{1920, 1080, 60, 32}, {800, 600, 75, 32}}, Request(800, 600, true));
    EXPECT_TRUE(mode.letterbox);
    EXPECT_EQ(mode.displayWidth, 1920);
    EXPECT_EQ(mode.displayHeight, 1080);
    EXPECT_EQ(mode.aspectWidth, 16);
    EXPECT_EQ(mode.aspectHeight, 9);
    // At the full height of 1080 a 4:3 picture is 1440 wide; the 480 left over are split into bars
    // of 240, so it runs from 240 to 1680. The listed 800 by 600 mode is passed over in favour of
    // the desktop's.
    EXPECT_EQ(mode.viewport, CRect(240, 0, 1680, 1080));
    EXPECT_EQ(mode.colorBits, 24);
    EXPECT_EQ(mode.alphaBits, 8);
}

TEST(VideoModes, NarrowerDesktopsAndBackEndsWithoutLetterboxTakeTheLogicalSize)
{
    // 1280 by 1024 is 5:4, narrower than the 4:3 picture, and 800 by 600 is listed, so the display
    // switches to that mode instead of adding bars.
    const CVideoMode narrow =
        Adjust({1280, 1024, 60, 32}, {{1280, 1024, 60, 32}, {800, 600, 60, 32}}, Request(800, 600, true));
    EXPECT_FALSE(narrow.letterbox);
    EXPECT_EQ(narrow.displayWidth, 800);
    EXPECT_EQ(narrow.viewport, CRect(0, 0, 800, 600));

    const CVideoMode plain = Adjust({1920, 1080, 60, 32}, {{800, 600, 60, 32}, {800, 600, 85, 32}, {800, 600, 100, 16}},
                                    Request(800, 600, true, 120), false);
    EXPECT_FALSE(plain.letterbox);
    EXPECT_EQ(plain.displayWidth, 800);
    // 120 was asked for. The 100 Hz mode has only 16 bits, which leaves 60 and 85 at 32 bits.
    EXPECT_EQ(plain.refreshRate, 85); // the best listed for that size and depth
}

TEST(VideoModes, RequestsAreFittedToTheModeList)
{
    struct SCase
    {
        const char* name;
        SDisplayMode desktop;
        CVideoMode request;
        bool fullScreen;
        int refresh;
        int colorBits;
    };
    const std::vector<SDisplayMode> modes = {{800, 600, 60, 16}, {800, 600, 72, 16}, {1024, 768, 60, 32}};
    const SCase cases[] = {
        {"window bigger than the desktop", {640, 480, 60, 32}, Request(800, 600, false), true, 0, 16},
        {"only 16-bit listed", {1024, 768, 60, 32}, Request(800, 600, true, 60), true, 60, 16},
        {"refresh 0 stays 0", {1024, 768, 60, 32}, Request(800, 600, true, 0), true, 0, 16},
        {"unlisted size below the desktop", {1024, 768, 60, 32}, Request(640, 480, true), false, 0, 24},
        {"window on a 16-bit desktop", {1024, 768, 60, 16}, Request(640, 480, false), false, 0, 16},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The letterbox is off, so that the mode list alone decides the outcome.
        const CVideoMode mode = Adjust(c.desktop, modes, c.request, false);
        EXPECT_EQ(mode.fullScreen, c.fullScreen);
        EXPECT_EQ(mode.refreshRate, c.refresh);
        EXPECT_EQ(mode.colorBits, c.colorBits);
    }
    const CVideoMode fallback = Adjust({1024, 768, 60, 32}, modes, Request(640, 480, true), false);
    // The flag marks a window that stands in for the full screen asked for, which fullScreen being
    // false can't show by itself.
    EXPECT_TRUE(fallback.forceWindowed);
}

TEST(VideoModes, AnUnlistedFullScreenSizeStaysFullScreenThroughTheLetterbox)
{
    struct SCase
    {
        const char* name;
        SDisplayMode desktop;
        // The picture keeps its 4:3 shape with sizes rounded down: on 700 by 500 the width is 666,
        // so the left edge is (700 - 666) / 2 = 17 and the right edge 683. On 1280 by 1024 the
        // height is 960, with 32 above and below. On the one-pixel desktop the height would round
        // to 0, but one pixel is kept.
        CRect viewport;
    };
    // No 800 by 600 mode listed; the picture fills the desktop as far as it
    // fits, in its middle, scaled down into a desktop smaller than it.
    const SCase cases[] = {
        {"same shape", {1024, 768, 60, 32}, CRect(0, 0, 1024, 768)},
        {"narrower desktop", {1280, 1024, 75, 32}, CRect(0, 32, 1280, 992)},
        {"wider desktop", {1000, 600, 60, 16}, CRect(100, 0, 900, 600)},
        {"smaller desktop", {640, 480, 60, 32}, CRect(0, 0, 640, 480)},
        {"smaller and narrower", {600, 700, 60, 32}, CRect(0, 125, 600, 575)},
        {"smaller and wider", {700, 500, 60, 32}, CRect(17, 0, 683, 500)},
        {"one pixel", {1, 1, 60, 32}, CRect(0, 0, 1, 1)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SDisplayMode> modes = {c.desktop, {640, 480, 60, 32}};
        const CVideoMode mode = Adjust(c.desktop, modes, Request(800, 600, true, 85));
        EXPECT_TRUE(mode.fullScreen);
        EXPECT_FALSE(mode.forceWindowed);
        EXPECT_TRUE(mode.letterbox);
        EXPECT_EQ(mode.displayWidth, c.desktop.width);
        EXPECT_EQ(mode.displayHeight, c.desktop.height);
        EXPECT_EQ(mode.viewport, c.viewport);
        EXPECT_EQ(mode.colorBits, c.desktop.bitsPerPixel == 32 ? 24 : 16);
        // The 85 asked for is capped by the desktop's rate, giving 60 or 75 here, because the
        // desktop's own mode stays in use.
        EXPECT_EQ(mode.refreshRate, std::min(85, c.desktop.refreshRate));
        EXPECT_EQ(mode.width, 800); // the game still draws 800 by 600
    }
    // A window asked for on a desktop smaller than it is full screen there.
    const CVideoMode window = Adjust({640, 480, 60, 32}, {{640, 480, 60, 32}}, Request(800, 600, false));
    EXPECT_TRUE(window.fullScreen);
    EXPECT_TRUE(window.letterbox);
    EXPECT_EQ(window.viewport, CRect(0, 0, 640, 480));
}

TEST(VideoModes, AnEmptyModeListIsAskedForAgainOnce)
{
    // Answers with no modes the first `empty` times it is asked.
    class CSettlingModes : public CFakeDisplayModes
    {
    public:
        CSettlingModes(int empty) : CFakeDisplayModes({1024, 768, 60, 32}, {{1024, 768, 60, 32}}), m_empty(empty) {}
        std::vector<SDisplayMode> GetModes() override
        {
            ++asked;
            // The count is raised before the comparison: with m_empty 1 the second call gets the
            // list, with 2 it would take a third.
            return asked <= m_empty ? std::vector<SDisplayMode>() : CFakeDisplayModes::GetModes();
        }
        int asked = 0;

    private:
        int m_empty;
    };
    for (int empty : {1, 2}) {
        SRendererFixture f({1024, 768, 60, 32}, {});
        auto source = std::make_unique<CSettlingModes>(empty);
        // The renderer takes ownership of the source below, so this plain pointer is valid only as
        // long as the fixture holds it.
        CSettlingModes* settling = source.get();
        f.graphics.SetDisplayModeSource(std::move(source));
        f.graphics.EnumVideoModes();
        // Two calls in both cases: one retry is made, and a list that is still empty is accepted
        // without an exception.
        EXPECT_EQ(settling->asked, 2) << empty;
        EXPECT_EQ(f.graphics.GetDisplayModes().size(), empty == 1 ? 1u : 0u) << empty;
    }
}

TEST(VideoModes, AnUnsupportedSizeIsReported)
{
    try {
        // The size is not listed, the letterbox is off and the request is as big as the desktop,
        // so it can't become a window as 640 by 480 did above.
        Adjust({1024, 768, 60, 32}, {{800, 600, 60, 32}}, Request(1024, 768, true), false);
        // Without this the test would pass when nothing is thrown, since the catch block would
        // just be skipped.
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(),
                     "Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode 1024x768x-1");
    }
}

TEST(VideoModes, ModesBelowSixteenBitsAreNotListed)
{
    SRendererFixture f({1024, 768, 60, 32}, {{640, 480, 60, 8}, {800, 600, 60, 32}, {800, 600, 60, 32}});
    f.graphics.EnumVideoModes();
    EXPECT_EQ(f.graphics.GetDisplayModes().size(), 2u); // duplicates kept
    EXPECT_EQ(f.graphics.GetDesktopMode().width, 1024);
}

TEST(VideoModes, ClientAndLogicalPointsMapThroughTheViewport)
{
    SRendererFixture f;
    // A reference to the renderer's own mode, so the assignments below change what the two mapping
    // functions use.
    CVideoMode& mode = f.graphics.GetVideoMode();
    mode = Request(800, 600, true);
    mode.viewport = CRect(240, 0, 1680, 1080);
    EXPECT_EQ(f.graphics.ClientToLogical(CPoint(240, 0)), CPoint(0, 0));
    EXPECT_EQ(f.graphics.ClientToLogical(CPoint(1680, 1080)), CPoint(800, 600));
    // (100 - 240) * 800 / 1440 is about -78: a point on the left bar is not clamped into the
    // picture, so callers can tell that it lies outside.
    EXPECT_LT(f.graphics.ClientToLogical(CPoint(100, 10)).x, 0);
    // 400 * 1440 / 800 + 240 = 960, and 300 * 1080 / 600 = 540.
    EXPECT_EQ(f.graphics.LogicalToClient(CPoint(400, 300)), CPoint(960, 540));

    mode.viewport = CRect(); // no mode yet: nothing to divide by
    EXPECT_EQ(f.graphics.ClientToLogical(CPoint(17, 23)), CPoint(17, 23));
}

TEST(VideoModes, WindowPlacementFollowsTheMode)
{
    const SDisplayMode desktop{1024, 768, 60, 32};
    // This one mode is changed step by step below, so each check builds on the settings made
    // before it.
    CVideoMode mode = Request(800, 600, false);
    mode.displayWidth = 800;
    mode.displayHeight = 600;
    Platform::SWindowPlacement p = CGraphics::ComputeWindowRect(desktop, mode);
    EXPECT_TRUE(p.decorated);
    // Centred by default: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
    EXPECT_EQ(p.x, 112);
    EXPECT_EQ(p.y, 84);

    mode.centre = false;
    p = CGraphics::ComputeWindowRect(desktop, mode);
    EXPECT_EQ(p.x, 0);
    // The stored position counts once keepPosition is set; without it and without centring the
    // window went to 0.
    mode.keepPosition = true;
    mode.windowX = 30;
    p = CGraphics::ComputeWindowRect(desktop, mode);
    EXPECT_EQ(p.x, 30);

    mode.displayWidth = 1024;
    mode.displayHeight = 768;
    EXPECT_FALSE(CGraphics::ComputeWindowRect(desktop, mode).decorated); // as big as the desktop

    // Full screen too is never kept above the program the player switches to.
    mode.fullScreen = true;
    p = CGraphics::ComputeWindowRect(desktop, mode);
    EXPECT_TRUE(p.fullscreen);
    EXPECT_FALSE(p.topmost);
}

namespace {
class VideoModeLog : public SysInfoLogTest
{};
} // namespace

TEST_F(VideoModeLog, TheModeListIsLoggedInFourColumnsFilledDownwards)
{
    // Five modes in four columns need 2 rows, where row r shows modes r, r + 2 and r + 4, so the
    // fourth column stays empty.
    SRendererFixture f(
        {1920, 1080, 60, 32},
        {{640, 480, 60, 32}, {800, 600, 60, 32}, {800, 600, 75, 32}, {1024, 768, 60, 32}, {1920, 1080, 120, 32}});
    f.graphics.EnumVideoModes();
    f.graphics.LogVideoModes();
    std::vector<std::string> lines = ReadLines();
    // Matches anywhere in a line, so prefixes and the order of the lines are not checked.
    auto has = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Desktop Video Mode : 1920x1080x32 60 Hz"));
    EXPECT_TRUE(has(" 640x 480x32  60 Hz,  800x 600x32  75 Hz, 1920x1080x32 120 Hz"));
    EXPECT_TRUE(has(" 800x 600x32  60 Hz, 1024x 768x32  60 Hz"));
}
