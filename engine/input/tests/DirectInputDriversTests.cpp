// The polled keyboard and mouse drivers on a scripted device: what they read,
// how they recover from lost input, what they log, and how they share the
// DirectInput object.
#include "engine/core/DirectXDrivers.h"
#include "engine/input/DirectInputDrivers.h"
#include "engine/input/InputState.h"
#include "engine/platform/DeviceLayers.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ScriptedInputDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Engine;
using namespace Engine::Input;
namespace DI = Engine::Input::Drivers::DirectInput;
using Engine::Platform::kDI_OK;
using Engine::Platform::kDIERR_INPUTLOST;
using Engine::Platform::kDIERR_NOTACQUIRED;
using EngineTest::SInputScript;

namespace {

// Only its address matters: it is compared with the window the scripted device was given.
int g_window; // stands for the main window

// Members are built in this order and destroyed in reverse: the log capture outlives the layer,
// and script refers to data reached through the layer, so it must come after it.
struct PolledDrivers : ::testing::Test
{
    EngineTest::CLogCapture log;
    EngineTest::CScriptedInputLayer layer;
    EngineTest::SInputScript& script = layer.Script();
};

} // namespace

// Runs both drivers through a whole CInputState, so that one failed read can be followed from the
// device bytes to the key, button and position a tick shows. The later part calls the drivers
// directly to see what they write themselves.
TEST_F(PolledDrivers, ReadFailuresReacquireWhileInputIsLostThenClearTheTick)
{
    auto keyboard = std::make_unique<DI::CKeyboard>();
    auto mouse = std::make_unique<DI::CMouse>();
    ASSERT_TRUE(keyboard->Init(DI::CKeyboard::CParams(false, &g_window)));
    ASSERT_TRUE(mouse->Init(DI::CMouse::CParams(true, &g_window)));
    CInputState input;
    input.GetMouse().SetClipSize(800, 600);
    // Without clamping the movement of -20 from y 0 is kept. With window positions on, y would
    // stay at 0 and the delta would be 0.
    input.GetMouse().SetWindowPositions(false);
    // The states take ownership below; this pointer stays usable because input keeps the driver to
    // the end of the test.
    DI::CKeyboard* keys = keyboard.get();
    input.GetKeyboard().SetDriver(std::move(keyboard));
    input.GetMouse().SetDriver(std::move(mouse));

    // Bit 7 of each device byte is the key.
    script.keys[157] = 0x80, script.keys[1] = 0x7F, script.keys[28] = 0xFF;
    script.mouse.x = 30, script.mouse.y = -20, script.mouse.z = 360;
    // Button 3 is down on the device but lies beyond the three the driver copies; button 1 stays
    // up to show that the buttons are not mixed.
    script.mouse.buttons[0] = 0x80, script.mouse.buttons[2] = 0x80, script.mouse.buttons[3] = 0x80;
    input.Update();
    EXPECT_TRUE(input.GetKeyboard().IsKeyDown(157));
    EXPECT_FALSE(input.GetKeyboard().IsKeyDown(1));
    EXPECT_TRUE(input.GetKeyboard().IsKeyDown(28));
    EXPECT_EQ(input.GetMouse().GetDeltaX(), 30);
    EXPECT_EQ(input.GetMouse().GetDeltaY(), -20);
    EXPECT_EQ(input.GetMouse().GetWheelDelta(), 360);
    EXPECT_TRUE(input.GetMouse().IsButtonDown(0));
    EXPECT_FALSE(input.GetMouse().IsButtonDown(1));
    EXPECT_TRUE(input.GetMouse().IsButtonDown(2));

    // Lost input: acquired again while the device says so; the tick reads
    // no key, and the state keeps its place; the next tick reads again.
    const struct
    {
        // The answers one driver gets while acquiring again. Two losses and then a success take
        // three calls; "not acquired" is not a loss, so it ends the loop after one.
        std::deque<uint32_t> acquires;
        int acquireCalls;
    } cases[] = {{{kDIERR_INPUTLOST, kDIERR_INPUTLOST, kDI_OK}, 3}, {{kDIERR_NOTACQUIRED}, 1}};
    for (const auto& c : cases) {
        // One failure for each driver. The reads after them succeed again.
        script.reads = {kDIERR_INPUTLOST, kDIERR_INPUTLOST}; // the mouse polls first
        script.acquires = c.acquires; // the mouse's re-acquire, then the keyboard's
        // Each driver uses up its own copy of the answers, so a tick makes 3 + 3 = 6 calls in the
        // first case and 1 + 1 = 2 in the second.
        script.acquires.insert(script.acquires.end(), c.acquires.begin(), c.acquires.end());
        const int before = script.acquireCalls, x = input.GetMouse().GetX();
        input.Update();
        EXPECT_EQ(script.acquireCalls - before, 2 * c.acquireCalls);
        EXPECT_FALSE(input.GetKeyboard().IsKeyDown(157));
        // The failed poll returns before the position is touched, while the buttons were already
        // zeroed by the driver.
        EXPECT_EQ(input.GetMouse().GetX(), x);
        EXPECT_FALSE(input.GetMouse().IsButtonDown(0));
        // The device bytes have not changed, but the failed tick read key 157 as up, so it now
        // counts as a new press. The mouse moves by its 30 once more.
        input.Update();
        EXPECT_TRUE(input.GetKeyboard().IsKeyPressed(157));
        EXPECT_EQ(input.GetMouse().GetX(), x + 30);
    }
    // A read failure gives no movement and no buttons from the driver.
    script.reads = {kDIERR_INPUTLOST};
    // All start at 1, so a sum of 0 shows that the driver wrote them and did not just leave them.
    int dx = 1, dy = 1, wheel = 1;
    uint8_t buttons[3] = {1, 1, 1};
    EXPECT_FALSE(input.GetMouse().GetDriver()->Poll(0, 0, 800, 600, dx, dy, wheel, buttons));
    EXPECT_EQ(dx + dy + wheel + buttons[0] + buttons[1] + buttons[2], 0);
    uint8_t state[256];
    // Filled with 7, so that 256 zeros can come only from the driver clearing the array.
    std::memset(state, 7, sizeof state);
    script.reads = {kDIERR_INPUTLOST};
    EXPECT_FALSE(keys->GetState(state));
    EXPECT_EQ(std::count(state, state + 256, 0), 256);
    // A device that never comes back does not hold the game in the loop.
    script.reads = {kDIERR_INPUTLOST};
    // Far more losses than the limit of tries, so it is the count that ends the loop and not a
    // change of answer.
    script.acquires.assign(1000, kDIERR_INPUTLOST);
    const int before = script.acquireCalls;
    EXPECT_FALSE(keys->GetState(state));
    EXPECT_EQ(script.acquireCalls - before, 64);
    script.acquires.clear();
}

// Checks the order of the steps through the log, and the flags and window each device was given.
// The object's creation is logged once, since the mouse finds it already made by the keyboard.
TEST_F(PolledDrivers, InitLogsEachStepWithTheResultNamesAndAsksForTheLevel)
{
    DI::CKeyboard keyboard;
    DI::CMouse mouse;
    ASSERT_TRUE(keyboard.Init(DI::CKeyboard::CParams(false, &g_window)));
    ASSERT_TRUE(mouse.Init(DI::CMouse::CParams(true, &g_window)));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "DirectInputCreate(...) : S_OK",
                  "CreateDevice(GUID_SysKeyboard,...) : S_OK",
                  "SetDataFormat(...) : S_OK",
                  "SetCooperativeLevel(...) : S_OK",
                  "CreateDevice(GUID_SysMouse,...) : S_OK",
                  "SetDataFormat(...) : S_OK",
                  "SetCooperativeLevel(...) : S_OK",
              }));
    using namespace Engine::Platform;
    // The keyboard asked for no exclusive use and the mouse did. Only the keyboard adds the flag
    // for the Windows key.
    EXPECT_EQ(script.levels,
              (std::vector<uint32_t>{Cooperative_NoWinKey | Cooperative_Foreground | Cooperative_NonExclusive,
                                     Cooperative_Foreground | Cooperative_Exclusive}));
    EXPECT_EQ(script.windows, (std::vector<void*>{&g_window, &g_window}));
    // One for each Init; nothing has been read yet, so no re-acquire adds to it.
    EXPECT_EQ(script.acquireCalls, 2);
}

// Lets one step of Init fail per row and checks that the log names it and that nothing Init took
// is still held.
TEST_F(PolledDrivers, AFailedStepReleasesWhatInitTookAndLogsWhy)
{
    const struct
    {
        const char* name;
        // A pointer to a member of the script, so that each row can choose which step's result is
        // replaced.
        uint32_t SInputScript::*step;
        uint32_t result;
        std::string line;
        // 0 where the failure comes before a device exists, 1 where a created device has to be
        // given back.
        int devicesReleased;
    } cases[] = {
        {"object", &SInputScript::createObject, 0x80004005u, "DirectInputCreate(...) : DXERR_GENERIC", 0},
        {"device", &SInputScript::createDevice, 0x80070015u, "CreateDevice(GUID_SysMouse,...) : DIERR_NOTINITIALIZED",
         0},
        {"format", &SInputScript::setFormat, 0x80070057u, "SetDataFormat(...) : DXERR_INVALIDPARAM", 1},
        {"level", &SInputScript::setLevel, 0x80070005u, "SetCooperativeLevel(...) : E_ACCESSDENIED", 1},
    };
    for (const auto& c : cases) {
        script.*c.step = c.result;
        const int released = script.devicesReleased;
        DI::CMouse mouse;
        EXPECT_FALSE(mouse.Init(DI::CMouse::CParams(false, &g_window))) << c.name;
        const std::vector<std::string> lines = log.Lines();
        // Searched for rather than compared with the whole list, because the steps before the
        // failing one log their lines too.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.name;
        EXPECT_EQ(script.devicesReleased - released, c.devicesReleased) << c.name;
        // The mouse is still alive here, so the object and library were given up by the failed
        // Init itself and not by the destructor.
        EXPECT_EQ(Platform::GetDeviceLayerLoads("dinput.dll"), 0) << c.name;
        EXPECT_EQ(CDirectXDrivers::GetDirectInput(), nullptr) << c.name;
        // Put back, so that the next row fails only at its own step.
        script.*c.step = kDI_OK;
    }
    DI::CKeyboard keyboard; // parameters of another driver
    // The plain base record fails the driver's dynamic_cast, so Init returns before it asks for
    // DirectInput.
    EXPECT_FALSE(keyboard.Init(Input::CDriverParams()));
}

// Follows the count of uses of the shared object: two Inits make one object, and only the second
// Done lets it go.
TEST_F(PolledDrivers, TwoDriversShareOneObjectReleasedAfterBothAreDone)
{
    DI::CKeyboard keyboard;
    DI::CMouse mouse;
    ASSERT_TRUE(keyboard.Init(DI::CKeyboard::CParams(false, &g_window)));
    ASSERT_TRUE(mouse.Init(DI::CMouse::CParams(false, &g_window)));
    EXPECT_EQ(script.objectsMade, 1);
    EXPECT_EQ(Platform::GetDeviceLayerLoads("dinput.dll"), 1);
    // Gives back the keyboard's device and its use; the mouse's use keeps the object and the
    // library loaded.
    keyboard.Done();
    EXPECT_EQ(script.objectsReleased, 0);
    EXPECT_NE(CDirectXDrivers::GetDirectInput(), nullptr);
    EXPECT_EQ(Platform::GetDeviceLayerLoads("dinput.dll"), 1);
    // The last use ends here. The destructors call DoneDevice again and find nothing left to
    // release.
    mouse.Done();
    EXPECT_EQ(script.objectsReleased, 1);
    EXPECT_EQ(script.devicesReleased, 2);
    EXPECT_EQ(Platform::GetDeviceLayerLoads("dinput.dll"), 0);
}

// Does without the fixture, because each row needs a layer built with its own settings.
TEST(PolledDriversLayer, AMissingLayerOrEntryFailsWithTheLibraryLines)
{
    const struct
    {
        // Whether the library can be loaded, and whether its create function is found in it once
        // loaded.
        bool available, entry;
        const char* line;
    } cases[] = {{false, true, "LoadLibrary(\"dinput.dll\") : FAILED"},
                 {true, false, "GetProcAddress(m_hDInputLib, \"DirectInputCreateA\") : FAILED"}};
    for (const auto& c : cases) {
        EngineTest::CLogCapture log;
        EngineTest::CScriptedInputLayer layer(c.available, c.entry);
        DI::CKeyboard keyboard;
        EXPECT_FALSE(keyboard.Init(DI::CKeyboard::CParams(false, &g_window)));
        // The whole log is this one line: Init stops when DIInit fails, so no CreateDevice line
        // follows.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    }
}
