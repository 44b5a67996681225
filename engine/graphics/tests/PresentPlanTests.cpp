/*
 * Runs one table of present requests through MakePresentPlan and compares each plan, written out
 * as text, with the expected string. The rows go from requests that show nothing or everything to
 * those that present only changed parts, first at the picture's own size and then scaled. One plan
 * object serves the whole table, so the order of rows also shows that nothing is carried over.
 */
#include "engine/graphics/PresentPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine::Graphics;
using Engine::Geometry::CRect;

namespace {

// Prints left, top, right, bottom, although the struct is filled as left, right, top, bottom: {64,
// 192, 96, 192} reads "64 96 192 192".
std::string Text(const SCellRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
        std::to_string(r.bottom);
}

// The plan as text: what it shows, then each part "(picture) -> (window)".
std::string Text(const SPresentPlan& plan)
{
    // Indexed by plan.show, so the names must stay in the order of the enum's values.
    static const char* const kShows[] = {"nothing", "window", "picture", "parts"};
    std::string text = kShows[plan.show];
    for (const SPresentPart& part : plan.parts)
        text += " (" + Text(part.picture) + ") -> (" + Text(part.window) + ")";
    return text;
}

} // namespace

// Every way a present goes, for an 800 x 600 picture: at its own size, in a
// 1920 x 1080 letterbox (scale 1.8: steps of 5 logical pixels), and in a
// 1024 x 768 full screen (scale 1.28: steps of 25).
TEST(PresentPlan, ShowsWhatTheRequestAsksAndScalesThePartsAsTheRendererShowsThem)
{
    const CRect own(0, 0, 800, 600), letterbox(240, 0, 1680, 1080), full(0, 0, 1024, 768);
    const std::vector<SCellRect> cell{{64, 192, 96, 192}}; // left, right, top, bottom
    // A sprite's cell ending on a cell corner: scaled by 1.28 its right and
    // bottom edges fall at 245.76 and 122.88, inside the window's pixels 245
    // and 122, whose centres lie in the rectangle.
    const std::vector<SCellRect> corner{{128, 192, 48, 96}};
    // The first two hang over opposite corners and are cut to 0..64 x 0..48 and 768..800 x
    // 576..600; the third has no width and must vanish.
    const std::vector<SCellRect> edges{{-64, 64, -48, 48}, {768, 832, 576, 624}, {64, 64, 0, 48}};
    const std::vector<SCellRect> none;
    const struct
    {
        const char* what;
        // A missing frame outranks a paint request, as the first row sets both. A paint request or
        // a frame that is not fresh takes the window, and a flip takes the picture.
        bool frameReady, fresh, paint, flipped;
        const std::vector<SCellRect>* changed;
        CRect place;
        int clientWidth, clientHeight;
        // Outward rounds the scaled edges: 240 + 64 x 1.8 = 355.2 becomes 355, and 240 + 192 x 1.8
        // = 585.6 becomes 586. WholeSteps first widens the part to multiples of the step, 64..192
        // to 60..195, whose edges then scale to the whole pixels 348 and 591.
        EPartScaling scaling;
        const char* plan;
    } cases[] = {
        {"no frame since the mode changed", false, true, true, false, &cell, own, 800, 600, EPartScaling::Outward,
         "nothing"},
        {"a paint request", true, true, true, false, &cell, letterbox, 1920, 1080, EPartScaling::WholeSteps, "window"},
        {"the last frame again", true, false, false, false, &cell, own, 800, 600, EPartScaling::Outward, "window"},
        {"a swap", true, true, false, true, &cell, own, 800, 600, EPartScaling::Outward, "picture"},
        {"changes not known", true, true, false, false, nullptr, own, 800, 600, EPartScaling::Outward, "picture"},
        {"a place beyond the window", true, true, false, false, &cell, full, 800, 600, EPartScaling::Outward,
         "picture"},
        {"nothing changed", true, true, false, false, &none, own, 800, 600, EPartScaling::Outward, "parts"},
        {"at its own size", true, true, false, false, &cell, own, 800, 600, EPartScaling::WholeSteps,
         "parts (64 96 192 192) -> (64 96 192 192)"},
        {"edges clipped to the picture, empty ones left out", true, true, false, false, &edges, own, 800, 600,
         EPartScaling::Outward, "parts (0 0 64 48) -> (0 0 64 48) (768 576 800 600) -> (768 576 800 600)"},
        {"scaled, rounded outward", true, true, false, false, &cell, letterbox, 1920, 1080, EPartScaling::Outward,
         "parts (64 96 192 192) -> (355 172 586 346)"},
        {"scaled, on a cell corner", true, true, false, false, &corner, full, 1024, 768, EPartScaling::Outward,
         "parts (128 48 192 96) -> (163 61 246 123)"},
        {"scaled, grown to whole steps", true, true, false, false, &cell, letterbox, 1920, 1080,
         EPartScaling::WholeSteps, "parts (60 95 195 195) -> (348 171 591 351)"},
        {"steps of 25 pixels", true, true, false, false, &cell, full, 1024, 768, EPartScaling::WholeSteps,
         "parts (50 75 200 200) -> (64 96 256 256)"},
        {"steps coarser than 64 pixels", true, true, false, false, &cell, CRect(0, 0, 801, 600), 801, 600,
         EPartScaling::WholeSteps, "picture"},
    };
    // Reused on purpose: a part left from one row would show up in the text of the next.
    SPresentPlan plan;
    for (const auto& c : cases) {
        SPresentRequest request;
        request.frameReady = c.frameReady;
        request.fresh = c.fresh;
        request.paint = c.paint;
        request.flipped = c.flipped;
        // Null means the changes are unknown and the picture is shown; an empty list means nothing
        // changed and gives "parts" with none listed.
        request.changed = c.changed;
        request.width = 800;
        request.height = 600;
        request.place = c.place;
        request.clientWidth = c.clientWidth;
        request.clientHeight = c.clientHeight;
        request.scaling = c.scaling;
        MakePresentPlan(request, plan);
        EXPECT_EQ(Text(plan), c.plan) << c.what;
        // The top edge is not compared because it is 0 in every row's place.
        EXPECT_EQ(plan.scaled, c.place.left != 0 || c.place.right != 800 || c.place.bottom != 600) << c.what;
    }
}
