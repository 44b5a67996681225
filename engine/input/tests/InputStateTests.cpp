#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

using namespace Engine::Input;
namespace Callback = Engine::Input::Drivers::Callback;

namespace {

struct InputFixture : ::testing::Test
{
    InputFixture()
    {
        auto keyboard = std::make_unique<Callback::CKeyboard>();
        m_keyboard = keyboard.get();
        m_input.GetKeyboard().SetDriver(std::move(keyboard));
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
    for (int code = 0; code < 256; ++code)
        ASSERT_FALSE(m_input.GetKeyboard().IsKeyDown(code)) << code;
    EXPECT_FALSE(m_input.GetKeyboard().IsKeyDown(300));
}

TEST_F(InputFixture, MouseClampsWindowPositionsAndSumsTheWheel)
{
    m_mouse->OnMove(-5, 900);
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
    EXPECT_EQ(mouse.GetWheelTotal(), 360);
    EXPECT_FALSE(mouse.IsButtonPressed(1));
    EXPECT_TRUE(mouse.IsButtonDown(1));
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
        CInputState input;
        auto driver = std::make_unique<Callback::CMouse>(&input.GetMouse());
        driver->SetSystemCursorSource([&c](int& x, int& y) {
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

TEST(InputState, StatesWithoutDriversKeepTheirValues)
{
    CInputState input;
    EXPECT_FALSE(input.GetMouse().Update());
    input.Update();
    EXPECT_EQ(input.GetMouse().GetX(), 0);
}
