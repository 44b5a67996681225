#include "engine/app/StdApplication.h"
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

} // namespace

TEST(LifecycleDeathTest, ParticleLibraryFailureIsReportedAsAnEngineFailure)
{
    const EngineTest::CTempFolder data("app-lifecycle");
    EngineTest::CScopedEnvironment env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("ENGINE_NO_MESSAGEBOX", "1");
    CFailingApp app;
    EXPECT_EXIT(app.Run(), ::testing::ExitedWithCode(255), "Effect 'smoke.lumo' is damaged");
}
