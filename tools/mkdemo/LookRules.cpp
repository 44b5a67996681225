#include "tools/mkdemo/LookRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Demo {

namespace {

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Straight-alpha "over".
uint32_t Over(uint32_t under, uint32_t over)
{
    const double a = Channel(over, 24) / 255.0;
    if (a <= 0)
        return under;
    const double b = Channel(under, 24) / 255.0;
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
    const int w = glyph.width, h = glyph.height;
    std::vector<int> d(size_t(w) * size_t(h), 0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[size_t(y) * size_t(w) + size_t(x)];
    };
    const int far = w + h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Channel(glyph.At(x, y), 24) >= kSolid)
                d[size_t(y) * size_t(w) + size_t(x)] =
                    std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1), far - 1}) + 1;
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[size_t(y) * size_t(w) + size_t(x)];
            if (v > 0)
                v = std::min({v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    return d;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

std::string SLookRect::Text() const
{
    return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right - left) + "x" +
        std::to_string(bottom - top);
}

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
    SLookRect r{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (int(Channel(image.At(x, y), 24)) >= minAlpha) {
                r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
            }
    return r.Empty() ? SLookRect{} : r;
}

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
    for (size_t i = 0; i < edges.size(); ++i)
        list += (i == 0 ? "" : i + 1 == edges.size() ? " and " : ", ") + edges[i];
    return what + " reaches the " + list + " edge" + (edges.size() > 1 ? "s" : "") + " of its " +
        std::to_string(piece.width) + "x" + std::to_string(piece.height) + " picture: its cell cuts it off";
}

double RelativeLuminance(uint32_t rgba)
{
    auto linear = [](uint32_t value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Channel(rgba, 0)) + 0.7152 * linear(Channel(rgba, 8)) + 0.0722 * linear(Channel(rgba, 16));
}

double ContrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

STextContrast MeasureTextContrast(const SLookImage& ground, const std::vector<SPlacedGlyph>& glyphs)
{
    STextContrast result;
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
        const int deepest = depth.empty() ? 0 : *std::max_element(depth.begin(), depth.end());
        if (deepest == 0)
            continue;
        for (int y = 0; y < g.image->height; ++y)
            for (int x = 0; x < g.image->width; ++x) {
                const int d = depth[size_t(y) * size_t(g.image->width) + size_t(x)];
                const int sx = g.x + x, sy = g.y + y;
                if (d == 0 || !ground.Inside(sx, sy))
                    continue;
                bounds.left = std::min(bounds.left, sx), bounds.top = std::min(bounds.top, sy);
                bounds.right = std::max(bounds.right, sx + 1), bounds.bottom = std::max(bounds.bottom, sy + 1);
                if (d == deepest)
                    ink.push_back(RelativeLuminance(drawn.At(sx, sy)));
            }
    }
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
    const size_t tenth = ratios.size() / 10;
    std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(tenth), ratios.end());
    result.ratio = ratios[tenth];
    return result;
}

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

std::vector<std::string> BubbleProblems(const SBubbleShape& shape, int cell, int screenWidth, int screenHeight)
{
    std::vector<std::string> problems;
    const int w = shape.original.right - shape.original.left, h = shape.original.bottom - shape.original.top;
    const int pointer = shape.bottomRow - shape.bodyRows;
    const int points[][2] = {{screenWidth / 4, screenHeight * 3 / 4}, {screenWidth * 3 / 4, screenHeight * 3 / 4},
                             {screenWidth / 4, screenHeight / 4},     {screenWidth * 3 / 4, screenHeight / 4},
                             {screenWidth / 2, screenHeight / 2},     {screenWidth / 2 + 1, screenHeight / 2 - 1}};
    std::set<std::string> seen;
    for (const auto& point : points) {
        const int x = point[0], y = point[1];
        const bool flipX = x > screenWidth / 2, flipY = y < screenHeight / 2;
        const int left = flipX ? x - shape.original.left - w : x + shape.original.left;
        const int top = flipY ? y + shape.original.bottom : y + shape.original.top;
        const SLookRect body = flipY ? SLookRect{left, top + pointer, left + w, top + h}
                                     : SLookRect{left, top, left + w, top + h - pointer};
        const std::string way =
            std::string("opening ") + (flipY ? "downwards" : "upwards") + " to the " + (flipX ? "left" : "right");
        const SLookRect target = LookRect(x - cell / 2, y - cell / 2, cell, cell);
        if (body.Overlaps(target)) {
            const std::string line = "hint bubble: " + way + ", its body (" + body.Text() + ") covers the " +
                std::to_string(cell) + " pixel cell it points at (" + target.Text() + ")";
            if (seen.insert(way).second)
                problems.push_back(line);
        }
        for (const SLookBox& child : shape.children) {
            const int shift = flipY ? shape.childShift : 0;
            const SLookRect at{left + child.rect.left, top + child.rect.top + shift, left + child.rect.right,
                               top + child.rect.bottom + shift};
            if (!body.Contains(at) && seen.insert(way + child.name).second)
                problems.push_back("hint bubble: " + way + ", its \"" + child.name + "\" (" + at.Text() +
                                   ") reaches out of the body (" + body.Text() + ")");
        }
    }
    return problems;
}

} // namespace Demo
