/*
 * Paints pictures in memory with Cairo and hands them over as plain RGBA pixels. A canvas owns a
 * premultiplied ARGB surface and its context; path builders such as RoundRect, Text, LeafPath and
 * ArchPath only add an outline, which a later fill or stroke turns into pixels and uses up unless
 * told to preserve it. The shapes in Draw and the buttons are layered from these, and soft effects
 * are drawn on a temporary canvas, blurred there and painted over the target. Fonts are the one
 * state canvases share, loaded once on first use; ToImage comes last and undoes the
 * premultiplication.
 */
#include "tools/mkdemo/Canvas.h"

#include "engine/core/MathConstants.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Demo {

namespace {

using Engine::kPi;

// Fills the path with the gradient from the first colour to the second, and
// lets the pattern go.
void FillGradient(cairo_t* cr, cairo_pattern_t* pattern, const SColor& from, const SColor& to, bool preserve)
{
    // Stops 0 and 1 are the ends of the pattern's own geometry. Cairo pads a gradient by default,
    // so parts of the path beyond either end take the nearer end colour.
    cairo_pattern_add_color_stop_rgba(pattern, 0, from.r, from.g, from.b, from.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to.r, to.g, to.b, to.a);
    cairo_set_source(cr, pattern);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    // The context holds its own reference to the pattern as its source, so this drops just the
    // reference the caller created and handed in.
    cairo_pattern_destroy(pattern);
}

// Both files have to be present even if a run uses one style, because Face loads the two together.
const char* const kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One FreeType library and one cairo face per style for the whole run;
// cairo locks a face while it uses it.
cairo_font_face_t* Face(bool bold)
{
    // The demo parts may run in parallel, so the first use can come from several threads; the
    // others wait here until both faces exist. If loading throws, the flag stays unset and the
    // next call tries again.
    static std::once_flag once;
    static FT_Library library = nullptr;
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FreeType cannot start");
        // The order must match the index in the return statement: 0 is regular, 1 is bold.
        const char* paths[2] = {kSansPath, kBoldPath};
        for (int i = 0; i < 2; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(library, paths[i], 0, &face) != 0)
                throw std::runtime_error(std::string("cannot read the font '") + paths[i] + "'");
            // The cairo face goes on using the FreeType face, so neither that face nor the library
            // is released while the program runs.
            faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
        }
    });
    return faces[bold ? 1 : 0];
}

void SetFont(cairo_t* cr, double size, bool bold)
{
    cairo_set_font_face(cr, Face(bold));
    cairo_set_font_size(cr, size);
    // With hinting of outlines and metrics off, letter shapes and advances scale smoothly with the
    // size instead of snapping to whole pixels, so measured widths agree with the drawn outlines.
    // Cairo copies the options, hence the destroy below.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// One horizontal and one vertical box pass over premultiplied ARGB.
void BoxBlur(uint8_t* data, int width, int height, int stride, int radius)
{
    if (radius <= 0)
        return;
    // One line buffer serves rows and columns, so it is sized for the longer side, four channels
    // per pixel.
    const int maxSide = std::max(width, height);
    std::vector<uint32_t> line(size_t(maxSide) * 4);
    const int window = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass == 0 ? height : width;
        const int length = pass == 0 ? width : height;
        for (int l = 0; l < lines; ++l) {
            // Finds pixel i of the current line: along a row in pass 0, down a column in pass 1.
            // The rest of the loop needs no knowledge of the direction.
            auto at = [&](int i) -> uint8_t* {
                const int x = pass == 0 ? i : l;
                const int y = pass == 0 ? l : i;
                return data + size_t(y) * size_t(stride) + size_t(x) * 4;
            };
            // The line is copied first because results are written in place; reading from the
            // surface would feed already blurred pixels into later sums.
            for (int i = 0; i < length; ++i)
                for (int c = 0; c < 4; ++c)
                    line[size_t(i) * 4 + size_t(c)] = at(i)[c];
            // The sum starts as the window around pixel 0, with the end pixels repeated beyond the
            // edges. For radius 1 and values 0, 90, 30 it is 0 + 0 + 90 = 90, giving 30; sliding
            // on gives sums of 120 and 150, so 40 and 50. The cost per pixel does not grow with
            // the radius.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int j = std::clamp(k, 0, length - 1);
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[size_t(j) * 4 + size_t(c)];
            }
            for (int i = 0; i < length; ++i) {
                uint8_t* p = at(i);
                // All four channels are divided alike and rounded down, so a colour that was no
                // larger than its alpha stays so and the pixels remain validly premultiplied.
                for (int c = 0; c < 4; ++c)
                    p[c] = uint8_t(sum[c] / uint32_t(window));
                // The window moves by one: the pixel leaving on the left is subtracted and the one
                // entering on the right added. The unsigned difference may wrap, but the sum comes
                // out right because it wraps back.
                const int out = std::clamp(i - radius, 0, length - 1);
                const int in = std::clamp(i + radius + 1, 0, length - 1);
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[size_t(in) * 4 + size_t(c)] - line[size_t(out) * 4 + size_t(c)];
            }
        }
    }
}

} // namespace

// Bits above the lowest 24 are ignored; 0x0E4A52 gives 14, 74 and 82, each over 255. It uses no
// static data, so the palette constants can call it during start-up in whatever order they are set
// up.
SColor Hex(uint32_t rgb, double a)
{
    return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0, a};
}

// Linear in all four channels, alpha included: t = 0 gives x and t = 1 gives y. t is not clamped,
// so callers keep it within 0 to 1.
SColor Mix(const SColor& x, const SColor& y, double t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// White borrows the colour's alpha, so mixing leaves the opacity alone. A channel of 0.4 lightened
// by 0.25 becomes 0.55.
SColor Lighter(const SColor& c, double amount)
{
    SColor white{1, 1, 1, c.a};
    return Mix(c, white, amount);
}

// Like Lighter, keeps the alpha; a channel of 0.4 darkened by 0.25 becomes 0.3.
SColor Darker(const SColor& c, double amount)
{
    SColor black{0, 0, 0, c.a};
    return Mix(c, black, amount);
}

// The weights follow the eye's sensitivity to red, green and blue and add up to 1, so white stays
// white and greys keep their level.
SColor Grey(const SColor& c)
{
    const double y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return {y, y, y, c.a};
}

// Zero would map to itself forever, so a fixed constant replaces it. The shifts and their order
// define the sequence, and with it where random details land in the pictures.
uint32_t CRandom::Next()
{
    // xorshift32: small, fast and the same everywhere.
    uint32_t x = m_state ? m_state : 0x1234567u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_state = x;
    return x;
}

// Uses the upper 24 bits, so the largest result is 16777215 / 16777216, just below 1. Grain relies
// on this to keep its specks inside the canvas.
double CRandom::Uniform()
{
    return double(Next() >> 8) / double(1u << 24);
}

// The surface must be made before the context that draws on it, which the member order in the
// class ensures. A new ARGB surface starts fully transparent.
CCanvas::CCanvas(int width, int height)
    : m_width(width), m_height(height), m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface))
{
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GOOD);
}

CCanvas::~CCanvas()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

// Cairo stores colours multiplied by alpha in native-endian 32-bit words, in rows that may be
// padded; the image wants straight alpha in R, G, B, A byte order, tightly packed. Flushing first
// makes pending drawing reach the memory read here.
Engine::Resources::CBitmapIO::CImage CCanvas::ToImage() const
{
    cairo_surface_flush(m_surface);
    Engine::Resources::CBitmapIO::CImage image;
    image.m_width = m_width;
    image.m_height = m_height;
    image.m_data.resize(size_t(m_width) * size_t(m_height) * 4);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = &image.m_data[size_t(y) * size_t(m_width) * 4];
        for (int x = 0; x < m_width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 0 && a != 255) {
                // Divides the alpha back out, with a / 2 added to round to nearest: r = 64 at a =
                // 128 gives (16320 + 64) / 128 = 128. Alpha 0 is kept out to avoid dividing by
                // zero, and 255 needs no change.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out[x * 4 + 0] = uint8_t(a ? r : 0);
            out[x * 4 + 1] = uint8_t(a ? g : 0);
            out[x * 4 + 2] = uint8_t(a ? b : 0);
            out[x * 4 + 3] = uint8_t(a);
        }
    }
    return image;
}

// The operator is part of the saved state, so the restore puts normal drawing back; otherwise
// later strokes would erase too.
void CCanvas::Clear()
{
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void CCanvas::SetColor(const SColor& c)
{
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
}

// y0 and y1 are canvas coordinates, not relative to the path. With preserve the path survives, so
// that it can be stroked afterwards as Panel and Title do.
void CCanvas::FillVertical(const SColor& top, const SColor& bottom, double y0, double y1, bool preserve)
{
    FillGradient(m_cr, cairo_pattern_create_linear(0, y0, 0, y1), top, bottom, preserve);
}

void CCanvas::FillRadial(const SColor& inner, const SColor& outer, double cx, double cy, double radius, bool preserve)
{
    FillGradient(m_cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius), inner, outer, preserve);
}

// Adds to the path without drawing. The radius is cut to half the shorter side, so a 100 by 20 box
// with radius 16 gets 10 and rounded ends. The new sub-path stops cairo joining the first arc to
// an earlier point; the arcs run clockwise from the top right, and cairo adds the straight sides
// between them.
void CCanvas::RoundRect(double x, double y, double w, double h, double radius)
{
    radius = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(m_cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(m_cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(m_cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(m_cr);
}

// The outer circle passes through the corners, so full strength is reached only there. On 640 by
// 480 the radius is 400 and the middle 180 pixels stay untouched.
void CCanvas::Vignette(double strength)
{
    const double cx = m_width / 2.0, cy = m_height / 2.0;
    const double r = std::hypot(cx, cy);
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, r * 0.45, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, strength);
    cairo_set_source(m_cr, pattern);
    cairo_paint(m_cr);
    cairo_pattern_destroy(pattern);
}

// Repeated box passes come close to a Gaussian and spread a shape by up to three times the radius.
// Since pixels are changed behind cairo's back, it must flush before and be told of the change
// after.
void CCanvas::Blur(int radius)
{
    cairo_surface_flush(m_surface);
    uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int i = 0; i < 3; ++i)
        BoxBlur(data, m_width, m_height, stride, radius);
    cairo_surface_mark_dirty(m_surface);
}

// The save and restore keep the caller's source colour, which setting the surface as source would
// replace.
void CCanvas::Paint(const CCanvas& other, double x, double y, double alpha)
{
    cairo_save(m_cr);
    cairo_set_source_surface(m_cr, other.Surface(), x, y);
    cairo_paint_with_alpha(m_cr, alpha);
    cairo_restore(m_cr);
}

// Draws one speck per 40 pixels, 7680 on 640 by 480. Position, shade and opacity come from the
// generator in a fixed order that must stay for a seed to give the same grain. Call it with no
// path pending, since the first fill would take that in.
void CCanvas::Grain(uint32_t seed, double amount)
{
    CRandom random(seed);
    const int count = m_width * m_height / 40;
    for (int i = 0; i < count; ++i) {
        const double x = random.Range(0, m_width), y = random.Range(0, m_height);
        const bool light = random.Uniform() < 0.5;
        cairo_set_source_rgba(m_cr, light ? 1 : 0, light ? 1 : 0, light ? 1 : 0, amount * random.Uniform());
        // Whole coordinates make a speck cover exactly one pixel instead of smearing over its
        // neighbours.
        cairo_rectangle(m_cr, std::floor(x), std::floor(y), 1, 1);
        cairo_fill(m_cr);
    }
}

// Leaves the letters as a path for the caller to fill or stroke. Centring uses the advance, the
// same measure TextWidth returns, not the extent of the ink.
void CCanvas::Text(const std::string& text, double x, double y, double size, bool bold, bool centred)
{
    SetFont(m_cr, size, bold);
    if (centred) {
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        x -= extents.x_advance / 2;
    }
    cairo_move_to(m_cr, x, y);
    cairo_text_path(m_cr, text.c_str());
}

double CCanvas::TextWidth(const std::string& text, double size, bool bold)
{
    SetFont(m_cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cr, text.c_str(), &extents);
    return extents.x_advance;
}

namespace Draw {

// The shape is drawn opaque so that alpha applies once, when painting. The blur of 3 spreads up to
// 9 pixels, inside the padding of 18, so the shadow fades out before the edge of its canvas.
// Subtracting pad lines it up with the box before the shift of 4 right and down.
void Shadow(CCanvas& canvas, double x, double y, double w, double h, double radius, double alpha)
{
    const int blur = 6;
    const int pad = blur * 3;
    CCanvas shadow(int(w) + 2 * pad, int(h) + 2 * pad);
    shadow.RoundRect(pad, pad, w, h, radius);
    cairo_set_source_rgba(shadow.cr(), 0, 0, 0, 1);
    cairo_fill(shadow.cr());
    shadow.Blur(blur / 2);
    canvas.Paint(shadow, x - pad + 4, y - pad + 4, alpha);
}

void Panel(CCanvas& canvas, double x, double y, double w, double h, const SPanelStyle& style)
{
    cairo_t* cr = canvas.cr();
    if (style.shadow)
        Shadow(canvas, x, y, w, h, style.radius, 0.35);
    // A stroke is centred on its path, so insetting by half the width keeps the outline within the
    // given box: 3 pixels wide, it covers x to x + 3.
    const double half = style.outlineWidth / 2;
    canvas.RoundRect(x + half, y + half, w - 2 * half, h - 2 * half, style.radius);
    canvas.FillVertical(style.top, style.bottom, y, y + h, true);
    cairo_set_line_width(cr, style.outlineWidth);
    canvas.SetColor(style.outline);
    cairo_stroke(cr);
    // The light inner edge, brighter at the top.
    canvas.RoundRect(x + style.outlineWidth + 0.5, y + style.outlineWidth + 0.5, w - 2 * style.outlineWidth - 1,
                     h - 2 * style.outlineWidth - 1, std::max(1.0, style.radius - style.outlineWidth));
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(edge, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0.12);
    cairo_set_source(cr, edge);
    // The path lies half a pixel inside the outline, so with an outline of 3 this line fills x + 3
    // to x + 4.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

// Builds the title from back to front: shadow, dark outline, gold fill, highlight. The text path
// is made anew for the highlight because the gold fill has used it up.
void Title(CCanvas& canvas, const std::string& text, double cx, double baseline, double size)
{
    cairo_t* cr = canvas.cr();
    const double width = canvas.TextWidth(text, size, true) + size;
    const int pad = int(size * 0.6);
    // Soft shadow from the text's own shape.
    CCanvas shadow(int(width) + 2 * pad, int(size * 1.6) + 2 * pad);
    // At size 40 the pad is 24 and the baseline lies at 24 + 44 = 68 on the shadow's canvas. The
    // Paint below subtracts the same 68 to match the baselines, then moves the shadow 2.4 right
    // and 3.2 down.
    shadow.Text(text, shadow.Width() / 2.0, pad + size * 1.1, size, true, true);
    cairo_set_source_rgba(shadow.cr(), 0, 0, 0, 1);
    cairo_set_line_width(shadow.cr(), size * 0.12);
    cairo_stroke_preserve(shadow.cr());
    cairo_fill(shadow.cr());
    shadow.Blur(std::max(1, int(size / 14)));
    canvas.Paint(shadow, cx - shadow.Width() / 2.0 + size * 0.06, baseline - pad - size * 1.1 + size * 0.08, 0.6);

    canvas.Text(text, cx, baseline, size, true, true);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The fill that follows covers the inner half of this stroke, so at size 40 a width of 4
    // leaves an outline of 2 around the letters.
    cairo_set_line_width(cr, std::max(2.0, size * 0.1));
    canvas.SetColor(Palette::kDarkBrown);
    cairo_stroke_preserve(cr);
    canvas.FillVertical(Palette::kPaleGold, Darker(Palette::kGold, 0.15), baseline - size * 0.8, baseline, false);
    // A thin highlight over the upper half of the letters.
    canvas.Text(text, cx, baseline, size, true, true);
    // The letters become the clip, so the rectangle tints just their upper part, at size 40 from
    // 40 to 23.2 pixels above the baseline. The restore lifts the clip again.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, cx - width, baseline - size, 2 * width, size * 0.42);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// Alpha falls to 45 % at 40 % of the radius and then fades to nothing, giving a bright core with a
// long tail. The path must be empty on entry, as cairo_arc would draw a line from an existing
// point.
void Glow(CCanvas& canvas, double cx, double cy, double radius, const SColor& color)
{
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(pattern, 0, color.r, color.g, color.b, color.a);
    cairo_pattern_add_color_stop_rgba(pattern, 0.4, color.r, color.g, color.b, color.a * 0.45);
    cairo_pattern_add_color_stop_rgba(pattern, 1, color.r, color.g, color.b, 0);
    cairo_set_source(cr, pattern);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// The path keeps its place when the restore undoes the shift and turn, so the caller can fill it
// in its own coordinates. The width sets the curves' control points, not their reach: 30 gives a
// leaf about 20 pixels to either side of its middle line.
void LeafPath(cairo_t* cr, double x, double y, double length, double width, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -width, length * 0.75, -width * 0.8, length, 0);
    cairo_curve_to(cr, length * 0.75, width * 0.8, length * 0.3, width, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Runs up the outside, over the top, across the right foot and back along the inside, where the
// arc has to go the other way. The round top takes w / 2 of the height, and thickness must stay
// below w / 2 for the inner radius to be positive.
void ArchPath(cairo_t* cr, double x, double y, double w, double h, double thickness)
{
    // Two pillars and a round top, as one outline with a hole.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y + w / 2);
    cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x + w - thickness, y + h);
    cairo_line_to(cr, x + w - thickness, y + w / 2);
    cairo_arc_negative(cr, x + w / 2, y + w / 2, w / 2 - thickness, 2 * kPi, kPi);
    cairo_line_to(cr, x + thickness, y + h);
    cairo_close_path(cr);
}

void Backdrop(CCanvas& canvas, uint32_t seed, const SColor& top, const SColor& bottom)
{
    const int w = canvas.Width(), h = canvas.Height();
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    canvas.FillVertical(top, bottom, 0, h);

    // Distant shapes on a smaller canvas, blurred and laid over at low contrast.
    CRandom random(seed);
    // Half-size canvases make the blur cheaper and twice as wide once scaled up by 2. Shapes stand
    // on their lower edge, h / 2, which lands on the bottom of the full picture.
    CCanvas far(w / 2, h / 2);
    cairo_t* fcr = far.cr();
    for (int i = 0; i < 3; ++i) {
        const double aw = random.Range(0.14, 0.24) * w / 2;
        const double ax = random.Range(0.05, 0.8) * w / 2;
        const double ah = random.Range(0.45, 0.75) * h / 2;
        Draw::ArchPath(fcr, ax, h / 2 - ah, aw, ah, aw * 0.18);
        far.SetColor(Mix(bottom, Hex(0x000000), 0.35));
        cairo_fill(fcr);
    }
    // Ruined steps along the horizon.
    for (int i = 0; i < 6; ++i) {
        const double bx = random.Range(0, w / 2), bw = random.Range(20, 70), bh = random.Range(10, 40);
        cairo_rectangle(fcr, bx, h / 2 - bh, bw, bh);
        far.SetColor(Mix(bottom, Hex(0x000000), 0.3));
        cairo_fill(fcr);
    }
    far.Blur(3);
    cairo_save(cr);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, far.Surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.55);
    cairo_restore(cr);

    // Large soft leaves at the edges.
    CCanvas leaves(w / 2, h / 2);
    cairo_t* lcr = leaves.cr();
    for (int i = 0; i < 14; ++i) {
        // Leaves alternate between the sides and point inwards: around angle 0 from the left edge,
        // around half a turn from the right.
        const bool left = i % 2 == 0;
        const double x = left ? random.Range(-20, 60) : random.Range(w / 2 - 60, w / 2 + 20);
        const double y = random.Range(-20, h / 2 + 10);
        const double angle = (left ? 0.0 : kPi) + random.Range(-0.8, 0.8);
        Draw::LeafPath(lcr, x, y, random.Range(60, 140), random.Range(14, 30), angle);
        leaves.SetColor(Mix(Palette::kLeaf, Hex(0x05161A), random.Range(0.45, 0.8)));
        cairo_fill(lcr);
    }
    leaves.Blur(2);
    cairo_save(cr);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, leaves.Surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.8);
    cairo_restore(cr);

    // These come last and at full size, so they cover all the layers and the specks stay sharp.
    // The shifted seed gives the grain a sequence different from that of the shapes.
    canvas.Vignette(0.55);
    canvas.Grain(seed + 7, 0.05);
}

} // namespace Draw

void DrawButton(CCanvas& canvas, const std::string& label, EButtonState state, const SColor& face)
{
    cairo_t* cr = canvas.cr();
    // The panel starts at 1, leaving 7 pixels free at the right and bottom for the shifted shadow.
    // A 200 by 60 canvas gets a 192 by 52 panel.
    const double w = canvas.Width() - 8, h = canvas.Height() - 8;
    const double dy = state == EButtonState::Pressed ? 1 : 0;
    Draw::SPanelStyle style;
    SColor top = Lighter(face, 0.25), bottom = Darker(face, 0.2);
    style.outline = Darker(face, 0.65);
    style.radius = std::min(14.0, h / 2);
    style.outlineWidth = 2.5;
    if (state == EButtonState::Hover) {
        top = Lighter(face, 0.45);
        bottom = Lighter(face, 0.05);
        style.outline = Palette::kGold;
    } else if (state == EButtonState::Pressed) {
        // The top is now darker than the bottom, the reverse of the normal face, which makes the
        // button look pushed in.
        top = Darker(face, 0.25);
        bottom = Darker(face, 0.05);
    } else if (state == EButtonState::Disabled) {
        top = Grey(top);
        bottom = Grey(bottom);
        style.outline = Grey(style.outline);
    }
    style.top = top;
    style.bottom = bottom;
    Draw::Panel(canvas, 1, 1 + dy, w, h, style);
    if (!label.empty()) {
        // With a panel height of 52 the size is min(26, 24) = 24, and the baseline falls 8.64
        // below the middle so the letters sit around it. The first copy, 1.5 lower in faint black,
        // is the label's shadow.
        const double size = std::min(h * 0.5, 24.0);
        const double baseline = 1 + dy + h / 2 + size * 0.36;
        canvas.Text(label, 1 + w / 2, baseline + 1.5, size, true, true);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
        canvas.Text(label, 1 + w / 2, baseline, size, true, true);
        const SColor ink = state == EButtonState::Hover ? Palette::kPaleGold : Palette::kCream;
        canvas.SetColor(state == EButtonState::Disabled ? Grey(ink) : ink);
        cairo_fill(cr);
    }
    if (state == EButtonState::Disabled) {
        // Half transparent as a whole.
        cairo_save(cr);
        // Multiplies what is already on the canvas by the source's alpha, whatever its colour, so
        // it must follow the panel, shadow and label.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

} // namespace Demo
