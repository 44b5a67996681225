#include "engine/platform/EventPump.h"
#include "engine/platform/QuitSignals.h"
#include "testsupport/DefaultSignals.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace Engine::Platform;

namespace {

// Pushes SDL events through a pump and lists what came out, as short texts.
class EventPump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_pump.IsAvailable())
            GTEST_SKIP() << "SDL events unavailable";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode;
        e.key.keysym.mod = mod;
        return e;
    }
    std::vector<std::string> Run(std::vector<SDL_Event> events)
    {
        for (SDL_Event& e : events)
            SDL_PushEvent(&e);
        std::vector<SEvent> out;
        m_pump.Poll(out, false, 0);
        std::vector<std::string> texts;
        for (const SEvent& e : out)
            texts.push_back(Describe(e));
        return texts;
    }
    static std::string Describe(const SEvent& e)
    {
        switch (e.type) {
        case EEventType::KeyDown:
            return "down " + std::to_string(e.key);
        case EEventType::KeyUp:
            return "up " + std::to_string(e.key);
        case EEventType::Char:
            return "char " + std::to_string(int(e.character));
        case EEventType::FullscreenToggle:
            return "toggle " + std::to_string(e.key);
        case EEventType::MouseWheel:
            return "wheel " + std::to_string(e.wheel);
        case EEventType::MouseButtonDown:
            return "bdown " + std::to_string(e.button);
        case EEventType::MouseMove:
            return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
        case EEventType::Paint:
            return "paint";
        case EEventType::Deactivate:
            return "deactivate";
        case EEventType::Resize:
            return "resize " + std::to_string(e.width) + " " + std::to_string(e.height);
        default:
            return "other";
        }
    }

    CEventPump m_pump;
};

} // namespace

TEST_F(EventPump, AltEnterBecomesOneToggleWithoutEnterOrItsCharacter)
{
    EXPECT_EQ(Run({Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                   Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
                   Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 1),
                   Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}),
              std::vector<std::string>({"down 56", "toggle 28", "up 28"}));
}

TEST_F(EventPump, ControlKeysAlsoSendTheirCharacters)
{
    EXPECT_EQ(Run({Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL),
                   Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL),
                   Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0)}),
              std::vector<std::string>({"down 157", "down 46", "char 3", "down 1", "char 27"}));
}

TEST_F(EventPump, TextBecomesUtf16Units)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x98\x80\xFF", sizeof(text.text.text)); // a, é, 😀, a stray byte
    EXPECT_EQ(Run({text}), std::vector<std::string>({"char 97", "char 233", "char 55357", "char 56832"}));
}

TEST_F(EventPump, TextTypedWithLeftAltHeldIsNoCharacter)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "x", sizeof(text.text.text));
    SDL_SetModState(KMOD_LALT);
    const std::vector<std::string> withAlt = Run({text});
    SDL_SetModState(KMOD_RALT);
    const std::vector<std::string> withAltGr = Run({text});
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(withAlt, std::vector<std::string>());
    EXPECT_EQ(withAltGr, std::vector<std::string>({"char 120"}));
}

TEST_F(EventPump, WheelNotchesCount120AwayFromTheUser)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event sideways = wheel;
    sideways.wheel.y = 0;
    sideways.wheel.x = 1;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_Event extra = button;
    extra.button.button = SDL_BUTTON_X1;
    EXPECT_EQ(Run({wheel, flipped, sideways, button, extra}),
              std::vector<std::string>({"wheel 120", "wheel -120", "bdown 1"}));
}

// SDL lets go of the keys it holds as the focus goes, each release right
// before the focus loss: not the player's, so not reported (the focus loss
// lets go of every key). Where the window system's own events are not seen
// (here: none), only the releases right before the focus loss count as
// SDL's; one in an earlier poll was the player's.
TEST_F(EventPump, TheReleasesSDLMakesUpAsTheFocusGoesAreLeftOut)
{
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    const SDL_Event enterDown = Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    const SDL_Event enterUp = Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    const SDL_Event shiftUp = Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0);
    EXPECT_EQ(Run({enterDown, enterUp, shiftUp, lost}), std::vector<std::string>({"down 28", "char 13", "deactivate"}));
    EXPECT_EQ(Run({enterDown, enterUp}), std::vector<std::string>({"down 28", "char 13", "up 28"}));
    EXPECT_EQ(Run({lost}), std::vector<std::string>({"deactivate"}));
}

// A window manager resizes a full-screen window when the display changes
// size: the renderer hears of the new size (SDL reports each size change
// once as SIZE_CHANGED, after RESIZED for one from outside).
TEST_F(EventPump, AnExposedWindowIsAPaintAndANewSizeIsAResize)
{
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_Event moved = exposed;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_Event resized = exposed;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.data1 = 1280;
    resized.window.data2 = 1024;
    SDL_Event sizeChanged = resized;
    sizeChanged.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    EXPECT_EQ(Run({exposed, moved, resized, sizeChanged}), std::vector<std::string>({"paint", "resize 1280 1024"}));
}

// Work between two polls can ask whether a quit signal waits; the next poll
// reports it once as a Quit record.
TEST_F(EventPump, AQuitSignalIsPendingUntilAPollReportsIt)
{
    // The pump noted the signals the test program was not started ignoring.
    const EngineTest::CDefaultQuitSignals byDefault;
    InstallQuitSignals();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_FALSE(IsQuitSignalPending()) << signal;
        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(IsQuitSignalPending()) << signal;
        EXPECT_TRUE(IsQuitSignalPending()) << "asking does not take it";
        std::vector<SEvent> out;
        m_pump.Poll(out, false, 0);
        ASSERT_EQ(out.size(), 1u) << signal;
        EXPECT_EQ(out[0].type, EEventType::Quit);
        EXPECT_FALSE(IsQuitSignalPending()) << signal;
    }
}

// A quit or a window's close request waiting in the queue is seen by the
// query and still reported by the next poll; other events are not a quit.
TEST_F(EventPump, AQuitOrACloseRequestInTheQueueIsPendingAndStaysThere)
{
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_Event close = moved;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (SDL_Event request : {close, quit}) {
        SDL_PushEvent(&moved);
        EXPECT_FALSE(IsQuitPending());
        SDL_PushEvent(&request);
        EXPECT_TRUE(IsQuitPending());
        std::vector<SEvent> out;
        m_pump.Poll(out, false, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, request.type == SDL_QUIT ? EEventType::Quit : EEventType::Close);
        EXPECT_FALSE(IsQuitPending());
    }
}
