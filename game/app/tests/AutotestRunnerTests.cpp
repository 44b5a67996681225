// The autotest runner on an application without a window: when each line
// runs, what waits and repeats do, the state and sound lines, and failures.
#include "game/app/Autotest.h"
#include "game/app/GameApplication.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Dialog.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/MouseState.h"
#include "engine/sound/Sample.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::CAutotest;
using Game::CGameApplication;

namespace {

class AutotestRunner : public ::testing::Test
{
protected:
    void SetUp() override { Restart(); }
    void TearDown() override
    {
        app.reset();
        if (m_out)
            std::fclose(m_out);
    }

    // A new application with a mouse and an empty output.
    void Restart()
    {
        app.reset();
        if (m_out)
            std::fclose(m_out);
        m_out = std::tmpfile();
        ASSERT_NE(m_out, nullptr);
        app = std::make_unique<CGameApplication>();
        GiveMouse();
        Engine::Input::CKeyboardState& keyboard = app->GetKeyboard();
        keyboard.SetDriver(std::make_unique<Engine::Input::Drivers::Callback::CKeyboard>());
    }

    // The application replaced by one of another class, with a mouse.
    template <class TApplication> TApplication* Use()
    {
        auto* replacement = new TApplication;
        app.reset(replacement);
        GiveMouse();
        return replacement;
    }

    void GiveMouse()
    {
        Engine::Input::CMouseState& mouse = app->GetMouse();
        mouse.SetDriver(std::make_unique<Engine::Input::Drivers::Callback::CMouse>(&mouse));
        mouse.SetClipSize(800, 600);
    }

    // False when the script was refused.
    bool Load(const std::string& script)
    {
        std::vector<Game::SAutotestLine> lines;
        Game::SAutotestError error;
        if (!Game::ParseAutotestScript(script, lines, error))
            return false;
        auto autotest = std::make_unique<CAutotest>(std::move(lines), m_out);
        autotest->Install();
        m_autotest = autotest.get();
        app->SetAutotest(std::move(autotest));
        return true;
    }

    // Frame ticks as the frame runs them, until the script quits or fails.
    void Tick(int count)
    {
        for (int i = 0; i < count && !app->ProcessMessages(); ++i) {
            app->UpdateInput();
            app->OnBeginFrame(0.0, 0.0);
            app->Update(m_autotest->GetFrame() / 30.0, 1.0 / 30);
            app->OnAfterDraw();
            app->OnFrameDrawn();
            m_autotest->OnTickEnd(*app);
        }
    }

    std::vector<std::string> Output() const
    {
        std::fflush(m_out);
        std::rewind(m_out);
        std::vector<std::string> lines;
        char buffer[1024];
        while (std::fgets(buffer, sizeof(buffer), m_out)) {
            std::string line = buffer;
            line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The frame numbers of the STATE lines, with one field each.
    std::vector<std::string> States(const char* field) const
    {
        std::vector<std::string> states;
        for (const std::string& line : Output()) {
            if (line.rfind("STATE ", 0) != 0)
                continue;
            std::string value = line.substr(6, line.find(' ', 6) - 6);
            const size_t at = line.find(std::string(" ") + field + "=");
            if (at != std::string::npos)
                value += " " + line.substr(at + 1, line.find(' ', at + 1) - at - 1);
            states.push_back(value);
        }
        return states;
    }

    FILE* m_out = nullptr;
    std::unique_ptr<CGameApplication> app;
    CAutotest* m_autotest = nullptr;
};

} // namespace

TEST_F(AutotestRunner, LinesRunAtTheirFrames)
{
    ASSERT_TRUE(Load("dump\n+2 dump\n10 dump\n5 dump\n+0 dump\ndump\n"));
    Tick(20);
    EXPECT_EQ(States("time"),
              (std::vector<std::string>{"frame=0 time=0.000", "frame=2 time=0.067", "frame=10 time=0.333",
                                        "frame=10 time=0.333", "frame=10 time=0.333", "frame=11 time=0.367"}));
}

// A script's frames go on at once, on its clock; `pace on` has them wait for
// the display as a player's do, until `pace off`.
TEST_F(AutotestRunner, PaceOnWaitsForTheDisplayUntilPaceOff)
{
    ASSERT_TRUE(Load("2 pace on\n4 pace off\n"));
    std::vector<bool> paced;
    for (int i = 0; i < 6; ++i) {
        Tick(1);
        paced.push_back(app->PacesFrames());
    }
    EXPECT_EQ(paced, (std::vector<bool>{false, false, true, true, false, false}));
}

TEST_F(AutotestRunner, InputRunsAtTheStartOfItsFrameAndWaitsHoldAtTheEnd)
{
    ASSERT_TRUE(Load("3 move 30 40\n"
                     "+0 wait pointer=30,40 max 0\n"
                     "+0 dump\n"
                     "until pointer=7,9 max 30 do move 1 1; +4 move 7 9\n"
                     "+0 dump\n"
                     "quit\n"
                     "dump\n"));
    Tick(100);
    // The move of frame 3 shows in frame 3. The until checks at the end of 4,
    // its list moves at 5 and 9, and it holds at the end of 9.
    EXPECT_EQ(States("pointer"), (std::vector<std::string>{"frame=3 pointer=30,40", "frame=9 pointer=7,9"}));
    EXPECT_EQ(m_autotest->GetFrame(), 10); // quit in the frame after; nothing after it runs
    EXPECT_FALSE(m_autotest->HasFailed());
}

TEST_F(AutotestRunner, UntilRepeatsItsListWhileTheConditionFails)
{
    app->SwitchToSplash(); // a placeholder: result 0 for ever
    ASSERT_TRUE(Load("until screen=CPartMainMenu max 12 do move 5 5; +1 move 6 6\n"));
    Tick(100);
    const std::vector<std::string> out = Output();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "AUTOTEST FAILED: until did not hold within 12 frames (line 1, frame 12)");
    EXPECT_TRUE(m_autotest->HasFailed());
    EXPECT_TRUE(app->ProcessMessages()); // the game is asked to quit
}

TEST_F(AutotestRunner, FailuresNameTheLineAndFrame)
{
    const struct
    {
        const char* script;
        const char* line;
    } cases[] = {
        {"dump\nwait screen=CPartGame max 4\n", "AUTOTEST FAILED: wait did not hold within 4 frames (line 2, frame 5)"},
        {"exit-cap 7\n50 dump\n", "AUTOTEST FAILED: frame cap 7 reached (line 2, frame 7)"},
        {"2 click-id 1001\n", "AUTOTEST FAILED: no visible control with id 1001 (line 1, frame 2)"},
        {"shot out.png\n",
         "AUTOTEST FAILED: shot 'out.png': the frame cannot be read (not the OpenGL, Direct3D 8 or software "
         "renderer) (line 1, frame 0)"},
    };
    for (const auto& c : cases) {
        Restart();
        ASSERT_TRUE(Load(c.script));
        Tick(100);
        const std::vector<std::string> out = Output();
        ASSERT_FALSE(out.empty()) << c.script;
        EXPECT_EQ(out.back(), c.line) << c.script;
    }
}

TEST_F(AutotestRunner, OnlyTheScriptAndTheGameMoveThePointer)
{
    ASSERT_TRUE(Load("move 30 40\ndump\ndump\ndump\n"));
    Tick(1);
    app->OnMouseMove(300, 400); // the real pointer, through the window
    app->OnMouseButtonDown(0);
    Tick(1);
    app->SetCursorPosition(70, 80); // the game moves the pointer
    Tick(1);
    EXPECT_EQ(States("pointer"), (std::vector<std::string>{"frame=1 pointer=30,40", "frame=2 pointer=70,80"}));
    EXPECT_FALSE(app->GetMouse().IsButtonDown(0));
}

TEST_F(AutotestRunner, ClicksAndKeysAreReleasedInTheNextFrame)
{
    ASSERT_TRUE(Load("2 click 10 20 right\n+0 key A\nquit\n"));
    Tick(2);
    EXPECT_FALSE(app->GetMouse().IsButtonDown(1));
    Tick(1);
    EXPECT_TRUE(app->GetMouse().IsButtonPressed(1));
    EXPECT_EQ(app->GetMouse().GetX(), 10);
    EXPECT_TRUE(app->GetKeyboard().IsKeyDown(30));
    Tick(1);
    EXPECT_TRUE(app->GetMouse().IsButtonReleased(1));
    EXPECT_FALSE(app->GetKeyboard().IsKeyDown(30));
}

TEST_F(AutotestRunner, SamplesThatStartAreReported)
{
    ASSERT_TRUE(Load("5 quit\n"));
    Tick(2);
    Engine::ref_ptr<Engine::Sound::CSample> sample(new Engine::Sound::CSample("ogg/fx/open door.ogg", nullptr));
    sample->PlayOnce();
    EXPECT_EQ(Output(), std::vector<std::string>{"SOUND frame=1 ogg/fx/open%20door.ogg"});
}

namespace {

// The application with a controls manager and two dialogs, each with a
// button 1001; the second is in front.
class CControlsApplication : public CGameApplication
{
public:
    CControlsApplication()
    {
        m_controlsManager = std::make_unique<Engine::Controls::CControlsManager>(nullptr);
        m_controlsManager->Init(nullptr);
        Engine::Controls::CDesktop* desktop = m_controlsManager->GetDesktop().get_raw();
        using Engine::Controls::CS_CHILD;
        using Engine::Controls::CS_VISIBLE;
        for (int i = 0; i < 2; ++i) {
            dialogs[i] = new Engine::Controls::CDialog;
            dialogs[i]->Create(m_controlsManager.get(), desktop, 100 * (i + 1), 100 * (i + 1), 200, 200, "", CS_VISIBLE,
                               10 + i);
            buttons[i] = new Engine::Controls::CButton;
            buttons[i]->Create(m_controlsManager.get(), dialogs[i].get_raw(), 10, 20, 40 + 20 * i, 20, "",
                               CS_CHILD | CS_VISIBLE, 1001);
        }
    }
    ~CControlsApplication() override
    {
        for (auto& dialog : dialogs)
            dialog = nullptr;
        buttons[0] = buttons[1] = nullptr;
        m_controlsManager.reset();
    }
    Engine::ref_ptr<Engine::Controls::CBaseControl> dialogs[2];
    Engine::ref_ptr<Engine::Controls::CBaseControl> buttons[2];
};

} // namespace

TEST_F(AutotestRunner, ClickIdFindsTheFrontVisibleControl)
{
    auto* controls = Use<CControlsApplication>();
    ASSERT_TRUE(Load("click-id 1001\n+0 dump\n"
                     "2 click-id 1001 in CDialog\n" // after the front button is hidden
                     "+0 dump\n"
                     "4 click-id 1001\n" // with the back dialog modal
                     "+0 dump\n"
                     "5 click-id 1001 in CPuzzleDlg\n"));
    Tick(2);
    controls->buttons[1]->SetStyleBits(Engine::Controls::CS_VISIBLE, 0);
    Tick(2);
    controls->buttons[1]->SetStyleBits(Engine::Controls::CS_VISIBLE, Engine::Controls::CS_VISIBLE);
    controls->GetControlsManager()->SetModalWindow(controls->dialogs[0].get_raw());
    Tick(10);
    // Buttons at (210, 220) 60 x 20 in front, (110, 120) 40 x 20 behind.
    EXPECT_EQ(
        States("pointer"),
        (std::vector<std::string>{"frame=0 pointer=240,230", "frame=2 pointer=130,130", "frame=4 pointer=130,130"}));
    EXPECT_EQ(Output().back(), "AUTOTEST FAILED: no visible control with id 1001 in CPuzzleDlg (line 7, frame 5)");
}

// Another program on the display moving the pointer, or a window mapped
// over the game, takes the real pointer out of the window and back: what
// the scripted pointer holds keeps its capture.
TEST_F(AutotestRunner, TheRealPointerLeavingTheWindowCancelsNothing)
{
    auto* controls = Use<CControlsApplication>();
    ASSERT_TRUE(Load("move 230 230\n5 quit\n"));
    Tick(1);
    Engine::Controls::CControlsManager* manager = controls->GetControlsManager();
    manager->SetCapture(controls->buttons[1].get_raw(), false);
    app->OnMouseLeave();
    app->OnMouseEnter();
    EXPECT_EQ(manager->GetCapture(), controls->buttons[1].get_raw());
}

namespace {

// Notes every window call that passed the gate, and does nothing more.
class CGateApplication : public CGameApplication
{
public:
    static constexpr int kCalls = kWindowCallCount;
    std::vector<std::string> reached;

protected:
    void HandleActivate(bool active) override { reached.push_back(active ? "activate" : "deactivate"); }
    void HandlePause(bool pause) override { reached.push_back(pause ? "pause" : "resume"); }
    void HandleKeyDown(int) override { reached.push_back("key down"); }
    void HandleKeyUp(int) override { reached.push_back("key up"); }
    void HandleChar(char16_t) override { reached.push_back("char"); }
    void HandleMouseWheel(int) override { reached.push_back("wheel"); }
    void HandleMouseButtonDown(int) override { reached.push_back("button down"); }
    void HandleMouseButtonUp(int) override { reached.push_back("button up"); }
    void HandleMouseMove(int, int) override { reached.push_back("move"); }
    void HandleMouseLeave() override { reached.push_back("leave"); }
    void HandleMouseEnter() override { reached.push_back("enter"); }
    void HandleFullscreenToggleRequest() override { reached.push_back("toggle"); }
    void HandleTouch(const std::vector<Engine::Input::STouchPoint>&) override { reached.push_back("touch"); }
    void HandleAcceleration(Engine::Input::SAcceleration) override { reached.push_back("acceleration"); }
};

} // namespace

// Every window call, as the application's window procedure makes it, passes the
// one gate: a scripted game hears none of the real window's but its
// activation, the script's reach it (not a deactivation), and all of the
// real window's, its focus too, when asked for.
TEST_F(AutotestRunner, EveryWindowCallPassesTheScriptedGamesGate)
{
    struct SCall
    {
        const char* name;
        std::function<void(CGameApplication&)> send;
        bool closed, script, window;
    };
    using Host = Engine::Graphics::IGraphicsHost;
    const std::vector<SCall> calls = {
        {"activate", [](Host& h) { h.OnActivate(true); }, true, true, true},
        {"deactivate", [](Host& h) { h.OnActivate(false); }, false, false, true},
        {"pause", [](Host& h) { h.Pause(true); }, false, true, true},
        {"resume", [](Host& h) { h.Pause(false); }, false, true, true},
        {"key down", [](Host& h) { h.OnKeyDown(28); }, false, true, true},
        {"key up", [](Host& h) { h.OnKeyUp(28); }, false, true, true},
        {"char", [](Host& h) { h.OnChar(u'a'); }, false, true, true},
        {"wheel", [](Host& h) { h.OnMouseWheel(120); }, false, true, true},
        {"button down", [](Host& h) { h.OnMouseButtonDown(0); }, false, true, true},
        {"button up", [](Host& h) { h.OnMouseButtonUp(0); }, false, true, true},
        {"move", [](Host& h) { h.OnMouseMove(10, 20); }, false, true, true},
        {"leave", [](Host& h) { h.OnMouseLeave(); }, false, true, true},
        {"enter", [](Host& h) { h.OnMouseEnter(); }, false, true, true},
        {"toggle", [](Host& h) { h.RequestFullscreenToggle(); }, false, true, true},
        {"touch", [](CGameApplication& a) { a.OnTouch({}); }, false, true, true},
        {"acceleration", [](CGameApplication& a) { a.OnAcceleration({}); }, false, true, true},
    };
    ASSERT_EQ(int(calls.size()), CGateApplication::kCalls) << "a window call the table leaves out";

    auto* gated = Use<CGateApplication>();
    for (const SCall& call : calls) {
        call.send(*gated);
        EXPECT_EQ(gated->reached, std::vector<std::string>{call.name}) << "without a script";
        gated->reached.clear();
    }
    ASSERT_TRUE(Load("quit\n"));
    for (const SCall& call : calls) {
        for (int way = 0; way < 3; ++way) {
            bool expected = call.closed;
            gated->SetWindowInputDuringAutotest(way == 2);
            if (way == 1)
                gated->SendScriptInput([&] { call.send(*gated); });
            else
                call.send(*gated);
            if (way > 0)
                expected = way == 1 ? call.script : call.window;
            const std::vector<std::string> reached =
                expected ? std::vector<std::string>{call.name} : std::vector<std::string>{};
            EXPECT_EQ(gated->reached, reached) << call.name
                                               << (way == 0       ? " (closed)"
                                                       : way == 1 ? " (the script's)"
                                                                  : " (the window's, asked for)");
            gated->reached.clear();
        }
    }
}

// A dialog autoplay has no rule for gets its button pressed once it had
// time to come up; a goal not reached fails like a wait.
TEST_F(AutotestRunner, AutoplayAnswersAnUnknownDialogAndFailsAtItsLimit)
{
    auto* controls = Use<CControlsApplication>();
    app->SwitchToSplash();
    controls->GetControlsManager()->SetModalWindow(controls->dialogs[0].get_raw());
    ASSERT_TRUE(Load("autoplay until pointer=130,130 max 60\n"
                     "+0 dump\n"
                     "autoplay until screen=CPartGame max 30\n"));
    Tick(200);
    const std::vector<std::string> states = States("pointer");
    ASSERT_EQ(states.size(), 1u) << Output().back();
    const int frame = std::atoi(states[0].c_str() + 6);
    EXPECT_GE(frame, 10) << "pressed before the dialog could come up";
    EXPECT_EQ(states[0].substr(states[0].find(' ')), " pointer=130,130");
    EXPECT_EQ(Output().back(),
              "AUTOTEST FAILED: autoplay did not reach its goal within 30 frames (line 3, frame " +
                  std::to_string(frame + 31) + ")");
}
