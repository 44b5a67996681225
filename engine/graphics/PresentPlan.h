// What a present shows, decided in one place for every renderer: nothing,
// the whole window (the picture and the black around it), the whole
// picture, or the parts of it that changed, each with the window rectangle
// it lands on. The renderers only carry the plan out, each in its own way.
//
// The window system's request to be painted again (another window covered
// the game's and went, a switcher's list was drawn over it) is the one
// thing here that comes from outside the frame: it asks for the whole
// window, the black beside the picture too, and is answered by the next
// present, whatever made it (the request itself presents at once: a frame
// may never follow, as when the focus goes at full screen).
#pragma once

#include "engine/graphics/DirtyRects.h"
#include "engine/reflection/Rect.h"

#include <vector>

namespace Engine::Graphics {

// How a part of a picture shown scaled reaches its place in the window.
enum class EPartScaling
{
    // The window pixels whose centres fall inside the part: its edges
    // rounded outward. For a back buffer that holds the picture drawn at its
    // place (OpenGL), and for a window that maps every pixel of a frame
    // buffer itself (the software renderer, which reads the part's picture
    // rectangle only).
    Outward,
    // The present samples the part out of the picture at its logical size
    // into its place (Direct3D 8): the part grows to whole steps of the
    // scale, so that it lands on whole window pixels and shows there exactly
    // what the whole picture scaled shows; where a step would be coarser
    // than 64 logical pixels (an odd window size) the whole picture is
    // shown instead.
    WholeSteps,
};

struct SPresentRequest
{
    bool frameReady = false; // a frame was finished since the last mode change or reset
    bool fresh = false; // drawn since the last present
    bool paint = false; // the window asked to be painted again, and was not since
    // A present flips the back buffer away (a swap) instead of keeping it:
    // a fresh frame can only be shown whole.
    bool flipped = false;
    const std::vector<SCellRect>* changed = nullptr; // of the logical picture; null: not known
    int width = 0, height = 0; // the logical picture
    Geometry::CRect place; // where it shows in the window's client area
    int clientWidth = 0, clientHeight = 0;
    EPartScaling scaling = EPartScaling::Outward;
};

struct SPresentPart
{
    SCellRect picture; // of the logical picture, grown to whole steps where the scaling asks
    SCellRect window; // where it lands in the client area
};

struct SPresentPlan
{
    enum EShow
    {
        Show_Nothing, // no frame to show (none drawn since the last mode change)
        Show_Window, // the whole window: the picture and the black around it
        Show_Picture, // the whole picture (a renderer may show more)
        Show_Parts, // the parts, possibly none
    };
    EShow show = Show_Nothing;
    // Where the picture shows in the window's client area (the request's
    // place), and whether that is not the picture's own rectangle at the
    // window's corner: a present then scales the picture into it.
    Geometry::CRect place;
    bool scaled = false;
    std::vector<SPresentPart> parts;
};

// The plan for a present. Fills plan, whose part list keeps its storage.
void MakePresentPlan(const SPresentRequest& request, SPresentPlan& plan);

} // namespace Engine::Graphics
