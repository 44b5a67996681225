// The level screen's pictures in the game file: the clock bar, the hint
// bubble's nine tiles, the portal and the path pieces, the relic lattice,
// lightning, rolling stones and springs, the lever, the two walkers and
// the tool outlines, and the level screen's fonts.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/DialogPaint.h"
#include "tools/mkdemo/Dialogs.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/Motifs.h"

#include <cmath>
#include <memory>

namespace Demo {

namespace {

using Engine::kPi;
// Figures.cpp has a constant of its own with this name and value. Neither follows the other, so a
// change of the cell size has to be made in both.
constexpr int kCell = 56;
using Frames = std::vector<Engine::Resources::CBitmapIO::CImage>;

// A small explorer: hat, head, shirt, trousers; a walking phase swings the
// legs and arms, a lift raises the arms (happy, lever).
void PaintWalker(CCanvas& canvas, bool girl, double phase, double lift, int facing)
{
    cairo_t* cr = canvas.cr();
    const double cx = canvas.Width() / 2.0, ground = canvas.Height() - 2;
    const SColor shirt = girl ? Hex(0xD9483B) : Hex(0x2F6FB0);
    const SColor skin = Hex(0xE0A878);
    // The swing goes from -6 to 6 and back in one phase and moves the feet in opposite directions.
    // At 6 they stand 10 pixels either side of the middle; at -6 they have crossed by 2.
    const double swing = std::sin(phase * 2 * kPi) * 6;
    // Strokes a limb twice along one path, first 2 pixels wider in dark brown, so that a 1 pixel
    // outline is left on either side.
    auto limb = [&](double x0, double y0, double x1, double y1, const SColor& c, double w) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_width(cr, w + 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        canvas.SetColor(Palette::kDarkBrown);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, w);
        canvas.SetColor(c);
        cairo_stroke(cr);
    };
    limb(cx - 3, ground - 22, cx - 4 - swing, ground - 2, Hex(0x7A5A36), 5);
    limb(cx + 3, ground - 22, cx + 4 + swing, ground - 2, Hex(0x7A5A36), 5);
    canvas.RoundRect(cx - 8, ground - 42, 16, 22, 5);
    canvas.FillVertical(Lighter(shirt, 0.2), Darker(shirt, 0.2), ground - 42, ground - 20, true);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // The shoulders are 38 pixels above the ground. With lift 0 the hands hang at 30, at 0.5 they
    // are level with the shoulders and at 1 they are up at 46.
    const double armY = ground - 30 - lift * 16;
    limb(cx - 7, ground - 38, cx - 11 + swing * 0.5, armY, skin, 4);
    limb(cx + 7, ground - 38, cx + 11 - swing * 0.5, armY, skin, 4);
    cairo_arc(cr, cx + facing * 1.5, ground - 50, 8, 0, 2 * kPi);
    canvas.FillRadial(Lighter(skin, 0.2), Darker(skin, 0.2), cx - 2, ground - 53, 10, true);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    // The hat (the girl's with a red band).
    cairo_rectangle(cr, cx - 12, ground - 57, 24, 3);
    canvas.RoundRect(cx - 7, ground - 65, 14, 9, 3);
    canvas.SetColor(Hex(0xC9A66B));
    cairo_fill(cr);
    if (girl) {
        cairo_rectangle(cr, cx - 7, ground - 59, 14, 2);
        canvas.SetColor(Hex(0xD9483B));
        cairo_fill(cr);
    }
    // Only the side views get an eye. With facing 0 the face stays blank, whichever way the walker
    // goes.
    if (facing != 0) {
        cairo_arc(cr, cx + facing * 5, ground - 51, 1.3, 0, 2 * kPi);
        canvas.SetColor(Palette::kDarkBrown);
        cairo_fill(cr);
    }
}

// Adds one sprite for each row of the pose table, named by the walker and the row's suffix, such
// as "girl_left".
void AddWalker(CSpriteSheet& sheet, bool girl)
{
    const std::string name = girl ? "girl" : "boy";
    struct SPose
    {
        const char* suffix;
        int frames;
        int facing;
        bool walking, lever, happy;
    };
    // The "_up" and "_down" rows hold the same values, so their pictures are alike. The "_idle"
    // row neither walks nor lifts, which makes its four frames equal.
    const SPose poses[] = {{"_left", 8, -1, true, false, false},     {"_right", 8, 1, true, false, false},
                           {"_up", 8, 0, true, false, false},        {"_down", 8, 0, true, false, false},
                           {"_idle", 4, 0, false, false, false},     {"_happy", 6, 0, false, false, true},
                           {"_turn_lever", 8, 1, false, true, false}};
    for (const SPose& pose : poses) {
        Frames frames;
        for (int f = 0; f < pose.frames; ++f) {
            CCanvas canvas(40, 68);
            // Dividing by the frame count keeps t below 1, so a walk of eight frames ends at 7/8
            // and goes on with frame 0 without showing one picture twice. For the lever the lift
            // is t itself, and the arms stop at 0.875.
            const double t = f / double(pose.frames);
            const double lift = pose.happy ? 0.5 + 0.5 * std::sin(t * 2 * kPi) : pose.lever ? t : 0;
            PaintWalker(canvas, girl, pose.walking ? t : 0, lift, pose.facing);
            frames.push_back(canvas.ToImage());
        }
        sheet.Add(name + pose.suffix, std::move(frames), 12.0f);
    }
}

// The hint bubble's outline as one path: a rounded box from (x0, y0) to
// (x1, y1) and, when tailTip >= 0, the pointer hanging from its bottom edge
// with its tip at (tailTip, tailY).
void BubblePath(cairo_t* cr, double x0, double y0, double x1, double y1, double tailTip, double tailY)
{
    // The path runs clockwise from the top right corner. Only the corners and the pointer are
    // drawn outright: cairo_arc joins its start to the current point with a line, and those lines
    // are the straight edges. The new sub-path at the start keeps the first arc from being joined
    // to an older point.
    const double r = Layout::kHintRadius;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
    if (tailTip >= 0) {
        // The pointer leans to the left: its roots on the bottom edge lie 6 and 24 pixels to the
        // right of its tip. The right root comes first because the bottom edge is drawn from right
        // to left.
        const double base = tailTip + 6;
        cairo_line_to(cr, base + 18, y1);
        cairo_curve_to(cr, base + 8, y1 + 4, tailTip + 2, tailY - 8, tailTip, tailY);
        cairo_curve_to(cr, base - 2, tailY - 10, base, y1 + 6, base, y1);
    }
    cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// One of the nine tiles of the hint bubble, a parchment speech bubble. The
// dialog stretches the edges and the middle by the length they cover, so
// those are one pixel long that way; the bottom row is taller than the top
// row by the pointer, which the left corner carries: a bubble placed at a
// point has its left edge kHintCorner pixels before it and its bottom edge
// there, and flipped the rows and columns trade places.
CCanvas* PaintTip(int column, int row)
{
    using Layout::kHintCorner;
    using Layout::kHintTail;
    // The caller owns the canvas returned and must delete it. Column and row must each be 0, 1 or
    // 2, as they index these tables.
    const int heights[3] = {kHintCorner, 1, kHintCorner + kHintTail};
    // The bottom row's left tile is wider: the pointer's base lies past the corner.
    const int left = row == 2 ? 3 * kHintCorner : kHintCorner;
    const int widths[3] = {left, 1, kHintCorner};
    auto* canvas = new CCanvas(widths[column], heights[row]);
    cairo_t* cr = canvas->cr();
    // Each row is painted as a part of the smallest bubble of its kind;
    // the tile is the row's piece of it.
    const double far = 1000;
    // The three widths of the row added up, so that one path spans its three tiles and their edges
    // meet.
    const double rowWidth = left + 1 + kHintCorner;
    // An edge the row does not show is moved 1000 pixels away, its round corners with it. The
    // middle row moves both and keeps just the two sides; the top row keeps its upper edge 1 pixel
    // in, where the 2 pixel line fits whole.
    const double y0 = row == 0 ? 1 : -far;
    const double y1 = row == 2 ? kHintCorner - 1 : far;
    // Slides the row's path left by the width of the tiles before this one: nothing for the first,
    // left for the second and left + 1 for the third. The canvas then cuts out its own piece.
    cairo_translate(cr, column == 0 ? 0 : column == 1 ? -left : -(left + 1), 0);
    BubblePath(cr, 1, y0, rowWidth - 1, y1, row == 2 ? kHintCorner : -1, heights[2]);
    canvas->SetColor(Palette::kCream);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    canvas->SetColor(Hex(0x8A5A30));
    cairo_stroke(cr);
    return canvas;
}

// The shading stays still and only the three dots turn, which makes the ball seem to roll. The
// dots are alike and a third of a turn apart, so a turn of 120 degrees gives the same picture
// again.
void PaintStoneBall(CCanvas& canvas, double cx, double cy, double r, double turn)
{
    cairo_t* cr = canvas.cr();
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    Motifs::Polished(canvas, Hex(0x8C8478), cx, cy, r);
    for (int i = 0; i < 3; ++i) {
        const double a = turn + i * 2 * kPi / 3;
        cairo_arc(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r * 0.12, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.2, 0.18, 0.15, 0.6);
        cairo_fill(cr);
    }
}

} // namespace

// Fills one sheet with the level screen's pictures, its dialogs, letters and fonts. AddFont puts
// the glyph pictures on this same sheet, so the fonts too must come before Finish.
void BuildGame(CContent& content)
{
    CSpriteSheet sheet(content, "spr/game.spr");
    // The clock: a glass vial whose liquid sinks as the time runs out (the
    // level screen cuts the liquid at the fill level), a shimmer riding on
    // the liquid's surface, the vial with a glint that runs down it every
    // few seconds, and its red, pulsing low state.
    {
        using Layout::kClock;
        using Layout::kClockFill;
        // The liquid's corner counted from the clock's, as the canvases below begin at the clock's
        // corner. The liquid and the vial both use it, which keeps one inside the other.
        const double ix = kClockFill.x - kClock.x, iy = kClockFill.y - kClock.y;
        const double iw = kClockFill.w, ih = kClockFill.h;
        CCanvas line(kClock.w, kClock.h);
        line.RoundRect(ix, iy, iw, ih, 8);
        line.FillVertical(Hex(0x9AF0FF), Hex(0x1456A8), iy, iy + ih);
        cairo_rectangle(line.cr(), ix + 4, iy + 2, 3, ih - 4);
        cairo_set_source_rgba(line.cr(), 1, 1, 1, 0.35);
        cairo_fill(line.cr());
        sheet.Add("time_line", line);
        Frames shimmer;
        for (int f = 0; f < 8; ++f) {
            CCanvas canvas(10, 6);
            cairo_save(canvas.cr());
            // A unit circle stretched to an ellipse 10 wide and 4.4 high. The scale is undone
            // before the fill, and the path keeps its shape.
            cairo_translate(canvas.cr(), 5, 3);
            cairo_scale(canvas.cr(), 5, 2.2);
            cairo_arc(canvas.cr(), 0, 0, 1, 0, 2 * kPi);
            cairo_restore(canvas.cr());
            cairo_set_source_rgba(canvas.cr(), 0.85, 1, 1, 0.55 + 0.35 * std::sin(f * 2 * kPi / 8));
            cairo_fill(canvas.cr());
            shimmer.push_back(canvas.ToImage());
        }
        sheet.Add("time_anim", std::move(shimmer), 12.0f);
        // Paints the vial for both states. A negative glint leaves out the glint and a glow of 0
        // the red light, which goes first to lie behind the glass. The glass itself is not filled.
        auto vial = [&](CCanvas& canvas, const SColor& rim, double glint, double glow) {
            if (glow > 0)
                Draw::Glow(canvas, kClock.w / 2.0, kClock.h / 2.0, kClock.w / 2.0 + 4, Hex(0xFF3020, glow));
            cairo_t* cr = canvas.cr();
            // The rim runs 2 pixels outside the liquid and is 3 wide, so its inner edge stops half
            // a pixel short of the liquid and does not cover it.
            canvas.RoundRect(ix - 2, iy - 2, iw + 4, ih + 4, 10);
            cairo_set_line_width(cr, 3);
            canvas.SetColor(rim);
            cairo_stroke(cr);
            for (const double y : {iy - 5.0, iy + ih + 1.0}) {
                canvas.RoundRect(ix - 6, y, iw + 12, 4, 2);
                canvas.FillVertical(Lighter(rim, 0.3), Darker(rim, 0.3), y, y + 4);
            }
            cairo_rectangle(cr, ix + iw - 7, iy + 4, 2, ih - 8);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
            cairo_fill(cr);
            if (glint >= 0)
                Draw::Glow(canvas, ix + iw / 2.0, iy + glint * ih, 7, Hex(0xFFFFFF, 0.8));
        };
        Frames idle;
        for (int f = 0; f < 14; ++f) {
            CCanvas canvas(kClock.w, kClock.h);
            // Frames 0 to 12 carry the glint from the top of the liquid's box to its bottom in
            // twelfths. Frame 13 passes -1 and shows the vial without it.
            vial(canvas, Palette::kGold, f < 13 ? f / 12.0 : -1.0, 0.0);
            idle.push_back(canvas.ToImage());
        }
        sheet.Add("time_indicator", std::move(idle), 15.0f);
        Frames low;
        for (const double glow : {0.25, 0.45, 0.9, 0.5}) {
            CCanvas canvas(kClock.w, kClock.h);
            vial(canvas, Hex(0xE0483B), -1.0, glow);
            low.push_back(canvas.ToImage());
        }
        sheet.Add("time_indicator_low", std::move(low), 2.0f);
    }
    const char* tips[3][3] = {{"tip_left_top", "tip_top", "tip_right_top"},
                              {"tip_left", "tip_center", "tip_right"},
                              {"tip_left_bottom", "tip_bottom", "tip_right_bottom"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Takes over the canvas that PaintTip allocates and frees it at the end of the round.
            // Mind the order: PaintTip wants the column first, the table of names the row.
            std::unique_ptr<CCanvas> tile(PaintTip(column, row));
            sheet.Add(tips[row][column], *tile);
        }

    CCanvas portal(kCell, kCell);
    Draw::Glow(portal, kCell / 2.0, kCell / 2.0, kCell / 2.0, Hex(0x80FFE0, 0.9));
    cairo_arc(portal.cr(), kCell / 2.0, kCell / 2.0, 14, 0, 2 * kPi);
    cairo_set_line_width(portal.cr(), 3);
    portal.SetColor(Palette::kGold);
    cairo_stroke(portal.cr());
    sheet.Add("portal", portal);
    for (int shaft = 0; shaft < 2; ++shaft) {
        CCanvas way(kCell, kCell);
        // The shaft piece is 20 wide and starts at 18, the entrance piece 44 wide and starts at 6.
        // Both are centred in the cell and equally high.
        way.RoundRect(shaft ? 18 : 6, 6, shaft ? 20 : kCell - 12, kCell - 12, 6);
        way.FillVertical(Hex(0xC9A66B, 0.8), Hex(0x7A5E38, 0.8), 6, kCell - 6);
        sheet.Add(shaft ? "way_shaft" : "way_enter", way);
    }
    CCanvas lattice(kCell, kCell);
    for (int i = 0; i < 4; ++i) {
        // The bars' middles come out at 8, 21.3, 34.6 and 47.9, so the margins of the 56 pixel
        // cell are almost equal. The rivets further down repeat this sum and must change with it.
        const double p = 8 + i * 13.3;
        cairo_rectangle(lattice.cr(), p - 2, 2, 4, kCell - 4);
        cairo_rectangle(lattice.cr(), 2, p - 2, kCell - 4, 4);
    }
    lattice.FillVertical(Hex(0x9098A0), Hex(0x3A4048), 0, kCell, true);
    cairo_set_line_width(lattice.cr(), 1);
    lattice.SetColor(Hex(0x1A1E22));
    cairo_stroke(lattice.cr());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            cairo_arc(lattice.cr(), 8 + i * 13.3, 8 + j * 13.3, 2.5, 0, 2 * kPi);
            lattice.SetColor(Hex(0xC8CCD2));
            cairo_fill(lattice.cr());
        }
    sheet.Add("lattice", lattice);
    Frames bolts;
    for (int f = 0; f < 4; ++f) {
        CCanvas bolt(40, 400);
        // Each frame has a seed of its own, 500 to 503, so that the bolt takes another course from
        // one frame to the next.
        CRandom random(uint32_t(500 + f));
        double x = 20;
        cairo_move_to(bolt.cr(), x, 0);
        for (int y = 20; y <= 400; y += 20) {
            // The bolt wanders up to 10 pixels sideways for every 20 down. The limits 4 and 36
            // keep its 6 pixel glow on the 40 pixel canvas: from x = 34 a step of 8 ends at 36,
            // not 42.
            x = std::max(4.0, std::min(36.0, x + random.Range(-10, 10)));
            cairo_line_to(bolt.cr(), x, y);
        }
        cairo_set_line_width(bolt.cr(), 6);
        bolt.SetColor(Hex(0x80C0FF, 0.6));
        cairo_stroke_preserve(bolt.cr());
        cairo_set_line_width(bolt.cr(), 2);
        bolt.SetColor(Hex(0xFFFFFF));
        cairo_stroke(bolt.cr());
        bolts.push_back(bolt.ToImage());
    }
    sheet.Add("lightning", std::move(bolts), 20.0f);
    for (int big = 0; big < 2; ++big) {
        const int size = big ? 2 * kCell : kCell;
        Frames frames;
        const int count = big ? 8 : 15;
        for (int f = 0; f < count; ++f) {
            CCanvas stone(size, size);
            // The frames share out one full turn and leave out the last step, which would equal
            // frame 0. The small stone's 15 frames advance by 24 degrees, so its three dots look
            // the same again after five.
            PaintStoneBall(stone, size / 2.0, size / 2.0, size * 0.44, f * 2 * kPi / count);
            frames.push_back(stone.ToImage());
        }
        // The numbers in the names go against the loop: "stone0" is the big stone of two cells and
        // "stone1" the small one.
        sheet.Add(big ? "stone0" : "stone1", std::move(frames), 15.0f);
    }
    Frames spring;
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        // The height goes from 18 to about 41 and back to 18 while the foot stays 4 pixels above
        // the cell's bottom. The coil keeps its eight strokes and only their steepness changes.
        const double h = 18 + 24 * std::sin(f * kPi / 5);
        cairo_move_to(canvas.cr(), 14, kCell - 4);
        for (int i = 0; i <= 8; ++i)
            cairo_line_to(canvas.cr(), i % 2 ? 42 : 14, kCell - 4 - h * i / 8);
        cairo_set_line_width(canvas.cr(), 3);
        canvas.SetColor(Hex(0xB0B8C0));
        cairo_stroke(canvas.cr());
        spring.push_back(canvas.ToImage());
    }
    sheet.Add("spring", std::move(spring), 12.0f);
    Frames lever;
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        // The angle is measured from upright and goes from -45 to 45 degrees in steps of 18. That
        // is why x takes the sine and y the cosine, taken away because y grows downwards.
        const double a = -kPi / 4 + f * (kPi / 2) / 5;
        cairo_move_to(canvas.cr(), kCell / 2.0, kCell - 10);
        cairo_line_to(canvas.cr(), kCell / 2.0 + std::sin(a) * 30, kCell - 10 - std::cos(a) * 30);
        cairo_set_line_width(canvas.cr(), 5);
        cairo_set_line_cap(canvas.cr(), CAIRO_LINE_CAP_ROUND);
        canvas.SetColor(Hex(0x6A4423));
        cairo_stroke(canvas.cr());
        cairo_arc(canvas.cr(), kCell / 2.0 + std::sin(a) * 30, kCell - 10 - std::cos(a) * 30, 5, 0, 2 * kPi);
        canvas.SetColor(Hex(0xD9483B));
        cairo_fill(canvas.cr());
        // The foot is painted last so that it covers the lower end of the stick.
        canvas.RoundRect(kCell / 2.0 - 12, kCell - 12, 24, 8, 3);
        canvas.SetColor(Hex(0x5E5850));
        cairo_fill(canvas.cr());
        lever.push_back(canvas.ToImage());
    }
    sheet.Add("lever", std::move(lever), 12.0f);
    AddWalker(sheet, true);
    AddWalker(sheet, false);
    for (const char* tool : {"key", "shovel", "pickax", "match_stick"}) {
        CCanvas outline(kCell, kCell);
        outline.RoundRect(3, 3, kCell - 6, kCell - 6, 10);
        cairo_set_line_width(outline.cr(), 3);
        outline.SetColor(Hex(0xFFE070, 0.8));
        // Dashes of 6 with gaps of 4. The temporary vector lives until the call returns, which is
        // long enough because cairo copies the values.
        cairo_set_dash(outline.cr(), std::vector<double>{6, 4}.data(), 2, 0);
        cairo_stroke(outline.cr());
        sheet.Add(std::string(tool) + "_outline", outline);
    }

    // The top bar, the life amulet, the level dialogs and the message letters.
    using namespace Layout;
    CCanvas bar(kTopBar.w, kTopBar.h);
    // The body stops 4 pixels above the bottom. The gold line covers its last two rows and one
    // more, and the lowest three rows stay clear.
    cairo_rectangle(bar.cr(), 0, 0, kTopBar.w, kTopBar.h - 4);
    bar.FillVertical(Hex(0x6A4528), Hex(0x2E1C0E), 0, kTopBar.h - 4);
    cairo_rectangle(bar.cr(), 0, kTopBar.h - 6, kTopBar.w, 3);
    bar.SetColor(Palette::kGold);
    cairo_fill(bar.cr());
    // The boxes are used on the bar's canvas as they stand, so their places must count from the
    // bar's top left corner. Each recess is 2 pixels larger than its box all round.
    for (const SRect& box : {kLifeCount, kLevelBox, kScoreBox}) {
        bar.RoundRect(box.x - 2, box.y - 2, box.w + 4, box.h + 4, 6);
        bar.SetColor(Hex(0x120B06, 0.8));
        cairo_fill(bar.cr());
    }
    sheet.Add("top_menu_bg", bar);
    Frames life;
    for (int f = 0; f < 8; ++f) {
        CCanvas canvas(kLife.w, kLife.h);
        // The amulet's size swings by 8 percent, from about 12 to 14, over one whole wave, so the
        // last frame leads back to the first.
        const double pulse = 1 + 0.08 * std::sin(f * 2 * kPi / 8);
        Draw::Glow(canvas, 20, 20, 20, Hex(0xFF6080, 0.3 * pulse));
        Motifs::Amulet(canvas, 20, 20, 13 * pulse, 7);
        life.push_back(canvas.ToImage());
    }
    sheet.Add("life", std::move(life), 8.0f);
    std::set<std::string> done;
    PaintDialogs(sheet, GameDialogs(), done);
    std::set<char> letters;
    for (const SMessageSpec& message : GameMessages())
        for (char c : message.text)
            if (c != ' ')
                letters.insert(c);
    // The set holds every character of the messages once, without spaces, so a letter used in
    // several messages gets one picture.
    for (char c : letters) {
        CCanvas letter(kLetterW, kLetterH);
        Draw::Title(letter, std::string(1, c), kLetterW / 2.0, kLetterH - 14, 56);
        // Only the exclamation mark has a word for its name. Other characters go into the name as
        // they are, upper and lower case apart, so new punctuation in a message may need a word
        // here as well.
        sheet.Add(std::string("letter_") + (c == '!' ? std::string("bang") : std::string(1, c)), letter);
    }

    // The outline and the shadow set the padding that AddFont asks for round a glyph. The score
    // font needs 4 pixels: 2 for the outline and, at size 24, 1 for the shadow's shift and 1 for
    // its softening. The hint font has neither and gets 0.
    AddFont(content, sheet, {"game_main_font", "font_game_main", 18, true, 0xFFFFFF, 0xF4E2B8, 2, false});
    AddFont(content, sheet, {"game_score_font", "font_game_score", 24, true, 0xFBE3A0, 0xD9A13A, 2, true});
    AddFont(content, sheet, {"game_dlg_font", "font_game_dlg", 20, false, 0xFFFFFF, 0xFFF4DC, 0, true});
    AddFont(content, sheet, {"game_hint_font", "font_game_hint", 16, false, 0x3A2412, 0x2E1C0E, 0, false});
    sheet.Finish();
}

} // namespace Demo
