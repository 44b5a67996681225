// The fill counter: what every draw call that reaches a device costs in
// pixels. For each draw it adds the screen pixels its primitives cover,
// and of those how many are blended with what lies below and how many are
// sampled with a linear filter, to the layer being drawn (named by the
// innermost CFillLayerScope, "other" outside every scope). The timing
// report of the autotest takes the figures frame by frame.
//
// Off by default: a draw then costs one relaxed load of a flag. Main
// thread only, like all drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Graphics::FillCounter {

struct SFillFigures
{
    uint64_t draws = 0;
    uint64_t pixels = 0; // covered on the screen, overlaps counted again
    uint64_t blended = 0; // of those, with blending on
    uint64_t filtered = 0; // of those, textured with a linear filter

    SFillFigures& operator+=(const SFillFigures& other);
};

struct SFillLayer
{
    std::string name;
    SFillFigures figures;
};

namespace Detail {
extern std::atomic<bool> g_enabled;
}

inline bool IsEnabled()
{
    return Detail::g_enabled.load(std::memory_order_relaxed);
}
// Switching on starts a new frame with nothing counted.
void SetEnabled(bool enabled);

// One draw call of the current layer.
void AddDraw(uint64_t pixels, bool blended, bool filtered);
// The figures since the last call, by layer in the order the layers were
// first drawn to; the counting starts again from nothing.
std::vector<SFillLayer> TakeFrame();

// The innermost scope's name; null outside every scope.
const char* GetCurrentLayer();

// Names the layer that the draws inside the scope belong to. Scopes nest:
// the innermost names the layer. The name must outlive the frame, not only
// the scope: a renderer that redraws only what changed keeps the name with
// every quad it buffers and counts the quad when it draws it, at the end of
// the scene (a string literal does).
class CFillLayerScope
{
public:
    explicit CFillLayerScope(const char* name);
    ~CFillLayerScope();
    CFillLayerScope(const CFillLayerScope&) = delete;
    CFillLayerScope& operator=(const CFillLayerScope&) = delete;

private:
    const char* m_previous;
};

// Where a draw call's vertices and indices are: positions are the first
// two floats of each vertex, in screen pixels (the 2-D path's vertices).
struct SFillPrimitives
{
    int type = 0; // EPrimitiveType
    const uint8_t* vertices = nullptr;
    int stride = 0;
    int64_t vertexCount = 0;
    const uint8_t* indices = nullptr; // null: the vertices in order
    int indexSize = 2; // 2 or 4 bytes
    int64_t indexCount = 0;
    int start = 0; // first primitive
    int count = 0; // primitives
};

// The pixels the primitives cover inside the screen of width x height:
// the area of each triangle or quad clipped to the screen, a pixel per
// point and per pixel of line length. Primitives that reach past the
// vertices or indices count nothing.
double CoveredPixels(const SFillPrimitives& primitives, float width, float height);
// The same inside [left, right) x [top, bottom).
double CoveredPixels(const SFillPrimitives& primitives, float left, float top, float right, float bottom);

} // namespace Engine::Graphics::FillCounter
