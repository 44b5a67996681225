// Painting the demo pictures with Cairo: a canvas over an ARGB surface and
// the few strokes every screen shares (the palette, gradients, panels,
// buttons, soft shadows, glows, blurred backdrop shapes, titles), so that
// pictures drawn in different places look like one game.
#pragma once

#include "engine/resources/BitmapIO.h"

#include <cairo.h>

#include <cstdint>
#include <string>

namespace Demo {

struct SColor
{
    double r = 0, g = 0, b = 0, a = 1;
};

// Hex colour 0xRRGGBB with an alpha.
SColor Hex(uint32_t rgb, double a = 1.0);
SColor Mix(const SColor& x, const SColor& y, double t);
SColor Lighter(const SColor& c, double amount); // towards white
SColor Darker(const SColor& c, double amount); // towards black
SColor Grey(const SColor& c); // desaturated

// The one palette of the game.
namespace Palette {
const SColor kTeal = Hex(0x0E4A52);
const SColor kDeepTeal = Hex(0x072B33);
const SColor kDusk = Hex(0x3A2150);
const SColor kPurple = Hex(0x52306E);
const SColor kSand = Hex(0xD9B77A);
const SColor kOchre = Hex(0xB07A34);
const SColor kBrown = Hex(0x5C3A1E);
const SColor kDarkBrown = Hex(0x2E1C0E);
const SColor kGold = Hex(0xE8B84A);
const SColor kPaleGold = Hex(0xFBE3A0);
const SColor kLeaf = Hex(0x2F7A3E);
const SColor kStone = Hex(0x8C8478);
const SColor kCream = Hex(0xFFF4DC);
} // namespace Palette

// A small deterministic random source (no global state).
class CRandom
{
public:
    explicit CRandom(uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next();
    double Uniform(); // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint32_t m_state;
};

class CCanvas
{
public:
    CCanvas(int width, int height);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* Surface() const { return m_surface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The picture as straight-alpha RGBA, the engine's image layout.
    Engine::Resources::CBitmapIO::CImage ToImage() const;

    void Clear();
    void SetColor(const SColor& c);
    // A vertical gradient filling the current path.
    void FillVertical(const SColor& top, const SColor& bottom, double y0, double y1, bool preserve = false);
    void FillRadial(const SColor& inner, const SColor& outer, double cx, double cy, double radius,
                    bool preserve = false);
    void RoundRect(double x, double y, double w, double h, double radius);
    // Darkened edges, strength 0..1.
    void Vignette(double strength);
    // Blurs the whole canvas (three box passes of the radius).
    void Blur(int radius);
    // Paints another canvas over this one at (x, y) with an opacity.
    void Paint(const CCanvas& other, double x, double y, double alpha = 1.0);
    // A gentle grain of light and dark specks, deterministic by seed.
    void Grain(uint32_t seed, double amount);

    // Text with DejaVu Sans (bold when asked) at a pixel size; x is the
    // centre when centred, else the left; y the baseline.
    void Text(const std::string& text, double x, double y, double size, bool bold, bool centred);
    double TextWidth(const std::string& text, double size, bool bold);

private:
    int m_width, m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// The shared strokes.
namespace Draw {

struct SPanelStyle
{
    SColor top = Palette::kSand;
    SColor bottom = Palette::kOchre;
    SColor outline = Palette::kDarkBrown;
    double radius = 16;
    double outlineWidth = 3;
    bool shadow = true;
};

// A panel inside (x, y, w, h): soft shadow offset 4 px at 35 % black, a
// vertical gradient, a darker outline and a light inner edge.
void Panel(CCanvas& canvas, double x, double y, double w, double h, const SPanelStyle& style);
// A soft drop shadow of a rounded rectangle.
void Shadow(CCanvas& canvas, double x, double y, double w, double h, double radius, double alpha);
// A title: gold gradient letters with a dark outline and a shadow.
void Title(CCanvas& canvas, const std::string& text, double cx, double baseline, double size);
// A glow: a radial fade of the colour to transparent.
void Glow(CCanvas& canvas, double cx, double cy, double radius, const SColor& color);
// The jungle-temple backdrop: a teal to dusk gradient, blurred leaves,
// arches and distant ruins at low contrast, a vignette.
void Backdrop(CCanvas& canvas, uint32_t seed, const SColor& top, const SColor& bottom);
// A leaf shape (filled with the current source) at a position and angle.
void LeafPath(cairo_t* cr, double x, double y, double length, double width, double angle);
// A stone arch (filled) for ruins.
void ArchPath(cairo_t* cr, double x, double y, double w, double h, double thickness);

} // namespace Draw

// The four frames of a game button: normal, hover (lighter, gold edge),
// pressed (darker, 1 px down), disabled (grey, half transparent).
enum class EButtonState
{
    Normal,
    Hover,
    Pressed,
    Disabled
};
void DrawButton(CCanvas& canvas, const std::string& label, EButtonState state, const SColor& face);

} // namespace Demo
