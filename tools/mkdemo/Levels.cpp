// The scenery of the seven levels: a landscape each, the frame around the
// board, drifting clouds and swaying leaves, the relic picture with its four
// tiles and the finished relic, and the field under the board.
#include "tools/mkdemo/Build.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/Motifs.h"

#include <cmath>

namespace Demo {

namespace {

using Engine::kPi;
using namespace Layout;

// A relic shard keeps this far from its tile's outer edges, and the shards
// this far apart.
constexpr double kShardMargin = 3;
constexpr double kShardGap = 5;

void PaintCanvasFrame(CCanvas& canvas)
{
    cairo_t* cr = canvas.cr();
    // The board's frame: a gold and dark rim.
    canvas.RoundRect(kField.x - 10, kField.y - 10, kField.w + 20, kField.h + 20, 14);
    cairo_set_line_width(cr, 8);
    canvas.SetColor(Hex(0x4A2E16));
    cairo_stroke(cr);
    canvas.RoundRect(kField.x - 6, kField.y - 6, kField.w + 12, kField.h + 12, 10);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kGold);
    cairo_stroke(cr);
    // The relic panel on the right.
    Draw::SPanelStyle style;
    style.top = Hex(0x6A4528, 0.85);
    style.bottom = Hex(0x2E1C0E, 0.9);
    Draw::Panel(canvas, 520, 96, 260, 440, style);
    // A window onto the relic picture, which lies under the frame: the
    // pieces the player collects appear in it.
    canvas.RoundRect(kRelic.x - 8, kRelic.y - 8, kRelic.w + 16, kRelic.h + 16, 8);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Palette::kGold);
    cairo_stroke(cr);
}

void PaintCloud(CCanvas& canvas, uint32_t seed)
{
    CRandom random(seed);
    for (int i = 0; i < 7; ++i) {
        cairo_arc(canvas.cr(), random.Range(40, canvas.Width() - 40), random.Range(30, canvas.Height() - 25),
                  random.Range(18, 30), 0, 2 * kPi);
        canvas.SetColor(Hex(0xFFFFFF, 0.9));
        cairo_fill(canvas.cr());
    }
    canvas.Blur(2);
}

} // namespace

void BuildLevels(CContent& content)
{
    // The backgrounds and the canvas are drawn unscaled: they may span bitmaps.
    CSpriteSheet sheet(content, "spr/levels.spr", true);
    for (int level = 0; level < kLevelCount; ++level) {
        const std::string n = std::to_string(level + 1);
        CCanvas scene(kScreenW, kScreenH);
        PaintStory(scene, level, 1);
        sheet.Add("background" + n, scene);
        // The relic: a medallion broken into four shards, the pieces the
        // player brings down the board. Each tile holds one shard whole,
        // clear of the tile's edges, so that on the board it is an object
        // of its own; side by side in the relic window they make the
        // medallion again with seams between them.
        const int tw = kRelic.w / 2, th = kRelic.h / 2;
        const double radius = tw - kShardMargin;
        CCanvas relic(kRelic.w, kRelic.h);
        for (int t = 0; t < 4; ++t) {
            CCanvas tile(tw, th);
            Motifs::RelicMedallion(tile, level, t % 2 == 0 ? tw : 0, t / 2 == 0 ? th : 0, radius, t, kShardGap);
            relic.Paint(tile, (t % 2) * tw, (t / 2) * th);
            sheet.Add("relic" + n + "_tile" + std::to_string(t), tile);
        }
        sheet.Add("relic" + n, relic);
        // What the level shows before its pieces are in: the shards'
        // sockets in shadow on a dark ground.
        CCanvas empty(kRelic.w, kRelic.h);
        empty.RoundRect(0, 0, kRelic.w, kRelic.h, 6);
        empty.SetColor(Hex(0x120B06, 0.85));
        cairo_fill(empty.cr());
        empty.Paint(relic, 0, 0);
        cairo_rectangle(empty.cr(), 0, 0, kRelic.w, kRelic.h);
        cairo_set_source_rgba(empty.cr(), 0.07, 0.04, 0.02, 0.78);
        cairo_fill(empty.cr());
        sheet.Add("relic_empty" + n, empty);
        // The finished relic: the medallion mended and glowing, larger.
        CCanvas done(kRelicDone.w, kRelicDone.h);
        Draw::Glow(done, kRelicDone.w / 2.0, kRelicDone.h / 2.0, kRelicDone.w / 2.0, Hex(0xFFF0B0, 0.8));
        Motifs::RelicMedallion(done, level, kRelicDone.w / 2.0, kRelicDone.h / 2.0, radius * kRelicDone.w / 123.0);
        sheet.Add("relic_done" + n, done);
    }
    CCanvas frame(kScreenW, kScreenH);
    PaintCanvasFrame(frame);
    sheet.Add("canvas", frame);
    for (int i = 0; i < 2; ++i) {
        CCanvas cloud(200, 90);
        PaintCloud(cloud, uint32_t(40 + i));
        sheet.Add(i ? "cloud_b" : "cloud_a", cloud);
    }
    CCanvas leaf(120, 60);
    Draw::LeafPath(leaf.cr(), 4, 30, 112, 22, 0);
    leaf.FillVertical(Hex(0x3A9A50), Hex(0x0E3A1A), 8, 52);
    sheet.Add("leaf", leaf);
    CCanvas field(kField.w, kField.h);
    field.RoundRect(0, 0, kField.w, kField.h, 8);
    field.FillVertical(Hex(0x0A2A30, 0.75), Hex(0x1A1030, 0.8), 0, kField.h);
    sheet.Add("field", field);
    sheet.Finish();
}

} // namespace Demo
