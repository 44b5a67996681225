/*
 * Draws the ornaments the pictures share: gem-like relics, round medallions and their quarters,
 * stone masonry, the temple wall with its torches, and the amulet. The current cairo path serves
 * as an argument between the functions: a caller sets an outline, then Polished or StoneFill
 * paints it and uses it up. Relic is the common building block, set into medallions, the wall's
 * lintel and the amulet, with its hue from RelicColor. Colours, line widths and joins set on the
 * way mostly stay set on the canvas, so a drawing step sets what it needs itself.
 */
#include "tools/mkdemo/Motifs.h"

#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Demo::Motifs {

namespace {

using Engine::kPi;

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation);

} // namespace

// Shades whatever outline is the current path; cx, cy and r only place the light and scale the
// line width, and don't define the shape. A larger depth widens the range from light to dark. The
// path is used up on return.
void Polished(CCanvas& canvas, const SColor& base, double cx, double cy, double r, double depth)
{
    cairo_t* cr = canvas.cr();
    // The fill and the stroke below use up the path, but the highlight needs it once more as a
    // clip, hence the copy. It belongs to this function and is freed at the end.
    cairo_path_t* path = cairo_copy_path(cr);
    // The light's centre lies up and to the left: for r = 10 it is 3.5 left of and 4 above the
    // middle, fading over 16. The last argument keeps the path for the stroke that follows.
    canvas.FillRadial(Lighter(base, 1.5 * depth), Darker(base, depth), cx - r * 0.35, cy - r * 0.4, r * 1.6, true);
    // The floor of 1.5 takes effect below r = 18.75, so that small relics still get a visible
    // outline.
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    canvas.SetColor(Darker(base, 0.6));
    cairo_stroke(cr);
    // Highlight: a soft ellipse in the upper left, kept inside the shape.
    cairo_save(cr);
    cairo_append_path(cr, path);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.3, cy - r * 0.42);
    // The squeeze applies only while the arc is added. Cairo does not save the path along with the
    // state, so after the restore the ellipse is still there, while the gradient below is laid out
    // in unsqueezed coordinates.
    cairo_scale(cr, 1.0, 0.6);
    cairo_arc(cr, 0, 0, r * 0.42, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* shine =
        cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.45, 0, cx - r * 0.3, cy - r * 0.45, r * 0.45);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    // A small inner shine at the lower right.
    cairo_arc(cr, cx + r * 0.35, cy + r * 0.38, r * 0.1, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    // This lifts the clip to the shape; without it later drawing on the canvas would be cut to
    // this one piece.
    cairo_restore(cr);
    cairo_path_destroy(path);
}

namespace {

// Goes round through twice as many corners as there are points, switching between the outer and
// the inner radius. The quarter turn taken off puts the first tip at the top when rotation is 0;
// with 5 points the corners are 36 degrees apart.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation)
{
    for (int i = 0; i < points * 2; ++i) {
        const double a = rotation + i * kPi / points - kPi / 2;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

} // namespace

SColor RelicColor(int k)
{
    static const uint32_t colors[7] = {0xF2A53A, 0x9FC7E8, 0x4FB365, 0x33C2B5, 0xF5D547, 0xD9483B, 0x9B5BD6};
    // The double remainder brings negative numbers into range as well: -1 becomes 6, and 7 becomes
    // 0.
    return Hex(colors[((k % 7) + 7) % 7]);
}

// Draws kind k centred on (cx, cy), scaled to size. Kinds from 7 up wrap round, so 8 is drawn like
// 1. A caller's unfinished path is dropped at the start, and none is left at the end.
void Relic(CCanvas& canvas, int k, double cx, double cy, double size)
{
    cairo_t* cr = canvas.cr();
    // The radius leaves a margin inside the given size: 50 gives 21, so the body spans 42 and
    // keeps 4 clear on either side.
    const double r = size * 0.42;
    const SColor base = RelicColor(k);
    cairo_new_path(cr);
    switch (k % 7) {
    case 0: // sun disc with rays
        // Two polished shapes lie on each other: a slightly darker star whose notches go in to
        // 0.72 r, and a lighter disc of half the radius that covers its middle.
        StarPath(cr, cx, cy, r, r * 0.72, 12, 0);
        Polished(canvas, Darker(base, 0.1), cx, cy, r);
        cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * kPi);
        Polished(canvas, Lighter(base, 0.15), cx, cy, r * 0.5);
        break;
    case 1: // crescent moon
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        // Without a new sub-path cairo would join the two circles with a straight line.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, cx + r * 0.45, cy - r * 0.2, r * 0.78, 2 * kPi, 0);
        // Under this rule the area where the circles overlap is left out, which makes the bite in
        // the moon. It has to stay set through Polished, whose fill and clip both follow it, and
        // is put back afterwards for later shapes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        Polished(canvas, base, cx, cy, r);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        break;
    case 2: // feather / leaf
        // The leaf starts at the lower left and runs 2.1 r up at 45 degrees, which is about 1.48 r
        // each way: from -0.75 r to about 0.73 r, so it lies centred.
        Draw::LeafPath(cr, cx - r * 0.75, cy + r * 0.75, r * 2.1, r * 0.6, -kPi / 4);
        Polished(canvas, base, cx, cy, r);
        cairo_move_to(cr, cx - r * 0.7, cy + r * 0.7);
        cairo_line_to(cr, cx + r * 0.7, cy - r * 0.7);
        cairo_set_line_width(cr, std::max(1.0, r * 0.06));
        canvas.SetColor(Darker(base, 0.5));
        cairo_stroke(cr);
        break;
    case 3: // eye
        cairo_move_to(cr, cx - r, cy);
        // The handles stand 0.9 r above the middle line, but a curve reaches only three quarters
        // of that, so the eye is about 0.68 r high on each side.
        cairo_curve_to(cr, cx - r * 0.4, cy - r * 0.9, cx + r * 0.4, cy - r * 0.9, cx + r, cy);
        cairo_curve_to(cr, cx + r * 0.4, cy + r * 0.9, cx - r * 0.4, cy + r * 0.9, cx - r, cy);
        cairo_close_path(cr);
        Polished(canvas, base, cx, cy, r);
        cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * kPi);
        canvas.SetColor(Darker(base, 0.7));
        cairo_fill(cr);
        cairo_arc(cr, cx - r * 0.1, cy - r * 0.1, r * 0.09, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
        break;
    case 4: // star
        StarPath(cr, cx, cy, r, r * 0.45, 5, 0);
        Polished(canvas, base, cx, cy, r);
        break;
    case 5: // spiral serpent stone
        cairo_arc(cr, cx, cy, r * 0.92, 0, 2 * kPi);
        Polished(canvas, base, cx, cy, r);
        cairo_new_path(cr);
        for (int i = 0; i <= 60; ++i) {
            const double t = i / 60.0;
            // The angle runs over 4.2 kPi, a little more than two turns, while the radius shrinks
            // from 0.7 r to about 0.1 r. With 60 pieces a piece turns by 12.6 degrees, fine enough
            // to look curved.
            const double a = t * 4.2 * kPi;
            const double rr = r * 0.7 * (1 - t * 0.85);
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_set_line_width(cr, std::max(1.5, r * 0.1));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        canvas.SetColor(Darker(base, 0.55));
        cairo_stroke(cr);
        break;
    default: // drop-shaped tooth
        cairo_move_to(cr, cx, cy - r);
        cairo_curve_to(cr, cx + r * 0.25, cy - r * 0.4, cx + r * 0.85, cy + r * 0.05, cx + r * 0.6, cy + r * 0.6);
        cairo_curve_to(cr, cx + r * 0.35, cy + r * 1.0, cx - r * 0.35, cy + r * 1.0, cx - r * 0.6, cy + r * 0.6);
        cairo_curve_to(cr, cx - r * 0.85, cy + r * 0.05, cx - r * 0.25, cy - r * 0.4, cx, cy - r);
        cairo_close_path(cr);
        // The light is moved down by 0.2 r because the drop's wide part lies below the centre.
        Polished(canvas, base, cx, cy + r * 0.2, r);
        break;
    }
    cairo_new_path(cr);
}

namespace {

struct SPoint
{
    double x, y;
};

// A closed polygon with its corners rounded (each by at most half of its
// shorter side), as a new sub-path.
void RoundedPolygon(cairo_t* cr, const std::vector<SPoint>& points, double radius)
{
    // Neighbouring points must differ, since the sides' lengths are divided by. Adding n before
    // taking 1 off keeps the unsigned index from wrapping below zero at the first point.
    const size_t n = points.size();
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        const SPoint& p = points[i];
        const SPoint& prev = points[(i + n - 1) % n];
        const SPoint& next = points[(i + 1) % n];
        const double l1 = std::hypot(prev.x - p.x, prev.y - p.y), l2 = std::hypot(next.x - p.x, next.y - p.y);
        const SPoint d1{(prev.x - p.x) / l1, (prev.y - p.y) / l1}, d2{(next.x - p.x) / l2, (next.y - p.y) / l2};
        // The clamp guards against rounding: a product a hair beyond 1 would make acos return NaN
        // and spoil the path.
        const double angle = std::acos(std::clamp(d1.x * d2.x + d1.y * d2.y, -1.0, 1.0));
        // This is how far from the corner the rounding begins. At a square corner the tangent is 1
        // and it equals the radius; at a nearly straight one it shrinks to almost nothing. The
        // half sides cap it, so that two neighbouring roundings can't overlap.
        const double t = std::min({radius / std::tan(angle / 2), l1 / 2, l2 / 2});
        // A cubic through the two tangent points, its handles towards the
        // corner: a quarter circle where the corner is square.
        const double k = 1 - 0.5523;
        // Right after the new sub-path there is no current point, so the first of these calls acts
        // as a move; the later ones draw the straight sides.
        cairo_line_to(cr, p.x + d1.x * t, p.y + d1.y * t);
        cairo_curve_to(cr, p.x + d1.x * t * k, p.y + d1.y * t * k, p.x + d2.x * t * k, p.y + d2.y * t * k,
                       p.x + d2.x * t, p.y + d2.y * t);
    }
    cairo_close_path(cr);
}

// The outline of a medallion or of one of its quarters, moved by (dx, dy).
void MedallionPath(cairo_t* cr, double cx, double cy, double radius, int part, double gap, double dx = 0, double dy = 0)
{
    // A negative part asks for the whole circle. Parts 0 to 3 are the quarters: upper left, upper
    // right, lower left and lower right. The old path is dropped first.
    cairo_new_path(cr);
    if (part < 0) {
        cairo_arc(cr, cx + dx, cy + dy, radius, 0, 2 * kPi);
        return;
    }
    // In the quarter's own axes, u and v away from the middle lines.
    const double sx = part % 2 == 0 ? -1 : 1, sy = part / 2 == 0 ? -1 : 1;
    const double h = gap / 2;
    std::vector<SPoint> points;
    // The signs mirror u and v only. The shift is added outside them, so it moves each quarter in
    // the same direction, as the shadow and the lit edges need.
    auto add = [&](double u, double v) { points.push_back({cx + dx + sx * u, cy + dy + sy * v}); };
    add(h, h);
    // The arc starts where its height over the middle line is h and ends where its distance from
    // the other is h. For radius 50 and gap 6, h is 3 and the arc runs from about 3.4 to 86.6
    // degrees. The half gap has to stay below the radius.
    const double a0 = std::asin(h / radius), a1 = kPi / 2 - a0;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        add(radius * std::cos(a), radius * std::sin(a));
    }
    RoundedPolygon(cr, points, std::max(2.0, radius * 0.1));
}

} // namespace

// Paints in layers: shadow, gold, body, groove, relic, lit edges, outline. Everything between the
// save and the restore is drawn as for a full medallion and cut to the piece by the clip, so
// shards of one medallion share its rim.
void RelicMedallion(CCanvas& canvas, int k, double cx, double cy, double radius, int part, double gap)
{
    cairo_t* cr = canvas.cr();
    const SColor hue = RelicColor(k);
    const SColor body = Mix(Darker(hue, 0.6), Palette::kDarkBrown, 0.15);
    const double rim = std::max(2.0, radius * 0.11);
    // A soft shadow to the lower right, apart from the piece.
    for (int i = 0; i < 3; ++i) {
        // Each layer shrinks by 0.7 at the arc, and by the same at the straight sides, as a gap
        // larger by 1.4 takes 0.7 from each. Where the three overlap their alpha adds up to about
        // 0.32, fading outwards.
        MedallionPath(cr, cx, cy, radius - i * 0.7, part, gap + i * 1.4, 1.5 + i * 0.4, 2 + i * 0.4);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
    }
    cairo_save(cr);
    MedallionPath(cr, cx, cy, radius, part, gap);
    cairo_clip(cr);
    // The body, lit from the upper left of the piece (a shard is lit as
    // an object of its own); the gold rim; a dark groove inside it.
    double lx = cx - radius * 0.4, ly = cy - radius * 0.45, reach = radius * 1.6;
    if (part >= 0) {
        const double h = gap / 2, size = radius - h;
        // The light starts a fifth into the box round the shard. For radius 50, gap 6 and part 0
        // the box is 47 wide and the light lies 40.6 left of the medallion's centre.
        lx = (part % 2 == 0 ? cx - radius : cx + h) + size * 0.2;
        ly = (part / 2 == 0 ? cy - radius : cy + h) + size * 0.2;
        reach = size * 1.35;
    }
    // The gold disc is 2 larger than the medallion, so that the clip alone decides where the piece
    // ends. The body drawn over it leaves the outer ring as the rim.
    cairo_arc(cr, cx, cy, radius + 2, 0, 2 * kPi);
    canvas.FillRadial(Palette::kPaleGold, Darker(Palette::kGold, 0.55), lx, ly, reach * 1.1);
    cairo_arc(cr, cx, cy, radius - rim, 0, 2 * kPi);
    canvas.FillRadial(Lighter(body, 0.3), Darker(body, 0.35), lx, ly, reach);
    cairo_arc(cr, cx, cy, radius - rim, 0, 2 * kPi);
    cairo_set_line_width(cr, std::max(1.0, rim * 0.35));
    cairo_set_source_rgba(cr, 0.08, 0.04, 0.01, 0.6);
    cairo_stroke(cr);
    // The relic itself, its glow first: across the whole medallion, or
    // whole and small in the widest place of a shard, so that each shard
    // tells by itself which relic it belongs to.
    double ex = cx, ey = cy, er = radius - rim;
    if (part >= 0) {
        // The largest circle inside the quarter within the rim.
        const double h = gap / 2, d = (radius - rim + h) / (1 + std::sqrt(2.0));
        ex = cx + (part % 2 == 0 ? -d : d);
        ey = cy + (part / 2 == 0 ? -d : d);
        er = d - h;
    }
    SColor glow = Lighter(hue, 0.4);
    glow.a = 0.35;
    Draw::Glow(canvas, ex, ey, er * 1.1, glow);
    // Relic uses 0.42 of the size, so 2.15 gives about 0.9 er and a little room to the rim.
    Relic(canvas, k, ex, ey, er * 2.15);
    // Lit edges: light along the upper left, shade along the lower right.
    MedallionPath(cr, cx, cy, radius, part, gap, 1.2, 1.2);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 0.97, 0.85, 0.5);
    cairo_stroke(cr);
    // Moving the outline up and to the left brings its lower right side into the clip and pushes
    // the opposite side out. The light line before it works the other way round.
    MedallionPath(cr, cx, cy, radius, part, gap, -1.2, -1.2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The outline waits until the clip is gone; inside it, the outer half of its width would be
    // cut off.
    MedallionPath(cr, cx, cy, radius, part, gap);
    cairo_set_line_width(cr, std::max(1.5, radius * 0.04));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    canvas.SetColor(Hex(0x2A1606));
    cairo_stroke(cr);
}

// Fills the current path with masonry. The rectangle given only lays out the blocks and the
// gradient, so it should cover the path. The path is used up, and callers that need it again have
// to set it anew.
void StoneFill(CCanvas& canvas, uint32_t seed, const SColor& base, double x, double y, double w, double h)
{
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The clip trims blocks that stick out at the sides and the bottom. It preserves the path
    // because the gradient on the next line fills it.
    cairo_clip_preserve(cr);
    canvas.FillVertical(Lighter(base, 0.12), Darker(base, 0.25), y, y + h);
    // The same seed and size repeat the same wall. Block widths and cracks draw from one sequence,
    // so another width changes the rows after the first as well.
    CRandom random(seed);
    // Blocks with mortar lines, each a little lighter or darker.
    const double rowH = 46;
    for (double by = y; by < y + h; by += rowH) {
        const int row = int((by - y) / rowH);
        // Odd rows start 40 further left, so that their first joints don't stand in line with
        // those of the even rows.
        double bx = x - (row % 2 ? 40 : 0);
        while (bx < x + w) {
            const double bw = random.Range(70, 120);
            canvas.RoundRect(bx + 2, by + 2, bw - 4, rowH - 4, 4);
            const double shade = random.Range(-0.1, 0.1);
            // The sign picks white or black and the amount becomes the alpha: -0.06 gives black at
            // 0.06, a slightly darker block.
            cairo_set_source_rgba(cr, shade > 0 ? 1 : 0, shade > 0 ? 1 : 0, shade > 0 ? 1 : 0, std::fabs(shade));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
            cairo_stroke(cr);
            // The lit upper edge.
            cairo_move_to(cr, bx + 5, by + 4);
            cairo_line_to(cr, bx + bw - 5, by + 4);
            cairo_set_line_width(cr, 1);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
            cairo_stroke(cr);
            // An occasional crack.
            if (random.Uniform() < 0.25) {
                double cx = bx + random.Range(10, bw - 10), cy = by + 6;
                cairo_move_to(cr, cx, cy);
                for (int i = 0; i < 4; ++i) {
                    cx += random.Range(-8, 8);
                    // Four pieces of 6 to 10 take a crack down by 24 to 40, so starting 6 below
                    // the block's top it ends within its row.
                    cy += random.Range(6, 10);
                    cairo_line_to(cr, cx, cy);
                }
                cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
                cairo_stroke(cr);
            }
            bx += bw;
        }
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

// Draws from (0, 0) over kScreenW by kScreenH without asking the canvas for its size; a caller who
// wants it elsewhere or smaller sets the transform first, as PaintValley does.
void TempleWall(CCanvas& canvas)
{
    using namespace Layout;
    cairo_t* cr = canvas.cr();
    // The wall.
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    StoneFill(canvas, 5, Hex(0x8A7556), 0, 0, kScreenW, kScreenH);
    // Warm torch light in the middle, cool shade at the sides.
    Draw::Glow(canvas, 400, 330, 420, Hex(0xFFB050, 0.28));
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, kScreenW, 0);
    // The cool tint is strongest at the two sides and gone between 30 and 70 percent of the width,
    // which leaves the torch light in the middle untouched.
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.02, 0.12, 0.16, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 0.3, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.7, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.02, 0.12, 0.16, 0.55);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The dark doorway with a stepped lintel.
    const SRect d = kDoorway;
    cairo_rectangle(cr, d.x - 24, d.y - 34, d.w + 48, 34);
    canvas.FillVertical(Hex(0xC9A66B), Hex(0x8C6A3C), d.y - 34, d.y);
    cairo_rectangle(cr, d.x - 24, d.y - 34, d.w + 48, 34);
    cairo_set_source_rgba(cr, 0.18, 0.11, 0.05, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 9; ++i) {
        // Nine relics are spread evenly from 10 left of the doorway to 10 right of it. Since there
        // are seven kinds, the last two repeat the first two.
        const double gx = d.x - 10 + i * (d.w + 20) / 8.0;
        Relic(canvas, i % 7, gx, d.y - 17, 22);
    }
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    canvas.FillVertical(Hex(0x120A05), Hex(0x2A1A0C), d.y, d.y + d.h);
    // Steps below the doorway.
    for (int i = 0; i < 3; ++i) {
        // Each step lies 14 lower and reaches 20 further out than the one above: 30, 50 and 70
        // beyond the doorway.
        const double sy = d.y + d.h + i * 14;
        cairo_rectangle(cr, d.x - 30 - i * 20, sy, d.w + 60 + i * 40, 14);
        canvas.FillVertical(Hex(0xB89A68), Hex(0x7A6040), sy, sy + 14);
        cairo_rectangle(cr, d.x - 30 - i * 20, sy, d.w + 60 + i * 40, 14);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Torch brackets beside the doorway.
    Torch(canvas, d.x - 70, d.y + 80);
    Torch(canvas, d.x + d.w + 70, d.y + 80);
}

// The point given is the middle of the stick's top. The glow is centred 20 above it, and no flame
// is drawn.
void Torch(CCanvas& canvas, double x, double y)
{
    cairo_t* cr = canvas.cr();
    Draw::Glow(canvas, x, y - 20, 90, Hex(0xFFA040, 0.35));
    // The stick and the bowl.
    cairo_rectangle(cr, x - 4, y, 8, 60);
    canvas.FillVertical(Hex(0x6B4423), Hex(0x3A2412), y, y + 60);
    // The bowl is 36 wide at the top and 20 at the bottom, and is drawn after the stick to hide
    // its upper end.
    cairo_move_to(cr, x - 18, y - 6);
    cairo_line_to(cr, x + 18, y - 6);
    cairo_line_to(cr, x + 10, y + 8);
    cairo_line_to(cr, x - 10, y + 8);
    cairo_close_path(cr);
    canvas.FillVertical(Palette::kGold, Darker(Palette::kGold, 0.45), y - 6, y + 8, true);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
}

// Shows progress by the count of pieces: up to six fill the ring, the seventh the middle. Zero
// gives the bare disc, and more than seven looks like seven.
void Amulet(CCanvas& canvas, double cx, double cy, double radius, int pieces)
{
    cairo_t* cr = canvas.cr();
    Draw::Glow(canvas, cx, cy, radius * 1.6, Hex(0xFFD070, 0.45));
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    canvas.FillRadial(Palette::kPaleGold, Darker(Palette::kGold, 0.4), cx - radius * 0.3, cy - radius * 0.3,
                      radius * 1.5, true);
    cairo_set_line_width(cr, std::max(2.0, radius * 0.06));
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, radius * 0.86, 0, 2 * kPi);
    cairo_set_line_width(cr, std::max(1.0, radius * 0.025));
    cairo_set_source_rgba(cr, 0.3, 0.2, 0.05, 0.6);
    cairo_stroke(cr);
    for (int k = 0; k < pieces && k < 6; ++k) {
        // The first piece sits at the top and the others follow clockwise, 60 degrees apart. At
        // 0.58 of the radius and half of it in size, a piece reaches out to 0.79, clear of the
        // groove at 0.86.
        const double a = -kPi / 2 + k * kPi / 3;
        Relic(canvas, k, cx + std::cos(a) * radius * 0.58, cy + std::sin(a) * radius * 0.58, radius * 0.5);
    }
    if (pieces >= 7)
        Relic(canvas, 6, cx, cy, radius * 0.55);
}

} // namespace Demo::Motifs
