#include "engine/graphics/PresentPlan.h"

#include <algorithm>
#include <numeric>

namespace Engine::Graphics {

namespace {

// A scale whose whole steps are coarser than this shows the whole picture
// rather than parts grown to its steps.
constexpr int kMaxScaleStep = 64;

bool PlaceFitsWindow(const SPresentRequest& r)
{
    const Geometry::CRect& p = r.place;
    return p.GetWidth() > 0 && p.GetHeight() > 0 && p.left >= 0 && p.top >= 0 && p.right <= r.clientWidth &&
        p.bottom <= r.clientHeight;
}

// The window coordinate of a logical one: v * shown / logical, rounded down
// or (roundUp) up.
int32_t Scale(int32_t v, int32_t shown, int32_t logical, bool roundUp)
{
    const int64_t product = int64_t(v) * shown;
    return int32_t((product + (roundUp ? logical - 1 : 0)) / logical);
}

// Where a rectangle of the picture lands in the window: the window pixels
// whose centres fall inside it, its edges rounded outward (exact on whole
// steps of the scale).
SCellRect ToWindow(const SPresentRequest& r, const SCellRect& picture)
{
    const Geometry::CRect& p = r.place;
    return {p.left + Scale(picture.left, p.GetWidth(), r.width, false),
            p.left + Scale(picture.right, p.GetWidth(), r.width, true),
            p.top + Scale(picture.top, p.GetHeight(), r.height, false),
            p.top + Scale(picture.bottom, p.GetHeight(), r.height, true)};
}

// Each changed rectangle clipped to the picture, or (stepX, stepY: a scale's
// whole steps) grown to whole steps; empty ones left out.
void AddParts(const SPresentRequest& r, int32_t stepX, int32_t stepY, SPresentPlan& plan)
{
    auto down = [](int32_t v, int32_t step) { return std::max(v, 0) / step * step; };
    auto up = [](int32_t v, int32_t step, int32_t limit) { return std::min((v + step - 1) / step * step, limit); };
    for (const SCellRect& c : *r.changed) {
        const SCellRect picture{down(c.left, stepX), up(c.right, stepX, r.width), down(c.top, stepY),
                                up(c.bottom, stepY, r.height)};
        if (picture.left < picture.right && picture.top < picture.bottom)
            plan.parts.push_back({picture, ToWindow(r, picture)});
    }
}

} // namespace

void MakePresentPlan(const SPresentRequest& r, SPresentPlan& plan)
{
    plan.parts.clear();
    plan.place = r.place;
    plan.scaled = r.place.left != 0 || r.place.top != 0 || r.place.right != r.width || r.place.bottom != r.height;
    if (!r.frameReady) {
        plan.show = SPresentPlan::Show_Nothing;
        return;
    }
    // What the window system lost, or a frame shown again: all of it, the
    // black around the picture too.
    if (r.paint || !r.fresh) {
        plan.show = SPresentPlan::Show_Window;
        return;
    }
    // Parts need a back buffer that keeps the rest, changes that are known,
    // and a place that lies in the window.
    if (r.flipped || !r.changed || r.width <= 0 || r.height <= 0 || !PlaceFitsWindow(r)) {
        plan.show = SPresentPlan::Show_Picture;
        return;
    }
    int32_t stepX = 1, stepY = 1;
    if (plan.scaled && r.scaling == EPartScaling::WholeSteps) {
        // The logical pixels of a step land on whole window pixels; the
        // picture's own size is whole steps.
        stepX = r.width / std::gcd(r.width, int32_t(r.place.GetWidth()));
        stepY = r.height / std::gcd(r.height, int32_t(r.place.GetHeight()));
        if (stepX > kMaxScaleStep || stepY > kMaxScaleStep) {
            plan.show = SPresentPlan::Show_Picture;
            return;
        }
    }
    plan.show = SPresentPlan::Show_Parts;
    AddParts(r, stepX, stepY, plan);
}

} // namespace Engine::Graphics
