// The clear colour as every renderer clears with it, whatever float a caller
// stored: packed as the engine colour packs a channel.
#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Engine;
using namespace Engine::Graphics;

TEST(ClearColor, EachChannelIsPackedAsTheEngineColourPacksItNaNAndOutOfRangeLimited)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Times 255.5, truncated: 0.5 gives 127 (rounding to nearest gave 128).
    const struct
    {
        float channel;
        uint32_t byte;
    } cases[] = {{0.0f, 0},    {0.5f, 127}, {0.25f, 63}, {1.0f, 255}, {1.5f, 255}, {-0.25f, 0},
                 {1e30f, 255}, {-1e30f, 0}, {inf, 255},  {-inf, 0},   {nan, 0}};
    Input::CInputState input;
    CGraphics_Null graphics(&input);
    for (const auto& c : cases) {
        graphics.SetClearColor(c.channel, 0.0f, 1.0f);
        EXPECT_EQ(graphics.GetPackedClearColor(), 0xFF0000FFu | c.byte << 16) << c.channel;
        EXPECT_EQ(graphics.GetPackedClearColor(true), 0xFFFF0000u | c.byte) << c.channel;
    }
}

// The quad that stands for a colour clear in dirty-rectangle mode has the
// colour a renderer's own clear has, in the renderer's vertex order.
TEST(ClearColor, TheDirtyRectangleClearDrawsTheColourARendererClearsWith)
{
    Input::CInputState input;
    CGraphics_Null graphics(&input); // takes red in the low byte
    graphics.GetVideoMode().width = 800;
    graphics.GetVideoMode().height = 600;
    graphics.InitDirtyRects();
    graphics.SetClearColor(0.5f, 0.25f, 1.0f);
    EXPECT_EQ(graphics.RedirectDirtyClear(Clear_Color), 0);
    ASSERT_EQ(graphics.GetCurrentSprites()->GetQuadCount(), 1u);
    for (const SSpriteVertex& v : graphics.GetCurrentSprites()->GetQuads()[0].vertices)
        EXPECT_EQ(v.color, 0xFFFF3F7Fu);
    graphics.DoneDirtyRects();
}
