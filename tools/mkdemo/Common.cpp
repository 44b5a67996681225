// The pictures every screen shares (the mouse cursor, the loading screen)
// and the splash pictures.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/Motifs.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Demo {

namespace {

using Engine::kPi;

// The publisher's emblem: a gold sun-eye in a ring.
void Emblem(CCanvas& canvas, double cx, double cy, double r)
{
    cairo_t* cr = canvas.cr();
    Draw::Glow(canvas, cx, cy, r * 2.2, Hex(0xFFC860, 0.35));
    // Sixteen rays, 22.5 degrees apart, the even ones reaching 1.55 r and the odd ones 1.35 r.
    // Their feet stand at 1.05 r, just outside the disc drawn later. Each ray is closed as a
    // triangle of its own, so one fill and one stroke below serve them all.
    for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8;
        cairo_move_to(cr, cx + std::cos(a - 0.06) * r * 1.05, cy + std::sin(a - 0.06) * r * 1.05);
        cairo_line_to(cr, cx + std::cos(a) * r * (i % 2 ? 1.35 : 1.55), cy + std::sin(a) * r * (i % 2 ? 1.35 : 1.55));
        cairo_line_to(cr, cx + std::cos(a + 0.06) * r * 1.05, cy + std::sin(a + 0.06) * r * 1.05);
        cairo_close_path(cr);
    }
    // The trailing true keeps the path for the outline: a plain cairo fill would clear it and
    // leave the stroke below nothing to draw.
    canvas.FillRadial(Palette::kPaleGold, Palette::kOchre, cx, cy, r * 1.6, true);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    canvas.FillRadial(Palette::kPaleGold, Darker(Palette::kGold, 0.35), cx - r * 0.3, cy - r * 0.3, r * 1.4, true);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    Motifs::Relic(canvas, 3, cx, cy, r * 1.3);
}

// The caller owns the returned canvas; BuildCommon puts it into a unique_ptr at once. The same
// goes for the other two splash painters.
CCanvas* PaintSplash0()
{
    auto* canvas = new CCanvas(Layout::kScreenW, Layout::kScreenH);
    Draw::Backdrop(*canvas, 101, Hex(0x0B3C45), Hex(0x2A1740));
    Emblem(*canvas, 400, 250, 80);
    Draw::Title(*canvas, "HARWELKIN", 400, 430, 64);
    cairo_t* cr = canvas->cr();
    canvas->Text("p r e s e n t s", 400, 482, 22, false, true);
    canvas->SetColor(Hex(0xFFF4DC, 0.85));
    cairo_fill(cr);
    return canvas;
}

CCanvas* PaintSplash1()
{
    auto* canvas = new CCanvas(Layout::kScreenW, Layout::kScreenH);
    Draw::Backdrop(*canvas, 102, Hex(0x12505A), Hex(0x3D2052));
    cairo_t* cr = canvas->cr();
    // A temple silhouette on the horizon with a beam of light.
    cairo_move_to(cr, 250, 470);
    // Up the left side, each step 40 high and 50 narrower than the one below: step 0 is 300 wide
    // and rises at x 250 from 470 to 430, step 4 is 100 wide and rises at x 350 from 310 to 270.
    for (int step = 0; step < 5; ++step) {
        const double w = 300 - step * 50;
        cairo_line_to(cr, 400 - w / 2, 470 - step * 40);
        cairo_line_to(cr, 400 - w / 2, 470 - (step + 1) * 40);
    }
    // Down the right side with the steps in reverse order, so that the outline goes round once
    // without crossing itself; the closing line is the temple's base.
    for (int step = 4; step >= 0; --step) {
        const double w = 300 - step * 50;
        cairo_line_to(cr, 400 + w / 2, 470 - (step + 1) * 40);
        cairo_line_to(cr, 400 + w / 2, 470 - step * 40);
    }
    cairo_close_path(cr);
    canvas->FillVertical(Hex(0x3B2A3A), Hex(0x120A14), 270, 470);
    // The beam starts 40 wide on the roof at y 270 and spreads to 240 at the top of the picture,
    // where its alpha has faded from 0.35 to 0.
    cairo_move_to(cr, 380, 270);
    cairo_line_to(cr, 420, 270);
    cairo_line_to(cr, 520, 0);
    cairo_line_to(cr, 280, 0);
    cairo_close_path(cr);
    canvas->FillVertical(Hex(0xFFE0A0, 0.0), Hex(0xFFE0A0, 0.35), 0, 270);
    Motifs::Amulet(*canvas, 400, 250, 42, 7);
    cairo_rectangle(cr, 0, 470, 800, 130);
    canvas->FillVertical(Hex(0x0A2A24), Hex(0x030B0C), 470, 600);
    Draw::Title(*canvas, "Tamberwickson", 400, 140, 76);
    canvas->Text("The Seven Relics", 400, 190, 26, true, true);
    canvas->SetColor(Palette::kCream);
    cairo_fill(cr);
    canvas->Vignette(0.35);
    return canvas;
}

CCanvas* PaintSplashB()
{
    auto* canvas = new CCanvas(Layout::kScreenW, Layout::kScreenH);
    Draw::Backdrop(*canvas, 103, Hex(0x1B2A4A), Hex(0x0A0F1E));
    Draw::Title(*canvas, "Made with our own engine", 400, 300, 40);
    return canvas;
}

void PaintCursor(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    // The tip sits at (8, 3): the game draws the sprite there under the pointer.
    cairo_move_to(cr, 8, 3);
    cairo_line_to(cr, 8, 27);
    cairo_line_to(cr, 14, 21);
    cairo_line_to(cr, 18.5, 30);
    cairo_line_to(cr, 22, 28.5);
    cairo_line_to(cr, 17.5, 19.5);
    cairo_line_to(cr, 25, 19);
    cairo_close_path(cr);
    // Both the shadow and the arrow need the outline, and a fill clears it: keep a copy, which has
    // to be destroyed at the end. Its points are in user space, so appending them under the
    // translation below shifts the shadow by 1.5 both ways.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 1.5, 1.5);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    canvas.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.3), 3, 30, true);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

} // namespace

// Each of the two sheets reaches the content only through its Finish, so every Add to a sheet must
// come before that call.
void BuildCommon(CContent& content)
{
    {
        // The splash pictures are drawn unscaled: they may span bitmaps.
        CSpriteSheet sheet(content, "spr/splash.spr", true);
        const std::unique_ptr<CCanvas> s0(PaintSplash0()), s1(PaintSplash1());
        sheet.Add("splash0", *s0);
        sheet.Add("splash1", *s1);
        if (content.Options().splashb) {
            const std::unique_ptr<CCanvas> sb(PaintSplashB());
            sheet.Add("splashb", *sb);
        }
        sheet.Finish();
    }

    CSpriteSheet sheet(content, "spr/common.spr");
    CCanvas cursor(32, 32);
    PaintCursor(cursor);
    sheet.Add("cursor", cursor);

    using namespace Layout;
    // The loading screen: the backdrop, the bar's frame and its fill.
    CCanvas bg(kScreenW, kScreenH);
    Draw::Backdrop(bg, 104, Hex(0x0E4A52), Hex(0x2C1A40));
    Motifs::Amulet(bg, 400, 270, 70, 7);
    Draw::Title(bg, "Tamberwickson", 400, 130, 60);
    cairo_t* cr = bg.cr();
    bg.Text("Loading...", 400, 450, 22, true, true);
    bg.SetColor(Palette::kCream);
    cairo_fill(cr);
    // The trough under the bar.
    bg.RoundRect(kLoadingBar.x, kLoadingBar.y, kLoadingBar.w, kLoadingBar.h, 12);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    sheet.Add("loading_bg", bg);

    CCanvas frame(kLoadingBar.w, kLoadingBar.h);
    // Inset by half the line width, so that the 3 px gold stroke covers 0 to 3 from the edge and
    // the canvas cuts none of it off.
    frame.RoundRect(1.5, 1.5, kLoadingBar.w - 3, kLoadingBar.h - 3, 12);
    cairo_set_line_width(frame.cr(), 3);
    frame.SetColor(Palette::kGold);
    cairo_stroke(frame.cr());
    frame.RoundRect(4, 4, kLoadingBar.w - 8, kLoadingBar.h - 8, 9);
    cairo_set_line_width(frame.cr(), 1);
    frame.SetColor(Palette::kDarkBrown);
    cairo_stroke(frame.cr());
    sheet.Add("loading_frame", frame);

    CCanvas fill(kLoadingFill.w, kLoadingFill.h);
    fill.RoundRect(0, 0, kLoadingFill.w, kLoadingFill.h, 9);
    fill.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.3), 0, kLoadingFill.h);
    cairo_rectangle(fill.cr(), 0, 2, kLoadingFill.w, kLoadingFill.h * 0.35);
    cairo_set_source_rgba(fill.cr(), 1, 1, 1, 0.3);
    cairo_fill(fill.cr());
    sheet.Add("loading_fill", fill);

    // The spinner: twelve dots, the bright one going round.
    std::vector<Engine::Resources::CBitmapIO::CImage> frames;
    for (int f = 0; f < 12; ++f) {
        CCanvas spin(kSpinner.w, kSpinner.h);
        for (int i = 0; i < 12; ++i) {
            // The dots stand 30 degrees apart; the quarter turn taken off puts dot 0 at the top,
            // and as y grows downwards they follow clockwise.
            const double a = i * kPi / 6 - kPi / 2;
            // How many frames ago dot i was the bright one; adding 12 keeps the remainder from
            // going negative. In frame 0, dot 0 has age 0 and glow 1, dot 11 has age 1 and glow
            // 11/12, dot 1 has age 11 and glow 1/12.
            const int age = (f - i + 12) % 12;
            const double glow = 1.0 - age / 12.0;
            cairo_arc(spin.cr(), 32 + std::cos(a) * 22, 32 + std::sin(a) * 22, 3 + 3 * glow, 0, 2 * kPi);
            spin.SetColor(Mix(Hex(0x5A4A30, 0.5), Palette::kPaleGold, glow));
            cairo_fill(spin.cr());
        }
        frames.push_back(spin.ToImage());
    }
    // Twelve frames at 12 a second: one turn a second.
    sheet.Add("spinner", std::move(frames), 12.0f);
    sheet.Finish();
}

} // namespace Demo
