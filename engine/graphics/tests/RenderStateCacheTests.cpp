/*
 * Checks that render states are held back until a draw and that only differences from what the
 * device last got are sent. Each test sets states on a recording renderer, then compares the texts
 * of the device calls. Draw both flushes and empties the record, so a second call shows only what
 * the first left to send.
 */
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using Strings = std::vector<std::string>;

namespace {

class RenderStateCache : public ::testing::Test
{
protected:
    CFakeHost host;
    // Takes a pointer into host, so host must be declared first.
    CRecordingGraphics graphics{&host.input};
};

} // namespace

TEST_F(RenderStateCache, NothingNeverSetIsSentEvenByAFullFlush)
{
    EXPECT_EQ(graphics.Draw(), Strings());
    graphics.Enable(Switch_AlphaBlend);
    EXPECT_EQ(graphics.Draw(), Strings({"switch 3 on"}));
    EXPECT_EQ(graphics.Draw(), Strings()); // applied now
}

TEST_F(RenderStateCache, SettingAndResettingBeforeAFlushSendsNothing)
{
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    // Brings the device to these values; the record it returns is not needed.
    graphics.Draw();

    graphics.Disable(Switch_AlphaBlend);
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_One, Blend_One);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetTextureFilterCached(0, Filter_Point, Filter_Point);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    EXPECT_EQ(graphics.Draw(), Strings());
}

TEST_F(RenderStateCache, OnlyTheChangedHalfOfABlendPairOrFilterTripleIsSent)
{
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    EXPECT_EQ(graphics.Draw(), Strings({"blend 5 6 skip 0", "filter 0 2 2 1 skip 0"}));
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_One);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Point);
    // A set skip bit marks a value the device already has: 1 for the blend source, and 1 + 4 for
    // the min and mip filters, leaving only mag to send.
    EXPECT_EQ(graphics.Draw(), Strings({"blend 5 2 skip 1", "filter 0 2 1 1 skip 5"}));
}

TEST_F(RenderStateCache, AfterAResetEverySetStateIsSentOnceMore)
{
    graphics.Enable(Switch_AlphaBlend);
    graphics.Disable(Switch_DepthTest);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    const Strings first = graphics.Draw();

    // Forgets what the device was given but keeps what was asked for, so the next draw repeats it.
    graphics.ResetAppliedStates();
    EXPECT_EQ(graphics.Draw(), first);
    // Switches go out by index, not in the order of the calls: 1 precedes 3 though 3 was set
    // first.
    EXPECT_EQ(first, Strings({"switch 1 off", "switch 3 on", "blend 5 6 skip 0", "filter 0 2 2 1 skip 0"}));
    EXPECT_EQ(graphics.Draw(), Strings());

    graphics.ResetAppliedStates(false); // the filters alone
    EXPECT_EQ(graphics.Draw(), Strings({"filter 0 2 2 1 skip 0"}));
}

TEST_F(RenderStateCache, SwitchIndicesOutsideTheTableAreIgnored)
{
    for (int index : {-1, kRenderSwitchCount, 300})
        graphics.SetSwitch(index, true);
    EXPECT_EQ(graphics.Draw(), Strings());
}

TEST_F(RenderStateCache, BindingATextureOnStageZeroOnlyWantsPointFilters)
{
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    graphics.Draw();
    graphics.SetTexture(0, nullptr);
    EXPECT_EQ(graphics.sent, Strings()); // nothing at once
    // Min and mag fall to point; mip was 1 already, hence skip 4.
    EXPECT_EQ(graphics.Draw(), Strings({"filter 0 1 1 1 skip 4"}));

    graphics.SetTexture(1, nullptr); // other stages go to the device at once
    EXPECT_EQ(graphics.sent, Strings({"filter 1 1 1 1 skip 0"}));
}

TEST_F(RenderStateCache, APartialFlushSendsTheFiltersOnly)
{
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
    graphics.FlushRenderStates(false);
    // Read straight from the record, since Draw would flush the blending switch as well.
    EXPECT_EQ(graphics.sent, Strings({"filter 0 2 2 1 skip 0"}));
}
