#include "engine/platform/Environment.h"

#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

using namespace Engine::Platform;
using Engine::Platform::Testing::CScopedEnvironment;

// A switch is on when set to anything but nothing or "0", and an empty value
// still counts as set (the message box and shell switches take any value).
TEST(Environment, ASwitchIsOnUnlessUnsetEmptyOrZero)
{
    const char* const name = "ENGINE_TEST_SWITCH_OF_THIS_TEST";
    const struct
    {
        const char* value;
        bool on, set;
    } cases[] = {
        {nullptr, false, false}, {"", false, true}, {"0", false, true}, {"1", true, true}, {"yes", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        CScopedEnvironment env;
        env.Set(name, c.value);
        EXPECT_EQ(IsSwitchOn(name), c.on);
        EXPECT_EQ(IsEnvironmentSet(name), c.set);
        EXPECT_EQ(GetEnvironment(name), c.value ? c.value : "");
    }
}
