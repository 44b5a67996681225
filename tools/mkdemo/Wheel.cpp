// The wheel screen's pictures: the chamber, the priest and the guide, the
// stone door with the light behind it, the wheel with its relic sockets,
// the rays and the final picture; and the large relics of the figure file.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/DialogPaint.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/Motifs.h"

#include <cmath>

namespace Demo {

namespace {

using Engine::kPi;
using namespace Layout;

// The layers go on from back to front, and the later ones hide parts of the earlier. The arches
// run from y 60 to 580, and the floor strip from 540 down then covers their lowest 40 pixels, so
// it has to be painted after them.
void PaintChamber(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    Motifs::StoneFill(canvas, 71, Hex(0x5E5040), 0, 0, kScreenW, kScreenH);
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    canvas.FillVertical(Hex(0x0E4A52, 0.45), Hex(0x2A1A40, 0.55), 0, kScreenH);
    // The two arches are 140 wide at x 20 and x 640, which leaves the same 20 pixel margin at both
    // sides of an 800 pixel screen.
    for (int i = 0; i < 2; ++i) {
        Draw::ArchPath(cr, i == 0 ? 20 : 640, 60, 140, 520, 26);
        canvas.FillVertical(Hex(0x9A8464), Hex(0x4A3A2A), 60, 580);
    }
    Motifs::Torch(canvas, 130, 200);
    Motifs::Torch(canvas, 670, 200);
    cairo_rectangle(cr, 0, 540, kScreenW, 60);
    canvas.FillVertical(Hex(0x3A2E22), Hex(0x161009), 540, 600);
    canvas.Vignette(0.5);
}

// Three slanted beams that widen downwards and fade to nothing at y 560. For i = 1, x is 400: the
// top edge runs from 380 to 430 and the bottom edge from 390 to 510. They are a sprite apart from
// the chamber, so they can be shown over it independently.
void PaintBeams(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < 3; ++i) {
        const double x = 260 + i * 140;
        cairo_move_to(cr, x - 20, 0);
        cairo_line_to(cr, x + 30, 0);
        cairo_line_to(cr, x + 110, 560);
        cairo_line_to(cr, x - 10, 560);
        cairo_close_path(cr);
        canvas.FillVertical(Hex(0xFFE8B0, 0.22), Hex(0xFFE8B0, 0.0), 0, 560);
    }
}

// The priest: robe, feather crown, the staff raised a little more per frame.
void PaintRegent(CCanvas& canvas, double raise)
{
    cairo_t* cr = canvas.cr();
    // Heights are measured upwards from ground, six pixels above the canvas edge, so the feet stay
    // put from frame to frame while other parts move.
    const double cx = canvas.Width() / 2.0, ground = canvas.Height() - 6;
    cairo_move_to(cr, cx - 50, ground);
    cairo_line_to(cr, cx - 30, ground - 190);
    cairo_line_to(cr, cx + 30, ground - 190);
    cairo_line_to(cr, cx + 50, ground);
    cairo_close_path(cr);
    // The last argument keeps the path after the fill; without it the stroke below would have
    // nothing to outline.
    canvas.FillVertical(Hex(0xB0402A), Hex(0x5A1A10), ground - 190, ground, true);
    cairo_set_line_width(cr, 2.5);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - 40, ground - 120, 80, 10);
    canvas.SetColor(Palette::kGold);
    cairo_fill(cr);
    cairo_arc(cr, cx, ground - 210, 22, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xC08860), Hex(0x6A4024), cx - 6, ground - 216, 30, true);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    for (int f = 0; f < 7; ++f) {
        // The seven feathers fan out around straight up, which is -kPi / 2 because y grows
        // downwards. f = 0 leans 0.84 radians to the left, f = 3 stands upright and f = 6 leans
        // 0.84 to the right.
        const double a = -kPi / 2 + (f - 3) * 0.28;
        Draw::LeafPath(cr, cx, ground - 226, 52, 9, a);
        canvas.SetColor(f % 2 ? Hex(0x2FA05A) : Hex(0xE8B84A));
        cairo_fill(cr);
    }
    // The staff in the right hand, lifted by raise (0..1).
    const double hx = cx + 44, hy = ground - 150 - 50 * raise;
    // The sleeve ends at the hand (hx, hy), and the staff, glow and stone below are all placed
    // from that same point, so they rise together. The hand goes from 150 above the ground at
    // raise 0 to 200 at raise 1.
    cairo_move_to(cr, cx + 26, ground - 170);
    cairo_line_to(cr, hx, hy);
    cairo_set_line_width(cr, 10);
    canvas.SetColor(Hex(0x8A2A1A));
    cairo_stroke(cr);
    // The foot rises faster than the hand: at raise 0 the staff spans 40 to 220 above the ground,
    // at raise 1 it spans 110 to 270.
    cairo_move_to(cr, hx, hy + 110 - 20 * raise);
    cairo_line_to(cr, hx, hy - 70);
    cairo_set_line_width(cr, 6);
    canvas.SetColor(Hex(0x6A4423));
    cairo_stroke(cr);
    Draw::Glow(canvas, hx, hy - 78, 14 + 20 * raise, Hex(0x80FFE0, 0.3 + 0.5 * raise));
    cairo_arc(cr, hx, hy - 78, 9, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xE0FFF4), Hex(0x20A090), hx - 3, hy - 81, 12);
}

// The guide beating a drum: sixteen frames of one beat cycle.
void PaintIndian(CCanvas& canvas, int frame)
{
    cairo_t* cr = canvas.cr();
    const double cx = canvas.Width() / 2.0, ground = canvas.Height() - 6;
    // One full sine period is spread over 16 frames, so the frame after the last would equal frame
    // 0 and the loop closes without a jump. The 16 must match the number of frames BuildWheel
    // paints.
    const double beat = std::sin(frame * 2 * kPi / 16);
    // The absolute value makes the body dip twice per cycle, by up to 3 pixels. Only the
    // shoulders, head and feather take bob; the hem stays on the ground.
    const double bob = 3 * std::fabs(beat);
    cairo_move_to(cr, cx - 30, ground);
    cairo_line_to(cr, cx - 22, ground - 140 + bob);
    cairo_line_to(cr, cx + 22, ground - 140 + bob);
    cairo_line_to(cr, cx + 30, ground);
    cairo_close_path(cr);
    canvas.FillVertical(Hex(0x3A8A8A), Hex(0x1A4A4A), ground - 140, ground, true);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_arc(cr, cx, ground - 160 + bob, 18, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xB07A50), Hex(0x5A3A20), cx - 5, ground - 165, 24, true);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    Draw::LeafPath(cr, cx + 6, ground - 176 + bob, 34, 7, -kPi / 2 + 0.4);
    canvas.SetColor(Hex(0xD9483B));
    cairo_fill(cr);
    // The drum and the beating arm.
    cairo_save(cr);
    // A circle of radius 36 squeezed to 0.45 of its height gives the drum skin, an ellipse about
    // 16 pixels high on each side of its centre.
    cairo_translate(cr, cx, ground - 70);
    cairo_scale(cr, 1, 0.45);
    cairo_arc(cr, 0, 0, 36, 0, 2 * kPi);
    // Cairo keeps the path already transformed, so the squeeze can be undone before painting. The
    // gradient ends below are then read in canvas coordinates, and the outline gets an even width
    // instead of a flattened one.
    cairo_restore(cr);
    canvas.FillVertical(Hex(0xE0C090), Hex(0x8A6A40), ground - 90, ground - 50, true);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // beat from -1 to 1 becomes 0 to 1 here. At frame 4 the beat is 1, armY is ground - 90 and the
    // hand, 12 lower, lies on the drum; at frame 12 the arm is 30 pixels higher.
    const double armY = ground - 120 + 30 * (0.5 + 0.5 * beat);
    cairo_move_to(cr, cx + 20, ground - 125 + bob);
    cairo_line_to(cr, cx + 30, armY);
    cairo_line_to(cr, cx + 10, armY + 12);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    canvas.SetColor(Hex(0x8A5A36));
    cairo_stroke(cr);
}

// Paints one leaf of the door; left chooses the stone pattern and the side of the shaded strip.
void PaintWheelDoor(CCanvas& canvas, bool left)
{
    cairo_t* cr = canvas.cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    Motifs::StoneFill(canvas, left ? 81 : 82, Hex(0x7A6A58), 0, 0, w, h);
    cairo_rectangle(cr, 6, 6, w - 12, h - 12);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Hex(0xE8B84A, 0.6));
    cairo_stroke(cr);
    // The dark strip lies on the inner edge, the last 5 pixels of the left leaf and the first 5 of
    // the right, so that it marks the seam when the leaves stand side by side.
    cairo_rectangle(cr, left ? w - 5 : 0, 0, 5, h);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
}

// The soft light is drawn on a canvas of its own because the blur works on a whole canvas; the
// thin bright line is added afterwards and so stays sharp.
void PaintDoorOutline(CCanvas& canvas)
{
    const int w = canvas.Width(), h = canvas.Height();
    CCanvas line(w, h);
    cairo_rectangle(line.cr(), 8, 8, w - 16, h - 16);
    cairo_set_line_width(line.cr(), 8);
    line.SetColor(Hex(0xFFD070));
    cairo_stroke(line.cr());
    line.Blur(3);
    canvas.Paint(line, 0, 0);
    cairo_rectangle(canvas.cr(), 8, 8, w - 16, h - 16);
    cairo_set_line_width(canvas.cr(), 2);
    canvas.SetColor(Hex(0xFFF0C0));
    cairo_stroke(canvas.cr());
}

// The centre is taken from kWheelR and not from the canvas, so the canvas must be 2 * kWheelR
// square, as BuildWheel makes it.
void PaintWheel(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    const double c = kWheelR;
    cairo_arc(cr, c, c, c - 4, 0, 2 * kPi);
    canvas.FillRadial(Hex(0xB09A78), Hex(0x4A3A28), c - 40, c - 40, c * 1.4, true);
    cairo_set_line_width(cr, 8);
    canvas.SetColor(Palette::kGold);
    // The rim is stroked twice on one path: 8 pixels of gold, which reach exactly to radius c,
    // then a thin dark line along the middle of the gold.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // Six spokes between the sockets, the carved rings, the sockets.
    for (int k = 0; k < 6; ++k) {
        // Each spoke lies halfway between socket k and the next. Angles run negative, so for k = 5
        // the next socket, at 0, has to count as -360 degrees: -303 + (0 + 303 - 360) / 2 =
        // -331.5. Without that turn the last spoke would point to the opposite side.
        const double a =
            SocketAngle(k) + (SocketAngle(k + 1 < 6 ? k + 1 : 0) - SocketAngle(k) - (k == 5 ? 2 * kPi : 0)) / 2;
        cairo_move_to(cr, c + std::sin(a) * 40, c - std::cos(a) * 40);
        cairo_line_to(cr, c + std::sin(a) * (c - 12), c - std::cos(a) * (c - 12));
        cairo_set_line_width(cr, 5);
        canvas.SetColor(Hex(0x2E1C0E, 0.6));
        cairo_stroke(cr);
    }
    // Both values must be double, as the type of the braced list is deduced from them.
    for (double r : {c - 24, 52.0}) {
        cairo_arc(cr, c, c, r, 0, 2 * kPi);
        cairo_set_line_width(cr, 3);
        canvas.SetColor(Hex(0xE8B84A, 0.7));
        cairo_stroke(cr);
    }
    // The sockets come last so that they cover the ring lines they cross. Index 6 is the socket at
    // the wheel's centre, where the angle is not used; each hole leaves 4 pixels around a relic.
    for (int k = 0; k < 7; ++k) {
        const double a = SocketAngle(k);
        const double sx = k < 6 ? c + std::sin(a) * kRelicSocketR : c;
        const double sy = k < 6 ? c - std::cos(a) * kRelicSocketR : c;
        cairo_arc(cr, sx, sy, kRelicSize / 2.0 + 4, 0, 2 * kPi);
        canvas.FillRadial(Hex(0x1A120A), Hex(0x3A2A1A), sx + 4, sy + 4, kRelicSize / 2.0 + 6, true);
        cairo_set_line_width(cr, 2);
        canvas.SetColor(Palette::kGold);
        cairo_stroke(cr);
    }
}

void PaintFinal(CCanvas& canvas)
{
    // The final text is drawn by the game centred on the screen: the title
    // and the amulet stay above it and a soft dark band keeps it readable.
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    canvas.FillVertical(Hex(0x3A8AB0), Hex(0xFFD9A0), 0, 420);
    Draw::Glow(canvas, 400, 170, 360, Hex(0xFFF0C0, 0.8));
    // Rays every 15 degrees, each 0.1 radian wide. Their length of 900 takes the ends off the
    // screen, whose farthest corner is about 587 pixels from the centre at (400, 170).
    for (int i = 0; i < 24; ++i) {
        const double a = i * kPi / 12;
        cairo_move_to(cr, 400, 170);
        cairo_line_to(cr, 400 + std::cos(a - 0.05) * 900, 170 + std::sin(a - 0.05) * 900);
        cairo_line_to(cr, 400 + std::cos(a + 0.05) * 900, 170 + std::sin(a + 0.05) * 900);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.12);
        cairo_fill(cr);
    }
    Motifs::Amulet(canvas, 400, 172, 58, 7);
    cairo_rectangle(cr, 0, 440, kScreenW, 160);
    canvas.FillVertical(Hex(0x2E6A3A), Hex(0x0E2A14), 440, 600);
    // The generator starts from a fixed number, so repeated runs of the tool do not scatter the
    // leaves differently.
    CRandom random(901);
    for (int i = 0; i < 40; ++i) {
        Draw::LeafPath(cr, random.Range(0, 800), random.Range(440, 620), random.Range(60, 120), random.Range(12, 22),
                       -kPi / 2 + random.Range(-1.0, 1.0));
        canvas.SetColor(Mix(Palette::kLeaf, Hex(0x062010), random.Range(0.0, 0.6)));
        cairo_fill(cr);
    }
    // The band is 208 pixels high and centred on y 300. It fades in over the first 15 percent, to
    // about y 227, holds an opacity of 0.85 and fades out from about y 373.
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 196, 0, 404);
    cairo_pattern_add_color_stop_rgba(band, 0.0, 0.08, 0.12, 0.2, 0.0);
    cairo_pattern_add_color_stop_rgba(band, 0.15, 0.08, 0.12, 0.2, 0.85);
    cairo_pattern_add_color_stop_rgba(band, 0.85, 0.08, 0.12, 0.2, 0.85);
    cairo_pattern_add_color_stop_rgba(band, 1.0, 0.08, 0.12, 0.2, 0.0);
    cairo_rectangle(cr, 0, 196, kScreenW, 208);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    // This gives up only the function's own reference; the context keeps the pattern alive while
    // it is the current source.
    cairo_pattern_destroy(band);
    Draw::Title(canvas, "The End", 400, 82, 58);
    canvas.Vignette(0.3);
}

} // namespace

// The direction of socket k in radians, 0 being straight up. The sockets are unevenly spaced, with
// gaps of 56 to 64 degrees, and the minus sign makes them run anticlockwise: socket 1 is at -56
// degrees, up and to the left. An index of 6 wraps to socket 0; k must not be negative, since the
// remainder would then index before the table.
double SocketAngle(int k)
{
    static const double degrees[6] = {0, 56, 117.5, 181, 239, 303};
    return Engine::DegreesToRadians(-degrees[k % 6]);
}

// Paints every picture on a canvas of its own and adds it to one sheet under its sprite name.
// Build in main.cpp runs this on a separate thread, beside other parts that fill the same content.
void BuildWheel(CContent& content)
{
    CSpriteSheet sheet(content, "spr/wheel.spr");
    CCanvas chamber(kScreenW, kScreenH);
    PaintChamber(chamber);
    sheet.Add("chamber", chamber);
    CCanvas beams(kScreenW, kScreenH);
    PaintBeams(beams);
    sheet.Add("beams", beams);

    std::vector<Engine::Resources::CBitmapIO::CImage> regent, indian;
    // Dividing by 5 and not 6 makes the last frame reach a raise of exactly 1: 0, 0.2, 0.4, 0.6,
    // 0.8, 1.
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kRegent.w, kRegent.h);
        PaintRegent(canvas, f / 5.0);
        regent.push_back(canvas.ToImage());
    }
    for (int f = 0; f < 16; ++f) {
        CCanvas canvas(kIndian.w, kIndian.h);
        PaintIndian(canvas, f);
        indian.push_back(canvas.ToImage());
    }
    sheet.Add("regent", std::move(regent), 8.0f);
    sheet.Add("indian", std::move(indian), 12.0f);

    CCanvas portal(380, 380);
    Draw::Glow(portal, 190, 190, 190, Hex(0xFFF0B0, 1.0));
    Draw::Glow(portal, 190, 190, 90, Hex(0xFFFFFF, 0.9));
    sheet.Add("door_bg", portal);
    CCanvas outline(kWheelDoorLeft.w, kWheelDoorLeft.h);
    PaintDoorOutline(outline);
    sheet.Add("door_outline", outline);
    CCanvas doorLeft(kWheelDoorLeft.w, kWheelDoorLeft.h), doorRight(kWheelDoorRight.w, kWheelDoorRight.h);
    PaintWheelDoor(doorLeft, true);
    PaintWheelDoor(doorRight, false);
    sheet.Add("wheel_door_left", doorLeft);
    sheet.Add("wheel_door_right", doorRight);

    CCanvas wheel(2 * kWheelR, 2 * kWheelR);
    PaintWheel(wheel);
    sheet.Add("wheel", wheel);
    // The glow is 12 pixels larger than the relic on each side, so that it shows as a halo when
    // both are centred on one point.
    CCanvas glow(kRelicSize + 24, kRelicSize + 24);
    Draw::Glow(glow, glow.Width() / 2.0, glow.Height() / 2.0, glow.Width() / 2.0, Hex(0xFFE070, 0.9));
    sheet.Add("relic_glow", glow);
    // Pictures are counted from 0 but the sprite names from 1: k = 0 becomes "relic1" and k = 6
    // "relic7".
    for (int k = 0; k < 7; ++k) {
        CCanvas relic(kRelicSize, kRelicSize);
        Motifs::Relic(relic, k, kRelicSize / 2.0, kRelicSize / 2.0, kRelicSize);
        sheet.Add("relic" + std::to_string(k + 1), relic);
    }
    for (int big = 0; big < 2; ++big) {
        const int w = big ? 300 : 160, h = big ? 560 : 420;
        CCanvas ray(w, h);
        // The ray starts as the middle fifth of the top edge and widens to the full bottom edge;
        // the small one goes from 64 pixels to 160.
        cairo_move_to(ray.cr(), w * 0.4, 0);
        cairo_line_to(ray.cr(), w * 0.6, 0);
        cairo_line_to(ray.cr(), w, h);
        cairo_line_to(ray.cr(), 0, h);
        cairo_close_path(ray.cr());
        ray.FillVertical(Hex(0xFFF4C0, 0.7), Hex(0xFFF4C0, 0.0), 0, h);
        sheet.Add(big ? "ray_big" : "ray", ray);
    }
    CCanvas final(kScreenW, kScreenH);
    PaintFinal(final);
    sheet.Add("final", final);

    std::set<std::string> done;
    PaintDialogs(sheet, {WheelDialog()}, done);
    AddFont(content, sheet, {"wheel_main_font", "font_wheel_main", 30, true, 0xFFF4DC, 0xFBE3A0, 2, true});
    AddFont(content, sheet, {"wheel_final_font", "font_wheel_final", 24, true, 0xFFFFFF, 0xFFF4DC, 2, true});
    // Finish comes after the last picture and font have been added to the sheet.
    sheet.Finish();
}

} // namespace Demo
