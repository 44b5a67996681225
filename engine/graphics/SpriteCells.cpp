// The sprite queue's judgement of each quad before it is drawn: which parts
// need blending, which can do without and which add nothing (see
// detail/SpriteCells.h).
#include "engine/graphics/detail/SpriteCells.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureOpacity.h"

#include <algorithm>
#include <cmath>

namespace Engine::Graphics::Detail {

namespace {

// The cells large quads are cut into, in the engine's pixels: the tile of
// the software rasterisers GL runs on here, whose whole-tile paths are the
// fast ones.
constexpr double kCell = 64;
// A pixel centre this close to a quad's edge may be covered or not as the
// device rounds the edge: it counts as sampled.
constexpr double kEdgeMargin = 1.0 / 64;
// More cells than this (a huge quad mostly off the screen) and the quad is
// judged whole.
constexpr double kMostCells = 1024;
// Rounding in the device's texture coordinates, in texels.
constexpr double kTexelSlack = 1e-3;
// Far beyond any texture: keeps the conversions to int defined.
constexpr double kFar = 1e7;

// One axis of an upright quad: its two edges in vertex order, in the
// engine's pixels, and the texel coordinates at them.
struct SAxis
{
    double x0 = 0, x1 = 0;
    double t0 = 0, t1 = 0;

    double TexelAt(double x) const { return t0 + (x - x0) * (t1 - t0) / (x1 - x0); }
    double Low() const { return std::min(x0, x1); }
    double High() const { return std::max(x0, x1); }
};

int Floor(double value)
{
    return int(std::floor(std::clamp(value, -kFar, kFar)));
}

// The texels [lo, hi) the device reads for the pixels whose centres lie in
// [c0, c1) of the axis; false when no centre does.
bool SampledTexels(const SAxis& a, double c0, double c1, bool linear, int& lo, int& hi)
{
    const double k0 = std::ceil(c0 - 0.5 - kEdgeMargin), k1 = std::ceil(c1 - 0.5 + kEdgeMargin) - 1;
    if (!(k1 >= k0))
        return false;
    double ta = a.TexelAt(k0 + 0.5), tb = a.TexelAt(k1 + 0.5);
    if (ta > tb)
        std::swap(ta, tb);
    if (linear) {
        lo = Floor(ta - 0.5 - kTexelSlack);
        hi = Floor(tb - 0.5 + kTexelSlack) + 2;
    } else {
        lo = Floor(ta - kTexelSlack);
        hi = Floor(tb + kTexelSlack) + 1;
    }
    return true;
}

// Texel for pixel, with the pixel centres on texel centres.
bool SamplesCentres(const SAxis& a)
{
    if (std::fabs(std::fabs(a.t1 - a.t0) - std::fabs(a.x1 - a.x0)) > kTexelSlack)
        return false;
    const double first = std::ceil(a.Low() - 0.5) + 0.5;
    const double t = a.TexelAt(first);
    return std::fabs(t - std::floor(t) - 0.5) <= kTexelSlack;
}

const CTextureOpacity* OpacityOf(const CTexture* texture)
{
    const CHardwareTexture* hardware = texture ? texture->GetHardwareTexture() : nullptr;
    return hardware ? hardware->GetOpacity() : nullptr;
}

// Upright: edges along the axes and texture coordinates along them too.
bool Upright(const SSpriteVertex q[4])
{
    return q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x && q[0].v == q[1].v &&
        q[2].v == q[3].v && q[0].u == q[3].u && q[1].u == q[2].u && q[0].x != q[1].x && q[0].y != q[3].y;
}

void Axes(const SSpriteVertex q[4], const CTextureOpacity& map, const SPixelOffset& offset, SAxis& ax, SAxis& ay)
{
    ax = {double(q[0].x) - offset.x, double(q[1].x) - offset.x, double(q[0].u) * map.GetWidth(),
          double(q[1].u) * map.GetWidth()};
    ay = {double(q[0].y) - offset.y, double(q[3].y) - offset.y, double(q[0].v) * map.GetHeight(),
          double(q[3].v) * map.GetHeight()};
}

void Append(SPreparedQuads& out, const SSpriteVertex* quad, int run, bool opaque)
{
    const int index = out.GetQuadCount();
    out.vertices.insert(out.vertices.end(), quad, quad + 4);
    if (!out.groups.empty()) {
        SCellGroup& last = out.groups.back();
        if (last.run == run && last.opaque == opaque && last.first + last.quads == index) {
            ++last.quads;
            return;
        }
    }
    out.groups.push_back({run, index, 1, opaque});
}

// What may be done with the quad's parts under the blending it is drawn with.
struct SLicence
{
    bool unblend = false; // opaque parts drawn without blending look the same
    bool skip = false; // transparent parts add nothing
};

SLicence LicenceOf(const SRunBlend& blend, const SSpriteVertex q[4])
{
    SLicence licence;
    if (!blend.blending)
        return licence;
    // Alpha 1: source x 1 + destination x 0. Alpha 0: destination x 1.
    const bool opaqueColours = (q[0].color >> 24) == 0xFF && (q[1].color >> 24) == 0xFF && (q[2].color >> 24) == 0xFF &&
        (q[3].color >> 24) == 0xFF;
    licence.unblend = opaqueColours && blend.destination == Blend_InvSrcAlpha &&
        (blend.source == Blend_SrcAlpha || blend.source == Blend_One);
    licence.skip =
        blend.source == Blend_SrcAlpha && (blend.destination == Blend_InvSrcAlpha || blend.destination == Blend_One);
    return licence;
}

// The part of a cell of the quad, with its corners in the quad's order.
void CellQuad(const SSpriteVertex q[4], const SAxis& ax, const SAxis& ay, const CTextureOpacity& map,
              const SPixelOffset& offset, double left, double right, double top, double bottom, SSpriteVertex out[4])
{
    const bool forwardX = ax.x0 < ax.x1, forwardY = ay.x0 < ay.x1;
    const double xa = forwardX ? left : right, xb = forwardX ? right : left;
    const double ya = forwardY ? top : bottom, yb = forwardY ? bottom : top;
    const double xs[4] = {xa, xb, xb, xa}, ys[4] = {ya, ya, yb, yb};
    for (int i = 0; i < 4; ++i) {
        out[i] = q[i];
        out[i].x = float(xs[i] + offset.x);
        out[i].y = float(ys[i] + offset.y);
        out[i].u = float(ax.TexelAt(xs[i]) / map.GetWidth());
        out[i].v = float(ay.TexelAt(ys[i]) / map.GetHeight());
    }
}

CTextureOpacity::EKind Judge(const CTextureOpacity& map, const SAxis& ax, const SAxis& ay, bool linear, double left,
                             double right, double top, double bottom)
{
    int x0, x1, y0, y1;
    if (!SampledTexels(ax, left, right, linear, x0, x1) || !SampledTexels(ay, top, bottom, linear, y0, y1))
        return CTextureOpacity::Mixed;
    return map.Classify(x0, y0, x1, y1);
}

// Every corner's alpha 0.
bool Clear(const SSpriteVertex quad[4])
{
    return (quad[0].color >> 24) == 0 && (quad[1].color >> 24) == 0 && (quad[2].color >> 24) == 0 &&
        (quad[3].color >> 24) == 0;
}

} // namespace

SRunBlend BlendAfterFlags(int flags, SRunBlend current)
{
    if (!(flags & SPRITE_BLEND_MASK))
        return current;
    if (flags & SPRITE_BLEND_OFF) {
        current.blending = false;
        return current;
    }
    current.blending = true;
    if (flags & SPRITE_BLEND_ALPHA)
        current.source = Blend_SrcAlpha, current.destination = Blend_InvSrcAlpha;
    else if (flags & SPRITE_BLEND_ADD)
        current.source = Blend_One, current.destination = Blend_One;
    else if (flags & SPRITE_BLEND_ADD_ALPHA)
        current.source = Blend_SrcAlpha, current.destination = Blend_One;
    else
        current.source = Blend_One, current.destination = Blend_InvSrcAlpha;
    return current;
}

SRunBlend WantedBlend(const CGraphics& graphics)
{
    const SRenderStateCache& states = graphics.GetRenderStates();
    SRunBlend blend;
    blend.blending = states.wantedSwitches[Switch_AlphaBlend] == 1;
    blend.source = states.wantedBlend[0];
    blend.destination = states.wantedBlend[1];
    return blend;
}

void PrepareQuad(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SRunBlend& blend,
                 const SPixelOffset& offset, int run, SPreparedQuads& out)
{
    const SLicence licence = LicenceOf(blend, quad);
    if (licence.skip && Clear(quad))
        return;
    if (!texture) {
        Append(out, quad, run, licence.unblend);
        return;
    }
    const CTextureOpacity* map = OpacityOf(texture);
    if (!map || (!licence.unblend && !licence.skip) || !Upright(quad)) {
        Append(out, quad, run, false);
        return;
    }
    SAxis ax, ay;
    Axes(quad, *map, offset, ax, ay);
    auto place = [&](CTextureOpacity::EKind kind, const SSpriteVertex* part, std::vector<SSpriteVertex>* later) {
        if (kind == CTextureOpacity::Transparent && licence.skip)
            return;
        if (kind == CTextureOpacity::Opaque && licence.unblend)
            Append(out, part, run, true);
        else if (later)
            later->insert(later->end(), part, part + 4);
        else
            Append(out, part, run, false);
    };
    const double left = ax.Low(), right = ax.High(), top = ay.Low(), bottom = ay.High();
    // Only a quad of one colour drawn texel for pixel is cut: its parts then
    // read the very texels and colours the whole would.
    const bool uniform =
        quad[1].color == quad[0].color && quad[2].color == quad[0].color && quad[3].color == quad[0].color;
    const double cells = (std::floor(right / kCell) - std::floor(left / kCell) + 1) *
        (std::floor(bottom / kCell) - std::floor(top / kCell) + 1);
    const bool cut = uniform && cells > 1 && cells <= kMostCells && SamplesCentres(ax) && SamplesCentres(ay);
    if (!cut) {
        place(Judge(*map, ax, ay, linear, left, right, top, bottom), quad, nullptr);
        return;
    }
    // Cut only where the cells differ; opaque cells first, the rest after:
    // cells of one quad never overlap.
    struct SCell
    {
        double left, right, top, bottom;
        CTextureOpacity::EKind kind;
    };
    // Main thread only: the scratch lists live on between quads.
    static std::vector<SCell> parts;
    static std::vector<SSpriteVertex> rest;
    parts.clear();
    rest.clear();
    bool alike = true;
    for (double y = top; y < bottom;) {
        const double yEnd = std::min(bottom, (std::floor(y / kCell) + 1) * kCell);
        for (double x = left; x < right;) {
            const double xEnd = std::min(right, (std::floor(x / kCell) + 1) * kCell);
            parts.push_back({x, xEnd, y, yEnd, Judge(*map, ax, ay, linear, x, xEnd, y, yEnd)});
            alike = alike && parts.back().kind == parts.front().kind;
            x = xEnd;
        }
        y = yEnd;
    }
    if (alike) {
        place(parts.front().kind, quad, nullptr);
        return;
    }
    for (const SCell& c : parts) {
        SSpriteVertex part[4];
        CellQuad(quad, ax, ay, *map, offset, c.left, c.right, c.top, c.bottom, part);
        place(c.kind, part, &rest);
    }
    for (size_t i = 0; i < rest.size(); i += 4)
        Append(out, &rest[i], run, false);
}

bool AddsNothing(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SRunBlend& blend,
                 const SPixelOffset& offset)
{
    if (!LicenceOf(blend, quad).skip)
        return false;
    if (Clear(quad))
        return true;
    const CTextureOpacity* map = texture ? OpacityOf(texture) : nullptr;
    if (!map || !Upright(quad))
        return false;
    SAxis ax, ay;
    Axes(quad, *map, offset, ax, ay);
    return Judge(*map, ax, ay, linear, ax.Low(), ax.High(), ay.Low(), ay.High()) == CTextureOpacity::Transparent;
}

bool SamplesTexelCentres(const SSpriteVertex quad[4], const CTexture* texture, const SPixelOffset& offset)
{
    const CTextureOpacity* map = OpacityOf(texture);
    if (!map || !Upright(quad))
        return false;
    SAxis ax, ay;
    Axes(quad, *map, offset, ax, ay);
    return SamplesCentres(ax) && SamplesCentres(ay);
}

bool CoversOpaque(const SSpriteVertex quad[4], const CTexture* texture, bool linear, const SPixelOffset& offset,
                  double left, double top, double right, double bottom)
{
    const CTextureOpacity* map = OpacityOf(texture);
    if (!map || !Upright(quad) || !(left < right && top < bottom))
        return false;
    for (int i = 0; i < 4; ++i)
        if ((quad[i].color >> 24) != 0xFF)
            return false;
    SAxis ax, ay;
    Axes(quad, *map, offset, ax, ay);
    // The whole area inside the quad's edges, so that the device's edge
    // rounding cannot leave a pixel of it out.
    if (ax.Low() > left || ax.High() < right || ay.Low() > top || ay.High() < bottom)
        return false;
    // Drawn texel for pixel, the quad loses its linear filter (see
    // SamplesTexelCentres) and reads no neighbours.
    linear = linear && !(SamplesCentres(ax) && SamplesCentres(ay));
    return Judge(*map, ax, ay, linear, left, right, top, bottom) == CTextureOpacity::Opaque;
}

} // namespace Engine::Graphics::Detail
