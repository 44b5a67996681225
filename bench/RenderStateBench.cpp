// The render-state cache against sending every state on every draw: a frame
// of sprite batches sets the same switches, blend pair and filters again and
// again, and only changes may reach the device. Both runs use the renderer
// without a device, so the figures are the bookkeeping alone.
#include "engine/graphics/Graphics_Null.h"
#include "engine/input/InputState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Engine::Graphics;

namespace {

double Minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Counts the calls that would reach a device.
class CCountingGraphics : public CGraphics_Null
{
public:
    using CGraphics_Null::CGraphics_Null;
    void gSwitch(int, bool) override { ++deviceCalls; }
    void SetDeviceBlendFunc(int, int, int) override { ++deviceCalls; }
    void SetTextureFilter(int, int, int, int, int) override { ++deviceCalls; }
    int64_t deviceCalls = 0;
};

void SetSpriteStates(CGraphics& graphics)
{
    graphics.Enable(Switch_AlphaBlend);
    graphics.Disable(Switch_DepthTest);
    graphics.Disable(Switch_Lighting);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetTextureFilterCached(0, Filter_Linear, Filter_Linear);
}

// Baseline: what a renderer without the cache does on each draw.
void BM_SendEveryStatePerDraw(benchmark::State& state)
{
    Engine::Input::CInputState input;
    CCountingGraphics graphics(&input);
    for (auto _ : state) {
        SetSpriteStates(graphics);
        graphics.ResetAppliedStates();
        graphics.FlushRenderStates(true);
    }
    state.counters["device calls per draw"] = double(graphics.deviceCalls) / double(state.iterations());
}
BENCHMARK(BM_SendEveryStatePerDraw)->ComputeStatistics("min", Minimum);

void BM_CachedStatesPerDraw(benchmark::State& state)
{
    Engine::Input::CInputState input;
    CCountingGraphics graphics(&input);
    SetSpriteStates(graphics);
    graphics.FlushRenderStates(true);
    graphics.deviceCalls = 0;
    for (auto _ : state) {
        SetSpriteStates(graphics);
        graphics.FlushRenderStates(true);
    }
    state.counters["device calls per draw"] = double(graphics.deviceCalls) / double(state.iterations());
}
BENCHMARK(BM_CachedStatesPerDraw)->ComputeStatistics("min", Minimum);

} // namespace
