#include "engine/platform/InputEdgeQueue.h"
#include "engine/platform/PolledInput.h"
#include "engine/platform/Window.h"
#include "testsupport/ScopedEnvironment.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <climits>

using namespace Engine::Platform;

TEST(InputEdgeQueue, AFloodOfTapsStaysBoundedAndLeavesNoKeyDown)
{
    CInputEdgeQueue queue(256, CInputEdgeQueue::EMotion::Absolute);
    // A stuck remote desktop: far more taps than the queue keeps.
    const size_t taps = CInputEdgeQueue::kMaxPending;
    for (size_t i = 0; i < taps; ++i) {
        queue.Press(57);
        queue.Release(57);
        queue.Move(int32_t(i), 0);
    }
    EXPECT_LE(queue.GetPendingCount(), CInputEdgeQueue::kMaxPending + 256);
    EXPECT_FALSE(queue.IsDownAfterAll(57));

    // Each tick takes one change of the key: presses and releases alternate
    // until the key rests up.
    uint8_t state[256] = {};
    size_t ticks = 0, presses = 0;
    bool down = false;
    while (queue.GetPendingCount() > 0 && ticks < 2 * taps + 10) {
        queue.TakeFrame(state);
        ++ticks;
        if (state[57] != 0) {
            ASSERT_FALSE(down) << "two presses without a release at tick " << ticks;
            ++presses;
        }
        down = state[57] != 0;
    }
    EXPECT_FALSE(down);
    EXPECT_GE(presses, CInputEdgeQueue::kMaxPending / 3);
    EXPECT_LE(presses, taps);
}

TEST(InputEdgeQueue, DistancesAndWheelTurnsAddUpWithoutWrapping)
{
    CInputEdgeQueue queue(8, CInputEdgeQueue::EMotion::Relative);
    queue.Move(5, -3);
    queue.Wheel(120);
    queue.Move(10, 4);
    queue.Press(0);
    queue.Move(INT_MAX, INT_MIN);
    queue.Move(INT_MAX, INT_MIN);
    queue.Release(0);
    uint8_t buttons[8] = {};
    CInputEdgeQueue::SFrame frame = queue.TakeFrame(buttons);
    EXPECT_EQ(buttons[0], 1);
    // The moves on both sides of the press are in the same tick.
    EXPECT_EQ(frame.x, INT_MAX);
    EXPECT_EQ(frame.y, INT_MIN + 1);
    EXPECT_EQ(frame.wheel, 120);
    frame = queue.TakeFrame(buttons);
    EXPECT_EQ(buttons[0], 0);
    EXPECT_FALSE(frame.moved);
}

// The system's polled devices follow SDL's events: a press and release that
// come between two polls are one edge each, in two polls.
TEST(PolledInputDevice, AKeyTappedAndAButtonClickedBetweenTwoPollsGiveTwoEdges)
{
    EngineTest::CScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", "dummy");
    SWindowPlacement placement;
    placement.width = 64;
    placement.height = 64;
    auto window = CreateSystemWindow("polled input test", placement, 0);
    if (!window)
        GTEST_SKIP() << "no window: " << GetLastWindowError();
    IPolledInput* input = nullptr;
    ASSERT_EQ(CreatePolledInput(nullptr, 0x0800, &input), kDI_OK);
    IPolledInputDevice* keyboard = nullptr;
    IPolledInputDevice* mouse = nullptr;
    ASSERT_EQ(input->CreateDevice(EPolledDevice::Keyboard, &keyboard), kDI_OK);
    ASSERT_EQ(input->CreateDevice(EPolledDevice::Mouse, &mouse), kDI_OK);
    const uint32_t level = Cooperative_Background | Cooperative_NonExclusive;
    ASSERT_EQ(keyboard->SetDataFormat(EPolledFormat::Keyboard), kDI_OK);
    ASSERT_EQ(mouse->SetDataFormat(EPolledFormat::Mouse), kDI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window.get(), level), kDI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(window.get(), level), kDI_OK);
    ASSERT_EQ(keyboard->Acquire(), kDI_OK);
    ASSERT_EQ(mouse->Acquire(), kDI_OK);

    auto push = [](Uint32 type, SDL_Scancode scancode, Uint8 button, int xrel) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = scancode;
        } else if (type == SDL_MOUSEMOTION) {
            e.motion.xrel = xrel;
        } else {
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    };
    push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 0, 0);
    push(SDL_KEYUP, SDL_SCANCODE_ESCAPE, 0, 0);
    push(SDL_MOUSEMOTION, SDL_SCANCODE_UNKNOWN, 0, 7);
    push(SDL_MOUSEBUTTONDOWN, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, 0);
    push(SDL_MOUSEBUTTONUP, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, 0);
    push(SDL_MOUSEMOTION, SDL_SCANCODE_UNKNOWN, 0, 5);

    uint8_t keys[256];
    SPolledMouseState state;
    const struct
    {
        uint8_t esc, right;
        int32_t dx;
    } polls[] = {{0x80, 0x80, 7}, {0, 0, 5}, {0, 0, 0}};
    for (const auto& poll : polls) {
        ASSERT_EQ(keyboard->GetDeviceState(256, keys), kDI_OK);
        ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), kDI_OK);
        EXPECT_EQ(keys[1], poll.esc);
        EXPECT_EQ(state.buttons[1], poll.right);
        EXPECT_EQ(state.x, poll.dx);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    keyboard->Release();
    mouse->Release();
    input->Release();
}

// The focus lost: each switch held is let go of, and the tick that takes
// the loss takes it before any change, so that a press taken in the tick
// before is known to be cut off when its release comes.
TEST(InputEdgeQueue, AnInterruptionLeadsItsTickAndLetsGoOfWhatIsHeld)
{
    CInputEdgeQueue queue(3, CInputEdgeQueue::EMotion::Absolute);
    uint8_t buttons[3] = {};
    queue.Press(0); // not yet taken when the focus goes
    queue.Press(1);
    queue.Interrupt();
    queue.Interrupt(); // twice in a row is once
    EXPECT_FALSE(queue.IsDownAfterAll(0));
    EXPECT_FALSE(queue.IsDownAfterAll(1));
    CInputEdgeQueue::SFrame frame = queue.TakeFrame(buttons);
    EXPECT_FALSE(frame.interrupted);
    EXPECT_EQ(buttons[0] + buttons[1], 2);
    frame = queue.TakeFrame(buttons);
    EXPECT_TRUE(frame.interrupted);
    EXPECT_EQ(buttons[0] + buttons[1], 0);
    EXPECT_FALSE(queue.TakeFrame(buttons).interrupted);

    // Nothing waiting: the next tick begins with it all the same.
    queue.Interrupt();
    EXPECT_TRUE(queue.TakeFrame(buttons).interrupted);
    EXPECT_EQ(queue.GetPendingCount(), 0u);
}
