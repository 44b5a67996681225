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

void AddOutwardParts(const SPresentRequest& r, SPresentPlan& plan)
{
    const Geometry::CRect& p = r.place;
    const int32_t shownWidth = p.GetWidth(), shownHeight = p.GetHeight();
    for (const SCellRect& c : *r.changed) {
        const SCellRect picture{std::max(c.left, 0), std::min(c.right, int32_t(r.width)), std::max(c.top, 0),
                                std::min(c.bottom, int32_t(r.height))};
        if (picture.left >= picture.right || picture.top >= picture.bottom)
            continue;
        const SCellRect window{p.left + Scale(picture.left, shownWidth, r.width, false),
                               p.left + Scale(picture.right, shownWidth, r.width, true),
                               p.top + Scale(picture.top, shownHeight, r.height, false),
                               p.top + Scale(picture.bottom, shownHeight, r.height, true)};
        plan.parts.push_back({picture, window});
    }
}

// False when a step would be coarser than kMaxScaleStep.
bool AddStepParts(const SPresentRequest& r, SPresentPlan& plan)
{
    const Geometry::CRect& p = r.place;
    const int32_t shownWidth = p.GetWidth(), shownHeight = p.GetHeight();
    // The logical pixels of a step land on whole window pixels; the
    // picture's own size is whole steps.
    const int32_t stepX = r.width / std::gcd(r.width, shownWidth);
    const int32_t stepY = r.height / std::gcd(r.height, shownHeight);
    if (stepX > kMaxScaleStep || stepY > kMaxScaleStep)
        return false;
    auto down = [](int32_t v, int32_t step) { return std::max(v, 0) / step * step; };
    auto up = [](int32_t v, int32_t step, int32_t limit) { return std::min((v + step - 1) / step * step, limit); };
    for (const SCellRect& c : *r.changed) {
        const SCellRect picture{down(c.left, stepX), up(c.right, stepX, r.width), down(c.top, stepY),
                                up(c.bottom, stepY, r.height)};
        if (picture.left >= picture.right || picture.top >= picture.bottom)
            continue;
        // On whole steps the scaled edges are exact.
        const SCellRect window{p.left + Scale(picture.left, shownWidth, r.width, false),
                               p.left + Scale(picture.right, shownWidth, r.width, false),
                               p.top + Scale(picture.top, shownHeight, r.height, false),
                               p.top + Scale(picture.bottom, shownHeight, r.height, false)};
        plan.parts.push_back({picture, window});
    }
    return true;
}

} // namespace

void MakePresentPlan(const SPresentRequest& r, SPresentPlan& plan)
{
    plan.parts.clear();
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
    plan.show = SPresentPlan::Show_Parts;
    if (!plan.scaled || r.scaling == EPartScaling::Outward)
        AddOutwardParts(r, plan);
    else if (!AddStepParts(r, plan))
        plan.show = SPresentPlan::Show_Picture;
}

} // namespace Engine::Graphics
