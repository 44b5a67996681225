// Graphics start-up with scripted drivers on the recording renderer: the
// walk over the driver table, Settings.xml over the config, the renderer's
// parts, the full-screen mode choice, mode changes, the frame's scene and
// render states, the pointer warp and the resource report.
#include "engine/app/StdApplication.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/sound/SampleBase.h"
#include "engine/sound/SoundManager.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace Engine;
using namespace Engine::Graphics;
using Engine::Graphics::Testing::CFakeDisplayModes;
using Engine::Graphics::Testing::CFakeWindow;
using Engine::Graphics::Testing::CRecordingGraphics;
using Engine::Graphics::Testing::SWindowLog;

namespace {

// What one scripted driver does when the start-up tries it.
struct SScript
{
    // The tests fill these fields by position: {true, false, 8388608, true} loads the library,
    // fails in Create and reports 8 MiB free. A field inserted in the middle would shift the
    // meaning of those lists.
    bool loads = true; // InitDriverLibrary
    bool creates = true; // Create
    uint32_t freeVideoMemory = 0xFFFFFFFFu; // written into the report
    bool buffers = true; // CreateVertexBuffer gives a buffer
    bool throws = false; // Create throws, as a refused mode does
};

// What the drivers saw, shared by every renderer a test makes.
struct SDriverLog
{
    std::vector<CVideoMode> modes; // the mode handed to each Create
    std::vector<bool> checks; // the check-driver flag at each Create
    std::vector<std::string> frame; // scene calls and render states, in order
    SWindowLog window;
    // The renderer's constructor reads the desktop and the mode list, so a test that wants other
    // values sets them before it calls InitGraphics.
    Platform::SDisplayMode desktop{1024, 768, 60, 32, 0};
    std::vector<Platform::SDisplayMode> displayModes{{800, 600, 60, 32, 0}, {1024, 768, 60, 32, 0}};
};

// A recording renderer that fails where its script says so and writes what it is asked to do into
// the log. It keeps a reference to the log, which therefore has to outlive it.
class CScriptedGraphics : public CRecordingGraphics
{
public:
    CScriptedGraphics(Input::CInputState* input, SScript script, SDriverLog& log)
        : CRecordingGraphics(input), m_script(script), m_log(log)
    {
        // The fake modes and the fake window are installed on construction, before the start-up
        // can call InitDriverLibrary or Create. Every window made here reports to the same
        // SWindowLog, so a test sees the placement and the pointer without holding the window
        // itself.
        SetDisplayModeSource(std::make_unique<CFakeDisplayModes>(log.desktop, log.displayModes));
        SetWindowFactory([&log](const char*, const Platform::SWindowPlacement& placement, uint32_t) {
            log.window.placement = placement;
            return std::make_unique<CFakeWindow>(log.window);
        });
    }
    bool InitDriverLibrary() override { return m_script.loads; }
    bool Create(const char* caption, const CVideoMode& mode) override
    {
        m_log.modes.push_back(mode);
        m_log.checks.push_back(m_checkDriver);
        // The memory figure is written before the script's failure takes effect, because the walk
        // judges the hardware drivers that follow by what a failed one reported.
        if (m_videoMemory)
            m_videoMemory[1] = m_script.freeVideoMemory;
        if (m_script.throws)
            throw CException("mode refused");
        // A scripted refusal returns before the recording renderer creates anything.
        return m_script.creates && CRecordingGraphics::Create(caption, mode);
    }
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int size, uint32_t format, bool dynamic) override
    {
        return m_script.buffers ? CRecordingGraphics::CreateVertexBuffer(count, size, format, dynamic) : nullptr;
    }
    // The comma operator logs the call first and then returns the base result, so a scene that is
    // refused still leaves "begin" in the log.
    bool gBeginScene() override { return m_log.frame.push_back("begin"), CRecordingGraphics::gBeginScene(); }
    void gEndScene() override { m_log.frame.push_back("end"), CRecordingGraphics::gEndScene(); }
    void gFlipBuffers() override { m_log.frame.push_back("flip"), CRecordingGraphics::gFlipBuffers(); }
    // The projection and the cull mode are recorded and not passed on to the base class. The
    // values are cut to whole numbers, which gives "ortho 800 600 -1 1" for an 800x600 frame.
    void SetOrtho2(float w, float h, float n, float f) override
    {
        m_log.frame.push_back("ortho " + std::to_string(int(w)) + " " + std::to_string(int(h)) + " " +
                              std::to_string(int(n)) + " " + std::to_string(int(f)));
    }
    void SetCullMode(int mode) override { m_log.frame.push_back("cull " + std::to_string(mode)); }
    // The window takes the new mode's size, as a system window does.
    bool ChangeVideoMode(const CVideoMode& mode) override
    {
        // The base call comes first, so that GetVideoMode already describes the outcome when its
        // display size is copied to the fake window. The pointer test depends on that size
        // changing from 800x600 to 1024x768.
        const bool changed = CRecordingGraphics::ChangeVideoMode(mode);
        m_log.window.width = GetVideoMode().displayWidth;
        m_log.window.height = GetVideoMode().displayHeight;
        return changed;
    }

private:
    SScript m_script;
    SDriverLog& m_log;
};

// An application whose driver table is filled by the test. Each factory passes the shared
// driverLog to its renderer, and the overrides below add drawing and progress to the same list, so
// that one sequence shows the order of a whole frame.
class CTestApp : public CStdApplication
{
public:
    using CApplication::InitGraphics;
    using CApplication::ReadSettingsXml;
    using CStdApplication::BeginScene;
    using CStdApplication::InitVideo;
    using CStdApplication::RenderFrame;

    CTestApp()
    {
        SetName("GraphicsStartupTest");
        SetSaveConfigOnClose(false);
        // The path names a file that is not expected to exist, so settings of an earlier run do
        // not leak in, and with saving switched off none is left behind for the next.
        m_configPath = (fs::path(::testing::TempDir()) / "graphics_startup_no_such.cfg").c_str();
    }
    // The shutdown runs in this body, while driverLog still exists. By the time the base
    // destructor runs, the members of this class are gone and a renderer's reference to the log
    // would dangle.
    ~CTestApp() override { OnDestroy(false); }
    void Create() override {}
    void Destroy() override {}

    void AddDriver(const char* name, bool hardware, SScript script = {})
    {
        SGraphicsDriver driver;
        // Ids count from 1 in the order of the calls, which is also the order of the walk.
        driver.id = int(m_table.size()) + 1;
        driver.shortName = driver.longName = name;
        driver.hardware = hardware;
        SDriverLog* log = &driverLog;
        // The factory runs long after AddDriver has returned, so it holds its own copy of the
        // script. The log goes in as a pointer to the member, as all renderers write to the one
        // log.
        driver.factory = [script, log](Input::CInputState* input) {
            return new CScriptedGraphics(input, script, *log);
        };
        m_table.push_back(driver);
        // The whole table is handed over after each addition, so the drivers have to be added
        // before InitGraphics or InitVideo is called.
        SetGraphicsDrivers(m_table);
    }
    void Draw() override { driverLog.frame.push_back("draw"); }
    void DrawLoadingProgress(float fraction, bool) override
    {
        // The fraction is logged as a whole percentage, so a quarter becomes "progress 25".
        driverLog.frame.push_back("progress " + std::to_string(int(fraction * 100)));
    }
    void HandleMouseMove(int x, int y) override
    {
        // The position is noted as it arrives, before the base class handles it.
        moves.push_back(std::to_string(x) + " " + std::to_string(y));
        CStdApplication::HandleMouseMove(x, y);
    }
    // The cast holds because every factory that AddDriver installs makes a CScriptedGraphics. The
    // result is null while no renderer has been started.
    CScriptedGraphics* Renderer() const { return static_cast<CScriptedGraphics*>(m_graphics); }

    SDriverLog driverLog;
    std::vector<std::string> moves;

private:
    GraphicsDriverTable m_table;
};

// Each test runs in a folder of its own, where Settings.xml is looked for.
class GraphicsStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadNoMessageBox = std::getenv("ENGINE_NO_MESSAGEBOX") != nullptr;
        setenv("ENGINE_NO_MESSAGEBOX", "1", 1); // the report must not wait for a click
        m_previous = fs::current_path();
        ASSERT_FALSE(m_scratch.Path().empty());
        m_folder = m_scratch.Path();
        // Settings.xml is looked up relative to the working folder, so each test moves into its
        // own empty one and cannot meet a file that another test wrote.
        fs::current_path(m_folder);
    }
    void TearDown() override
    {
        // The working folder is left here, before m_scratch is destroyed after TearDown, so the
        // process is no longer inside the folder when it is removed.
        fs::current_path(m_previous);
        if (!m_hadNoMessageBox)
            unsetenv("ENGINE_NO_MESSAGEBOX");
    }
    // The stream is a temporary that closes at the end of the statement, so the text is completely
    // on disk before the application looks for it.
    static void WriteSettings(const std::string& text) { std::ofstream("Settings.xml") << text; }

    // Reads the names of the tried drivers back from the log, in order. The name lies between the
    // fixed prefix and the last four characters of the line. The log covers the whole test, so a
    // test with several applications sees the attempts of all of them.
    std::vector<std::string> Attempts() const
    {
        std::vector<std::string> attempts;
        const std::string prefix = "CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver '";
        for (const std::string& line : m_log.Lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                attempts.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 4));
        return attempts;
    }

    EngineTest::CLogCapture m_log;
    EngineTest::CTempFolder m_scratch{"graphics-startup"};
    fs::path m_previous, m_folder;
    bool m_hadNoMessageBox = false;
};

} // namespace

TEST_F(GraphicsStartup, TheWalkSkipsHardwareAfterTooLittleVideoMemoryAndStartsAllParts)
{
    CTestApp app;
    // The walk asks for 0x1000000 bytes, which is 16 MiB. First reports 8 MiB and fails, so
    // Second, another hardware driver, is passed over without an attempt, and Soft is next.
    app.AddDriver("First", true, {true, false, 8388608, true}); // 8 MiB free, then fails
    app.AddDriver("Second", true);
    app.AddDriver("Soft", false);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    // The result is the mask of the parts that started, which here equals the mask asked for.
    EXPECT_EQ(app.InitGraphics(nullptr, mode, GraphicsPart_All, 0x1000000), uint32_t(GraphicsPart_All));
    EXPECT_EQ(Attempts(), (std::vector<std::string>{"First", "Soft"}));
    ASSERT_NE(app.GetGraphics(), nullptr);
    EXPECT_EQ(app.GetGraphicsDriver()->longName, "Soft");
    EXPECT_EQ(app.driverLog.checks, (std::vector<bool>{true, false})); // each entry's hardware flag
    EXPECT_EQ(GetSpriteGraphics(), app.GetGraphics());
    EXPECT_TRUE(GetSpriteVertexBuffer().IsValid());
    EXPECT_TRUE(app.GetGraphics()->GetLineRenderer()->GetLineBuffer().IsValid());
}

// First fails in Create in each case, so reaching Second shows that its memory report did not rule
// out the remaining hardware drivers.
TEST_F(GraphicsStartup, EnoughOrUnmeasuredMemoryKeepsTheHardwareDrivers)
{
    struct SCase
    {
        // Equal amounts are enough, and all ones as the free amount counts as unmeasured. In the
        // third case a plain unsigned comparison would find 0 smaller than 0xFFFFFFFF, so that
        // pair needs handling of its own. In the last, a signed comparison would take 0x80000000
        // for a negative number and wrongly find too little.
        uint32_t freeMemory, required;
    } cases[] = {{0x1000000, 0x1000000}, {0xFFFFFFFFu, 0x1000000}, {0, 0xFFFFFFFFu}, {0x80000000u, 0x7FFFFFFF}};
    for (const SCase& c : cases) {
        CTestApp app;
        app.AddDriver("First", true, {true, false, c.freeMemory, true});
        app.AddDriver("Second", true);
        CVideoMode mode;
        mode.width = 800, mode.height = 600;
        app.InitGraphics(nullptr, mode, GraphicsPart_All, c.required);
        EXPECT_EQ(app.GetGraphicsDriver()->longName, "Second") << c.freeMemory << " free, " << c.required;
    }
}

TEST_F(GraphicsStartup, ANamedDriverIsTriedAloneAndItsFailureEndsTheStartQuietly)
{
    CTestApp app;
    // Hard already fails when its library is loaded. Soft would start, but a driver chosen by name
    // has no fallback, so neither the attempts nor the report may mention it.
    app.AddDriver("Hard", true, {false, true, 0xFFFFFFFFu, true});
    app.AddDriver("Soft", false);
    WriteSettings("<settings><graphics driver=\"hARD\"/></settings>");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(EngineTest::ThrownMessage([&] { app.InitVideo(); }), "");
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Attempts(), (std::vector<std::string>{"Hard"}));
    EXPECT_EQ(app.GetGraphics(), nullptr);
    EXPECT_NE(report.find("Error: No graphics driver could be started.\nTried: Hard"), std::string::npos) << report;
    EXPECT_EQ(report.find("Soft"), std::string::npos) << report;
}

TEST_F(GraphicsStartup, ANamedDriverStartsWithoutTheDriverCheck)
{
    CTestApp app;
    app.AddDriver("Hard", true);
    WriteSettings("<settings><graphics driver=\"hard\"/></settings>");
    app.InitVideo();
    // In a walk over the table this hardware entry would be created with the check on, as First is
    // in the first test. Naming it in Settings.xml turns the check off.
    EXPECT_EQ(app.driverLog.checks, std::vector<bool>{false});
}

TEST_F(GraphicsStartup, WhenEveryDriverFailsTheReportNamesThemAll)
{
    CTestApp app;
    // The two drivers fail at different stages, One in loading its library and Two in Create, and
    // the report has to list both in table order.
    app.AddDriver("One", true, {false, true, 0xFFFFFFFFu, true});
    app.AddDriver("Two", false, {true, false, 0xFFFFFFFFu, true});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(EngineTest::ThrownMessage([&] { app.InitVideo(); }), "");
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("No graphics driver could be started.\nTried: One\nTried: Two"), std::string::npos) << report;
    EXPECT_EQ(app.GetGraphics(), nullptr);
}

TEST_F(GraphicsStartup, AFailedPartIsUnableToInitTheGraphicsWindow)
{
    CTestApp app;
    // Library and device both start, but no vertex buffer can be made. That fails a part and not
    // the driver, so the error differs from the one for a table without a usable driver.
    app.AddDriver("NoBuffers", true, {true, true, 0xFFFFFFFFu, false});
    EXPECT_EQ(EngineTest::ThrownMessage([&] { app.InitVideo(); }), "Unable to Init Graphics Window");
}

TEST_F(GraphicsStartup, ARendererWhoseCreateThrowsIsReleasedWithTheApplication)
{
    auto app = std::make_unique<CTestApp>();
    app->AddDriver("Throws", true, {true, true, 0xFFFFFFFFu, true, true});
    EXPECT_EQ(EngineTest::ThrownMessage([&] { app->InitVideo(); }), "mode refused");
    // The exception leaves InitVideo with the renderer already stored in the application.
    // Resetting the pointer inside the test makes the release of this half-started renderer part
    // of what is exercised.
    EXPECT_NE(app->GetGraphics(), nullptr); // the application's to release
    app.reset();
}

TEST_F(GraphicsStartup, SettingsXmlHasTheLastWordOverTheConfig)
{
    struct SCase
    {
        const char* settings; // empty: no file
        // The columns are the two config values and then the expected outcome, where 32-bit colour
        // appears as 24 colour bits and its absence as 16. An attribute that is not given leaves
        // the config's value alone: bpp32="Off" over a config with both switched on gives 16 bits
        // and still full screen.
        bool configFullScreen, config32Bit;
        bool fullScreen;
        int colorBits;
    } cases[] = {
        {"", true, false, true, 16},
        {"", false, true, false, 24},
        {"<settings><graphics fullscreen=\"oFF\"/></settings>", true, false, false, 16},
        {"<settings><graphics fullscreen=\"ON\" bpp32=\"on\"/></settings>", false, false, true, 24},
        {"<settings><graphics bpp32=\"yes\" fullscreen=\"\"/></settings>", false, true, false, 24},
        {"<settings><graphics bpp32=\"Off\"/></settings>", true, true, true, 16},
        {"<settings><other fullscreen=\"off\"/></settings>", true, false, true, 16},
        {"<settings/>", true, false, true, 16},
    };
    for (const SCase& c : cases) {
        // All cases share one folder, so the file of the case before would otherwise still apply.
        fs::remove("Settings.xml");
        if (*c.settings)
            WriteSettings(c.settings);
        CTestApp app;
        app.AddDriver("Only", true);
        // The config has to be loaded before its values can be set, and set before InitVideo
        // combines them with Settings.xml.
        app.LoadConfig();
        app.GetConfigFile()->SetFullScreen(c.configFullScreen);
        app.GetConfigFile()->Set32BitColor(c.config32Bit);
        app.InitVideo();
        ASSERT_EQ(app.driverLog.modes.size(), 1u) << c.settings;
        const CVideoMode& mode = app.driverLog.modes[0];
        EXPECT_EQ(mode.fullScreen, c.fullScreen) << c.settings;
        EXPECT_EQ(mode.colorBits, c.colorBits) << c.settings;
        EXPECT_EQ(mode.width, 800);
        EXPECT_EQ(mode.height, 600);
        EXPECT_EQ(mode.refreshRate, 85);
        EXPECT_TRUE(mode.verticalSync);
        EXPECT_FALSE(mode.requireHardware);
        app.CloseConfig();
    }
}

TEST_F(GraphicsStartup, TheDriverNameIsMatchedInAnyCaseOrIgnored)
{
    struct SCase
    {
        const char* driver;
        std::vector<std::string> attempts;
    } cases[] = {{"sftw", {"SFTW"}},
                 {"OpenGL", {"OpenGL"}},
                 {"", {"D3D8", "OpenGL", "SFTW"}},
                 {"Vulkan", {"D3D8", "OpenGL", "SFTW"}}};
    size_t seen = 0;
    for (const SCase& c : cases) {
        WriteSettings(std::string("<settings><graphics driver=\"") + c.driver + "\"/></settings>");
        CTestApp app;
        // All three load and then fail in Create, so the start-up runs through every driver it is
        // willing to try and the attempts show its full choice. No memory is reported, which keeps
        // the hardware entries in the walk.
        for (const char* name : {"D3D8", "OpenGL", "SFTW"})
            app.AddDriver(name, true, {true, false, 0xFFFFFFFFu, true});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(EngineTest::ThrownMessage([&] { app.InitVideo(); }), "");
        ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> all = Attempts();
        // The log keeps the attempts of the earlier cases, so only those after the first seen ones
        // belong to this case. After "sftw" with its one attempt, the next case starts at index 1.
        EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(seen), all.end()), c.attempts) << c.driver;
        seen = all.size();
    }
}

TEST_F(GraphicsStartup, ASettingsFileThatCannotBeReadIsNamedAndTheDefaultsStart)
{
    // Each case makes Settings.xml unreadable in another way. The binary text is built with an
    // explicit length because it contains a zero byte, at which a plain C string would end.
    struct SCase
    {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"damaged", [] { WriteSettings("<settings><graphics driver=\"OpenGL\""); }, "unclosed token"},
        {"binary", [] { WriteSettings(std::string("\x01\x02\xff\x00 PlaceSDK", 12)); }, "not well-formed"},
        {"empty", [] { WriteSettings(""); }, "no root element"},
        {"folder", [] { fs::create_directory("Settings.xml"); }, "is a folder"},
    };
    int seen = 0;
    for (const SCase& c : cases) {
        fs::remove_all("Settings.xml");
        c.make();
        CTestApp app;
        // First fails and Second starts, so ending at Second shows that the start-up went on
        // through the table as if no driver had been named.
        app.AddDriver("First", true, {true, false, 0xFFFFFFFFu, true});
        app.AddDriver("Second", true);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(EngineTest::ThrownMessage([&] { app.InitVideo(); }), "(nothing thrown)") << c.what;
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string prefix = "Settings.xml : ";
        std::vector<std::string> lines;
        for (const std::string& line : m_log.Lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        // The log grows over the cases, so the total must rise by exactly one each time. A second
        // message about the same file would fail here. The line is then looked for on the error
        // stream as well.
        ASSERT_EQ(lines.size(), size_t(++seen)) << c.what << ": one line each";
        EXPECT_NE(lines.back().find(c.reason), std::string::npos) << c.what << ": " << lines.back();
        EXPECT_NE(err.find(lines.back()), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(Attempts().back(), "Second") << c.what << ": the whole table is walked";
    }
    // The last case leaves a folder of that name, which remove_all deletes as readily as a file.
    fs::remove_all("Settings.xml");
}

TEST_F(GraphicsStartup, DefaultTableIsDirect3DOpenGLSoftwareAndDirect3DNeedsOpenGLWindows)
{
    const GraphicsDriverTable table = CreateDefaultGraphicsDrivers();
    ASSERT_EQ(table.size(), 3u);
    const struct
    {
        int id;
        const char *shortName, *longName;
        bool hardware;
    } expected[] = {
        {3, "D3D8", "Direct3D 8", true}, {1, "OpenGL", "OpenGL", true}, {4, "SFTW", "Software Emulation", false}};
    // The order matters as much as the contents, since it is the order in which the drivers are
    // tried. The ids do not follow it: the first entry has id 3.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].id, expected[i].id);
        EXPECT_EQ(table[i].shortName, expected[i].shortName);
        EXPECT_EQ(table[i].longName, expected[i].longName);
        EXPECT_EQ(table[i].hardware, expected[i].hardware);
        EXPECT_TRUE(table[i].enabled);
    }
    Input::CInputState input;
    {
        // The Direct3D 8 layer draws through OpenGL: SDL's dummy video
        // driver has none, so its library refuses to load.
        EngineTest::CScopedEnvironment env;
        // The variable is set inside this block alone, so the software renderer below is not
        // tested under the dummy driver. The factories return raw pointers that the caller owns.
        env.Set("SDL_VIDEODRIVER", "dummy");
        std::unique_ptr<CGraphics> direct3D(table[0].factory(&input));
        EXPECT_FALSE(direct3D->InitDriverLibrary());
    }
    // The software renderer needs no library: it starts wherever a window does.
    std::unique_ptr<CGraphics> software(table[2].factory(&input));
    EXPECT_TRUE(software->InitDriverLibrary());
    EXPECT_TRUE(software->IsSoftware());
}

TEST(VideoModeChoice, ReduceRatio)
{
    // Both numbers are divided by their greatest common divisor and keep their signs: 1920 and
    // 1080 share 120, which leaves 16 and 9. Two zeros stay as they are, as there is nothing to
    // divide by. The INT_MIN rows need care because its magnitude, 2147483648, does not fit in an
    // int; with -6 the divisor is 2.
    const int cases[][4] = {
        {1920, 1080, 16, 9}, {1024, 768, 4, 3},   {1280, 1024, 5, 4},         {0, 0, 0, 0},
        {800, 0, 1, 0},      {INT_MIN, 0, -1, 0}, {INT_MIN, INT_MIN, -1, -1}, {-6, INT_MIN, -3, -1073741824}};
    for (const auto& c : cases) {
        int w = c[0], h = c[1];
        CApplication::ReduceRatio(w, h);
        EXPECT_EQ(w, c[2]) << c[0] << "x" << c[1];
        EXPECT_EQ(h, c[3]) << c[0] << "x" << c[1];
    }
}

TEST_F(GraphicsStartup, TheBestFullScreenModeSuitsTheDesktopWithinTheLimits)
{
    CTestApp app;
    app.driverLog.desktop = {1920, 1080, 60, 32, 0};
    // The limits rule out 1920x1080 and the entries with a zero side, which must not reach a ratio
    // division. 1280x720 and 1280x1024 are within the limits, yet they may not appear in the list
    // below, which holds the 4/3 modes, the ratio of the 800x600 asked for.
    app.driverLog.displayModes = {{640, 480, 60, 32, 0},  {800, 600, 60, 32, 0},   {1024, 768, 60, 32, 0},
                                  {1280, 720, 60, 32, 0}, {1280, 1024, 60, 32, 0}, {1920, 1080, 60, 32, 0},
                                  {0, 0, 60, 32, 0},      {1024, 0, 60, 32, 0}};
    app.SetVideoModeLimits(640, 480, 1600, 1200);
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600, mode.fullScreen = true;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    const std::vector<std::string> lines = m_log.Lines();
    // The candidates are listed by falling area and the first one is chosen. The delta compares
    // the ratios by cross-multiplying: 4/3 against the desktop's 16/9 gives 4 x 9 - 16 x 3 = -12.
    const std::vector<std::string> expected = {
        "[Acceptable Video Modes begin]",
        "    1024x768 (Area = 786432, Ratio = 1.333333 (4/3), Desktop Ratio Delta = -12)",
        "    800x600 (Area = 480000, Ratio = 1.333333 (4/3), Desktop Ratio Delta = -12)",
        "    640x480 (Area = 307200, Ratio = 1.333333 (4/3), Desktop Ratio Delta = -12)",
        "[Acceptable Video Modes end]",
        "[Best Video Mode Selection begin]",
        "    Before : 800x600",
        "    After : 1024x768",
        "[Best Video Mode Selection end]",
    };
    // The expected lines must follow each other without a gap, so an extra candidate would break
    // the match. Each needs only to occur somewhere within its log line, and its indentation is
    // not compared.
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end(),
                          [](const std::string& line, const std::string& want) {
                              return line.find(want.substr(want.find_first_not_of(' '))) != std::string::npos;
                          });
    EXPECT_NE(at, lines.end());
    EXPECT_EQ(app.GetGraphics()->GetScreenWidth(), 1024);
}

TEST_F(GraphicsStartup, NoModeChoiceInAWindowWithoutLimitsOrWithoutCandidates)
{
    struct SCase
    {
        bool fullScreen;
        // The three cases are a window, a lower limit of -1 that stands for no limits, and a range
        // from 1700 to 1800 into which neither 800 nor 1024 falls. In each the 800x600 asked for
        // is kept.
        int minWidth, maxWidth;
    } cases[] = {{false, 640, 1600}, {true, -1, 1600}, {true, 1700, 1800}};
    for (const SCase& c : cases) {
        CTestApp app;
        app.SetVideoModeLimits(c.minWidth, 480, c.maxWidth, 1200);
        app.AddDriver("Only", true);
        CVideoMode mode;
        mode.width = 800, mode.height = 600, mode.fullScreen = c.fullScreen;
        app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
        for (const std::string& line : m_log.Lines())
            EXPECT_EQ(line.find("Best Video Mode Selection"), std::string::npos) << c.fullScreen << c.minWidth;
        EXPECT_EQ(app.GetGraphics()->GetScreenWidth(), 800);
    }
}

TEST_F(GraphicsStartup, ChangeVideoModeOnlyWhenDepthOrFullScreenDiffers)
{
    CTestApp app;
    // 1024x768 is listed at both depths because the last step below changes the depth at that
    // size.
    app.driverLog.displayModes = {{800, 600, 60, 32, 0}, {1024, 768, 60, 32, 0}, {1024, 768, 60, 16, 0}};
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    CGraphics& graphics = *app.GetGraphics();
    ASSERT_TRUE(graphics.IsWindowed());
    ASSERT_EQ(graphics.GetVideoMode().colorBits, 24); // the desktop's depth

    // The window already has this depth and stays a window, so the new size alone changes nothing
    // and the width remains 800.
    app.ChangeVideoMode(true, false, false, 1024, 768);
    EXPECT_EQ(graphics.GetScreenWidth(), 800);
    EXPECT_EQ(app.GetShowSystemCursor(), 1);

    app.ChangeVideoMode(true, true, true, 1024, 768);
    EXPECT_FALSE(graphics.IsWindowed());
    EXPECT_EQ(graphics.GetScreenWidth(), 1024);
    EXPECT_EQ(app.GetShowSystemCursor(), 0);

    app.ChangeVideoMode(false, true, true, 0, -1); // another depth: the size stays
    EXPECT_EQ(graphics.GetVideoMode().colorBits, 16);
    EXPECT_EQ(graphics.GetScreenWidth(), 1024);
}

// The window system leaves the pointer where it was on the desktop while
// the picture under it moves and grows: a pointer over the window is moved
// onto the point of the picture it was over; one outside stays.
TEST_F(GraphicsStartup, AModeChangeKeepsThePointerOverWhatItPointedAt)
{
    CTestApp app;
    app.driverLog.displayModes = {{1024, 768, 60, 32, 0}}; // full screen is the desktop, scaled
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    // With the callback driver the mouse learns its position from OnMouseMove, so the fake
    // window's pointer and the mouse have to be set to the same point separately.
    app.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&app.GetMouse()));
    app.GetMouse().SetClipSize(800, 600);
    SWindowLog& window = app.driverLog.window;
    ASSERT_EQ(window.width, 800);
    window.cursorX = 600, window.cursorY = 450;
    app.OnMouseMove(600, 450);
    app.GetMouse().Update(); // the frame's reading of the pointer

    // The negative sizes keep the 800x600 picture while the window grows to 1024x768, a factor of
    // 1.28. The pointer therefore moves to 600 x 1.28 = 768 and 450 x 1.28 = 576, while the mouse,
    // which counts in picture pixels, still reads 600 and 450.
    app.ChangeVideoMode(true, true, true, -1, -1);
    ASSERT_EQ(window.width, 1024);
    EXPECT_EQ(window.cursorX, 768);
    EXPECT_EQ(window.cursorY, 576);
    app.GetMouse().Update();
    EXPECT_EQ(app.GetMouse().GetX(), 600);
    EXPECT_EQ(app.GetMouse().GetY(), 450);

    app.ChangeVideoMode(true, false, true, -1, -1);
    ASSERT_EQ(window.width, 800);
    EXPECT_EQ(window.cursorX, 600);
    EXPECT_EQ(window.cursorY, 450);

    window.cursorX = -40; // left of the window
    // One coordinate outside is enough to leave the pointer alone: y stays at 450 too, although by
    // itself it lies within the window and would scale to 576.
    app.ChangeVideoMode(true, true, true, -1, -1);
    EXPECT_EQ(window.cursorX, -40);
    EXPECT_EQ(window.cursorY, 450);
}

TEST_F(GraphicsStartup, AFrameDrawsInsideOneSceneAndPresents)
{
    CTestApp app;
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    CScriptedGraphics& graphics = *app.Renderer();
    // The start-up may have logged calls and sent states of its own, so both records are emptied
    // to hold this frame alone.
    app.driverLog.frame.clear();
    graphics.sent.clear();
    EXPECT_TRUE(app.RenderFrame());
    EXPECT_EQ(app.driverLog.frame,
              (std::vector<std::string>{"begin", "ortho 800 600 -1 1", "cull 0", "draw", "end", "flip"}));
    EXPECT_FALSE(graphics.IsInScene());
    EXPECT_EQ(graphics.GetPresentCount(), 1);
    // The 2-D states wait in the cache for the next draw.
    EXPECT_EQ(
        graphics.Draw(),
        (std::vector<std::string>{"switch 1 off", "switch 2 off", "switch 3 off", "switch 4 off", "blend 5 6 skip 0"}));

    // A scene already begun is not begun again; a progress frame draws no Draw.
    app.driverLog.frame.clear();
    ASSERT_TRUE(app.BeginScene());
    // The total comes first and the finished count second, so 4 and 1 make 25 percent. The
    // progress frame uses the scene that is already open, which is why the list has a single
    // "begin", and it ends and presents that scene itself.
    app.OnLoadProgress(4, 1);
    EXPECT_EQ(app.driverLog.frame,
              (std::vector<std::string>{"begin", "ortho 800 600 -1 1", "cull 0", "progress 25", "end", "flip"}));
    // A total of zero has no fraction to show, so no frame is made and the list keeps its six
    // entries.
    app.OnLoadProgress(0, 0);
    EXPECT_EQ(app.driverLog.frame.size(), 6u);
}

TEST_F(GraphicsStartup, ARefusedSceneDrawsNothing)
{
    CTestApp app;
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    app.GetGraphics()->Destroy(); // no device: gBeginScene refuses
    app.driverLog.frame.clear();
    EXPECT_FALSE(app.RenderFrame());
    // The renderer logs "begin" before it refuses. Nothing may follow it, not even "end" or
    // "flip", because no scene was opened.
    EXPECT_EQ(app.driverLog.frame, std::vector<std::string>{"begin"});
    EXPECT_FALSE(app.GetGraphics()->IsInScene());
}

TEST_F(GraphicsStartup, SetCursorPositionWarpsInsideTheClientAreaAndMovesTheMouse)
{
    CTestApp app;
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    struct SCase
    {
        int x, y, warpX, warpY;
    } cases[] = {{900, -5, 799, 0}, {400, 300, 400, 300}, {-1, 600, 0, 599}};
    // The system pointer is held inside the 800x600 client area, so 900 becomes 799 and -5 becomes
    // 0. The mouse handler still receives the position as it was asked for, outside values
    // included.
    for (const SCase& c : cases) {
        app.SetCursorPosition(c.x, c.y);
        EXPECT_EQ(app.driverLog.window.cursorX, c.warpX) << c.x << "," << c.y;
        EXPECT_EQ(app.driverLog.window.cursorY, c.warpY) << c.x << "," << c.y;
        EXPECT_EQ(app.moves.back(), std::to_string(c.x) + " " + std::to_string(c.y));
    }
}

TEST_F(GraphicsStartup, ReportResourcesListsTheSamplesAndCountsTheDeviceObjects)
{
    Sound::CSoundManager& sound = Sound::CSoundManager::GetInstance();
    ASSERT_TRUE(sound.Init());
    sound.GetSampleManager()->AddSample(new Sound::CSampleBase("ogg/a.ogg", nullptr));
    CTestApp app;
    app.AddDriver("Only", true);
    CVideoMode mode;
    mode.width = 800, mode.height = 600;
    app.InitGraphics(nullptr, mode, GraphicsPart_All, 0);
    app.ReportResources();
    // The sound manager is shared by the whole process, so the sample added above is released
    // again once the report is written and before the checks start.
    sound.ReleaseSampleManager();
    const std::string objects = "Device Objects : " + std::to_string(app.GetGraphics()->GetDeviceObjects().size());
    const std::vector<std::string> expected = {"[CApplication::ReportResources() begin]",
                                               "    [SampleFileManager begin]",
                                               "        'ogg/a.ogg'",
                                               "    [SampleFileManager end]",
                                               "    [PlaceFileManager begin]",
                                               "    [PlaceFileManager end]",
                                               "    [SprFileManager begin]",
                                               "    [SprFileManager end]",
                                               "    [MapFileManager begin]",
                                               "    [MapFileManager end]",
                                               "    [LumoFileManager begin]",
                                               "    [LumoFileManager end]",
                                               "    " + objects,
                                               "[CApplication::ReportResources() end]"};
    const std::vector<std::string> lines = m_log.Lines();
    // Here the lines are compared whole, indentation included, and without a gap. Managers that
    // hold nothing still print their begin and end lines, and the device objects appear as a
    // count.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
    EXPECT_GT(app.GetGraphics()->GetDeviceObjects().size(), 0u); // the sprite and line buffers
    EXPECT_NE(app.GetGraphics()->GetSprFileManager(), nullptr); // made with the renderer
    EXPECT_NE(app.GetGraphics()->GetMapFileManager(), nullptr);
    EXPECT_NE(app.GetGraphics()->GetPlaceFileManager(), nullptr);
}
