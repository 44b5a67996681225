// The main menu's pictures: the valley the intro flies over, the cave hole
// it starts in, the temple wall with its sliding stone doors and glowing
// eyes, the pillars and vines in front, the logo, the dialogs and the
// rules and credits pages.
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

// The jungle valley with the temple far away; the temple wall fills the
// region the zoom ends on.
void PaintValley(CCanvas& canvas)
{
    // The scene is layered back to front: sky, sun glow, mountains, pyramid, wall, canopy, side
    // leaves. A later step paints over the earlier ones, so moving a step changes what hides what.
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    canvas.FillVertical(Hex(0x2C6E78), Hex(0xE0A070), 0, h * 0.6);
    Draw::Glow(canvas, w * 0.55, h * 0.45, 380, Hex(0xFFD9A0, 0.5));
    // Mountains in three layers, darker towards the front.
    CRandom random(7);
    // The generator seeded just above also feeds the canopy and the side leaves further down. One
    // more or one fewer draw here shifts the numbers those later loops get, and with them the look
    // of the whole jungle.
    const SColor layers[3] = {Hex(0x5E6F8A), Hex(0x3D5566), Hex(0x1F3A3A)};
    for (int l = 0; l < 3; ++l) {
        // The ridge lines step down the picture: at a height of 768 the three bases lie at about
        // 323, 384 and 445, so a nearer layer leaves the tops of the farther ones in sight.
        const double base = h * (0.42 + 0.08 * l);
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        // The 1024 wide valley takes 33 points, the last exactly on x = 1024. The path started in
        // the lower left corner, so going on to the lower right one and closing it makes a solid
        // body under the ridge.
        for (double x = 0; x <= w; x += 32) {
            const double y = base - 60 * std::sin(x * 0.006 + l * 2.0) - random.Range(0, 30);
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        canvas.SetColor(layers[l]);
        cairo_fill(cr);
    }
    // The pyramid around the wall.
    const double tx = kZoomLeft - 160, tw = 303 + 320, ty = kZoomTop - 150;
    for (int step = 0; step < 6; ++step) {
        const double inset = step * 38;
        // With ty put in, this is kZoomTop + 227 - (step + 1) * 62, so the lowest step starts 165
        // below kZoomTop and the sixth 145 above it. Steps are 64 tall but 62 apart; the overlap
        // of 2 leaves no seam between them.
        const double y = ty + 150 + 227 - (step + 1) * 62;
        cairo_rectangle(cr, tx + inset, y, tw - 2 * inset, 64);
        canvas.FillVertical(Hex(0x9C8260), Hex(0x5E4A34), y, y + 64);
    }
    // The wall itself, at the scale the zoom ends on.
    cairo_save(cr);
    // TempleWall draws in full screen coordinates, so the shift and the scale put it in the zoom
    // region. The clip is needed because its torch glow, with a radius of 420 around y = 330,
    // passes the top of the wall; the restore then drops clip and scale for the canopy.
    cairo_translate(cr, kZoomLeft, kZoomTop);
    cairo_scale(cr, kZoomScale, kZoomScale);
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    cairo_clip(cr);
    Motifs::TempleWall(canvas);
    cairo_restore(cr);
    // Jungle canopy in front, leaving the temple free.
    for (int i = 0; i < 90; ++i) {
        // A centre that falls on the temple is moved below it rather than dropped, which keeps the
        // number of blobs. With a radius of up to 70, a blob moved to kZoomTop + 260 can still
        // rise to kZoomTop + 190 and cover the temple's foot.
        double x = random.Range(0, w), y = random.Range(h * 0.55, h + 40);
        if (x > kZoomLeft - 40 && x < kZoomLeft + 340 && y < kZoomTop + 260)
            y = kZoomTop + 260 + random.Range(0, 60);
        cairo_arc(cr, x, y, random.Range(30, 70), 0, 2 * kPi);
        canvas.SetColor(Mix(Hex(0x1D5A2E), Hex(0x0A2614), random.Uniform()));
        cairo_fill(cr);
    }
    for (int i = 0; i < 30; ++i) {
        // Even leaves grow from the left edge and odd ones from the right. The half turn added on
        // the right makes those point inwards too, give or take 0.7 radians.
        const bool left = i % 2 == 0;
        Draw::LeafPath(cr, left ? random.Range(-30, 150) : random.Range(w - 150, w + 30), random.Range(-30, h),
                       random.Range(120, 220), random.Range(25, 45), (left ? 0 : kPi) + random.Range(-0.7, 0.7));
        canvas.SetColor(Mix(Hex(0x23603A), Hex(0x06140C), random.Range(0.3, 0.8)));
        cairo_fill(cr);
    }
    // The vignette and the grain come last so that they lie over the finished scene and tie its
    // layers together.
    canvas.Vignette(0.45);
    canvas.Grain(77, 0.05);
}

// The cave wall the intro starts in, with a transparent hole in the middle.
void PaintHole(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    // The whole wall is painted first, middle included, and the opening is cut at the end. Blobs,
    // grain and rim light may therefore run into the middle; what falls inside the hole goes with
    // it.
    canvas.FillRadial(Hex(0x4A3A2C), Hex(0x120C08), w / 2.0, h / 2.0, w * 0.7);
    CRandom random(19);
    for (int i = 0; i < 160; ++i) {
        const double a = random.Range(0, 2 * kPi), d = random.Range(230, 700);
        cairo_arc(cr, w / 2.0 + std::cos(a) * d, h / 2.0 + std::sin(a) * d * 0.8, random.Range(20, 60), 0, 2 * kPi);
        // A blob either darkens (0 gives black) or lightens (1 gives a warm sand colour), with
        // even odds. The low alpha lets overlapping blobs build up into uneven rock.
        const double light = random.Uniform() < 0.5 ? 0.0 : 1.0;
        cairo_set_source_rgba(cr, light * 0.75, light * 0.6, light * 0.45, random.Range(0.04, 0.12));
        cairo_fill(cr);
    }
    canvas.Grain(19, 0.1);
    // Rim light around the opening.
    Draw::Glow(canvas, w / 2.0, h / 2.0, 300, Hex(0xFFC070, 0.35));
    // The hole: an irregular outline, cut out with soft edges.
    CCanvas mask(w, h);
    // The outline goes on a canvas of its own because it must be blurred before it cuts; clearing
    // the wall directly with this path would leave a hard edge.
    cairo_t* m = mask.cr();
    for (int i = 0; i <= 48; ++i) {
        const double a = i * 2 * kPi / 48;
        // The radius swings between 162 and 218 at most. The factors 3 and 7 are whole numbers, so
        // the sines return to their start after a full turn and the outline closes without a jump.
        const double r = 190 + 18 * std::sin(a * 3 + 1) + 10 * std::sin(a * 7);
        const double x = w / 2.0 + std::cos(a) * r * 1.15, y = h / 2.0 + std::sin(a) * r * 0.95;
        if (i == 0)
            cairo_move_to(m, x, y);
        else
            cairo_line_to(m, x, y);
    }
    cairo_close_path(m);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    // The blur turns the edge of the mask into a ramp of alpha, which becomes the soft edge of the
    // hole.
    mask.Blur(4);
    cairo_save(cr);
    // This operator keeps the wall in proportion to what the mask lacks: alpha 1 removes it, 0.5
    // leaves half of it, 0 leaves it whole. The colour of the mask plays no part, and the restore
    // brings back normal painting.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_surface(cr, mask.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// One stone door half with an eye socket cut through it.
void PaintDoor(CCanvas& canvas, bool left)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    // StoneFill fills the path that is current, so the rectangle has to be set before it, and it
    // leaves no path behind. The two seeds give the halves different blocks.
    Motifs::StoneFill(canvas, left ? 61 : 62, Hex(0x9A8464), 0, 0, w, h);
    // Carved border and a gold relief.
    cairo_rectangle(cr, 8, 8, w - 16, h - 16);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.15, 0.1, 0.05, 0.7);
    cairo_stroke(cr);
    cairo_rectangle(cr, 14, 14, w - 28, h - 28);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Hex(0xE8B84A, 0.7));
    cairo_stroke(cr);
    // Half of a sun carved where the halves meet.
    const double cx = left ? w : 0;
    // A full circle is drawn round a point on the meeting edge and the canvas cuts off the outer
    // half. Both doors use the same share of their height, so with equal heights the halves join
    // into one sun.
    cairo_arc(cr, cx, h * 0.62, 58, 0, 2 * kPi);
    canvas.FillRadial(Palette::kPaleGold, Darker(Palette::kGold, 0.45), cx, h * 0.58, 80, true);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // The relic sits 26 pixels from the meeting edge. At size 40 it reaches about 17 to either
    // side, so it stays on its own half and within the sun's radius of 58.
    Motifs::Relic(canvas, left ? 0 : 4, left ? w - 26 : 26, h * 0.62, 40);
    // The eye socket: a dark rim around a hole through which the eye glows.
    const SRect eye = left ? kEyeLeft : kEyeRight;
    // The eye's rectangle is given on the screen, so the door's origin is taken off to get a point
    // on this canvas. The left door's top serves both halves, which therefore have to share one y.
    const double ex = eye.x - (left ? kDoorLeft.x : kDoorRight.x) + eye.w / 2.0;
    const double ey = eye.y - kDoorLeft.y + eye.h / 2.0;
    // The dark disc is 5 wider than half the eye and the hole below 3 narrower, which leaves a rim
    // 8 pixels wide. The hole being smaller than the eye picture, the stone covers that picture's
    // outer edge.
    cairo_arc(cr, ex, ey, eye.w / 2.0 + 5, 0, 2 * kPi);
    canvas.SetColor(Hex(0x1A0F06, 0.9));
    cairo_fill(cr);
    cairo_save(cr);
    // The clear operator erases to full transparency whatever the source colour is. It must be
    // undone before the shade below, which would otherwise erase a strip instead of darkening it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, ex, ey, eye.w / 2.0 - 3, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
    // The edge where the halves meet, in shade.
    cairo_rectangle(cr, left ? w - 4 : 0, 0, 4, h);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
}

// Both coordinates of the centre come from the width, so the canvas has to be square. The glow's
// radius equals the half width and just reaches the borders; the iris takes 0.45 of it.
void PaintEye(CCanvas& canvas)
{
    const double c = canvas.Width() / 2.0;
    Draw::Glow(canvas, c, c, c, Hex(0x50FFD0, 0.9));
    cairo_arc(canvas.cr(), c, c, c * 0.45, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xE0FFF4), Hex(0x20B090), c - 3, c - 3, c * 0.6);
}

// The seed decides the stone blocks, the leaves and which relics sit on the capital, so two
// pillars differ by their seed alone.
void PaintPillar(CCanvas& canvas, uint32_t seed)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    // A carved column with a capital, shaded to the sides.
    cairo_rectangle(cr, 30, 40, w - 60, h - 40);
    Motifs::StoneFill(canvas, seed, Hex(0xA68E68), 30, 40, w - 60, h - 40);
    // StoneFill used up the path, so the column's rectangle is set again for the shading, a half
    // transparent gradient across the width that makes the flat stone look round.
    cairo_rectangle(cr, 30, 40, w - 60, h - 40);
    cairo_pattern_t* shade = cairo_pattern_create_linear(30, 0, w - 30, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(shade, 0.35, 1, 1, 1, 0.08);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.5);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The capital is 46 tall and the column starts at y = 40, so it covers the column's top edge
    // by 6. It also stands out 20 further on either side.
    cairo_rectangle(cr, 10, 0, w - 20, 46);
    canvas.FillVertical(Hex(0xC9A66B), Hex(0x7A5E38), 0, 46, true);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // The relics sit at 40, in the middle and at w - 40, halfway down the capital. The kinds
    // follow on from the seed: 3 gives 3, 4 and 5, while 4 gives 4, 5 and 6.
    for (int i = 0; i < 3; ++i)
        Motifs::Relic(canvas, int(seed + i) % 7, 40 + i * (w - 80) / 2.0, 23, 26);
    // Vines wound round the column.
    CRandom random(seed);
    for (int i = 0; i < 16; ++i) {
        // The heights are evenly spaced and only the other values are random, so no part of the
        // column stays bare by chance.
        const double y = 60 + i * (h - 80) / 16.0;
        Draw::LeafPath(cr, random.Range(30, w - 30), y, random.Range(30, 50), random.Range(8, 13),
                       random.Range(-kPi, kPi));
        canvas.SetColor(Mix(Palette::kLeaf, Hex(0x0A2010), random.Range(0.1, 0.5)));
        cairo_fill(cr);
    }
}

void PaintVines(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    CRandom random(88);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 5; ++i) {
            double x = side == 0 ? random.Range(0, 120) : random.Range(680, 800);
            double y = -10;
            const double len = random.Range(120, 260);
            cairo_move_to(cr, x, y);
            // Stem and leaves are gathered in one path and painted together below, in one colour
            // for the whole vine. A length of 120 to 260 gives 6 to 13 steps of 20.
            for (double t = 0; t < len; t += 20) {
                x += random.Range(-6, 6);
                y += 20;
                cairo_line_to(cr, x, y);
                Draw::LeafPath(cr, x, y, random.Range(22, 36), random.Range(7, 11),
                               (random.Uniform() < 0.5 ? 0.6 : kPi - 0.6) + random.Range(-0.3, 0.3));
            }
            canvas.SetColor(Mix(Palette::kLeaf, Hex(0x062010), random.Range(0.0, 0.4)));
            cairo_set_line_width(cr, 3);
            // The stroke gives the thin stem its width and the fill gives the leaves their body.
            // The stroke has to preserve the path, or the fill would find nothing.
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
        }
    }
    // Ferns at the bottom corners.
    for (int i = 0; i < 24; ++i) {
        // The ferns take turns between the corners. A turn of -kPi / 2 points straight up, and the
        // random part spreads them by up to 0.9 radians to either side.
        const bool left = i % 2 == 0;
        Draw::LeafPath(cr, left ? random.Range(-20, 90) : random.Range(710, 820), random.Range(560, 620),
                       random.Range(90, 150), random.Range(16, 26), -kPi / 2 + random.Range(-0.9, 0.9));
        canvas.SetColor(Mix(Hex(0x2E7A40), Hex(0x082010), random.Range(0.2, 0.7)));
        cairo_fill(cr);
    }
    // Shade along the foot, where the game writes its copyright lines.
    cairo_rectangle(cr, 0, kScreenH - 48, kScreenW, 48);
    // The shade fades in from nothing to 0.8 over the first 45 percent, about 22 of the 48 pixels,
    // so that its top shows no edge. It is painted last and darkens the ferns as well.
    cairo_pattern_t* foot = cairo_pattern_create_linear(0, kScreenH - 48, 0, kScreenH);
    cairo_pattern_add_color_stop_rgba(foot, 0, 0.02, 0.05, 0.03, 0);
    cairo_pattern_add_color_stop_rgba(foot, 0.45, 0.02, 0.05, 0.03, 0.8);
    cairo_pattern_add_color_stop_rgba(foot, 1, 0.02, 0.05, 0.03, 0.85);
    cairo_set_source(cr, foot);
    cairo_fill(cr);
    cairo_pattern_destroy(foot);
}

// A rules or credits page picture.
CCanvas* PaintPage(bool credits, int page)
{
    // The caller owns the canvas returned and has to delete it; BuildMainMenu puts it straight
    // into a unique_ptr.
    auto* canvas = new CCanvas(kRulesPicture.w, kRulesPicture.h);
    cairo_t* cr = canvas->cr();
    const int w = canvas->Width(), h = canvas->Height();
    canvas->RoundRect(0, 0, w, h, 10);
    canvas->FillVertical(Hex(0x1D5560), Hex(0x2B1B3A), 0, h);
    if (credits) {
        // Six pieces leave the middle of the amulet empty and seven fill it, so the second credits
        // page shows it complete. Credits return early and never reach the rules drawing.
        Motifs::Amulet(*canvas, w / 2.0, h / 2.0 - 10, 60, page == 0 ? 6 : 7);
        Draw::Title(*canvas, page == 0 ? "Harwelkin" : "Thank you!", w / 2.0, h - 18, 30);
        return canvas;
    }
    // Rules: a row of stones being matched, relics falling, bonuses.
    const double cell = 50;
    for (int i = 0; i < 5; ++i) {
        // On the first page stones 1 to 3 are of kind 0 and the outer two of kinds 1 and 5, so
        // exactly three match. Other pages run through neighbouring kinds: page 1 shows 1 to 5.
        const int kind = page == 0 ? (i >= 1 && i <= 3 ? 0 : i + 1) : (i + page) % 7;
        const double cx = 35 + i * 62, cy = h / 2.0;
        if (page == 0 && i >= 1 && i <= 3)
            Draw::Glow(*canvas, cx, cy, cell * 0.8, Hex(0xFFE090, 0.6));
        Motifs::Relic(*canvas, kind, cx, cy, cell);
    }
    if (page == 1) {
        cairo_move_to(cr, w / 2.0, 30);
        cairo_line_to(cr, w / 2.0, h - 30);
        cairo_set_line_width(cr, 4);
        // Cairo copies the dash lengths, so the temporary vector need not outlive the call. The
        // dashes are turned off again after the stroke, so that they don't carry over to later
        // strokes.
        cairo_set_dash(cr, std::vector<double>{8, 6}.data(), 2, 0);
        canvas->SetColor(Palette::kPaleGold);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    if (page == 2)
        Draw::Glow(*canvas, w - 40, 40, 36, Hex(0xFFFFFF, 0.7));
    return canvas;
}

} // namespace

// The pictures are painted at the sizes Layout gives and handed to one sheet under the names used
// here as keys. Changing a name or a size has to be matched by whoever looks it up or places it.
void BuildMainMenu(CContent& content)
{
    CSpriteSheet sheet(content, "spr/mainmenu.spr");
    {
        // The three largest canvases live in a block of their own, so their pixels are freed
        // before the rest is painted.
        CCanvas valley(1024, 768);
        PaintValley(valley);
        sheet.Add("bg2", valley);
        CCanvas hole(1024, 768);
        PaintHole(hole);
        sheet.Add("bg1_hole", hole);
        CCanvas wall(kScreenW, kScreenH);
        // This is the same drawing PaintValley shrinks into its zoom region, so the flight can end
        // on the picture that the menu then shows at full size.
        Motifs::TempleWall(wall);
        sheet.Add("back", wall);
    }
    CCanvas left(kDoorLeft.w, kDoorLeft.h), right(kDoorRight.w, kDoorRight.h);
    PaintDoor(left, true);
    PaintDoor(right, false);
    sheet.Add("door_left", left);
    sheet.Add("door_right", right);
    // One picture is added for the eyes, at the left eye's size, while the right door cuts its
    // socket by kEyeRight; the two rectangles have to agree in size.
    CCanvas eye(kEyeLeft.w, kEyeLeft.h);
    PaintEye(eye);
    sheet.Add("eye", eye);
    CCanvas pillarLeft(kPillarLeft.w, kPillarLeft.h), pillarRight(kPillarRight.w, kPillarRight.h);
    PaintPillar(pillarLeft, 3);
    PaintPillar(pillarRight, 4);
    sheet.Add("pillar_left", pillarLeft);
    sheet.Add("pillar_right", pillarRight);
    // The plate the welcome line is written on: dark stone set into the
    // lintel, so that the gold letters read over its carvings.
    CCanvas plate(kNamePlate.w, kNamePlate.h);
    // The path lies 1 pixel inside the canvas, so the border, 2 wide and centred on it, just fits
    // without being cut off.
    plate.RoundRect(1, 1, kNamePlate.w - 2, kNamePlate.h - 2, 8);
    plate.FillVertical(Hex(0x241810), Hex(0x120B06), 1, kNamePlate.h - 1, true);
    cairo_set_line_width(plate.cr(), 2);
    plate.SetColor(Hex(0xE8B84A, 0.75));
    cairo_stroke(plate.cr());
    sheet.Add("name_plate", plate);
    CCanvas vines(kScreenW, kScreenH);
    PaintVines(vines);
    sheet.Add("vines", vines);

    CCanvas logo(kLogo.w, kLogo.h);
    Draw::Title(logo, "Tamberwickson", kLogo.w / 2.0, 82, 64);
    // The text call leaves the letters as a path; the colour and the fill after it make them
    // visible.
    logo.Text("THE SEVEN RELICS", kLogo.w / 2.0, 118, 18, true, true);
    logo.SetColor(Palette::kCream);
    cairo_fill(logo.cr());
    sheet.Add("logo", logo);

    CCanvas publisher(kPublisherLogo.w, kPublisherLogo.h);
    Motifs::Relic(publisher, 3, 20, 24, 32);
    publisher.Text("HARWELKIN", 76, 29, 12, true, true);
    publisher.SetColor(Palette::kPaleGold);
    cairo_fill(publisher.cr());
    sheet.Add("publisher_logo", publisher);

    // The volume slider's thumb and track, the check mark.
    CCanvas thumb(24, 32);
    thumb.RoundRect(2, 1, 20, 30, 6);
    thumb.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.4), 1, 31, true);
    cairo_set_line_width(thumb.cr(), 2);
    thumb.SetColor(Palette::kDarkBrown);
    cairo_stroke(thumb.cr());
    sheet.Add("slider", thumb);
    CCanvas track(240, 32);
    // The groove runs from 11 to 21, so its middle is at y = 16, as is that of the thumb. Both
    // canvases are 32 tall and line up when placed at the same height.
    track.RoundRect(2, 11, 236, 10, 5);
    track.FillVertical(Hex(0x120B06), Hex(0x3A2818), 11, 21, true);
    cairo_set_line_width(track.cr(), 1.5);
    track.SetColor(Hex(0xE8B84A, 0.6));
    cairo_stroke(track.cr());
    sheet.Add("slider_track", track);
    CCanvas check(32, 32);
    cairo_move_to(check.cr(), 6, 17);
    cairo_line_to(check.cr(), 13, 25);
    cairo_line_to(check.cr(), 27, 7);
    cairo_set_line_width(check.cr(), 5);
    cairo_set_line_cap(check.cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(check.cr(), CAIRO_LINE_JOIN_ROUND);
    check.SetColor(Palette::kDarkBrown);
    // The same path is stroked twice, 5 wide in brown and then 3 wide in gold, which leaves a dark
    // outline of 1 pixel on either side.
    cairo_stroke_preserve(check.cr());
    cairo_set_line_width(check.cr(), 3);
    check.SetColor(Palette::kPaleGold);
    cairo_stroke(check.cr());
    sheet.Add("check", check);

    std::vector<Engine::Resources::CBitmapIO::CImage> rules, credits;
    for (int i = 0; i < kRulePages; ++i) {
        // The pointer takes over the page and frees it at the end of the round, once its pixels
        // have been turned into an image.
        const std::unique_ptr<CCanvas> page(PaintPage(false, i));
        rules.push_back(page->ToImage());
    }
    for (int i = 0; i < kCreditPages; ++i) {
        const std::unique_ptr<CCanvas> page(PaintPage(true, i));
        credits.push_back(page->ToImage());
    }
    // A list of images goes in under a single name, one image a page in page order. The lists are
    // moved from and must not be used afterwards.
    sheet.Add("rules", std::move(rules));
    sheet.Add("credits", std::move(credits));

    std::set<std::string> done;
    PaintDialogs(sheet, MenuDialogs(), done);

    AddFont(content, sheet, {"menu_main_font", "font_menu_main", 22, true, 0xFFFFFF, 0xF4E2B8, 2, false});
    AddFont(content, sheet, {"menu_player_font", "font_menu_player", 26, true, 0xFBE3A0, 0xE8B84A, 2, true});
    AddFont(content, sheet, {"menu_rules_font", "font_menu_rules", 18, false, 0xFFFFFF, 0xFFF4DC, 0, true});
    AddFont(content, sheet, {"menu_title_font", "font_menu_title", 30, true, 0xFBE3A0, 0xD9A13A, 2, true});
    // This comes after the last picture and font has been given to the sheet; additions belong
    // above it.
    sheet.Finish();
}

} // namespace Demo
