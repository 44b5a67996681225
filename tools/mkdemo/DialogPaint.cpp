// Pictures of the dialogs: dark wood panels with a gold frame, recesses
// under edits, lists and check boxes, and four-frame buttons.
#include "tools/mkdemo/DialogPaint.h"

#include "tools/mkdemo/Canvas.h"

namespace Demo {

namespace {

// The recess reaches 3 px beyond the control on each side, so that a rim stays visible around it:
// a 32 x 32 check box at (114, 184) gets a 38 x 38 recess at (111, 181).
void Recess(CCanvas& canvas, const Layout::SRect& r, double radius)
{
    cairo_t* cr = canvas.cr();
    canvas.RoundRect(r.x - 3, r.y - 3, r.w + 6, r.h + 6, radius);
    canvas.FillVertical(Hex(0x120B06, 0.85), Hex(0x2A1B10, 0.85), r.y, r.y + r.h, true);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Hex(0xE8B84A, 0.55));
    cairo_stroke(cr);
}

} // namespace

void PaintPanel(CCanvas& canvas, bool titleBand, bool parchment)
{
    // PaintDialogs makes the canvas 10 px larger than the dialog, so w and h are the dialog's own
    // size again.
    const double w = canvas.Width() - 10, h = canvas.Height() - 10;
    Draw::SPanelStyle style;
    style.top = parchment ? Palette::kCream : Hex(0x6A4528);
    style.bottom = parchment ? Hex(0xE2C48E) : Hex(0x2E1C0E);
    style.outline = Hex(0x1A0F06);
    style.radius = 16;
    Draw::Panel(canvas, 1, 1, w, h, style);
    cairo_t* cr = canvas.cr();
    // Wood grain: faint long strokes.
    CRandom random(uint32_t(canvas.Width() * 31 + canvas.Height()));
    canvas.RoundRect(5, 5, w - 8, h - 8, 13);
    cairo_save(cr);
    cairo_clip(cr);
    // One stroke for every 6 px of height: 36 for a panel 220 high. The generator is seeded from
    // the canvas size alone, so panels of the same size share their grain.
    for (int i = 0; i < int(h / 6); ++i) {
        const double y = random.Range(0, h);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y + random.Range(-4, 4), w * 0.7, y + random.Range(-4, 4), w, y);
        cairo_set_line_width(cr, random.Range(0.6, 1.6));
        cairo_set_source_rgba(cr, 0, 0, 0, random.Range(0.05, 0.14) * (parchment ? 0.5 : 1.0));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // A gold frame line inside the edge.
    canvas.RoundRect(9, 9, w - 16, h - 16, 11);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(parchment ? Hex(0x8A5A30, 0.8) : Hex(0xE8B84A, 0.8));
    cairo_stroke(cr);
    if (titleBand) {
        cairo_rectangle(cr, 24, 58, w - 46, 2);
        // The gradient spans exactly the rectangle, from 24 to w - 22, and is clear at both ends.
        cairo_pattern_t* line = cairo_pattern_create_linear(24, 0, w - 22, 0);
        cairo_pattern_add_color_stop_rgba(line, 0, 0.91, 0.72, 0.29, 0);
        cairo_pattern_add_color_stop_rgba(line, 0.5, 0.91, 0.72, 0.29, 0.9);
        cairo_pattern_add_color_stop_rgba(line, 1, 0.91, 0.72, 0.29, 0);
        cairo_set_source(cr, line);
        cairo_fill(cr);
        // The context holds its own reference to the pattern; this releases ours.
        cairo_pattern_destroy(line);
    }
}

void PaintButtonSprite(CSpriteSheet& sheet, const std::string& name, int w, int h, const std::string& label,
                       const SColor& face)
{
    std::vector<Engine::Resources::CBitmapIO::CImage> frames;
    // The order of this list is the order of the frames in the sprite: Normal is 0, Disabled is 3.
    for (EButtonState state :
         {EButtonState::Normal, EButtonState::Hover, EButtonState::Pressed, EButtonState::Disabled}) {
        CCanvas canvas(w + 8, h + 8);
        DrawButton(canvas, label, state, face);
        frames.push_back(canvas.ToImage());
    }
    sheet.Add(name, std::move(frames));
}

void PaintDialogs(CSpriteSheet& sheet, const std::vector<SDialogSpec>& dialogs, std::set<std::string>& done)
{
    for (const SDialogSpec& dialog : dialogs) {
        // The empty name is tested first, so it never gets into done. The first dialog to claim a
        // name decides the picture; later ones with the same name reuse it and need the same size
        // and controls.
        if (!dialog.sprite.empty() && done.insert(dialog.sprite).second) {
            CCanvas canvas(dialog.rect.w + 10, dialog.rect.h + 10);
            bool title = false;
            // Any control with the id 1010 brings the line under the title, whatever its class: a
            // static in the menu dialogs, the OK button in stat_dlg.
            for (const SControlSpec& c : dialog.controls)
                title = title || c.id == 1010;
            PaintPanel(canvas, title, dialog.parchment);
            for (const SControlSpec& c : dialog.controls) {
                if (c.cls == "CPuzzleEdit" || c.cls == "CPlayersList")
                    Recess(canvas, c.rect, 8);
                else if (c.cls == "CPuzzleButton" && c.sprite == "check")
                    Recess(canvas, c.rect, 5);
                else if (c.cls == "CPuzzleStatic" && !c.visible && !c.sprite.empty())
                    Recess(canvas, c.rect, 4); // the frame of a picture the dialog draws
            }
            sheet.Add(dialog.sprite, canvas);
        }
        // Outside the test above, so that a dialog without a picture, such as wheel_dlg, still
        // gets its buttons.
        for (const SControlSpec& c : dialog.controls) {
            // The insert stands last, so only sprites painted here are recorded. Buttons that
            // share a sprite must agree in size and label, as the two using btn_game_ok do: the
            // first one is painted for both.
            if (c.cls != "CPuzzleButton" || c.sprite.empty() || c.sprite == "check" || !done.insert(c.sprite).second)
                continue;
            PaintButtonSprite(sheet, c.sprite, c.rect.w, c.rect.h, c.label, Hex(0xB07A34));
        }
    }
}

} // namespace Demo
