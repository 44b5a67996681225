// Whole runs of the application frame in this process: start-up, the main
// loop over the platform's pump, shut-down.
#include "engine/app/StdGameApplication.h"
#include "engine/core/DelayedLoader.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/DirectInputDrivers.h"
#include "engine/input/InputState.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Registry.h"
#include "testsupport/DefaultSignals.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/ScriptedInputDevice.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Its one loader step is interrupted by SIGTERM, as a player's Ctrl+C or a
// logout would interrupt a loading screen.
class CInterruptedLoader : public IDelayedLoader
{
public:
    void Prepare() override {}
    int GetStepCount() override { return 1; }
    void LoadStep(int /*step*/) override { std::raise(SIGTERM); }
    void Finish() override {}
};

class CLoadingRunApp : public CStdGameApplication
{
public:
    CLoadingRunApp()
    {
        SetName("RunTest");
        SetCompanyName("EngineTests");
    }
    // The ticks of the frame that loaded still run (their count was fixed
    // when the frame began); what must not come is another frame.
    void OnBeginFrame(double /*time*/, double /*elapsed*/) override
    {
        if (m_loaded && ++m_framesAfterLoading == 200)
            RequestQuit(); // the quit was lost: end the test all the same
    }
    void Update(double /*time*/, double /*step*/) override
    {
        if (!m_loaded) {
            m_loaded = true;
            ProcessDelayedLoaders(0.0, true, false);
        }
    }
    void CollectDelayedLoaders(CDelayedLoaders& loaders) override { loaders.Add(new CInterruptedLoader); }
    // The loop ticks only while the window is active, and the windows of
    // other tests on the same X server take the focus at will: this one
    // counts as active from its start to its end, whatever the server says.
    void OnAfterCreate() override { OnActivate(true); }
    bool AcceptsWindowCall(EWindowCall call) const override
    {
        return call != EWindowCall::Deactivate && call != EWindowCall::Pause && call != EWindowCall::Resume;
    }

    bool m_loaded = false;
    int m_framesAfterLoading = 0;
};

} // namespace

// Without an X display SDL falls back to its offscreen driver, whose OpenGL
// (EGL) is not what the game runs on and leaves unreachable blocks at exit.
TEST(AppRun, QuitDuringLoadingEndsTheLoopWithTheConfigSaved)
{
    ENGINE_REQUIRE_DISPLAY();
    const EngineTest::CTempFolder scratch("app-run");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path root = scratch.Path();
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", (root / "data").c_str());
    env.Set("XDG_CONFIG_HOME", (root / "config").c_str());
    const EngineTest::CDefaultQuitSignals byDefault; // the pump notes the SIGTERM it raises
    CLoadingRunApp app;
    ASSERT_TRUE(app.Run());
    EXPECT_TRUE(app.m_loaded);
    EXPECT_EQ(app.m_framesAfterLoading, 0);
    const fs::path config = fs::path(app.GetDataFolder().c_str()) / app.GetConfigFileName().c_str();
    EXPECT_TRUE(fs::is_regular_file(config)) << config;
}

TEST(AppRun, StartupPathIsStoredAndOtherValuesKept)
{
    const EngineTest::CTempFolder scratch("app-run");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path root = scratch.Path();
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", (root / "config").c_str());
    const std::string path = Platform::CRegistry::GetDefaultPath("EngineTests", "Run Test - Two");
    ASSERT_FALSE(path.empty());
    {
        Platform::CRegistry installer(path);
        installer.SetValue("InstallPath", "/opt/game");
        installer.SetValue("StartupPath", "/old/place");
        ASSERT_TRUE(installer.Save());
    }
    CStdGameApplication app;
    app.SetCompanyName("EngineTests");
    app.SetName("Run Test: Two");
    app.StoreStartupPath();

    // What the next run (or the launcher) finds.
    Platform::CRegistry next(path);
    ASSERT_TRUE(next.Load());
    std::string value;
    EXPECT_TRUE(next.GetValue("StartupPath", value));
    EXPECT_EQ(value, Platform::GetCurrentFolder());
    EXPECT_TRUE(next.GetValue("InstallPath", value));
    EXPECT_EQ(value, "/opt/game");
}

namespace {

class CRecordingAccelerometer : public Input::CAccelerometerDriver
{
public:
    void Poll(Input::SAcceleration& acceleration) override { acceleration = m_last; }
    void OnAcceleration(Input::SAcceleration acceleration) override { m_last = acceleration; }
    bool Init(const Input::CDriverParams&) override { return true; }
    void Done() override {}

    Input::SAcceleration m_last;
};

class CInputApp : public CStdApplication
{
public:
    CInputApp() { OnCreate(Subsystem_TouchScreen | Subsystem_Accelerometer); }
    ~CInputApp() override { ReleaseInputDrivers(); }
    void Create() override {}
    void Destroy() override {}
};

} // namespace

TEST(AppRun, TouchAndAccelerationReachTheirDrivers)
{
    CInputApp app;
    const std::vector<Input::STouchPoint> points = {{1, 10, 20, 3}, {2, -5, 700, 0}};
    app.OnTouch(points);
    std::vector<Input::STouchPoint> kept;
    app.GetInput().GetTouch().GetDriver()->GetPoints(kept);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].id, 2);
    EXPECT_EQ(kept[1].y, 700);
    app.OnTouch({});
    app.GetInput().GetTouch().GetDriver()->GetPoints(kept);
    EXPECT_TRUE(kept.empty());

    app.GetInput().GetAccelerometer().SetDriver(std::make_unique<CRecordingAccelerometer>());
    app.OnAcceleration({0.5f, -1.0f, 9.8f, 1.0f, 2.0f});
    app.GetInput().Update();
    EXPECT_FLOAT_EQ(app.GetInput().GetAccelerometer().GetAcceleration().z, 9.8f);
}

namespace {

class CMaskApp : public CStdApplication
{
public:
    explicit CMaskApp(uint32_t mask) { m_created = OnCreate(mask); }
    ~CMaskApp() override { ReleaseInputDrivers(); }
    void Create() override {}
    void Destroy() override {}

    uint32_t m_created;
};

} // namespace

// Without 0x100 / 0x200 the polled drivers are tried first; where they cannot
// start (no display: the layer does not load) the window-message drivers
// take their place and the game still reads keys.
TEST(AppRun, TheMaskChoosesThePolledDriversAndAFailedOneLeavesTheWindowMessageDriver)
{
    const struct
    {
        const char* name;
        bool layerAvailable;
        uint32_t mask;
        bool polledKeyboard, polledMouse;
    } cases[] = {
        {"polled", true, Subsystem_Keyboard | Subsystem_Mouse, true, true},
        {"no display", false, Subsystem_Keyboard | Subsystem_Mouse, false, false},
        {"window messages asked for", true,
         Subsystem_Keyboard | Subsystem_Mouse | Subsystem_WindowKeyboard | Subsystem_WindowMouse, false, false},
        {"polled keyboard only", true, Subsystem_Keyboard | Subsystem_Mouse | Subsystem_WindowMouse, true, false},
    };
    for (const auto& c : cases) {
        EngineTest::CScriptedInputLayer layer(c.layerAvailable);
        layer.Script().keys[30] = 0x80;
        CMaskApp app(c.mask);
        EXPECT_EQ(app.m_created & (Subsystem_Keyboard | Subsystem_Mouse), Subsystem_Keyboard | Subsystem_Mouse)
            << c.name;
        Input::CKeyboardDriver* keyboard = app.GetInput().GetKeyboard().GetDriver();
        Input::CMouseDriver* mouse = app.GetInput().GetMouse().GetDriver();
        EXPECT_EQ(dynamic_cast<Input::Drivers::DirectInput::CKeyboard*>(keyboard) != nullptr, c.polledKeyboard)
            << c.name;
        EXPECT_EQ(dynamic_cast<Input::Drivers::DirectInput::CMouse*>(mouse) != nullptr, c.polledMouse) << c.name;
        EXPECT_EQ(dynamic_cast<Input::Drivers::Callback::CKeyboard*>(keyboard) != nullptr, !c.polledKeyboard) << c.name;
        EXPECT_EQ(dynamic_cast<Input::Drivers::Callback::CMouse*>(mouse) != nullptr, !c.polledMouse) << c.name;
        // The game reads A from whichever driver it has.
        app.OnKeyDown(30);
        app.GetInput().Update();
        EXPECT_TRUE(app.GetInput().GetKeyboard().IsKeyPressed(30)) << c.name;
    }
}
