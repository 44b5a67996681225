// Where the hint bubble goes: which way it opens and the point its pointer
// rests on, for the screen points a hint refers to, and the rectangle the
// dialog then takes. Plain geometry, shared by the bubble and the content
// lint (which checks every placement the demo boards allow).
#pragma once

#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Game {

struct SHintAim
{
    Engine::Geometry::CPoint point; // the pointer's tip
    bool flipX = false; // opens to the left of the point
    bool flipY = false; // opens below the point
};

// The bubble opens towards the larger part of the screen from the middle
// of the points (for a single point: from it), and its pointer rests on the
// point farthest that way (the first of those that tie): its body starts a
// pointer's length past that point, so that it leaves the cells of all the
// points in sight, both stones of a swap whichever way it opens.
inline SHintAim AimHintBubble(const std::vector<Engine::Geometry::CPoint>& targets, int32_t screenWidth,
                              int32_t screenHeight)
{
    SHintAim aim;
    if (targets.empty())
        return aim;
    int64_t top = targets.front().y, bottom = top;
    for (const Engine::Geometry::CPoint& p : targets) {
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    aim.flipY = (top + bottom) / 2 < screenHeight / 2;
    aim.point = targets.front();
    for (const Engine::Geometry::CPoint& p : targets)
        if (aim.flipY ? p.y > aim.point.y : p.y < aim.point.y)
            aim.point = p;
    aim.flipX = aim.point.x > screenWidth / 2;
    return aim;
}

// The dialog's rectangle once placed: original is its rectangle as built
// from the place document (an offset from the point), current the one it
// has now (fitted to its text, same top-left corner). Unflipped, its left
// edge is original.left past the point and its bottom edge original.bottom
// below it, the text growing upwards; flipped horizontally its right edge
// is original.left before the point; flipped vertically its top edge is
// original.bottom below the point.
inline Engine::Geometry::CRect PlacedHintRect(const Engine::Geometry::CRect& original,
                                              const Engine::Geometry::CRect& current, const SHintAim& aim)
{
    int32_t x = aim.point.x, y = aim.point.y;
    y += original.GetHeight() - current.GetHeight();
    if (aim.flipX)
        x -= current.GetWidth() + 2 * original.left;
    if (aim.flipY)
        y -= original.top - current.bottom;
    return Engine::Geometry::CRect(current.left + x, current.top + y, current.right + x, current.bottom + y);
}

// A bubble opening downwards has its pointer on top: its text and button
// sit this much lower inside it.
constexpr int32_t kHintChildDrop = 20;

} // namespace Game
