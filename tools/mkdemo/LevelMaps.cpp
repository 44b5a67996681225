// The level boards: seven levels that bring the board's features in turn
// (plain figures; locks and a board to clear; glass, locked figures and
// earth; relic lattices opened by a walker's lever; rolling stones and
// springs; key and door, shovel and pickax; dynamite, match stick and fire
// with two walkers), their tile sprites and their maps.
#include "tools/mkdemo/LevelMaps.h"

#include "engine/core/MathConstants.h"
#include "sdk/map/MapWriter.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/Layout.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace Demo {

namespace {

using Engine::kPi;
constexpr int kCell = kTileSize;
using Frames = std::vector<Engine::Resources::CBitmapIO::CImage>;

std::vector<std::string> Rows(int rows, const std::string& row)
{
    return std::vector<std::string>(size_t(rows), row);
}

SPathSpec Row(int row, int from, int to)
{
    // The cells run from one end to the other, both included, in walking order: Row(7, 7, 2) gives
    // columns 7, 6, 5, 4, 3, 2 of row 7. The test for the end follows the push, so equal ends give
    // one cell, which PathPiece rejects.
    SPathSpec path;
    for (int c = from;; c += from < to ? 1 : -1) {
        path.cells.push_back({c, row});
        if (c == to)
            break;
    }
    return path;
}

// Each level takes the headless player longer than the one before (its
// median time over many seeds): from the third level on a fifth figure kind
// and rows of locked figures (which hold up what stands above them until a
// run unlocks them) add to the new obstacles.
std::vector<std::vector<SSubLevelSpec>> MakeSpecs()
{
    // Each grid is a list of rows from the top, one character per cell; MapLayers holds the
    // meaning of the characters. It also checks the sizes and the letters, so a mistake made here
    // shows only when the layers are built. Fields not set below keep the defaults of
    // SSubLevelSpec.
    std::vector<std::vector<SSubLevelSpec>> levels(7);
    const std::vector<std::string> top2 = {"rrrrrrrr", "rrrrrrrr", "........", "........",
                                           "........", "........", "........", "........"};
    // Marks only the top two rows, both with the same pattern, so that a column can be left out of
    // the relic area.
    auto topBut = [](const std::string& row) {
        std::vector<std::string> area = Rows(8, "........");
        area[0] = area[1] = row;
        return area;
    };
    // Plain figures.
    {
        SSubLevelSpec a;
        a.board = Rows(8, "........");
        a.relics = top2;
        a.kinds = 4;
        a.relicCount = 1;
        a.time = 300;
        SSubLevelSpec b;
        b.board = {"##....##", "#......#", "........", "........", "........", "........", "#......#", "##....##"};
        // Follows the cut corners of the board, so that no relic cell lies on a hole.
        b.relics = {"..rrrr..", ".rrrrrr.", "........", "........", "........", "........", "........", "........"};
        b.kinds = 4;
        b.relicCount = 1;
        b.time = 300;
        SSubLevelSpec c;
        c.board = {"........", "........", "........", "...##...", "...##...", "........", "........", "........"};
        c.relics = top2;
        c.kinds = 4;
        c.relicCount = 2;
        c.time = 300;
        levels[0] = {a, b, c};
    }
    // Locks, and a board whose every lock must go.
    {
        SSubLevelSpec a;
        a.board = Rows(8, "........");
        a.locks = {"........", "........", "..1111..", "..1111..", "..1111..", "..1111..", "........", "........"};
        a.relics = top2;
        a.relicCount = 2;
        a.time = 330;
        SSubLevelSpec b;
        b.board = Rows(8, "........");
        // Eight locks of two levels in a chequered pattern: no two of them are side by side in a
        // row.
        b.locks = {"........", "........", "........", "........", "........", "........", "2.2.2.2.", ".2.2.2.2"};
        b.relics = top2;
        b.relicCount = 1;
        b.time = 330;
        SSubLevelSpec c;
        c.board = Rows(7, ".......");
        // The @ is a portal and also a hole: it gets neither a cell base nor figures.
        c.board[0] = "...@...";
        c.locks = {".......", ".11111.", ".11111.", ".11111.", ".11111.", ".11111.", "......."};
        // The r in the middle of the first row has no effect, because MapLayers lets the portal in
        // that cell win.
        c.relics = {"rrrrrrr", "rrrrrrr", ".......", ".......", ".......", ".......", "......."};
        c.relicCount = 1;
        c.needClear = true;
        c.time = 360;
        levels[1] = {a, b, c};
    }
    // Glass cubes, locked figures and earth.
    {
        SSubLevelSpec a;
        // The glass keeps to the corners: a cell beside it cannot be
        // cleared by a run in its row while it stands.
        a.board = {"........", "........", "........", "........", "........", "........", "........", "G......G"};
        // The relic area leaves out the outer columns, where the glass stands at the bottom.
        a.relics = topBut(".rrrrrr.");
        a.kinds = 5;
        a.relicCount = 2;
        a.time = 390;
        SSubLevelSpec b;
        b.board = {"........", "........", "........", "........", ".LLLLLL.", "........", "........", "E......E"};
        b.relics = topBut(".rrrrrr.");
        b.relicCount = 2;
        b.time = 390;
        levels[2] = {a, b};
    }
    // Relic lattices that a walker's lever opens.
    {
        SSubLevelSpec a;
        // The lever ] stands in column 6, right after the path's last cell in column 5. MapLayers
        // gives a lever to a path only when the two are neighbours in a row, so move both
        // together.
        a.board = {"..l.....", ".....l..", "........", "........", ".LLLLLL.", "........", "........", "......]#"};
        a.locks = {"........", "........", "........", "........", "........", "........", "........", "..11...."};
        a.paths = {Row(7, 0, 5)};
        a.relicCount = 2;
        a.time = 360;
        SSubLevelSpec b;
        // The mirror image: the path runs left from column 7 to column 2 and ends beside the lever
        // [ in column 1.
        b.board = {"......l.", ".l......", "........", "........", "........", "........", "........", "#[......"};
        b.locks = {"........", "........", "........", "........", "........", "........", "........", "....12.."};
        b.paths = {Row(7, 7, 2)};
        b.relicCount = 2;
        b.time = 360;
        levels[3] = {a, b};
    }
    // Rolling stones and springs.
    {
        SSubLevelSpec a;
        a.board = {"........", "........", "........", ">.......", "........", "........", "........", "......]#"};
        a.locks = {"........", "........", "........", "........", "........", "........", "........", "..1....."};
        a.relics = top2;
        a.paths = {Row(7, 0, 5)};
        a.kinds = 5;
        a.relicCount = 2;
        a.time = 360;
        SSubLevelSpec b;
        // The spring and the stone share column 4, and the relic area below leaves that column
        // out.
        b.board = {"....^...", "....v...", "........", "........", ".LLLLLL.", "........", "........", "#[......"};
        b.locks = {"........", "........", "........", "........", "........", "........", "........", "...11..."};
        b.relics = topBut("rrrr.rrr");
        b.paths = {Row(7, 7, 2)};
        b.kinds = 5;
        b.relicCount = 2;
        b.time = 360;
        levels[4] = {a, b};
    }
    // Hidden tools: shovel and earth, key and door, pickax and stone.
    {
        SSubLevelSpec a;
        // The door (a hole) ends the walker's way in the corner: a hole
        // inside the last row would leave cells beside it that no run in
        // that row can clear.
        a.board = {"........", "........", "........", "........", ".LLLLLL.", "........", "........", ".hE.k..D"};
        a.relics = topBut("rrr.rrrr");
        a.paths = {Row(7, 0, 7)};
        a.kinds = 5;
        a.relicCount = 2;
        a.time = 360;
        SSubLevelSpec b;
        // The pickax in column 1 comes before the stone in column 3 on the path. The relic area
        // leaves out column 3, where both stones are.
        b.board = {"........", "........", "........", "..LLLL..", "........", "........", "...S....", ".p.S...#"};
        b.locks = {"........", "........", "........", "........", "........", "........", "........", "..1....."};
        b.relics = topBut("rrr.rrrr");
        b.paths = {Row(7, 0, 6)};
        b.kinds = 5;
        b.relicCount = 2;
        b.time = 360;
        levels[5] = {a, b};
    }
    // Dynamite, the match stick and fire, with two walkers.
    {
        SSubLevelSpec a;
        a.board = {"........", "........", ".FLLLL..", "....X...", ".LLLXLL.", "........", "........", "........"};
        a.locks = {"........", "........", "........", "........", "........", "........", "........", "......1."};
        a.relics = topBut("rrrr.rrr");
        // Puts the match stick on the first walker's path, in its second cell.
        a.board[7][1] = 'm';
        // The order counts: MapLayers names the first path "way" and the second "way2". The two
        // walk towards each other and stop at columns 2 and 5.
        a.paths = {Row(7, 0, 2), Row(7, 7, 5)};
        a.kinds = 5;
        a.relicCount = 2;
        a.time = 360;
        SSubLevelSpec b;
        // The walkers keep to a ledge above the floor, which stays whole
        // for the pieces to come down on.
        // The lever's hole leaves four cells on the ledge left of it: two
        // runs in that row can reach each lock on the girl's way.
        b.board = {".....l..", "........", "......F.", "..X.....", ".LXLLLL.", "........", "....].m.", "........"};
        b.locks = {"........", "........", "........", "........", "........", "........", ".11.....", "........"};
        // Leaves out column 2, which holds the dynamite, and column 5, which has the lattice at
        // its top.
        b.relics = topBut("rr.rr.rr");
        // A bonus can be neither matched nor swapped: one that came down
        // onto a lock of the girl's way would keep it (and the lattice she
        // opens) shut, and beside a piece on the right it would leave the
        // cell under it without a run. Bonuses come down the left only.
        b.bonusArea = Rows(8, "b..b....");
        // Both paths end beside the lever in column 4, the first on its left and the second on its
        // right. As ] counts only for a path on its left, it belongs to the first.
        b.paths = {Row(6, 0, 3), Row(6, 7, 5)};
        b.kinds = 5;
        b.relicCount = 2;
        b.time = 390;
        levels[6] = {a, b};
    }
    return levels;
}

// The piece of a path cell from the directions to its neighbours.
std::string PathPiece(const SPathSpec& path, size_t i)
{
    // The step from one path cell to another as columns and rows, with rows growing downwards, so
    // (0, -1) means up.
    auto dir = [&](size_t from, size_t to) {
        return std::make_pair(path.cells[to].first - path.cells[from].first,
                              path.cells[to].second - path.cells[from].second);
    };
    auto side = [](std::pair<int, int> d) -> std::string {
        if (d == std::make_pair(-1, 0))
            return "left";
        if (d == std::make_pair(1, 0))
            return "right";
        if (d == std::make_pair(0, -1))
            return "top";
        if (d == std::make_pair(0, 1))
            return "bottom";
        // Reached by a diagonal step, a gap or a cell given twice in a row.
        throw std::runtime_error("a path cell is not beside the one before");
    };
    if (path.cells.size() < 2)
        throw std::runtime_error("a path needs two cells");
    if (i == 0) {
        // The start piece's second direction leads on.
        static const std::map<std::string, std::string> start = {{"right", "way_start_left"},
                                                                 {"left", "way_start_right"},
                                                                 {"bottom", "way_start_top"},
                                                                 {"top", "way_start_bottom"}};
        // The piece is named after the side opposite to the way out: a path that begins by going
        // right starts with way_start_left, which BuildTiles paints with an arm to the right only.
        return start.at(side(dir(0, 1)));
    }
    // The side the path comes in by, as seen from this cell. A last cell has no next one, so its
    // way goes straight on to the opposite side: after a walk to the right, that is
    // way_left_right.
    std::string a = side(dir(i, i - 1));
    std::string b = i + 1 < path.cells.size() ? side(dir(i, i + 1))
                                              : (a == "left"        ? "right"
                                                     : a == "right" ? "left"
                                                     : a == "top"   ? "bottom"
                                                                    : "top");
    // The tile names list their sides in this order. Sorting makes a cell walked either way use
    // the same tile: going left, a is "right" and b is "left", and the swap gives way_left_right.
    static const char* const kOrder[] = {"left", "right", "top", "bottom"};
    int ia = 0, ib = 0;
    for (int k = 0; k < 4; ++k) {
        if (a == kOrder[k])
            ia = k;
        if (b == kOrder[k])
            ib = k;
    }
    if (ia > ib)
        std::swap(a, b);
    return "way_" + a + "_" + b;
}

// Tiles: the cell base, locked bases and the lock's wear, glass, the path
// pieces and the markers a level designer places (never drawn in play).
void PaintBase(CCanvas& canvas, int lock)
{
    // One path serves both the fill and the outline, which is why the fills below are told to keep
    // it. Only whether there is a lock matters here; the number of its levels is shown by the
    // chains.
    canvas.RoundRect(1, 1, kCell - 2, kCell - 2, 7);
    if (lock > 0)
        canvas.FillVertical(Hex(0x4A3020, 0.8), Hex(0x2A1810, 0.85), 1, kCell - 1, true);
    else
        canvas.FillVertical(Hex(0x0E3A40, 0.6), Hex(0x1E1436, 0.65), 1, kCell - 1, true);
    cairo_set_line_width(canvas.cr(), 1);
    canvas.SetColor(Hex(0xE8B84A, lock > 0 ? 0.6 : 0.25));
    cairo_stroke(canvas.cr());
}

void PaintChains(CCanvas& canvas, int links, double wear)
{
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < links; ++i) {
        // Spreads the rows evenly between the edges: one row runs through the middle, two lie at
        // one and two thirds of the height.
        const double y = kCell * (i + 1.0) / (links + 1.0);
        for (double x = 4; x < kCell - 4; x += 10) {
            cairo_save(cr);
            // Tilts neighbouring rows in opposite directions, by at most 1.5 pixels up or down at
            // the ends.
            cairo_translate(cr, x + 4, y + (i % 2 ? -3 : 3) * (x / kCell - 0.5));
            cairo_scale(cr, 1.0, 0.55);
            cairo_arc(cr, 0, 0, 5, 0, 2 * kPi);
            // The scale is undone before the stroke: the path keeps its flattened shape, while the
            // line keeps an even width.
            cairo_restore(cr);
            cairo_set_line_width(cr, 2.2);
            // Wear fades only the chains, from 0.9 to 0.4 at full wear. The padlock keeps its
            // colours and gets a crack instead.
            canvas.SetColor(Hex(0xC8A850, 0.9 - wear * 0.5));
            cairo_stroke(cr);
        }
    }
    // A padlock in the middle.
    const double c = kCell / 2.0, s = 20;
    cairo_arc(cr, c, c - s * 0.15, s * 0.28, kPi, 2 * kPi);
    cairo_set_line_width(cr, s * 0.12);
    canvas.SetColor(Hex(0x8A8A90));
    cairo_stroke(cr);
    canvas.RoundRect(c - s * 0.4, c - s * 0.15, s * 0.8, s * 0.6, s * 0.1);
    canvas.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.4), c - s * 0.15, c + s * 0.45, true);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke(cr);
    if (wear > 0) {
        cairo_move_to(cr, c - 6, c - 2);
        cairo_line_to(cr, c + 1, c + 4);
        cairo_line_to(cr, c - 2, c + 9);
        cairo_set_line_width(cr, 1.5);
        canvas.SetColor(Hex(0x1A0E06));
        cairo_stroke(cr);
    }
}

void PaintGlass(CCanvas& canvas, double broken)
{
    cairo_t* cr = canvas.cr();
    // As broken goes from 0 to 1 the cube shrinks, its inset growing from 5 to 13 pixels, and
    // body, rim and glint fade to nothing. The cracks fade less and end at 0.8 * 0.3 = 0.24, so
    // the last frame still shows them faintly.
    const double inset = 5 + broken * 8;
    canvas.RoundRect(inset, inset, kCell - 2 * inset, kCell - 2 * inset, 6);
    canvas.FillVertical(Hex(0xD8F4FF, 0.55 * (1 - broken)), Hex(0x78B8E0, 0.45 * (1 - broken)), inset, kCell - inset,
                        true);
    cairo_set_line_width(cr, 2);
    canvas.SetColor(Hex(0xFFFFFF, 0.85 * (1 - broken)));
    cairo_stroke(cr);
    cairo_move_to(cr, inset + 6, inset + 16);
    cairo_line_to(cr, inset + 16, inset + 6);
    cairo_set_line_width(cr, 3);
    canvas.SetColor(Hex(0xFFFFFF, 0.7 * (1 - broken)));
    cairo_stroke(cr);
    if (broken > 0) {
        // The seed depends on the state, so each broken frame scatters its own cracks, and the
        // whole cube has none.
        CRandom random(uint32_t(90 + broken * 10));
        for (int i = 0; i < 6; ++i) {
            const double x = random.Range(8, kCell - 8), y = random.Range(8, kCell - 8);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + random.Range(-12, 12), y + random.Range(-12, 12));
        }
        cairo_set_line_width(cr, 1.2);
        canvas.SetColor(Hex(0xFFFFFF, 0.8 * (1 - broken * 0.7)));
        cairo_stroke(cr);
    }
}

void PaintPath(CCanvas& canvas, const std::vector<std::string>& sides)
{
    cairo_t* cr = canvas.cr();
    canvas.RoundRect(1, 1, kCell - 2, kCell - 2, 7);
    canvas.FillVertical(Hex(0x3A2A18, 0.85), Hex(0x24180C, 0.9), 1, kCell - 1);
    // Each arm runs from its edge through the centre to the far side of the strip, 9 pixels
    // beyond. Two arms thus share a full square in the middle and a bend has no notch, while a
    // single arm ends just past the centre.
    const double c = kCell / 2.0, w = 18;
    for (const std::string& side : sides) {
        if (side == "left")
            cairo_rectangle(cr, 0, c - w / 2, c + w / 2, w);
        else if (side == "right")
            cairo_rectangle(cr, c - w / 2, c - w / 2, c + w / 2, w);
        else if (side == "top")
            cairo_rectangle(cr, c - w / 2, 0, w, c + w / 2);
        else
            cairo_rectangle(cr, c - w / 2, c - w / 2, w, c + w / 2);
    }
    canvas.FillVertical(Hex(0xE0C08A), Hex(0xB08850), 0, kCell);
    // Reads the first side, so the list must not be empty.
    CRandom random(uint32_t(sides.size() * 7 + sides[0].size()));
    for (int i = 0; i < 8; ++i) {
        // The pebbles keep near the centre, the one part of the strip that every piece covers.
        cairo_arc(cr, random.Range(c - 7, c + 7), random.Range(c - 7, c + 7), random.Range(1, 2.2), 0, 2 * kPi);
        canvas.SetColor(Hex(0x7A5A36, 0.7));
        cairo_fill(cr);
    }
}

void PaintMarker(CCanvas& canvas, const std::string& name)
{
    // Turns the name into a number that is the same in each build, so a marker keeps its colour.
    uint32_t hash = 2166136261u;
    for (char ch : name)
        hash = (hash ^ uint8_t(ch)) * 16777619u;
    canvas.RoundRect(4, 4, kCell - 8, kCell - 8, 8);
    // The mask leaves 7 bits for each channel, and the largest sum is 0xB0001F, still a 24-bit
    // colour. A channel may carry into the next, which only changes the tint.
    canvas.SetColor(Hex(0x3080A0 + (hash & 0x7F7F7F), 0.5));
    cairo_fill_preserve(canvas.cr());
    cairo_set_line_width(canvas.cr(), 2);
    canvas.SetColor(Palette::kCream);
    cairo_stroke(canvas.cr());
    canvas.SetColor(Palette::kCream);
    // Three letters do not tell all markers apart: "stone" and "stone1_left" both read "sto". The
    // colour comes from the whole name and helps there.
    canvas.Text(name.substr(0, 3), kCell / 2.0, kCell / 2.0 + 5, 14, true, true);
}

void BuildTiles(CContent& content)
{
    // The names added to this sheet are the ones MapLayers writes into the cells, so a tile
    // renamed here must be renamed there as well.
    CSpriteSheet sheet(content, kTileFile);
    CCanvas cell(kCell, kCell);
    PaintBase(cell, 0);
    sheet.Add("cell", cell);
    // A lock of n levels: its cell base shows the chains; the lock's frames,
    // shown once a level is gone, show them wearing off, the last a clean
    // base (a lock that has lost no level is not drawn over its base).
    for (int n = 1; n <= 3; ++n) {
        CCanvas base(kCell, kCell);
        PaintBase(base, n);
        PaintChains(base, n, 0);
        sheet.Add("cell_lock" + std::to_string(n), base);
        Frames frames;
        for (int f = 0; f < n; ++f) {
            CCanvas canvas(kCell, kCell);
            // The levels still to go once frame f is shown: a lock of 3 has frames with 2, 1 and 0
            // left. The last has no chains at all, and the others show them fully worn.
            const int left = n - 1 - f;
            PaintBase(canvas, left);
            if (left > 0)
                PaintChains(canvas, left, 1.0);
            frames.push_back(canvas.ToImage());
        }
        sheet.Add("lock" + std::to_string(n), std::move(frames), 10.0f);
    }
    Frames glass;
    for (int f = 0; f < 6; ++f) {
        CCanvas canvas(kCell, kCell);
        // Six frames over five steps, so that both the whole cube at 0 and the fully broken one at
        // 1 are included.
        PaintGlass(canvas, f / 5.0);
        glass.push_back(canvas.ToImage());
    }
    sheet.Add("glass_cube", std::move(glass), 15.0f);
    // A tile name and the one or two sides its strip reaches. The null marks a start piece with a
    // single arm, and has to be tested before it is made into a string.
    const char* const pieces[][3] = {
        {"way_start_left", "right", nullptr},  {"way_start_right", "left", nullptr},
        {"way_start_top", "bottom", nullptr},  {"way_start_bottom", "top", nullptr},
        {"way_left_right", "left", "right"},   {"way_top_bottom", "top", "bottom"},
        {"way_left_bottom", "left", "bottom"}, {"way_right_bottom", "right", "bottom"},
        {"way_left_top", "left", "top"},       {"way_right_top", "right", "top"},
    };
    for (const auto& piece : pieces) {
        CCanvas canvas(kCell, kCell);
        std::vector<std::string> sides = {piece[1]};
        if (piece[2])
            sides.push_back(piece[2]);
        PaintPath(canvas, sides);
        sheet.Add(piece[0], canvas);
    }
    // Both what lies on the cells and the plain markers for areas, levers and path ends are drawn
    // the same way, as labelled plates.
    for (const char* name :
         {"figures_area", "figures2_area", "relic_area",  "lattice",     "portal",       "bonus_area",
          "earth",        "stone",         "fire",        "dynamite",    "door",         "key",
          "shovel",       "pickax",        "match_stick", "stone1_left", "stone1_right", "stone1_bottom",
          "spring",       "lever_left",    "lever_right", "way_start",   "way_finish"}) {
        CCanvas canvas(kCell, kCell);
        PaintMarker(canvas, name);
        sheet.Add(name, canvas);
    }
    sheet.Finish();
}

} // namespace

const std::vector<std::vector<SSubLevelSpec>>& LevelSpecs()
{
    // Built on the first call and then shared, so callers get a reference that stays valid and the
    // same boards each time.
    static const std::vector<std::vector<SSubLevelSpec>> specs = MakeSpecs();
    return specs;
}

std::string MapPath(int level, int sub)
{
    // Indices count from 0 and file names from 1: level 0, sub 2 is map/levels/level1-3.map.
    return "map/levels/level" + std::to_string(level + 1) + "-" + std::to_string(sub + 1) + ".map";
}

std::vector<SMapLayerSpec> MapLayers(const SSubLevelSpec& spec)
{
    // Turns the text grids into named layers: it checks the sizes, sorts each board character into
    // layers in one pass, then adds two layers per path. The first row sets the width, and an
    // empty board gives none.
    const int rows = int(spec.board.size());
    const int cols = rows ? int(spec.board[0].size()) : 0;
    // An empty grid stands for a feature the board does not have and passes. Any other must match
    // the board exactly, because the loop below indexes all grids with the board's rows and
    // columns.
    auto check = [&](const std::vector<std::string>& grid, const char* what) {
        if (grid.empty())
            return;
        if (int(grid.size()) != rows)
            throw std::runtime_error(std::string(what) + " has another number of rows than the board");
        for (const std::string& row : grid)
            if (int(row.size()) != cols)
                throw std::runtime_error(std::string(what) + " has a row of another width");
    };
    check(spec.board, "the board");
    check(spec.locks, "the locks");
    check(spec.relics, "the relic area");
    check(spec.bonusArea, "the bonus area");
    const size_t n = size_t(rows) * size_t(cols);
    // Cells are stored row by row: on a board 8 wide, column 2 of row 7 is index 58.
    auto at = [cols](int c, int r) { return size_t(r) * size_t(cols) + size_t(c); };
    SMapLayerSpec background{"background", std::vector<std::string>(n)};
    SMapLayerSpec figures{"figures", std::vector<std::string>(n)};
    SMapLayerSpec locks{"locks", std::vector<std::string>(n)};
    SMapLayerSpec items{"items", std::vector<std::string>(n)};
    SMapLayerSpec relics{"relic_area", std::vector<std::string>(n)};
    SMapLayerSpec bonuses{"bonus_area", std::vector<std::string>(n)};
    bool hasItems = false, hasRelics = false;
    static const std::map<char, const char*> kItems = {
        {'E', "earth"},       {'F', "fire"},          {'S', "stone"},  {'X', "dynamite"},    {'D', "door"},
        {'k', "key"},         {'h', "shovel"},        {'p', "pickax"}, {'m', "match_stick"}, {'>', "stone1_right"},
        {'<', "stone1_left"}, {'v', "stone1_bottom"}, {'^', "spring"}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const char ch = spec.board[size_t(r)][size_t(c)];
            // A missing grid or a dot means no lock, and a digit is its own value. Any other
            // character falls outside 0 to 3 and is refused below.
            const int lock = spec.locks.empty() || spec.locks[size_t(r)][size_t(c)] == '.'
                ? 0
                : spec.locks[size_t(r)][size_t(c)] - '0';
            if (lock < 0 || lock > 3)
                throw std::runtime_error("a lock needs 1 to 3 matches");
            // A new board character has to be added here as well as to the tests below, or the
            // board is refused.
            if (std::string(".#LGEFSXDl[]khpm<>v^@").find(ch) == std::string::npos)
                throw std::runtime_error(std::string("unknown board cell '") + ch + "'");
            // Doors, levers and portals count as holes too: they get no cell base and no figures,
            // though their own tiles still go to other layers.
            const bool hole = ch == '#' || ch == 'D' || ch == '[' || ch == ']' || ch == '@';
            if (!hole)
                background.cells[at(c, r)] = lock ? "cell_lock" + std::to_string(lock) : "cell";
            if (lock)
                locks.cells[at(c, r)] = "lock" + std::to_string(lock);
            if (ch == 'L')
                figures.cells[at(c, r)] = "figures2_area";
            else if (ch == 'G')
                figures.cells[at(c, r)] = "glass_cube";
            else if (!hole && ch != 'S' && ch != 'X' && ch != 'l')
                figures.cells[at(c, r)] = "figures_area";
            auto item = kItems.find(ch);
            if (item != kItems.end()) {
                items.cells[at(c, r)] = item->second;
                hasItems = true;
            }
            if (!spec.bonusArea.empty() && spec.bonusArea[size_t(r)][size_t(c)] == 'b')
                bonuses.cells[at(c, r)] = "bonus_area";
            // Lattices and portals share the layer with the relic area and come first, so an r in
            // the same cell is passed over.
            if (ch == 'l' || ch == '@') {
                relics.cells[at(c, r)] = ch == 'l' ? "lattice" : "portal";
                hasRelics = true;
            } else if (!spec.relics.empty() && spec.relics[size_t(r)][size_t(c)] == 'r') {
                relics.cells[at(c, r)] = "relic_area";
                hasRelics = true;
            }
        }
    }
    // Background, figures and locks are there for every board, even when no cell is locked. Items
    // and relics are added only if a cell uses them, and bonuses whenever their grid is given.
    std::vector<SMapLayerSpec> layers = {background, figures, locks};
    if (hasItems)
        layers.push_back(items);
    if (hasRelics)
        layers.push_back(relics);
    if (!spec.bonusArea.empty())
        layers.push_back(bonuses);
    for (size_t p = 0; p < spec.paths.size(); ++p) {
        const SPathSpec& path = spec.paths[p];
        // There are names for two walkers only; a third path would repeat those of the second.
        SMapLayerSpec way{p == 0 ? "way" : "way2", std::vector<std::string>(n)};
        SMapLayerSpec keys{p == 0 ? "way_key_points" : "way2_key_points", std::vector<std::string>(n)};
        for (size_t i = 0; i < path.cells.size(); ++i) {
            const auto [c, r] = path.cells[i];
            // Checked before the cell is used as an index; a path cell is a column and then a row.
            if (c < 0 || r < 0 || c >= cols || r >= rows)
                throw std::runtime_error("a path leaves the board");
            way.cells[at(c, r)] = PathPiece(path, i);
            // A lever beside a path cell belongs to that path.
            for (int side : {-1, 1}) {
                const int lc = c + side;
                if (lc < 0 || lc >= cols)
                    continue;
                const char lever = spec.board[size_t(r)][size_t(lc)];
                // A lever is taken only from its proper side: [ must be left of the path cell and
                // ] right of it. This settles whose lever it is when two paths end on either side
                // of one.
                if (lever == '[' && side < 0)
                    way.cells[at(lc, r)] = "lever_left";
                if (lever == ']' && side > 0)
                    way.cells[at(lc, r)] = "lever_right";
            }
        }
        // Marks where the walk begins and ends, in a layer of its own because the same cells
        // already hold path pieces. The path must have cells.
        keys.cells[at(path.cells.front().first, path.cells.front().second)] = "way_start";
        keys.cells[at(path.cells.back().first, path.cells.back().second)] = "way_finish";
        layers.push_back(way);
        layers.push_back(keys);
    }
    return layers;
}

void BoardRect(const SSubLevelSpec& spec, int& x, int& y, int& w, int& h)
{
    using Layout::kField;
    // Centres the board in the field. With 56-pixel cells, 8 by 8 fills it exactly; 7 by 7
    // measures 392, which leaves 28 on each side and puts the corner at (52, 112).
    w = (spec.board.empty() ? 0 : int(spec.board[0].size())) * kTileSize;
    h = int(spec.board.size()) * kTileSize;
    x = kField.x + (kField.w - w) / 2;
    y = kField.y + (kField.h - h) / 2;
}

void BuildLevelMaps(CContent& content)
{
    // Writes the tile sheet that the cells of all the maps below refer to.
    BuildTiles(content);
    const auto& levels = LevelSpecs();
    for (size_t level = 0; level < levels.size(); ++level) {
        for (size_t sub = 0; sub < levels[level].size(); ++sub) {
            const std::string path = MapPath(int(level), int(sub));
            // Maps can be left out whole by their path, and single layers by name further down; a
            // layer name applies to every map.
            if (content.Omitted(path))
                continue;
            const SSubLevelSpec& spec = levels[level][sub];
            MapSDK::CMapWriter writer;
            const int rows = int(spec.board.size()), cols = rows ? int(spec.board[0].size()) : 0;
            // An invalid board throws here, before anything of its map is added to the content.
            for (const SMapLayerSpec& layer : MapLayers(spec)) {
                if (content.Omitted(layer.name))
                    continue;
                MapSDK::CMapLayer* written = writer.AddLayer(layer.name.c_str(), cols, rows, kTileSize, kTileSize);
                // A layer that cannot be set stops the build, so that no map is stored with part
                // of its cells.
                if (!writer.SetCells(written, kTileFile, layer.cells))
                    throw std::runtime_error(path + ": layer " + layer.name + " does not fit");
            }
            content.AddFile(path, writer.Store());
        }
    }
}

} // namespace Demo
