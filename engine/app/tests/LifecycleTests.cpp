#include "engine/app/StdApplication.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Menu.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"
#include "particles/LumoException.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(LifecycleDeathTest, ParticleLibraryFailureIsReportedAsAnEngineFailure)
{
    const EngineTest::CTempFolder data("app-lifecycle");
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("ENGINE_NO_MESSAGEBOX", "1");
    CFailingApp app;
    EXPECT_EXIT(app.Run(), ::testing::ExitedWithCode(255), "Effect 'smoke.lumo' is damaged");
}
