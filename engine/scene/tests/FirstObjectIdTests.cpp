// A binary of its own: the counter must be untouched by any earlier test.
#include "engine/scene/Animatable.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

namespace SceneTest {
namespace {

TEST(SceneCoreFreshProcess, FirstAnimatableGets1001)
{
    CUnlinkAtEnd unlink;
    auto first = unlink(new CProbeAnimatable);
    auto second = unlink(new CProbeAnimatable);
    EXPECT_EQ(first->GetObjectId(), 1001u);
    EXPECT_EQ(second->GetObjectId(), 1002u);
}

} // namespace
} // namespace SceneTest
