/*
 * Judges how a pack's pictures and dialogs look, from pixels and rectangles alone. DrawOver
 * composes pictures in memory, and MeasureTextContrast uses it with Depths to compare a text's ink
 * with the ground beneath it. The remaining checks compare rectangles: controls with each other,
 * one dialog with the one under it, and the hint bubble with the board cells it points at.
 * Functions named for problems return text that is empty when nothing was found. Pixels keep red
 * in the lowest byte and alpha in the highest, and rectangles exclude their right and bottom
 * edges.
 */
#include "tools/mkdemo/LookRules.h"

#include "game/dialogs/HintPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace Demo {

namespace {

// Shifts of 0, 8, 16 and 24 pick red, green, blue and alpha, each as 0 to 255.
uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Straight-alpha "over".
uint32_t Over(uint32_t under, uint32_t over)
{
    // Returning early for a fully transparent pixel also keeps out, the divisor below, above zero.
    const double a = Channel(over, 24) / 255.0;
    if (a <= 0)
        return under;
    const double b = Channel(under, 24) / 255.0;
    // Colours are weighted by alpha and divided by the joint alpha, as the result is not
    // premultiplied. A channel of 200 at alpha 51 (0.2) over an opaque 100 gives 200 * 0.2 + 100 *
    // 0.8 = 120.
    const double out = a + b * (1 - a);
    uint32_t result = uint32_t(std::lround(out * 255)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c = (Channel(over, shift) * a + Channel(under, shift) * b * (1 - a)) / out;
        result |= uint32_t(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    }
    return result;
}

// Solid glyph pixels: an antialiased edge half covered is not yet ink.
constexpr uint32_t kSolid = 153;

// For every solid pixel of the glyph, its distance in pixels (eight
// neighbours) to the nearest pixel that is not solid; outside the glyph
// counts as not solid.
std::vector<int> Depths(const SLookImage& glyph)
{
    // Two sweeps find the distances without a search per pixel. The first carries them from the
    // left and the row above, the second from the right and the row below, taking the smaller. A
    // solid 3x3 glyph ends with 2 in its centre and 1 around it.
    const int w = glyph.width, h = glyph.height;
    std::vector<int> d(size_t(w) * size_t(h), 0);
    // Reads as 0 outside the picture, so a solid pixel on the border gets depth 1 without a
    // special case.
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[size_t(y) * size_t(w) + size_t(x)];
    };
    const int far = w + h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Channel(glyph.At(x, y), 24) >= kSolid)
                d[size_t(y) * size_t(w) + size_t(x)] =
                    std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1), far - 1}) + 1;
    // Must run backwards: each pixel needs the final values of its right and lower neighbours.
    // Pixels at 0 are not solid and stay so.
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[size_t(y) * size_t(w) + size_t(x)];
            if (v > 0)
                v = std::min({v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    return d;
}

// Takes a copy because nth_element reorders it. For an even count the upper of the two middle
// values is returned, so 1, 2, 3, 4 gives 3; an empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

// Position, then size: left 10, top 20, right 110, bottom 50 reads "10,20 100x30".
std::string SLookRect::Text() const
{
    return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right - left) + "x" +
        std::to_string(bottom - top);
}

// Scales by picking the nearest source pixel and blends it with Over. A negative width or height
// means the picture's own; zero draws nothing, since the loops end before the division. Parts
// outside the target are clipped by the loop bounds, not by moving the picture.
void DrawOver(SLookImage& target, const SLookImage& picture, int x, int y, int width, int height, bool flipX,
              bool flipY)
{
    if (picture.width <= 0 || picture.height <= 0)
        return;
    if (width < 0)
        width = picture.width;
    if (height < 0)
        height = picture.height;
    for (int ty = std::max(0, y); ty < std::min(target.height, y + height); ++ty) {
        // Widened to 64 bits so the product cannot overflow. A 4-pixel side drawn over 8 takes
        // source pixels 0, 0, 1, 1, 2, 2, 3, 3; a flip counts the same index from the other end.
        int sy = int((int64_t(ty - y) * picture.height) / height);
        if (flipY)
            sy = picture.height - 1 - sy;
        for (int tx = std::max(0, x); tx < std::min(target.width, x + width); ++tx) {
            int sx = int((int64_t(tx - x) * picture.width) / width);
            if (flipX)
                sx = picture.width - 1 - sx;
            uint32_t& p = target.pixels[size_t(ty) * size_t(target.width) + size_t(tx)];
            p = Over(p, picture.At(sx, sy));
        }
    }
}

SLookRect OpaqueBounds(const SLookImage& image, int minAlpha)
{
    // Starts inside out, so the first pixel found sets all four sides. A single pixel at 3,4 gives
    // left 3, top 4, right 4, bottom 5.
    SLookRect r{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (int(Channel(image.At(x, y), 24)) >= minAlpha) {
                r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
            }
    return r.Empty() ? SLookRect{} : r;
}

// Ink that touches a side of its picture is taken as cut off there. A picture with no pixel of at
// least minAlpha has nothing to cut and passes.
std::string CutOffProblem(const std::string& what, const SLookImage& piece, int minAlpha)
{
    const SLookRect ink = OpaqueBounds(piece, minAlpha);
    if (ink.Empty())
        return "";
    std::vector<std::string> edges;
    if (ink.left == 0)
        edges.push_back("left");
    if (ink.top == 0)
        edges.push_back("top");
    if (ink.right == piece.width)
        edges.push_back("right");
    if (ink.bottom == piece.height)
        edges.push_back("bottom");
    if (edges.empty())
        return "";
    std::string list;
    // Joins the sides as in "left, top and right": a comma between them, but "and" before the
    // last.
    for (size_t i = 0; i < edges.size(); ++i)
        list += (i == 0 ? "" : i + 1 == edges.size() ? " and " : ", ") + edges[i];
    return what + " reaches the " + list + " edge" + (edges.size() > 1 ? "s" : "") + " of its " +
        std::to_string(piece.width) + "x" + std::to_string(piece.height) + " picture: its cell cuts it off";
}

// Undoes the sRGB curve for each channel before weighting, giving 0 for black and 1 for white.
// Alpha is ignored, so the pixel should already be blended onto its ground.
double RelativeLuminance(uint32_t rgba)
{
    auto linear = [](uint32_t value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Channel(rgba, 0)) + 0.7152 * linear(Channel(rgba, 8)) + 0.0722 * linear(Channel(rgba, 16));
}

// The order of the arguments does not matter. White against black gives 1.05 / 0.05 = 21, equal
// values give 1, and the added 0.05 keeps black from causing a division by zero.
double ContrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

STextContrast MeasureTextContrast(const SLookImage& ground, const std::vector<SPlacedGlyph>& glyphs)
{
    STextContrast result;
    // The whole text is drawn on a copy before any ink is read, so each sample shows the finished
    // picture, later glyphs included. The untouched ground is still needed for the comparison
    // below.
    SLookImage drawn = ground;
    for (const SPlacedGlyph& g : glyphs)
        if (g.image)
            DrawOver(drawn, *g.image, g.x, g.y);
    std::vector<double> ink;
    SLookRect bounds{ground.width, ground.height, 0, 0};
    for (const SPlacedGlyph& g : glyphs) {
        if (!g.image)
            continue;
        const std::vector<int> depth = Depths(*g.image);
        // The deepest pixels lie in the middle of a glyph's thickest strokes, away from blended
        // edges, so they give the ink's own colour. A glyph without solid pixels, such as a blank,
        // has depth 0 and is skipped.
        const int deepest = depth.empty() ? 0 : *std::max_element(depth.begin(), depth.end());
        if (deepest == 0)
            continue;
        for (int y = 0; y < g.image->height; ++y)
            for (int x = 0; x < g.image->width; ++x) {
                const int d = depth[size_t(y) * size_t(g.image->width) + size_t(x)];
                const int sx = g.x + x, sy = g.y + y;
                // Pixels beyond the ground are left out of both ink and bounds, which keeps the
                // later reads inside the picture.
                if (d == 0 || !ground.Inside(sx, sy))
                    continue;
                bounds.left = std::min(bounds.left, sx), bounds.top = std::min(bounds.top, sy);
                bounds.right = std::max(bounds.right, sx + 1), bounds.bottom = std::max(bounds.bottom, sy + 1);
                if (d == deepest)
                    ink.push_back(RelativeLuminance(drawn.At(sx, sy)));
            }
    }
    // Without a sample the result keeps its defaults, and drawn is not set. Past this point bounds
    // holds at least one pixel, so the lists below are not empty.
    if (ink.empty())
        return result;
    result.drawn = true;
    result.inkBounds = bounds;
    result.ink = Median(ink);
    std::vector<double> under, ratios;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            const double l = RelativeLuminance(ground.At(x, y));
            under.push_back(l);
            ratios.push_back(ContrastRatio(result.ink, l));
        }
    result.ground = Median(under);
    // Takes the ratio a tenth of the way up from the worst. With 200 ground pixels that is index
    // 20, so a few stray pixels do not decide, but a poor patch over more than a tenth does. Below
    // ten pixels it is the worst one.
    const size_t tenth = ratios.size() / 10;
    std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(tenth), ratios.end());
    result.ratio = ratios[tenth];
    return result;
}

// Starting j after i compares each pair once and no box with itself. Boxes that share a word in
// their stacks may overlap; two boxes with empty stacks share none and are reported.
std::vector<std::string> OverlapProblems(const std::string& where, const std::vector<SLookBox>& boxes)
{
    std::vector<std::string> problems;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const SLookBox& a = boxes[i];
            const SLookBox& b = boxes[j];
            if (!a.rect.Overlaps(b.rect))
                continue;
            const bool alternate = std::any_of(a.stack.begin(), a.stack.end(), [&](const std::string& word) {
                return std::find(b.stack.begin(), b.stack.end(), word) != b.stack.end();
            });
            if (!alternate)
                problems.push_back(where + ": \"" + a.name + "\" (" + a.rect.Text() + ") overlaps \"" + b.name +
                                   "\" (" + b.rect.Text() + ")");
        }
    return problems;
}

// A control that upperRect does not contain gets a line, so one that is half hidden is reported as
// well.
std::vector<std::string> CoverProblems(const std::string& upper, const SLookRect& upperRect, const std::string& lower,
                                       const std::vector<SLookBox>& lowerControls)
{
    std::vector<std::string> problems;
    for (const SLookBox& control : lowerControls)
        if (!upperRect.Contains(control.rect))
            problems.push_back("dialog \"" + upper + "\" (" + upperRect.Text() + ") opens over \"" + lower +
                               "\" but leaves its \"" + control.name + "\" (" + control.rect.Text() + ") showing");
    return problems;
}

// Compares across the two dialogs only, not within one. A button lying over two others yields two
// lines.
std::vector<std::string> ButtonOverlapProblems(const std::string& upper, const std::vector<SLookBox>& upperButtons,
                                               const std::string& lower, const std::vector<SLookBox>& lowerButtons)
{
    std::vector<std::string> problems;
    for (const SLookBox& a : upperButtons)
        for (const SLookBox& b : lowerButtons)
            if (a.rect.Overlaps(b.rect))
                problems.push_back("dialog \"" + upper + "\": its \"" + a.name + "\" (" + a.rect.Text() +
                                   ") lies over \"" + b.name + "\" (" + b.rect.Text() + ") of \"" + lower +
                                   "\" beneath it");
    return problems;
}

namespace {

// The bubble's body inside its own rectangle (w x h): the pointer's rows
// are on the side it points from.
SLookRect BubbleBody(const SBubbleShape& shape, int w, int h, bool flipY)
{
    // With bottomRow 120, bodyRows 100 and h 120, the pointer takes 20 rows: the body spans rows 0
    // to 100 when opening upwards and 20 to 120 when flipped.
    const int pointer = shape.bottomRow - shape.bodyRows;
    return flipY ? SLookRect{0, pointer, w, h} : SLookRect{0, 0, w, h - pointer};
}

SLookRect Moved(const SLookRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// Works in the bubble's own coordinates, with no board or screen involved. Both openings are tried
// because the flipped body starts below the pointer rows while the children move by
// kHintChildDrop; if the two differ, a child can fit one way and stick out the other.
std::vector<std::string> BubbleShapeProblems(const SBubbleShape& shape)
{
    std::vector<std::string> problems;
    const int w = shape.original.right - shape.original.left, h = shape.original.bottom - shape.original.top;
    // Mirrored sideways the body keeps its place: only up and down differ.
    for (const bool flipY : {false, true}) {
        const SLookRect body = BubbleBody(shape, w, h, flipY);
        for (const SLookBox& child : shape.children) {
            const SLookRect at = Moved(child.rect, 0, flipY ? Game::kHintChildDrop : 0);
            if (!body.Contains(at))
                problems.push_back(std::string("hint bubble: opening ") + (flipY ? "downwards" : "upwards") +
                                   ", its \"" + child.name + "\" (" + at.Text() +
                                   " in the bubble) reaches out of its body (" + body.Text() + ")");
        }
    }
    return problems;
}

// Tries every hint the board could give, on single cells and on neighbouring pairs, and places
// each bubble with the game's own AimHintBubble and PlacedHintRect, so the check follows changes
// made there. Each kind of fault is folded into one line, which limits the result to three lines
// per board.
std::vector<std::string> BubbleBoardProblems(const SBubbleShape& shape, const SBubbleBoard& board, int screenWidth,
                                             int screenHeight)
{
    const Engine::Geometry::CRect original(shape.original.left, shape.original.top, shape.original.right,
                                           shape.original.bottom);
    // Stays null when no child is named "button", and the button check is then left out.
    const SLookBox* button = nullptr;
    for (const SLookBox& child : shape.children)
        if (child.name == "button")
            button = &child;
    // Row and column are tested before the lookup, so callers may ask past the edge. Rows may
    // differ in length, and a space marks a place without a cell.
    auto isCell = [&](int col, int row) {
        return row >= 0 && size_t(row) < board.rows.size() && col >= 0 &&
            size_t(col) < board.rows[size_t(row)].size() && board.rows[size_t(row)][size_t(col)] != ' ';
    };
    auto cellRect = [&](int col, int row) {
        return LookRect(board.left + col * board.cellWidth, board.top + row * board.cellHeight, board.cellWidth,
                        board.cellHeight);
    };
    auto name = [](int col, int row) { return std::to_string(col) + "," + std::to_string(row); };
    // Each kind of fault: its first line and how many cases there are.
    struct SFault
    {
        std::string first;
        int count = 0;
    };
    // Keyed by kind, so the lines come out in the order of the enum below, whatever order the
    // faults were met in.
    std::map<int, SFault> faults;
    enum
    {
        kCellCovered,
        kSwapCovered,
        kOverButton,
    };
    auto fault = [&](int kind, const std::string& line) {
        SFault& f = faults[kind];
        if (f.count++ == 0)
            f.first = line;
    };
    // The hint on the cells (the swap's upper or left one first, as the
    // board hands them).
    auto check = [&](const std::vector<std::pair<int, int>>& cells) {
        // Half a cell is added as a fraction and the sum then cut to a whole pixel: left 10,
        // column 2 and width 45 give 122.5, stored as 122.
        std::vector<Engine::Geometry::CPoint> centres;
        for (const auto& [col, row] : cells)
            centres.emplace_back(int32_t(board.left + col * board.cellWidth + board.cellWidth / 2.0),
                                 int32_t(board.top + row * board.cellHeight + board.cellHeight / 2.0));
        const Game::SHintAim aim = Game::AimHintBubble(centres, screenWidth, screenHeight);
        const Engine::Geometry::CRect placed = Game::PlacedHintRect(original, original, aim);
        // The body is worked out at the bubble's own origin and then moved to its place on the
        // screen, where cells and buttons are measured.
        const SLookRect body =
            Moved(BubbleBody(shape, placed.GetWidth(), placed.GetHeight(), aim.flipY), placed.left, placed.top);
        const bool swap = cells.size() > 1;
        const std::string what = swap ? "the swap hint on cells " + name(cells[0].first, cells[0].second) + " and " +
                name(cells[1].first, cells[1].second)
                                      : "the hint on cell " + name(cells[0].first, cells[0].second);
        const std::string opens = std::string(" opens ") + (aim.flipY ? "downwards" : "upwards") + " to the " +
            (aim.flipX ? "left" : "right");
        for (const auto& [col, row] : cells) {
            const SLookRect cell = cellRect(col, row);
            // Stops at the first covered cell, so a swap hint hiding both of its cells counts as
            // one case.
            if (body.Overlaps(cell)) {
                fault(swap ? kSwapCovered : kCellCovered,
                      board.where + ": " + what + opens + ": its body (" + body.Text() + ") covers " +
                          (swap ? "cell " + name(col, row) : std::string("that cell")) + " (" + cell.Text() + ")");
                break;
            }
        }
        if (button) {
            // The button's rectangle is relative to the bubble and sits lower by kHintChildDrop
            // when the bubble opens downwards, as in BubbleShapeProblems.
            const SLookRect at = Moved(button->rect, placed.left, placed.top + (aim.flipY ? Game::kHintChildDrop : 0));
            for (const SLookBox& below : shape.beneath)
                if (at.Overlaps(below.rect)) {
                    fault(kOverButton,
                          board.where + ": " + what + opens + ": its button (" + at.Text() + ") lies over \"" +
                              below.name + "\" (" + below.rect.Text() + ") beneath it");
                    break;
                }
        }
    };
    for (int row = 0; row < int(board.rows.size()); ++row)
        for (int col = 0; col < int(board.rows[size_t(row)].size()); ++col) {
            if (!isCell(col, row))
                continue;
            check({{col, row}});
            // Looking only right and down meets each neighbouring pair once and hands over the
            // left or upper cell first.
            if (isCell(col + 1, row))
                check({{col, row}, {col + 1, row}});
            if (isCell(col, row + 1))
                check({{col, row}, {col, row + 1}});
        }
    std::vector<std::string> problems;
    // The count includes the case already quoted, so four cases read "; 3 more alike on this
    // board" and a single one gets no ending.
    for (const auto& [kind, f] : faults)
        problems.push_back(f.first +
                           (f.count > 1 ? "; " + std::to_string(f.count - 1) + " more alike on this board" : ""));
    return problems;
}

} // namespace Demo
