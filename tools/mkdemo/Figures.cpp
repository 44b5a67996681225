// The board's pictures in the figure file: seven gems that differ in both
// shape and hue, each with its idle, highlight, hover and locked pictures;
// the cell overlays (earth, stone, selection, grid), bonuses, blocks, tools
// and the large relics.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/Motifs.h"

#include <cmath>

namespace Demo {

namespace {

using Engine::kPi;
// The side in pixels of a cell picture. Many strokes below, such as those of the tools, are given
// in plain pixels for this size, so a new value here moves the boxes and centres but leaves those
// strokes where they are.
constexpr int kCell = 56;

// One row of the gem table. The name becomes the sprite name and the stem of the state names in
// AddGem. The shape picks the case in GemPath, where a number without a case of its own gives the
// crescent.
struct SGem
{
    const char* name;
    uint32_t color;
    int shape;
};

// Hues and brightness far apart, so that no two kinds look alike even in
// their mean colour.
const SGem kGems[7] = {
    {"ruby", 0xDC141E, 0},     {"aquamarine", 0x1EDCC8, 1}, {"topaz", 0xFAD714, 2}, {"emerald", 0x14AA32, 3},
    {"sapphire", 0x193CE6, 4}, {"amethyst", 0xC81EC8, 5},   {"pearl", 0xF5F5FA, 6},
};

// Adds a closed outline to the current path and paints nothing. Corners lie at rotation + i * 360
// / sides degrees and, as y grows downwards, run clockwise on the picture: with 6 sides and a
// rotation of 90 degrees the first corner is at the bottom and the fourth at the top.
void Polygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation)
{
    for (int i = 0; i < sides; ++i) {
        const double a = rotation + i * 2 * kPi / sides;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Lays a gem's outline round (cx, cy) as the current path and leaves the filling to the caller.
// The path must be empty on entry, because cairo_arc draws a line from a leftover current point to
// its own start. No shape reaches further than 1.02 * r from the centre.
void GemPath(cairo_t* cr, int shape, double cx, double cy, double r)
{
    switch (shape) {
    case 0: // a tall oval
        // The squeeze is undone before the caller fills. Cairo keeps path points already
        // transformed, so the oval stays narrow while later gradients and line widths are not
        // distorted.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.72, 1.0);
        cairo_arc(cr, 0, 0, r * 0.98, 0, 2 * kPi);
        cairo_restore(cr);
        break;
    case 1: // hexagon, pointed at the top
        Polygon(cr, cx, cy, r, 6, kPi / 2);
        break;
    case 2: // five-pointed star
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, the even ones on the outer radius and the odd ones at
            // half of r. The start at -90 degrees puts the first point at the top.
            const double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.5 : r * 1.02;
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        break;
    case 3: // drop
        cairo_move_to(cr, cx, cy - r);
        cairo_curve_to(cr, cx + r * 0.3, cy - r * 0.5, cx + r * 0.9, cy, cx + r * 0.8, cy + r * 0.4);
        cairo_curve_to(cr, cx + r * 0.6, cy + r * 1.0, cx - r * 0.6, cy + r * 1.0, cx - r * 0.8, cy + r * 0.4);
        cairo_curve_to(cr, cx - r * 0.9, cy, cx - r * 0.3, cy - r * 0.5, cx, cy - r);
        cairo_close_path(cr);
        break;
    case 4: // a wide step-cut stone with cut corners
        cairo_move_to(cr, cx - r * 0.7, cy - r * 0.66);
        cairo_line_to(cr, cx + r * 0.7, cy - r * 0.66);
        cairo_line_to(cr, cx + r * 0.92, cy - r * 0.44);
        cairo_line_to(cr, cx + r * 0.92, cy + r * 0.44);
        cairo_line_to(cr, cx + r * 0.7, cy + r * 0.66);
        cairo_line_to(cr, cx - r * 0.7, cy + r * 0.66);
        cairo_line_to(cr, cx - r * 0.92, cy + r * 0.44);
        cairo_line_to(cr, cx - r * 0.92, cy - r * 0.44);
        cairo_close_path(cr);
        break;
    case 5: // diamond
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r * 0.8, cy);
        cairo_line_to(cr, cx, cy + r);
        cairo_line_to(cr, cx - r * 0.8, cy);
        cairo_close_path(cr);
        break;
    default: // a crescent moon of pearl
        // The outer arc runs clockwise from 36 to 324 degrees and leaves a gap on the right. The
        // inner arc returns the other way round a centre moved right by 0.45 * r, passing through
        // its left side, which hollows out the moon.
        cairo_arc(cr, cx, cy, r * 0.95, kPi * 0.2, kPi * 1.8);
        cairo_arc_negative(cr, cx + r * 0.45, cy, r * 0.62, kPi * 1.55, kPi * 0.45);
        cairo_close_path(cr);
        break;
    }
}

// A gem with facets, a highlight and, when glint >= 0, a glint moving over
// its upper left (0..1 along the arc).
void PaintGem(CCanvas& canvas, const SGem& gem, double cx, double cy, double r, double glint)
{
    cairo_t* cr = canvas.cr();
    const SColor base = Hex(gem.color);
    // A soft shadow under the gem.
    cairo_save(cr);
    // The shadow goes first so that the gem covers all but its lower right rim. Its fill uses up
    // the path, so the outline is laid again afterwards, by then without the shift.
    cairo_translate(cr, 2, 3);
    GemPath(cr, gem.shape, cx, cy, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    GemPath(cr, gem.shape, cx, cy, r);
    Motifs::Polished(canvas, base, cx, cy, r, 0.25);
    // Facets: lines from an inner table to the outline of polygon gems.
    if (gem.shape == 1 || gem.shape == 4 || gem.shape == 5) {
        // The inner polygon has to stand like the outline round it: the hexagon takes the turn
        // GemPath uses, 45 degrees gives the step-cut stone a square with level sides, and -90
        // degrees stands the diamond's on a corner.
        const int sides = gem.shape == 1 ? 6 : 4;
        const double rot = gem.shape == 1 ? kPi / 2 : gem.shape == 4 ? kPi / 4 : -kPi / 2;
        Polygon(cr, cx, cy, r * 0.5, sides, rot);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        canvas.SetColor(Darker(base, 0.4));
        cairo_stroke(cr);
    }

    if (glint >= 0) {
        // The glint travels from 189 to 261 degrees, which is from the left side up to just short
        // of the top. Its size follows half a sine wave, nothing at 0 and 1 and 0.28 * r at 0.5,
        // so it swells and fades without a jump.
        const double a = kPi * (1.05 + 0.4 * glint);
        const double gx = cx + std::cos(a) * r * 0.55, gy = cy + std::sin(a) * r * 0.55;
        const double s = r * 0.28 * std::sin(glint * kPi);
        // Two thin rhombs, one lying and one standing, make the sparkle in a single fill. Both run
        // clockwise, so under cairo's default winding rule their crossing is filled too; turning
        // one round would leave a hole there.
        cairo_move_to(cr, gx - s, gy);
        cairo_line_to(cr, gx, gy - s * 0.25);
        cairo_line_to(cr, gx + s, gy);
        cairo_line_to(cr, gx, gy + s * 0.25);
        cairo_close_path(cr);
        cairo_move_to(cr, gx, gy - s);
        cairo_line_to(cr, gx + s * 0.25, gy);
        cairo_line_to(cr, gx, gy + s);
        cairo_line_to(cr, gx - s * 0.25, gy);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
}

// A lock about s high with (cx, cy) near its middle. The shackle is stroked before the body, which
// then hides its ends. The path must be empty on entry, or the first arc is joined to the old
// point.
void Padlock(CCanvas& canvas, double cx, double cy, double s)
{
    cairo_t* cr = canvas.cr();
    cairo_arc(cr, cx, cy - s * 0.15, s * 0.28, kPi, 2 * kPi);
    cairo_set_line_width(cr, s * 0.12);
    canvas.SetColor(Hex(0x8A8A90));
    cairo_stroke(cr);
    canvas.RoundRect(cx - s * 0.4, cy - s * 0.15, s * 0.8, s * 0.6, s * 0.1);
    canvas.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.4), cy - s * 0.15, cy + s * 0.45, true);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy + s * 0.1, s * 0.07, 0, 2 * kPi);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_fill(cr);
}

using Frames = std::vector<Engine::Resources::CBitmapIO::CImage>;

// Paints the four states of one gem and files them under its name: plain for idle, "_h" for
// highlight, "_v" for hover and "_g" for locked. With a cell of 56 the centre is 28 and the radius
// 22.4, which leaves room for the ring and the hover growth.
void AddGem(CSpriteSheet& sheet, const SGem& gem)
{
    const double c = kCell / 2.0, r = kCell * 0.4;
    Frames idle, highlight, hover;
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        // Frame 0 passes -1 and shows the bare gem. Frames 1 to 5 pass 1/6 to 5/6, so the glint
        // rises and fades within one round.
        PaintGem(canvas, gem, c, c, r, f == 0 ? -1 : f / 6.0);
        idle.push_back(canvas.ToImage());
    }
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        // One whole sine wave over six frames, so frame 5 leads back to frame 0. The values are
        // 0.5, 0.93, 0.93, 0.5, 0.07 and 0.07, which takes the ring's alpha from about 0.44 to
        // 0.96.
        const double pulse = 0.5 + 0.5 * std::sin(f * 2 * kPi / 6);
        Draw::Glow(canvas, c, c, c, Hex(0xFFF0A0, 0.35 + 0.5 * pulse));
        PaintGem(canvas, gem, c, c, r, -1);
        cairo_arc(canvas.cr(), c, c, r * 1.12, 0, 2 * kPi);
        cairo_set_line_width(canvas.cr(), 2);
        canvas.SetColor(Hex(0xFFF4C0, 0.4 + 0.6 * pulse));
        cairo_stroke(canvas.cr());
        highlight.push_back(canvas.ToImage());
    }
    for (int f = 0; f < 8; ++f) {
        CCanvas canvas(kCell, kCell);
        // Half a sine wave over frames 0 to 7: the gem starts and ends at its normal size and is
        // largest, about 1.08 times, in frames 3 and 4. The glint has no size in the first and
        // last frame either, so both show the gem at rest.
        const double grow = 1.0 + 0.08 * std::sin(f * kPi / 7);
        PaintGem(canvas, gem, c, c, r * grow, f / 7.0);
        hover.push_back(canvas.ToImage());
    }
    CCanvas locked(kCell, kCell);
    PaintGem(locked, gem, c, c, r, -1);
    cairo_t* cr = locked.cr();
    for (int i = 0; i < 2; ++i) {
        // The first bar falls from left to right and the second from right to left. The path is
        // kept after the wide dark stroke so that the narrow light one follows the same line and
        // leaves a dark edge.
        cairo_move_to(cr, i ? kCell - 4 : 4, 8);
        cairo_line_to(cr, i ? 4 : kCell - 4, kCell - 8);
        cairo_set_line_width(cr, 5);
        locked.SetColor(Hex(0x5A5A60));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 2);
        locked.SetColor(Hex(0xB0B0B8));
        cairo_stroke(cr);
    }
    Padlock(locked, c, c + 6, 22);
    const std::string name = gem.name;
    sheet.Add(name, std::move(idle), 8.0f);
    sheet.Add(name + "_h", std::move(highlight), 12.0f);
    sheet.Add(name + "_v", std::move(hover), 20.0f);
    sheet.Add(name + "_g", locked);
}

void PaintEarth(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    canvas.RoundRect(2, 2, kCell - 4, kCell - 4, 8);
    canvas.FillVertical(Hex(0x8A5A30, 0.92), Hex(0x4A2E16, 0.95), 2, kCell - 2);
    CRandom random(31);
    for (int i = 0; i < 14; ++i) {
        // Centres keep 8 pixels from the cell's edge and radii stop at 4.5, so no pebble crosses
        // the border of the box, which lies 2 pixels in.
        cairo_arc(cr, random.Range(8, kCell - 8), random.Range(8, kCell - 8), random.Range(2, 4.5), 0, 2 * kPi);
        canvas.FillRadial(Hex(0xC0B0A0), Hex(0x6A5A4A), kCell / 2.0, kCell / 2.0, kCell);
    }
}

void PaintStoneBlock(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    canvas.RoundRect(2, 2, kCell - 4, kCell - 4, 6);
    canvas.FillVertical(Hex(0xA8A298), Hex(0x5E5850), 2, kCell - 2, true);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Hex(0x2E2A26));
    cairo_stroke(cr);
    cairo_move_to(cr, 14, 6);
    cairo_line_to(cr, 22, 20);
    cairo_line_to(cr, 18, 30);
    cairo_line_to(cr, 30, 44);
    // The side crack starts at (22, 20), a corner of the main crack, so that the two join when one
    // stroke draws both.
    cairo_move_to(cr, 22, 20);
    cairo_line_to(cr, 40, 24);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.7);
    cairo_stroke(cr);
    cairo_rectangle(cr, 6, 6, kCell - 12, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_fill(cr);
}

// A tool or block icon: a few strokes with an outline.
void PaintTool(CCanvas& canvas, const std::string& name, double t)
{
    // Here t runs from 0 to 1 over the animation; the key, the shovel and the pickax ignore it. A
    // name without a branch below paints nothing and leaves the canvas as it came.
    cairo_t* cr = canvas.cr();
    const double c = kCell / 2.0;
    // Strokes one line twice, 7 pixels wide in dark brown and then 4 in wood, which leaves an
    // outline of 1.5 pixels on either side.
    auto handle = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 7);
        canvas.SetColor(Hex(0x3A2412));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 4);
        canvas.SetColor(Hex(0x9A6A3A));
        cairo_stroke(cr);
    };
    if (name == "key") {
        cairo_arc(cr, 18, 20, 9, 0, 2 * kPi);
        cairo_set_line_width(cr, 5);
        canvas.SetColor(Palette::kGold);
        cairo_stroke(cr);
        cairo_move_to(cr, 25, 26);
        cairo_line_to(cr, 44, 45);
        cairo_line_to(cr, 40, 49);
        cairo_move_to(cr, 37, 38);
        cairo_line_to(cr, 33, 42);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    } else if (name == "shovel") {
        handle(14, 12, 34, 34);
        cairo_move_to(cr, 30, 30);
        cairo_line_to(cr, 48, 36);
        cairo_line_to(cr, 46, 48);
        cairo_line_to(cr, 36, 48);
        cairo_close_path(cr);
        Motifs::Polished(canvas, Hex(0x9AA0A8), 40, 40, 10);
    } else if (name == "pickax") {
        handle(12, 46, 34, 18);
        cairo_move_to(cr, 18, 12);
        cairo_curve_to(cr, 30, 6, 42, 12, 48, 26);
        cairo_curve_to(cr, 40, 18, 30, 16, 20, 18);
        cairo_close_path(cr);
        Motifs::Polished(canvas, Hex(0x9AA0A8), 34, 16, 12);
    } else if (name == "match_stick" || name == "dynamite") {
        const bool stick = name == "match_stick";
        if (stick) {
            handle(16, 44, 38, 18);
            cairo_arc(cr, 40, 16, 6, 0, 2 * kPi);
            Motifs::Polished(canvas, Hex(0xD03020), 40, 16, 6);
        } else {
            for (int i = 0; i < 3; ++i) {
                canvas.RoundRect(12 + i * 11, 18, 10, 32, 3);
                canvas.FillVertical(Hex(0xE04030), Hex(0x8A1A10), 18, 50, true);
                cairo_set_line_width(cr, 1.5);
                canvas.SetColor(Palette::kDarkBrown);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, 28, 18);
            cairo_curve_to(cr, 28, 8, 38, 10, 40, 4);
            cairo_set_line_width(cr, 2);
            canvas.SetColor(Hex(0x3A2A1A));
            cairo_stroke(cr);
        }
        // The match and the dynamite share this flame. At t = 0 there is none, so the first frame
        // shows them unlit; after that its radius grows towards 12.
        if (t > 0)
            Draw::Glow(canvas, stick ? 40 : 40, stick ? 14 : 5, 6 + 6 * t, Hex(0xFFD040, 0.9));
    } else if (name == "door") {
        // Opening: the two wings narrow towards the cell's sides as t
        // grows, staying inside the cell.
        const double gap = t * 18, wing = std::max(0.0, c - 4 - gap);
        // The left wing keeps its outer edge at 4 and the right one at 52. At t = 0 they meet at
        // 28, each 24 wide; at t = 1 the gap is 18 on either side of the middle and each wing is 6
        // wide.
        for (int side = 0; side < 2; ++side) {
            cairo_rectangle(cr, side == 0 ? 4 : c + gap, 4, wing, kCell - 8);
            canvas.FillVertical(Hex(0x8A5A30), Hex(0x4A2E16), 4, kCell - 4, true);
            cairo_set_line_width(cr, 2);
            canvas.SetColor(Palette::kDarkBrown);
            cairo_stroke(cr);
        }
        // Painted after the wings so that it lies over their seam. With six frames it shows at t =
        // 0, 0.2 and 0.4 and is gone once the door stands half open.
        if (t < 0.5)
            Padlock(canvas, c, c, 20);
    } else if (name == "fire") {
        for (int i = 0; i < 3; ++i) {
            // The three tongues are between 18 and 34 pixels high. The offset of 2.1, about a
            // third of a full turn, keeps them from rising together.
            const double fx = 16 + i * 12, h = 26 + 8 * std::sin(t * 2 * kPi + i * 2.1);
            cairo_move_to(cr, fx - 8, kCell - 8);
            cairo_curve_to(cr, fx - 10, kCell - 8 - h * 0.6, fx, kCell - 8 - h * 0.8, fx, kCell - 8 - h);
            cairo_curve_to(cr, fx + 2, kCell - 8 - h * 0.7, fx + 10, kCell - 8 - h * 0.5, fx + 8, kCell - 8);
            cairo_close_path(cr);
            canvas.FillVertical(Hex(0xFFF080, 0.95), Hex(0xE03010, 0.9), kCell - 8 - h, kCell - 8);
        }
    }
}

// Bonus k's panel icon: a coloured medallion with its own symbol.
void PaintBonus(CCanvas& canvas, int k, double t)
{
    // The kind k indexes the table of 16 colours unchecked, so it must lie between 0 and 15, as it
    // does in BuildFigures. A further kind needs a colour here first.
    cairo_t* cr = canvas.cr();
    const double c = kCell / 2.0;
    static const uint32_t colors[16] = {0xB07A34, 0x3A8AE0, 0xD9483B, 0x2FB560, 0x9A4FD8, 0xF2A53A, 0x33C2B5, 0xE0307A,
                                        0x7A8A30, 0x5A5AE0, 0xE07A30, 0x30A0A0, 0xA0A030, 0xC050C0, 0x50C050, 0x808080};
    Draw::Glow(canvas, c, c, c, Hex(colors[k], 0.25 + 0.2 * std::sin(t * 2 * kPi)));
    cairo_arc(cr, c, c, 20, 0, 2 * kPi);
    Motifs::Polished(canvas, Hex(colors[k]), c, c, 20);
    // The circle is laid a second time because the gold rim needs a path of its own after the
    // polished fill.
    cairo_arc(cr, c, c, 20, 0, 2 * kPi);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kGold);
    cairo_stroke(cr);
    // The symbol: a hammer for the first kind, a bolt for the second, a
    // relic for the others.
    if (k == 0) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        // The hammer turns about the medallion's centre, from -0.6 radians to 0.45 in the last of
        // eight frames, where t is 7/8. Without the save and restore the turn would stay on the
        // canvas.
        cairo_rotate(cr, -0.6 + t * 1.2);
        cairo_rectangle(cr, -2, -4, 4, 16);
        canvas.SetColor(Hex(0x6A4423));
        cairo_fill(cr);
        cairo_rectangle(cr, -9, -10, 18, 8);
        canvas.SetColor(Hex(0xC0C4CC));
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (k == 1) {
        cairo_move_to(cr, c + 3, c - 14);
        cairo_line_to(cr, c - 7, c + 2);
        cairo_line_to(cr, c, c + 2);
        cairo_line_to(cr, c - 4, c + 14);
        cairo_line_to(cr, c + 8, c - 3);
        cairo_line_to(cr, c + 1, c - 3);
        cairo_close_path(cr);
        canvas.SetColor(Hex(0xFFF4A0));
        cairo_fill(cr);
    } else {
        // Kinds 2 to 15 share seven relics, so some symbols come twice: k = 2 and k = 9 both give
        // relic 2 and differ only in the colour of the medallion.
        Motifs::Relic(canvas, k % 7, c, c, 26);
    }
}

} // namespace

// Fills one sheet with the board's pictures. The names given to Add are what the pictures are
// known by, and Finish has to stay behind the last Add.
void BuildFigures(CContent& content)
{
    CSpriteSheet sheet(content, "spr/figures.spr");
    for (const SGem& gem : kGems)
        AddGem(sheet, gem);

    CCanvas earth(kCell, kCell);
    PaintEarth(earth);
    sheet.Add("earth", earth);
    CCanvas stone(kCell, kCell);
    PaintStoneBlock(stone);
    sheet.Add("stone", stone);
    Frames selection;
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        canvas.RoundRect(2, 2, kCell - 4, kCell - 4, 8);
        cairo_set_line_width(canvas.cr(), 3);
        // The alpha goes from 0.6 up to about 0.98 and back to 0.6 over the six frames. The line
        // is 3 wide on a box 2 pixels in, so it is not cut at the canvas edge.
        canvas.SetColor(Hex(0xFFE070, 0.6 + 0.4 * std::sin(f * kPi / 5)));
        cairo_stroke(canvas.cr());
        selection.push_back(canvas.ToImage());
    }
    sheet.Add("selection", std::move(selection), 10.0f);
    CCanvas grid(kCell, kCell);
    grid.RoundRect(1, 1, kCell - 2, kCell - 2, 6);
    grid.FillVertical(Hex(0x0A2A30, 0.55), Hex(0x1A1030, 0.6), 1, kCell - 1, true);
    cairo_set_line_width(grid.cr(), 1);
    grid.SetColor(Hex(0xE8B84A, 0.25));
    cairo_stroke(grid.cr());
    sheet.Add("grid", grid);

    // The names count from 1 while k counts from 0: k = 0, the hammer, is "bonus1" and k = 15 is
    // "bonus16".
    for (int k = 0; k < 16; ++k) {
        Frames frames;
        for (int f = 0; f < 8; ++f) {
            CCanvas canvas(kCell, kCell);
            PaintBonus(canvas, k, f / 8.0);
            frames.push_back(canvas.ToImage());
        }
        sheet.Add("bonus" + std::to_string(k + 1), std::move(frames), 10.0f);
    }
    for (const char* name : {"fire", "dynamite", "door", "key", "shovel", "pickax", "match_stick"}) {
        // One frame is enough for the tools that PaintTool draws without looking at t. A new
        // animated name gets six frames by itself, but it needs a branch in PaintTool too.
        const int count =
            std::string(name) == "key" || std::string(name) == "shovel" || std::string(name) == "pickax" ? 1 : 6;
        Frames frames;
        for (int f = 0; f < count; ++f) {
            CCanvas canvas(kCell, kCell);
            // Dividing by count - 1 makes the last frame reach t = 1, so the door ends fully open:
            // the steps are 0, 0.2, 0.4, 0.6, 0.8 and 1. The test on count avoids a division by
            // zero for single pictures.
            PaintTool(canvas, name, count > 1 ? f / double(count - 1) : 0);
            frames.push_back(canvas.ToImage());
        }
        sheet.Add(name, std::move(frames), 10.0f);
    }
    for (int k = 0; k < 7; ++k) {
        CCanvas relic(128, 128);
        Draw::Glow(relic, 64, 64, 64, Hex(0xFFE8A0, 0.5));
        Motifs::Relic(relic, k, 64, 64, 112);
        sheet.Add("relic" + std::to_string(k + 1) + "_big", relic);
    }
    sheet.Finish();
}

} // namespace Demo
