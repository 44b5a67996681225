#include "engine/app/PlatformMessagePump.h"
#include "engine/app/StdApplication.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Menu.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"
#include "engine/platform/Keys.h"
#include "particles/LumoException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Fails its create step the way the particle library reports failures.
class CFailingApp : public CStdApplication
{
public:
    CFailingApp()
    {
        SetName("LifecycleTest");
        SetCompanyName("EngineTests");
    }
    void Create() override { throw LumoParticles::CLumoException::Format("Effect '%s' is damaged", "smoke.lumo"); }
};

// An application with only its controls.
class CControlsApp : public CStdApplication
{
public:
    CControlsApp()
    {
        m_controlsManager = std::make_unique<Controls::CControlsManager>(nullptr);
        m_controlsManager->Init(nullptr);
    }
    Controls::CControlsManager& Controls() { return *m_controlsManager; }
};

} // namespace

TEST(WindowCalls, LosingTheFocusOrThePointerCancelsTheControlsCapture)
{
    CControlsApp app;
    app.OnActivate(true);
    ref_ptr<Controls::CBaseControl> holder(new Controls::CBaseControl);
    holder->Create(&app.Controls(), app.Controls().GetDesktop().get_raw(), 0, 0, 10, 10, "", Controls::CS_VISIBLE, 1);
    for (int way = 0; way < 2; ++way) {
        app.Controls().SetCapture(holder.get_raw(), false);
        if (way == 0)
            app.OnActivate(false);
        else
            app.OnMouseLeave();
        EXPECT_EQ(app.Controls().GetCapture(), nullptr) << way;
        app.OnActivate(true);
    }
}

namespace {

// A menu as an owner may make it: its window covers only the corner of the
// screen that its box opens in, so that only the capture brings it a click
// elsewhere. Items 100 x 20; the owner hears the result.
class CMenuOwner : public Controls::CBaseControl
{
public:
    struct CItems : Controls::CMenu::CMenuItemFactory
    {
        struct CItem : Controls::CMenu::CMenuItem
        {
            using CMenuItem::CMenuItem;
            Geometry::CPoint GetSize() override { return Geometry::CPoint(100, 20); }
        };
        Controls::CMenu::CMenuItem* CreateItem(Controls::CMenu* menu) override { return new CItem(menu); }
    };

    CMenuOwner(CControlsApp& app) : m_app(app)
    {
        Input::CInputState& input = app.GetInput();
        input.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
        app.Controls().SetInputSource(&input);
        Frame();
        Create(&app.Controls(), app.Controls().GetDesktop().get_raw(), 0, 0, 400, 300, "", Controls::CS_VISIBLE, 1);
        menu = new Controls::CMenu;
        menu->SetItemFactory(&m_items);
        menu->Create(&app.Controls(), this, 0, 0, 400, 300, "", 0, -1);
        menu->AddItem("Open", 11);
        menu->AddItem("Quit", 12);
    }
    ~CMenuOwner() override { m_app.Controls().SetInputSource(nullptr); }

    bool OnMessage(Controls::CControlMessage& message) override
    {
        if (message.code == Controls::CM_MENUCANCELLED) {
            results.push_back("cancelled");
            return true;
        }
        if (message.code == Controls::CM_COMMAND) {
            results.push_back("command " + std::to_string(message.commandId));
            return true;
        }
        return CBaseControl::OnMessage(message);
    }

    Input::Drivers::Callback::CMouse& Mouse()
    {
        return static_cast<Input::Drivers::Callback::CMouse&>(*m_app.GetInput().GetMouse().GetDriver());
    }
    void Frame()
    {
        m_app.GetInput().Update();
        m_app.Controls().ProcessInput();
        m_app.Controls().DispatchPostedMessages();
    }
    void Click(int x, int y)
    {
        Mouse().OnMove(x, y);
        Mouse().OnButtonDown(0);
        Frame();
        Mouse().OnButtonUp(0);
        Frame();
    }

    ref_ptr<Controls::CMenu> menu;
    std::vector<std::string> results;

private:
    CControlsApp& m_app;
    CItems m_items;
};

} // namespace

// The menu cannot see a click elsewhere once its window lost the focus: it
// closes as cancelled, also when the pointer had left the window before.
TEST(WindowCalls, AMenuClosesWhenTheWindowLosesTheFocus)
{
    for (const bool leftFirst : {false, true}) {
        CControlsApp app;
        app.OnActivate(true);
        ref_ptr<CMenuOwner> owner(new CMenuOwner(app));
        owner->menu->ShowAt(nullptr, 100, 100);
        if (leftFirst)
            app.OnMouseLeave();
        app.OnActivate(false);
        EXPECT_FALSE(owner->menu->IsVisible(false)) << leftFirst;
        EXPECT_EQ(owner->results, std::vector<std::string>{"cancelled"}) << leftFirst;
        EXPECT_EQ(app.Controls().GetModalWindow(), nullptr) << leftFirst;
        owner->Close();
    }
}

// The pointer leaves the window with the menu open and comes back over the
// menu: the menu takes the capture back, and a click outside its window
// cancels it.
TEST(WindowCalls, AMenuTakesTheCaptureBackWhenThePointerReturns)
{
    CControlsApp app;
    app.OnActivate(true);
    ref_ptr<CMenuOwner> owner(new CMenuOwner(app));
    owner->Mouse().OnMove(150, 110);
    owner->Frame();
    owner->menu->ShowAt(nullptr, 100, 100);
    app.OnMouseLeave();
    EXPECT_EQ(app.Controls().GetCapture(), nullptr);
    EXPECT_TRUE(owner->menu->IsVisible(false));
    owner->Mouse().OnMove(150, 130); // back, over Quit
    owner->Frame();
    EXPECT_EQ(app.Controls().GetCapture(), owner->menu.get_raw());
    owner->Click(600, 500);
    EXPECT_FALSE(owner->menu->IsVisible(false));
    EXPECT_EQ(owner->results, std::vector<std::string>{"cancelled"});
    owner->Close();
}

namespace {

// A menu screen as the game has one: a dialog of three buttons (Play the
// default) over the desktop, and a dialog that may be open over it, modal,
// with two buttons. The window's events reach the application through its
// window procedure, as in the game; the renderer draws nothing
// and counts the frames it shows.
using Geometry::CRect;
using Platform::EEventType;
namespace Key = Platform::Key;

class CShowingRenderer : public Graphics::CGraphics_Null
{
public:
    using CGraphics_Null::CGraphics_Null;
    void gFlipBuffers() override { ++shown; }
    int shown = 0;
};

class CCoveredScreen
{
public:
    CCoveredScreen(CControlsApp& app, bool dialogOpen) : m_app(app), m_renderer(&app.GetInput())
    {
        Input::CInputState& input = app.GetInput();
        input.GetKeyboard().SetDriver(std::make_unique<Input::Drivers::Callback::CKeyboard>());
        input.GetMouse().SetDriver(std::make_unique<Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
        m_renderer.SetDisplayModeSource(std::make_unique<Graphics::Testing::CFakeDisplayModes>(
            Platform::SDisplayMode{1024, 768, 60, 32, 0}, std::vector<Platform::SDisplayMode>{{800, 600, 60, 32, 0}}));
        m_renderer.SetWindowFactory([this](const char*, const Platform::SWindowPlacement&, uint32_t) {
            return std::make_unique<Graphics::Testing::CFakeWindow>(m_window);
        });
        Graphics::CVideoMode mode;
        mode.width = 800, mode.height = 600, mode.colorBits = 24;
        EXPECT_TRUE(m_renderer.Create("covered", mode));
        app.Controls().SetInputSource(&input);
        Send(EEventType::Activate);
        Frame();
        menu = MakeDialog(CRect(200, 100, 600, 500));
        MakeButton(menu.get_raw(), "play", CRect(20, 20, 200, 60), Controls::BS_DEFAULT);
        MakeButton(menu.get_raw(), "options", CRect(20, 100, 200, 140), 0);
        MakeButton(menu.get_raw(), "quit", CRect(20, 180, 200, 220), 0);
        if (dialogOpen) {
            dialog = MakeDialog(CRect(250, 150, 550, 350));
            MakeButton(dialog.get_raw(), "ok", CRect(20, 20, 120, 60), Controls::BS_DEFAULT);
            MakeButton(dialog.get_raw(), "cancel", CRect(160, 20, 260, 60), 0);
            app.Controls().SetModalWindow(dialog.get_raw());
        }
        Frame();
    }
    ~CCoveredScreen()
    {
        for (auto& dialogToClose : {dialog, menu})
            if (dialogToClose)
                dialogToClose->Close();
        m_app.Controls().SetInputSource(nullptr);
        m_renderer.Destroy();
    }

    // One frame tick of the loop: only while active, or right after a
    // windowed deactivation; then the next pump clears the one-tick flags.
    void Frame()
    {
        if (m_app.IsActive() || m_app.IsJustPaused()) {
            m_app.GetInput().Update();
            m_app.Controls().ProcessInput();
            m_app.Controls().DispatchPostedMessages();
            m_time += 1.0 / 30;
            m_app.Controls().Update(m_time, 1.0 / 30);
        }
        m_app.ProcessMessages(false);
    }
    // The window's events of one step.
    void Step(const std::string& event)
    {
        if (event == "deactivate" || event == "activate") {
            Send(event == "activate" ? EEventType::Activate : EEventType::Deactivate);
        } else if (event == "leave") {
            Send(EEventType::MouseLeave);
        } else if (event == "enter") {
            Send(EEventType::MouseEnter);
            Send(EEventType::MouseMove, 0, m_x, m_y); // the application hears of the return with it
        } else if (event == "paint") {
            Send(EEventType::Paint);
        } else if (event == "frame") {
            Frame();
        } else if (event.rfind("press ", 0) == 0) { // a key held: its release goes to another window
            Send(EEventType::KeyDown, std::stoi(event.substr(6)));
        } else if (event.rfind("release ", 0) == 0) {
            Send(EEventType::KeyUp, std::stoi(event.substr(8)));
        } else if (event.rfind("click ", 0) == 0 || event.rfind("hold ", 0) == 0) {
            // "click X,Y", or the middle of a button named; a button held is
            // let go of over another window.
            const bool click = event[0] == 'c';
            const std::string where = event.substr(click ? 6 : 5);
            const auto named = buttons.find(where);
            if (named != buttons.end()) {
                const Geometry::CPoint middle = named->second->GetScreenRect().GetCenter();
                m_x = middle.x, m_y = middle.y;
            } else {
                std::istringstream at(where);
                char comma = 0;
                at >> m_x >> comma >> m_y;
            }
            Send(EEventType::MouseMove, 0, m_x, m_y);
            Send(EEventType::MouseButtonDown, 0);
            if (click)
                Send(EEventType::MouseButtonUp, 0);
        }
    }
    void Key(int key)
    {
        Send(EEventType::KeyDown, key);
        Frame();
        Send(EEventType::KeyUp, key);
        Frame();
    }
    // Whether the frame that takes the key's press sees it as a press.
    bool KeyPressed(int key)
    {
        Send(EEventType::KeyDown, key);
        Frame();
        const bool pressed = m_app.GetInput().GetKeyboard().IsKeyPressed(key);
        Send(EEventType::KeyUp, key);
        Frame();
        return pressed;
    }
    // The keys and buttons down as the last frame saw them.
    std::vector<int> HeldKeys() const
    {
        return Held(256, [this](int key) { return m_app.GetInput().GetKeyboard().IsKeyDown(key); });
    }
    std::vector<int> HeldButtons() const
    {
        return Held(3, [this](int button) { return m_app.GetInput().GetMouse().IsButtonDown(button); });
    }
    std::string Focus() const
    {
        Controls::CBaseControl* focus = m_app.Controls().GetFocus();
        for (const auto& [name, button] : buttons)
            if (button.get_raw() == focus)
                return name;
        return focus ? "another control" : "nothing";
    }
    int FramesShown() const { return m_renderer.shown; }

    ref_ptr<Controls::CDialog> menu, dialog;
    std::map<std::string, ref_ptr<Controls::CButton>> buttons;
    std::vector<std::string> commands;

private:
    class CDialog : public Controls::CDialog
    {
    public:
        explicit CDialog(CCoveredScreen& screen) : m_screen(screen) {}
        bool OnCommand(int32_t id, int32_t) override
        {
            for (const auto& [name, button] : m_screen.buttons)
                if (button->GetID() == id)
                    m_screen.commands.push_back(name);
            return true;
        }

    private:
        CCoveredScreen& m_screen;
    };

    static std::vector<int> Held(int count, const std::function<bool(int)>& down)
    {
        std::vector<int> held;
        for (int i = 0; i < count; ++i)
            if (down(i))
                held.push_back(i);
        return held;
    }
    void Send(EEventType type, int keyOrButton = 0, int x = 0, int y = 0)
    {
        m_procedure.Handle(&m_renderer, Graphics::Testing::Event(type, keyOrButton, x, y));
    }
    ref_ptr<Controls::CDialog> MakeDialog(CRect rect)
    {
        ref_ptr<Controls::CDialog> made(new CDialog(*this));
        made->Create(&m_app.Controls(), m_app.Controls().GetDesktop().get_raw(), rect.left, rect.top, rect.GetWidth(),
                     rect.GetHeight(), "", Controls::CS_VISIBLE, 0);
        return made;
    }
    void MakeButton(Controls::CBaseControl* parent, const char* name, CRect rect, uint32_t style)
    {
        ref_ptr<Controls::CButton> button(new Controls::CButton);
        button->Create(&m_app.Controls(), parent, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), name,
                       Controls::CS_CHILD | Controls::CS_VISIBLE | Controls::CS_TABSTOP | style,
                       int32_t(100 + buttons.size()));
        buttons[name] = button;
    }

    CControlsApp& m_app;
    Graphics::Testing::SWindowLog m_window; // before the renderer, which holds a window on it
    CShowingRenderer m_renderer;
    CWindowProcedure m_procedure{m_app};
    double m_time = 0;
    int m_x = 0, m_y = 0;
};

} // namespace

// The window covered by another and given back, in the orders the window
// system may report it, with the menu alone (Options focused, by Tab) and
// with a dialog open over it. The steps are frame ticks and the window's
// events as the platform passes them on: the focus lost and regained, the
// pointer leaving and coming back, a paint (the window uncovered), a key
// pressed or a button held as the focus went, and clicks while the window
// is inactive. Keys pressed and released before the focus went act.
// A window hidden, shown, minimised or restored reaches the application
// only as these: the platform passes on no other event of a window.
// Afterwards the keyboard focus is where it was (on the dialog's first
// button), nothing holds the capture, the keyboard and the mouse hold
// nothing (a key or button held as the focus went counts as let go of: a
// held Shift turns no Tab back, the next Escape is a press and the next
// click acts), the next Tab moves the focus and Enter presses the focused
// button; every paint showed the last frame again when it came. A click
// made while the window was inactive (there is no window manager to
// activate it on a click) acts once the window is active: on a button it
// presses it, beside the buttons it leaves the keys where they were.
TEST(WindowCalls, TheKeysActWhereTheyDidAfterTheWindowIsCoveredAndGivenBack)
{
    using Keys = std::vector<std::string>;
    struct SOrder
    {
        const char* events;
        // What a click pressed, with the menu alone and with the dialog.
        const char* clickedAlone;
        const char* clickedOverDialog;
        int shownAgain = 0; // frames shown again for paints
    };
    const SOrder orders[] = {
        {"deactivate activate", "", ""},
        {"deactivate frame frame activate", "", ""},
        {"leave deactivate frame activate enter", "", ""},
        {"deactivate leave frame enter activate", "", ""},
        {"leave enter", "", ""},
        {"deactivate frame paint activate", "", "", 1}, // uncovered before the focus comes back
        {"leave deactivate paint frame paint enter activate", "", "", 2},
        {"deactivate activate paint", "", "", 1}, // uncovered after the focus came back
        {"press 28 deactivate frame activate", "", ""}, // Enter held as the focus went
        {"leave press 28 deactivate activate enter", "", ""},
        {"press 42 deactivate frame activate", "", ""}, // Shift
        {"press 1 deactivate paint activate", "", "", 1}, // Escape
        // Enter pressed and released before the focus went presses the
        // focused button, whatever the ticks it falls into.
        {"press 28 release 28 deactivate frame activate", "options", "ok"},
        {"press 28 frame release 28 deactivate activate", "options", "ok"}, // full screen: no tick after
        {"press 28 frame release 28 deactivate frame activate", "options", "ok"},
        {"press 28 frame release 28 deactivate leave activate enter", "options", "ok"}, // minimised
        {"hold options frame deactivate frame activate", "", ""}, // on the dialog's background with it open
        {"hold options deactivate frame activate", "", ""}, // pressed as the focus went, before a tick
        {"deactivate frame click 700,550 activate", "", ""}, // the desktop
        {"deactivate click 300,400 frame activate", "", ""}, // the menu's background
        {"deactivate frame click quit activate", "quit", ""}, // over the dialog, outside it
        {"deactivate frame click ok activate", "", "ok"},
        {"click cancel deactivate activate", "", "cancel"},
        {"leave deactivate click play enter activate", "play", ""},
        {"deactivate paint click play activate", "play", "", 1},
    };
    for (const bool dialogOpen : {false, true}) {
        for (const SOrder& order : orders) {
            const std::string what = std::string(order.events) + (dialogOpen ? " (dialog open)" : "");
            CControlsApp app;
            CCoveredScreen screen(app, dialogOpen);
            if (!dialogOpen)
                screen.Key(Key::Tab); // Play to Options
            const std::string before = dialogOpen ? "ok" : "options";
            ASSERT_EQ(screen.Focus(), before) << what;

            std::istringstream events(order.events);
            for (std::string event; events >> event;) {
                if (event == "press" || event == "release" || event == "click" || event == "hold") {
                    std::string argument;
                    events >> argument;
                    event += " " + argument;
                }
                screen.Step(event);
            }
            screen.Frame();
            screen.Frame();
            const std::string clicked = dialogOpen ? order.clickedOverDialog : order.clickedAlone;
            EXPECT_EQ(screen.commands, clicked.empty() ? Keys{} : Keys{clicked}) << what;
            const std::string focus = clicked.empty() ? before : clicked;
            EXPECT_EQ(screen.Focus(), focus) << what;
            EXPECT_EQ(app.Controls().GetCapture(), nullptr) << what;
            EXPECT_EQ(screen.HeldKeys(), std::vector<int>{}) << what;
            EXPECT_EQ(screen.HeldButtons(), std::vector<int>{}) << what;
            EXPECT_EQ(screen.FramesShown(), order.shownAgain) << what;

            const std::map<std::string, std::string> tabOrder = {
                {"play", "options"}, {"options", "quit"}, {"quit", "play"}, {"ok", "cancel"}, {"cancel", "ok"}};
            const std::string next = tabOrder.at(focus);
            screen.commands.clear();
            screen.Key(Key::Tab);
            EXPECT_EQ(screen.Focus(), next) << what << ": Tab";
            screen.Key(Key::Enter);
            EXPECT_EQ(screen.commands, Keys{next}) << what << ": Enter";
            EXPECT_TRUE(screen.KeyPressed(Key::Escape)) << what << ": Escape";
            screen.commands.clear();
            screen.Step("click " + next);
            screen.Frame();
            screen.Frame();
            EXPECT_EQ(screen.commands, Keys{next}) << what << ": a click";
        }
    }
}

TEST(LifecycleDeathTest, ParticleLibraryFailureIsReportedAsAnEngineFailure)
{
    const EngineTest::CTempFolder data("app-lifecycle");
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("ENGINE_NO_MESSAGEBOX", "1");
    CFailingApp app;
    EXPECT_EXIT(app.Run(), ::testing::ExitedWithCode(255), "Effect 'smoke.lumo' is damaged");
}

namespace {

// An application with its config loaded from a path of the test's, as the
// create step loads it, ended by the display.
class CEndedByTheDisplayApp : public CStdApplication
{
public:
    using CStdApplication::OnDisplayError;
    using CStdApplication::OnDisplayLost;

    CEndedByTheDisplayApp(const std::string& configPath, bool dataFolderWritable, bool saveOnClose)
    {
        SetName("EndingTest");
        SetSaveConfigOnClose(saveOnClose);
        m_dataFolderWritable = dataFolderWritable;
        m_configPath = configPath.c_str();
        LoadConfig();
    }
};

} // namespace

// The display's loss and an X error the game cannot go on after write what a
// close writes, then say on stderr and in the log whether the config was
// saved, and why not when it was not.
TEST(DisplayEnding, TheLinesSayWhetherTheConfigWasSavedAndWhyNot)
{
    const EngineTest::CTempFolder folder("app-display-ending");
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::create_directory(folder / "folder.cfg"); // a config that cannot be read
    const struct
    {
        const char* file; // in the folder
        bool writable; // the data folder
        bool saveOnClose;
        const char* outcome;
    } cases[] = {
        {"game.cfg", true, true, "the config is saved"},
        {"game.cfg", true, false, "the config is not saved (saving on close is off)"},
        {"game.cfg", false, true, "the config is not saved (the data folder is not writable)"},
        {"folder.cfg", true, true, "the config is not saved (the file found at the start is not saved over)"},
        {"missing/game.cfg", true, true, "the config is not saved (the save failed)"},
    };
    for (const bool lost : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lost ? "lost, " : "X error, ") + c.file + (c.writable ? "" : ", not writable") +
                         (c.saveOnClose ? "" : ", saving on close off"));
            const std::string path = folder / c.file;
            std::filesystem::remove(folder / "game.cfg");
            EngineTest::CLogCapture log;
            CEndedByTheDisplayApp app(path, c.writable, c.saveOnClose);
            ::testing::internal::CaptureStderr();
            if (lost)
                app.OnDisplayLost("the display went");
            else
                app.OnDisplayError("BadValue");
            const std::string said = ::testing::internal::GetCapturedStderr();
            const std::string outcome = c.outcome;
            const std::vector<std::string> lines = log.CloseAndReadLines();
            if (lost) {
                EXPECT_EQ(said, "EndingTest: the display went: " + outcome + ", the game ends\n");
                EXPECT_EQ(lines.empty() ? "" : lines.back(),
                          "CStdApplication::OnDisplayLost() : the display went : " + outcome +
                              ", the game ends with status 4");
            } else {
                EXPECT_EQ(said, "EndingTest: X error BadValue: " + outcome + "\n");
                EXPECT_EQ(lines.empty() ? "" : lines.back(),
                          "CStdApplication::OnDisplayError() : X error BadValue : " + outcome +
                              ", the error is handed on");
            }
            EXPECT_EQ(std::filesystem::is_regular_file(path), outcome == "the config is saved");
        }
    }
}
