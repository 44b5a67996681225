// How the sprite queue draws less without changing a pixel: a quad whose
// texels and colours are all opaque needs no blending, one whose texels or
// colours are all transparent adds nothing and is left out, and a large
// quad drawn texel for pixel is cut along a 64-pixel grid so that each cell
// is judged on its own. A filtered quad that samples texel centres one to
// one is drawn with point filtering, which reads the same texels. Not for
// use outside engine/graphics; the dirty-rectangle path keeps its quads as
// they are.
#pragma once

#include "engine/graphics/GraphicsTypes.h"

#include <vector>

namespace Engine::Graphics {

class CGraphics;
class CTexture;

namespace Detail {

// The blending a run's quads are drawn with (the renderer's wanted state
// once the run's flags are applied).
struct SRunBlend
{
    bool blending = false;
    int source = 0, destination = 0;
};

// The state bits' blending applied to a state: what ApplySpriteStates
// leaves the renderer wanting.
SRunBlend BlendAfterFlags(int flags, SRunBlend current);
// What the renderer wants now.
SRunBlend WantedBlend(const CGraphics& graphics);

// A stretch of prepared quads drawn with one device state.
struct SCellGroup
{
    int run = 0; // index of the run the quads belong to
    int first = 0, quads = 0; // in the prepared quads
    bool opaque = false; // drawn with blending off
};

// The quads of one draw, ready for the buffer.
struct SPreparedQuads
{
    std::vector<SSpriteVertex> vertices; // four a quad
    std::vector<SCellGroup> groups;

    int GetQuadCount() const { return int(vertices.size() / 4); }
    void Clear()
    {
        vertices.clear();
        groups.clear();
    }
};

// Where the quad's vertices stand in the engine's pixels: the renderer's
// buffer offset taken off.
struct SPixelOffset
{
    float x = 0, y = 0;
};

// Appends what is to be drawn of a built quad of the run: its opaque parts
// (drawn without blending) first, then the rest as the run draws it; its
// transparent parts are left out. texture: null for an untextured quad.
void PrepareQuad(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SRunBlend& blend,
                 const SPixelOffset& offset, int run, SPreparedQuads& out);

// True when PrepareQuad would leave the whole quad out: its colours or all
// the texels it reads are transparent, under a blending they add nothing in.
bool AddsNothing(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SRunBlend& blend,
                 const SPixelOffset& offset);

// True when a built quad samples its texture texel for pixel at the
// texels' centres: unrotated, unscaled against the texels the device
// holds, and on whole pixels. Point and linear filtering then read the
// same texels.
bool SamplesTexelCentres(const SSpriteVertex quad[4], const CTexture* texture, const SPixelOffset& offset);

// True when the built quad covers every pixel of [left, right) x [top,
// bottom) (the engine's pixels) with texels its texture's opacity map knows
// to be opaque, in opaque colours: drawn unblended or with source-alpha
// blending it hides whatever lies under the area.
bool CoversOpaque(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SPixelOffset& offset,
                  double left, double top, double right, double bottom);

} // namespace Detail
} // namespace Engine::Graphics
