#include "engine/app/StdApplication.h"
#include "engine/controls/ControlsManager.h"
#include "particles/LumoException.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(LifecycleDeathTest, ParticleLibraryFailureIsReportedAsAnEngineFailure)
{
    const EngineTest::CTempFolder data("app-lifecycle");
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("ENGINE_NO_MESSAGEBOX", "1");
    CFailingApp app;
    EXPECT_EXIT(app.Run(), ::testing::ExitedWithCode(255), "Effect 'smoke.lumo' is damaged");
}
