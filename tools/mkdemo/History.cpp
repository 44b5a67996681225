// The story map screen's pictures: one illustration per story page, the
// parchment map of the valley with its level points and routes, the
// magnifier and the pager.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/DialogPaint.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/Motifs.h"

#include <cmath>
#include <memory>

namespace Demo {

namespace {

using Engine::kPi;
using namespace Layout;

// The route between two level points: a gentle S-curve.
void RoutePoint(int k, double t, double& x, double& y)
{
    // Reads points k and k + 1, so k runs from 0 to 5 for the seven map points, and the two must
    // not coincide, as their distance is a divisor below.
    const double x0 = kMapPoints[k][0], y0 = kMapPoints[k][1];
    const double x1 = kMapPoints[k + 1][0], y1 = kMapPoints[k + 1][1];
    // The sine is zero at both ends and peaks at 40 pixels halfway, so a leg meets its two points
    // exactly. Even and odd legs bow to opposite sides, which makes the whole trail wave.
    const double bend = (k % 2 == 0 ? 1 : -1) * 40 * std::sin(t * kPi);
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // Steps along the straight line, then sideways along its unit normal. For k = 0, from (150,
    // 580) to (340, 470), the length is about 219.5; at t = 0.5 the middle (245, 525) moves by 40
    // pixels to about (265, 560).
    x = x0 + dx * t - dy / len * bend;
    y = y0 + dy * t + dx / len * bend;
}

// A small figure of the explorer with her hat, in silhouette.
void Explorer(CCanvas& canvas, double x, double ground, double size, const SColor& color)
{
    cairo_t* cr = canvas.cr();
    // The figure is laid out in hundredths of its size and measured up from the ground line, so
    // the feet stay on the ground at any size.
    const double s = size / 100;
    cairo_arc(cr, x, ground - 88 * s, 9 * s, 0, 2 * kPi);
    cairo_rectangle(cr, x - 16 * s, ground - 98 * s, 32 * s, 4 * s);
    cairo_move_to(cr, x - 12 * s, ground - 76 * s);
    cairo_line_to(cr, x + 12 * s, ground - 76 * s);
    cairo_line_to(cr, x + 10 * s, ground - 40 * s);
    cairo_line_to(cr, x + 14 * s, ground);
    cairo_line_to(cr, x + 5 * s, ground);
    cairo_line_to(cr, x, ground - 36 * s);
    cairo_line_to(cr, x - 5 * s, ground);
    cairo_line_to(cr, x - 14 * s, ground);
    cairo_line_to(cr, x - 10 * s, ground - 40 * s);
    cairo_close_path(cr);
    canvas.SetColor(color);
    // Head, hat brim and body are separate subpaths of one path, filled once in a single colour.
    cairo_fill(cr);
}

} // namespace

// Paints back to front: sky, hills, the level's own scenery, ground and leaves, explorers, relic,
// then the finish and the frame. The level must be 0 to 6, as it indexes the colour tables, and
// the page counts from 0.
void PaintStory(CCanvas& canvas, int level, int page)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    static const uint32_t tops[7] = {0x2A7A80, 0x1F5E78, 0x5A6E4A, 0x5E4A6E, 0x6A7A9A, 0x2A2A3A, 0x4A1E1E};
    static const uint32_t bottoms[7] = {0xE0A070, 0x7AB0C0, 0xC0A070, 0xC07A5A, 0xD0C0B0, 0x5A4A40, 0xE07A3A};
    cairo_rectangle(cr, 0, 0, w, h);
    canvas.FillVertical(Hex(tops[level]), Hex(bottoms[level]), 0, h * 0.75);
    // Seeded by level and page alone: level 2, page 1 gives 22. Hills, scenery and leaves draw
    // from this one generator in turn, so a draw added early on changes what is painted after it.
    CRandom random(uint32_t(level * 10 + page + 1));
    // Distant hills.
    cairo_move_to(cr, 0, h);
    // The ridge lies around 55% of the height, with a wave of 40 pixels and up to 12 more of
    // jitter. Level and page shift the wave's phase. A width of 680 is a multiple of the step, so
    // the last point falls on the right edge.
    for (double x = 0; x <= w; x += 20)
        cairo_line_to(cr, x, h * 0.55 - 40 * std::sin(x * 0.01 + level + page) - random.Range(0, 12));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    canvas.SetColor(Mix(Hex(tops[level]), Hex(0x10201A), 0.55));
    cairo_fill(cr);
    const double ground = h * 0.82;
    // Scenery comes before the ground strip, which then covers whatever reaches below the ground
    // line.
    switch (level) {
    case 0: { // the river through the jungle
        cairo_move_to(cr, 0, h * 0.7);
        cairo_curve_to(cr, w * 0.3, h * 0.62, w * 0.6, h * 0.85, w, h * 0.72);
        cairo_line_to(cr, w, h * 0.86);
        cairo_curve_to(cr, w * 0.6, h, w * 0.3, h * 0.76, 0, h * 0.84);
        cairo_close_path(cr);
        canvas.FillVertical(Hex(0x5AC0D0), Hex(0x1A5A70), h * 0.62, h);
        break;
    }
    case 1: // the waterfall
        cairo_rectangle(cr, w * 0.42, h * 0.15, w * 0.16, h * 0.7);
        canvas.FillVertical(Hex(0xE0F8FF, 0.9), Hex(0x7AC0E0, 0.8), h * 0.15, h * 0.85);
        for (int i = 0; i < 20; ++i) {
            cairo_arc(cr, w * 0.5 + random.Range(-70, 70), h * 0.85 + random.Range(-10, 10), random.Range(8, 20), 0,
                      2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
            cairo_fill(cr);
        }
        break;
    case 2: // half-buried ruins
    case 3: // the old city's gates
        for (int i = 0; i < 4; ++i) {
            // The arches start near x = 60, 220, 380 and 540, and the last ends at about 640 of
            // the 680 pixels.
            const double aw = 90, ax = 60 + i * 160 + random.Range(-10, 10);
            // With no shift the foot is at 0.3 + 0.52 = 0.82 of the height, just the ground line.
            // A shift of up to 30 pixels sinks it below, where the ground strip hides it.
            Draw::ArchPath(cr, ax, h * 0.3 + random.Range(0, 30), aw, h * 0.52, 18);
            canvas.FillVertical(Hex(0xB09870), Hex(0x6A5A40), h * 0.3, ground);
            if (level == 3) {
                for (int b = 1; b < 5; ++b) {
                    // Four bars in the opening: 90 wide less 18 on each side leaves 54, and a
                    // fifth of that is the step of 10.8.
                    cairo_rectangle(cr, ax + 18 + b * 10.8, h * 0.45, 3, h * 0.37);
                    canvas.SetColor(Hex(0x3A3A40));
                    cairo_fill(cr);
                }
            }
        }
        break;
    case 4: // boulders on the mountain path
        for (int i = 0; i < 5; ++i) {
            const double bx = random.Range(50, w - 50), r = random.Range(18, 40);
            // The centre is one radius above the ground, so a boulder of any size rests on it.
            cairo_arc(cr, bx, ground - r, r, 0, 2 * kPi);
            canvas.FillRadial(Hex(0xB0A898), Hex(0x4A4038), bx - r / 3, ground - r * 1.3, r * 1.6);
        }
        break;
    case 5: // the cave door
        cairo_rectangle(cr, w * 0.35, h * 0.25, w * 0.3, h * 0.57);
        Motifs::StoneFill(canvas, 55, Hex(0x6A5A48), w * 0.35, h * 0.25, w * 0.3, h * 0.57);
        cairo_arc(cr, w * 0.5, h * 0.5, 28, 0, 2 * kPi);
        canvas.FillRadial(Palette::kPaleGold, Palette::kOchre, w * 0.5 - 8, h * 0.5 - 8, 40);
        break;
    // Among the seven levels this is reached by level 6 alone.
    default: // the hall of fire
        for (int i = 0; i < 6; ++i)
            Draw::Glow(canvas, 60 + i * 115, ground - 20, 70, Hex(0xFF8020, 0.6));
        break;
    }
    // Ground and foliage.
    cairo_rectangle(cr, 0, ground, w, h - ground);
    canvas.FillVertical(Hex(0x2E4A22), Hex(0x0E1A0A), ground, h);
    // Leaves alternate between the two sides, the right-hand ones turned by half a circle. Their
    // anchors keep within 120 pixels of the edges and leave the middle free for the scene.
    for (int i = 0; i < 26; ++i) {
        const bool left = i % 2 == 0;
        Draw::LeafPath(cr, left ? random.Range(-30, 120) : random.Range(w - 120, w + 30), random.Range(-20, h),
                       random.Range(70, 130), random.Range(14, 24), (left ? 0 : kPi) + random.Range(-0.8, 0.8));
        canvas.SetColor(Mix(Palette::kLeaf, Hex(0x04100A), random.Range(0.3, 0.8)));
        cairo_fill(cr);
    }
    // The explorers, and on the last page of a level the relic they seek.
    Explorer(canvas, w * (0.25 + 0.12 * page), ground + 4, 90, Hex(0x1A120C));
    Explorer(canvas, w * (0.31 + 0.12 * page), ground + 4, 70, Hex(0x1A120C));
    // Pages after the first show the level's relic; the glow is laid before it so that it shines
    // from behind.
    if (page > 0)
        Draw::Glow(canvas, w * 0.78, h * 0.3, 60, Hex(0xFFE0A0, 0.6));
    if (page > 0)
        Motifs::Relic(canvas, level, w * 0.78, h * 0.3, 56);
    canvas.Vignette(0.5);
    canvas.Grain(uint32_t(level * 7 + page), 0.04);
    // A gold frame.
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_set_line_width(cr, 4);
    canvas.SetColor(Palette::kGold);
    cairo_stroke(cr);
    cairo_rectangle(cr, 7, 7, w - 14, h - 14);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
}

namespace {

// Apart from the parchment and the border, positions are fixed in the sprite's own 1200x720
// pixels, the same as those of kMapPoints. The map is displayed at 600x360, so lines appear at
// half the width given here.
void PaintMap(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    // Parchment.
    canvas.RoundRect(0, 0, w, h, 24);
    canvas.FillRadial(Hex(0xF2DEB0), Hex(0xB8905A), w * 0.45, h * 0.45, w * 0.7);
    canvas.Grain(303, 0.12);
    CRandom random(301);
    // The river.
    cairo_move_to(cr, 0, 640);
    cairo_curve_to(cr, 260, 520, 420, 700, 600, 600);
    // The control points around the join at (600, 600), namely (420, 700) and (780, 500), lie on
    // one line through it, so the river has no kink there. Move them together.
    cairo_curve_to(cr, 780, 500, 760, 330, 1000, 300);
    cairo_curve_to(cr, 1100, 290, 1150, 200, 1200, 120);
    cairo_set_line_width(cr, 18);
    canvas.SetColor(Hex(0x5A9AB0, 0.7));
    // Keeps the path, so that the narrower, lighter stream can run down the middle of the same
    // curve.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 8);
    canvas.SetColor(Hex(0x9AD0E0, 0.6));
    cairo_stroke(cr);
    // Mountains in ink.
    for (int i = 0; i < 14; ++i) {
        const double mx = random.Range(560, 1160), my = random.Range(60, 260), s = random.Range(30, 60);
        // The outline is left open: the fill closes it by itself, while the stroke inks only the
        // two slopes and no base line.
        cairo_move_to(cr, mx - s, my + s * 0.7);
        cairo_line_to(cr, mx, my - s * 0.5);
        cairo_line_to(cr, mx + s, my + s * 0.7);
        canvas.SetColor(Hex(0x8A6A40, 0.5));
        cairo_fill_preserve(cr);
        canvas.SetColor(Hex(0x4A3420, 0.8));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    // Jungle trees as little ink clouds.
    for (int i = 0; i < 120; ++i) {
        const double tx = random.Range(30, 700), ty = random.Range(300, 700), r = random.Range(10, 18);
        cairo_arc(cr, tx, ty, r, 0, 2 * kPi);
        canvas.SetColor(Hex(0x4E7A3A, 0.45));
        cairo_fill_preserve(cr);
        canvas.SetColor(Hex(0x2A4420, 0.6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // A compass rose and the title.
    const double cx = 1080, cy = 600;
    for (int i = 0; i < 8; ++i) {
        // Long and short needles alternate every 45 degrees. Each is a thin sliver on one side of
        // its axis, from the centre over a point 14 pixels out to the tip.
        const double a = i * kPi / 4, r = i % 2 ? 30 : 56;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a - 0.15) * 14, cy + std::sin(a - 0.15) * 14);
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        cairo_close_path(cr);
        canvas.SetColor(Hex(0x6A4A28, 0.85));
        cairo_fill(cr);
    }
    Draw::Title(canvas, "The Valley of the Seven Relics", 400, 76, 34);
    canvas.Vignette(0.3);
    // A dark brown border.
    canvas.RoundRect(6, 6, w - 12, h - 12, 22);
    cairo_set_line_width(cr, 6);
    canvas.SetColor(Hex(0x5C3A1E, 0.8));
    cairo_stroke(cr);
}

void PaintPoint(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    const double c = kPointSize / 2.0;
    // The glow's radius is half the sprite, so it ends at the sprite's edges; the red ball takes
    // half of that radius.
    Draw::Glow(canvas, c, c, c, Hex(0xFFE070, 0.6));
    cairo_arc(cr, c, c, c * 0.5, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xFF8A70), Hex(0x9A1A10), c - 5, c - 5, c * 0.7, true);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kGold);
    cairo_stroke(cr);
}

void PaintLens(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    // The glass is centred at (66, 66), not in the middle of the 200-pixel sprite, so the sprite
    // has to be placed by this centre.
    const double c = kLensRadius;
    // The handle, to the right and a little down: the glass sits on a level
    // point, and a handle hanging lower would lie over the story text below
    // the map.
    const double slope = std::tan(kLensHandleAngle);
    cairo_move_to(cr, c + c * std::cos(kLensHandleAngle), c + c * std::sin(kLensHandleAngle));
    // The handle ends at x = 188, where its height is 66 + 122 * tan(0.35), about 110. The 12
    // pixels left over hold the round cap, which reaches 9 pixels past the end.
    cairo_line_to(cr, kLensSprite - 12, c + (kLensSprite - 12 - c) * slope);
    cairo_set_line_width(cr, 18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    canvas.SetColor(Hex(0x3A2412));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 12);
    canvas.SetColor(Hex(0x7A4A24));
    cairo_stroke(cr);
    // The ring, with a glint on the glass.
    cairo_arc(cr, c, c, c - 4, 0, 2 * kPi);
    cairo_set_line_width(cr, 7);
    canvas.SetColor(Palette::kGold);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, c - 10, kPi * 1.1, kPi * 1.45);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
}

} // namespace

void BuildHistory(CContent& content)
{
    // The sheet collects every picture of this screen, and Finish comes after the last one is
    // added.
    CSpriteSheet sheet(content, "spr/history.spr");
    std::vector<Engine::Resources::CBitmapIO::CImage> frames;
    const std::vector<std::vector<int>> pages = StoryPages();
    // All pages go into one run of frames, level by level. A page's frame is the number of pages
    // in the earlier levels plus its own index: after levels of 2 and 3 pages, the third level
    // starts at frame 5.
    for (int level = 0; level < kLevelCount; ++level)
        for (size_t page = 0; page < pages[size_t(level)].size(); ++page) {
            CCanvas story(kStoryFrame.w, kStoryFrame.h);
            PaintStory(story, level, int(page));
            frames.push_back(story.ToImage());
        }
    sheet.Add("frames", std::move(frames));

    CCanvas map(kMapW, kMapH);
    PaintMap(map);
    sheet.Add("map", map);
    CCanvas point(kPointSize, kPointSize);
    PaintPoint(point);
    sheet.Add("point", point);

    // The routes: each grows dot by dot over its frames.
    for (int k = 0; k < 6; ++k) {
        int left, top, w, h;
        // The sprite covers only the route's own rectangle, so the dots below are shifted by left
        // and top. It must be placed on the map at that same corner.
        RouteRect(k, left, top, w, h);
        std::vector<Engine::Resources::CBitmapIO::CImage> route;
        constexpr int kDots = 12;
        // Frame f repeats the dots before it and adds one, so the first already shows a dot and
        // the last shows all twelve.
        for (int f = 1; f <= kDots; ++f) {
            CCanvas canvas(w, h);
            for (int d = 0; d < f; ++d) {
                double x, y;
                // The half step keeps the dots off the level points: the first is at t = 0.5 / 12,
                // about 0.04, and the last at about 0.96.
                RoutePoint(k, (d + 0.5) / kDots, x, y);
                cairo_arc(canvas.cr(), x - left, y - top, 5, 0, 2 * kPi);
                canvas.SetColor(Hex(0xB02818));
                cairo_fill_preserve(canvas.cr());
                cairo_set_line_width(canvas.cr(), 1.5);
                canvas.SetColor(Hex(0x4A0C06));
                cairo_stroke(canvas.cr());
            }
            route.push_back(canvas.ToImage());
        }
        sheet.Add("route" + std::to_string(k), std::move(route));
    }

    CCanvas lens(kLensSprite, kLensSprite);
    PaintLens(lens);
    sheet.Add("lens", lens);

    // The pager: a wood band along the bottom and its buttons.
    CCanvas bar(kPager.w, kPager.h);
    // The band starts 6 pixels down, leaving the top rows of the sprite unpainted.
    cairo_rectangle(bar.cr(), 0, 6, kPager.w, kPager.h - 6);
    bar.FillVertical(Hex(0x5C3A1E, 0.92), Hex(0x2E1C0E, 0.95), 6, kPager.h);
    cairo_rectangle(bar.cr(), 0, 6, kPager.w, 2);
    bar.SetColor(Palette::kGold);
    cairo_fill(bar.cr());
    sheet.Add("pager_bar", bar);
    // Starts with the one pager picture that has been added above.
    std::set<std::string> done = {"pager_bar"};
    PaintDialogs(sheet, {PagerDialog()}, done);

    AddFont(content, sheet, {"history_main_font", "font_history", 20, false, 0xFFF8E8, 0xF4E2B8, 0, true});
    sheet.Finish();
}

void RouteRect(int k, int& left, int& top, int& width, int& height)
{
    // Finds the bounds from 21 samples of the curve rather than its end points, as the bow can
    // carry it outside their box.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int i = 0; i <= 20; ++i) {
        double x, y;
        RoutePoint(k, i / 20.0, x, y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // The margin of 8 must hold a dot: radius 5 plus half its outline is 5.75, and rounding down
    // can cost the right and bottom sides up to 2 pixels. Route 0 spans x 150 to 340 and y 470 to
    // 580, which gives left 142, top 462, width 206 and height 126.
    left = int(x0) - 8;
    top = int(y0) - 8;
    width = int(x1 - x0) + 16;
    height = int(y1 - y0) + 16;
}

} // namespace Demo
