// The GL back ends' present policy: what each present does after what was
// drawn, shown and kept before it, with and without a present that keeps
// the back buffer.
#include "engine/graphics/ogl/GLPresentPolicy.h"

#include <gtest/gtest.h>

namespace {

using Engine::Graphics::CGLPresentPolicy;
using EAction = CGLPresentPolicy::EAction;

constexpr EAction kNothing = CGLPresentPolicy::Present_Nothing, kChanged = CGLPresentPolicy::Present_Changed,
                  kBackBuffer = CGLPresentPolicy::Present_BackBuffer, kSwap = CGLPresentPolicy::Present_Swap,
                  kKept = CGLPresentPolicy::Present_Kept;

enum EBefore
{
    Before_Nothing, // no frame presented yet
    Before_Shown, // a frame shown without a swap
    Before_Kept, // a frame swapped in with a copy kept
};

CGLPresentPolicy After(EBefore before)
{
    CGLPresentPolicy policy;
    if (before == Before_Shown) {
        policy.FrameDrawn();
        EXPECT_EQ(policy.Decide(true, false), kBackBuffer);
    } else if (before == Before_Kept) {
        policy.FrameDrawn();
        EXPECT_EQ(policy.Decide(false, false), kSwap);
        policy.SetKept(true);
    }
    return policy;
}

TEST(GLPresentPolicy, EachPresentActsOnWhatWasDrawnShownAndKept)
{
    const struct
    {
        EBefore before;
        bool fresh, withoutSwap, changedKnown;
        EAction action, again; // this present's, and the next's with nothing drawn
    } cases[] = {
        // Without swaps the back buffer keeps the frame: shown again as
        // often as asked, what changed of a fresh one where that is known.
        {Before_Nothing, true, true, true, kChanged, kBackBuffer},
        {Before_Nothing, true, true, false, kBackBuffer, kBackBuffer},
        {Before_Nothing, false, true, true, kNothing, kNothing},
        {Before_Shown, true, true, true, kChanged, kBackBuffer},
        {Before_Shown, false, true, true, kBackBuffer, kBackBuffer},
        // A copy kept for swaps is stale once the back buffer is the picture.
        {Before_Kept, false, true, false, kNothing, kNothing},
        // With swaps a fresh frame is swapped in; shown again only from a
        // copy the caller says it kept (the earlier one until it says).
        {Before_Nothing, true, false, true, kSwap, kNothing},
        {Before_Nothing, false, false, false, kNothing, kNothing},
        {Before_Kept, false, false, true, kKept, kKept},
        {Before_Kept, true, false, false, kSwap, kKept},
        // After a swap the back buffer holds nothing shown.
        {Before_Shown, false, false, false, kNothing, kNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", fresh " << c.fresh << ", without swap "
                                        << c.withoutSwap << ", changed known " << c.changedKnown);
        CGLPresentPolicy policy = After(c.before);
        if (c.fresh)
            policy.FrameDrawn();
        EXPECT_EQ(policy.Decide(c.withoutSwap, c.changedKnown), c.action);
        EXPECT_EQ(policy.Decide(c.withoutSwap, c.changedKnown), c.again);
    }
}

TEST(GLPresentPolicy, AFailedShowAModeChangeAndANewCopyCount)
{
    // A present without a swap that failed (the caller swapped instead)
    // leaves nothing to show again until the next frame.
    CGLPresentPolicy failed = After(Before_Shown);
    failed.ShowFailed();
    EXPECT_EQ(failed.Decide(true, true), kNothing);
    failed.FrameDrawn();
    EXPECT_EQ(failed.Decide(true, true), kChanged);

    // A mode change forgets the frame drawn, the frame shown and the copy.
    for (EBefore before : {Before_Shown, Before_Kept}) {
        CGLPresentPolicy changed = After(before);
        changed.FrameDrawn();
        changed.Forget();
        EXPECT_EQ(changed.Decide(before == Before_Shown, false), kNothing);
        EXPECT_FALSE(changed.IsKept());
    }

    // A swap whose frame the caller could not copy drops the earlier copy.
    CGLPresentPolicy uncopied = After(Before_Kept);
    uncopied.FrameDrawn();
    EXPECT_EQ(uncopied.Decide(false, false), kSwap);
    uncopied.SetKept(false);
    EXPECT_EQ(uncopied.Decide(false, false), kNothing);
}

} // namespace
