// The renderer's cache of device state: what the drawing code wants and
// what the device was last given, for the render switches, the blend pair
// and the stage-0 filters. -1 stands for "not set": a state nobody set is
// never sent, and after a device reset the applied copy goes back to -1 so
// that every wanted value is sent once more.
#pragma once

#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Graphics {

struct SRenderStateCache
{
    int wantedSwitches[kRenderSwitchCount];
    int appliedSwitches[kRenderSwitchCount];
    int wantedBlend[2]; // source, destination
    int appliedBlend[2];
    int wantedFilters[3]; // min, mag, mip
    int appliedFilters[3];
    // Dirty-rectangle mode keeps blending and the stage-0 filter per quad
    // instead.
    int dirtyBlend[2] = {Blend_One, Blend_One};
    bool dirtyBlending = false;
    bool dirtyLinear = false;
    bool redrawBlending = false, redrawLinear = false;

    SRenderStateCache()
    {
        for (int i = 0; i < kRenderSwitchCount; ++i)
            wantedSwitches[i] = appliedSwitches[i] = -1;
        wantedBlend[0] = wantedBlend[1] = appliedBlend[0] = appliedBlend[1] = -1;
        for (int i = 0; i < 3; ++i)
            wantedFilters[i] = appliedFilters[i] = -1;
    }
};

} // namespace Engine::Graphics
