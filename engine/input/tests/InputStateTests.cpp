/*
 * Feeds key, button, move and wheel events to the callback drivers and checks what the input
 * states show after each Update. Events are given between ticks, as a window would send them, and
 * a tick stops before a second change of the same key or button. The expected values therefore
 * depend on the order of the events and on how many Updates have run. Most tests share a fixture
 * with an 800 by 600 screen; the others build their own CInputState.
 */
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine::Input;
namespace Callback = Engine::Input::Drivers::Callback;

namespace {

// Puts callback drivers into an input object and keeps plain pointers to them for sending events.
// The pointers are taken before ownership moves and hold as long as m_input keeps the drivers,
// which is the whole test.
struct InputFixture : ::testing::Test
{
    InputFixture()
    {
        auto keyboard = std::make_unique<Callback::CKeyboard>();
        m_keyboard = keyboard.get();
        m_input.GetKeyboard().SetDriver(std::move(keyboard));
        // The driver is given the very state it will feed, so that state must outlive it; here the
        // state owns it.
        auto mouse = std::make_unique<Callback::CMouse>(&m_input.GetMouse());
        m_mouse = mouse.get();
        m_input.GetMouse().SetDriver(std::move(mouse));
        m_input.GetMouse().SetClipSize(800, 600);
    }

    CInputState m_input;
    Callback::CKeyboard* m_keyboard;
    Callback::CMouse* m_mouse;
};

} // namespace

TEST_F(InputFixture, KeyHeldOverTicksIsPressedOnlyInTheFirst)
{
    m_keyboard->OnKeyDown(157); // right control
    std::vector<bool> pressed;
    // In the first tick the key is down now and was up before. From the second on it is down in
    // both, so it is held but no longer pressed.
    for (int tick = 0; tick < 3; ++tick) {
        m_input.Update();
        pressed.push_back(m_input.GetKeyboard().IsKeyPressed(157));
    }
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(m_input.GetKeyboard().IsKeyDown(157));
    m_keyboard->OnKeyUp(157);
    m_input.Update();
    EXPECT_FALSE(m_input.GetKeyboard().IsKeyDown(157));
}

TEST_F(InputFixture, OutOfRangeCodesChangeNothing)
{
    m_keyboard->OnKeyDown(300);
    m_keyboard->OnKeyDown(-1);
    m_input.Update();
    // Looks at every valid code, so a code cut down to a byte would show up too: 300 would land on
    // 44 and -1 on 255.
    for (int code = 0; code < 256; ++code)
        ASSERT_FALSE(m_input.GetKeyboard().IsKeyDown(code)) << code;
    EXPECT_FALSE(m_input.GetKeyboard().IsKeyDown(300));
}

TEST_F(InputFixture, MouseClampsWindowPositionsAndSumsTheWheel)
{
    // Off the screen on both axes: x goes up to 0 and y down to 600 - 1 = 599.
    m_mouse->OnMove(-5, 900);
    // Three notches within one tick arrive as one delta of 3 * 120 = 360.
    for (int i = 0; i < 3; ++i)
        m_mouse->OnWheel(120);
    m_mouse->OnButtonDown(1);
    m_mouse->OnButtonDown(3); // no such button
    m_input.Update();
    const CMouseState& mouse = m_input.GetMouse();
    EXPECT_EQ(mouse.GetX(), 0);
    EXPECT_EQ(mouse.GetY(), 599);
    EXPECT_EQ(mouse.GetWheelDelta(), 360);
    EXPECT_TRUE(mouse.IsButtonPressed(1));
    EXPECT_FALSE(mouse.IsButtonDown(3));

    m_input.Update(); // the wheel sum was handed over once
    EXPECT_EQ(mouse.GetWheelDelta(), 0);
    // The total only adds up deltas, so a tick without wheel movement leaves it at 360.
    EXPECT_EQ(mouse.GetWheelTotal(), 360);
    EXPECT_FALSE(mouse.IsButtonPressed(1));
    EXPECT_TRUE(mouse.IsButtonDown(1));
}

// Events that come faster than the ticks: each tick takes one change of a
// key or button, so every edge is seen and in the order it came.
TEST_F(InputFixture, AQuickClickIsAPressInOneTickAndAReleaseInTheNextWhereItHappened)
{
    // The first tick takes this move and the press, then stops at the release, because button 0
    // has already changed in it. The second takes the release and the move after it.
    m_mouse->OnMove(100, 50);
    m_mouse->OnButtonDown(0);
    m_mouse->OnButtonUp(0);
    m_mouse->OnMove(300, 200); // after the click, within the same tick
    m_keyboard->OnKeyDown(1); // a very quick Esc
    m_keyboard->OnKeyUp(1);
    const CMouseState& mouse = m_input.GetMouse();
    const CKeyboardState& keys = m_input.GetKeyboard();

    m_input.Update();
    EXPECT_TRUE(mouse.IsButtonPressed(0));
    EXPECT_EQ(mouse.GetX(), 100); // the press is read where it happened
    EXPECT_EQ(mouse.GetY(), 50);
    EXPECT_TRUE(keys.IsKeyPressed(1));

    m_input.Update();
    EXPECT_TRUE(mouse.IsButtonReleased(0));
    EXPECT_EQ(mouse.GetX(), 300);
    EXPECT_FALSE(keys.IsKeyDown(1));

    // With no events left, the previous values catch up with the current ones and the release edge
    // is gone as well.
    m_input.Update();
    EXPECT_FALSE(mouse.IsButtonDown(0) || mouse.WasButtonDown(0) || keys.IsKeyDown(1) || keys.WasKeyDown(1));
}

TEST_F(InputFixture, ShiftAroundAKeyWithinOneTickIsDownWhenTheKeyIsPressed)
{
    constexpr int kShift = 0x2A, kA = 30, kB = 48;
    // Shift down, A tapped, Shift up, B tapped: all within one tick.
    m_keyboard->OnKeyDown(kShift);
    m_keyboard->OnKeyDown(kA);
    m_keyboard->OnKeyUp(kA);
    m_keyboard->OnKeyUp(kShift);
    m_keyboard->OnKeyDown(kB);
    m_keyboard->OnKeyUp(kB);
    const CKeyboardState& keys = m_input.GetKeyboard();
    struct STick
    {
        bool shift, a, b;
    };
    // Tick 1 takes Shift down and A down and stops at A up, a second change of A. Tick 2 takes A
    // up, Shift up and B down, so B is not seen with Shift. Tick 3 takes B up.
    const STick expected[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (const STick& tick : expected) {
        m_input.Update();
        EXPECT_EQ(keys.IsKeyDown(kShift), tick.shift);
        EXPECT_EQ(keys.IsKeyDown(kA), tick.a);
        EXPECT_EQ(keys.IsKeyDown(kB), tick.b);
    }
}

// Each key's release shares a tick with the next key's press: 16 goes down in tick 1, 16 up and 17
// down come in tick 2, and so on.
TEST_F(InputFixture, FortyKeyEventsInOneTickAreAllSeenAcrossTheFollowingTicks)
{
    // Twenty keys typed faster than one tick: forty events, none lost, and
    // a key held by the auto-repeat is still one press.
    for (int key = 16; key < 36; ++key) {
        m_keyboard->OnKeyDown(key);
        m_keyboard->OnKeyDown(key); // repeat
        m_keyboard->OnKeyUp(key);
    }
    std::vector<int> pressed;
    // Twenty presses need 20 ticks and the last release one more, so 25 leave some to spare, in
    // which nothing further may appear.
    for (int tick = 0; tick < 25; ++tick) {
        m_input.Update();
        for (int key = 0; key < 256; ++key)
            if (m_input.GetKeyboard().IsKeyPressed(key))
                pressed.push_back(key);
    }
    std::vector<int> typed;
    for (int key = 16; key < 36; ++key)
        typed.push_back(key);
    // Compares the order as well as the keys, so a key that is lost, doubled or out of turn fails.
    EXPECT_EQ(pressed, typed);
    for (int key = 0; key < 256; ++key)
        ASSERT_FALSE(m_input.GetKeyboard().IsKeyDown(key)) << key;
}

TEST_F(InputFixture, AFloodOfMovesMergesAndKeepsEveryClick)
{
    for (int i = 0; i < 200000; ++i) {
        m_mouse->OnMove(i % 800, i % 600);
        m_mouse->OnWheel(120);
        // True at 0, 50000, 100000 and 150000.
        if (i % 50000 == 0) { // four clicks among the moves
            m_mouse->OnButtonDown(0);
            m_mouse->OnButtonUp(0);
        }
    }
    int presses = 0, releases = 0, wheel = 0;
    // Four clicks are eight changes of one button and so need eight ticks; ten are enough.
    for (int tick = 0; tick < 10; ++tick) {
        m_input.Update();
        // The bool counts as 0 or 1, so this adds up the ticks that show a press.
        presses += m_input.GetMouse().IsButtonPressed(0);
        releases += m_input.GetMouse().IsButtonReleased(0);
        wheel += m_input.GetMouse().GetWheelDelta();
    }
    EXPECT_EQ(presses, 4);
    EXPECT_EQ(releases, 4);
    // 24,000,000, which fits an int; equality shows that merging the moves dropped no wheel step.
    EXPECT_EQ(wheel, 200000 * 120);
    // The last move wins: 199999 % 800 is 799, and for y 199999 % 600 is 199.
    EXPECT_EQ(m_input.GetMouse().GetX(), 199999 % 800);
    EXPECT_EQ(m_input.GetMouse().GetY(), 199999 % 600);
}

TEST_F(InputFixture, SystemCursorModeReadsTheCursorUnclamped)
{
    struct SCase
    {
        bool windowPositions;
        bool cursorReadable;
        int x, y;
    };
    // The last move is (10, 20); the system cursor is outside, at (900, -40).
    const SCase cases[] = {
        {false, true, 900, -40}, // the cursor, not clamped to the screen
        {false, false, 10, 20}, // unreadable: the last move
        {true, true, 10, 20}, // window positions never read the cursor
    };
    for (const SCase& c : cases) {
        // A new input for each row, so that no position is carried over from the row before.
        CInputState input;
        auto driver = std::make_unique<Callback::CMouse>(&input.GetMouse());
        // Holding c by reference is enough, because the driver is destroyed with input at the end
        // of each pass.
        driver->SetSystemCursorSource([&c](int& x, int& y) {
            // Written even when the source then returns false, so the unreadable row also shows
            // that these values are ignored.
            x = 900;
            y = -40;
            return c.cursorReadable;
        });
        driver->OnMove(10, 20);
        input.GetMouse().SetDriver(std::move(driver));
        input.GetMouse().SetClipSize(800, 600);
        input.GetMouse().SetWindowPositions(c.windowPositions);
        input.Update();
        EXPECT_EQ(input.GetMouse().GetX(), c.x) << c.windowPositions << c.cursorReadable;
        EXPECT_EQ(input.GetMouse().GetY(), c.y) << c.windowPositions << c.cursorReadable;
    }
}

// Covers the path without drivers: the mouse's Update reports false, and the update of the whole
// input passes over the missing drivers.
TEST(InputState, StatesWithoutDriversKeepTheirValues)
{
    CInputState input;
    EXPECT_FALSE(input.GetMouse().Update());
    input.Update();
    EXPECT_EQ(input.GetMouse().GetX(), 0);
}
