/*
 * Paints a small set of particle images in code and assembles named emitters from them, ready to
 * be written out as an effect file. A painter gives colour and alpha for one point, Paint samples
 * it into pixels and has them encoded, and AddShape stores the frames under an id. Layer looks
 * that id up in the file, so BuildDemoEffects has to add the shapes before it makes the first
 * layer. Burst and Stream build on Layer, and Emitter makes the description that collects the
 * layers. Variation comes from an integer hash with fixed seeds, without a random generator or
 * clock, so a repeated run paints the same pixels.
 */
#include "particles/DemoEffects.h"

#include "engine/core/MathConstants.h"
#include "particles/LumoBuild.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace LumoParticles {

// The order must match the order in which BuildDemoEffects adds its emitters, where the names are
// written out again as literals, so a change has to be made in both places. The extern declaration
// in the header is what gives this const array external linkage.
const char* const kDemoEmitterNames[12] = {"match",       "dirty",     "lattice",   "stone",    "earth", "dynamite",
                                           "match_stick", "bonus_fly", "relic_fly", "win_life", "fire",  "time_line"};

namespace {

using Engine::kPiFloat;

// These ids tie a layer to its image: AddShape stores one with the frames and Layer searches the
// file for it. Only the first value is written out, so inserting an entry in the middle renumbers
// the ones after it.
enum EShape : uint32_t
{
    Shape_Glow = 1,
    Shape_Sparkle,
    Shape_Smoke,
    Shape_Flame,
    Shape_Chip,
    Shape_Ring,
};

// Eases from 0 at e0 to 1 at e1 with zero slope at both ends, and stays flat outside. Smooth(0.85,
// 1, 0.925) has t = 0.5 and gives 0.25 * 2 = 0.5. The two edges must differ, since their distance
// is the divisor.
float Smooth(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A hash noise in 0..1, the same on every machine.
float Hash(int x, int y, int seed)
{
    // The arithmetic is unsigned on purpose: it wraps modulo 2^32, where signed overflow would be
    // undefined, and negative cell coordinates convert to well-defined values.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Only the low 16 bits are used, so both 0 and 1 can be reached; Hash(0, 0, 0) is exactly 0.
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Blends the hashes of the four surrounding grid corners, first along x on both rows and then
// along y. The eased weights have no slope at the grid lines, which hides the cell borders that a
// plain linear blend would show.
float ValueNoise(float x, float y, int seed)
{
    // floor, not a plain cast, keeps the fraction in 0..1 for negative input: -0.25 gives cell -1
    // and fraction 0.75, while a cast would give cell 0 and fraction -0.25.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// An image of size x size; the painter returns straight (not premultiplied)
// colour and alpha for a point in -1..1.
std::vector<uint8_t> Paint(ImageEncoder encode, int size, const std::function<void(float, float, float*)>& painter)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float rgba[4] = {1, 1, 1, 0};
            // 2 x 2 supersampling keeps the edges smooth.
            float sum[4] = {};
            for (int s = 0; s < 4; ++s) {
                // The low bit of s picks the column and the high bit the row of the sample, at a
                // quarter and three quarters of the pixel. For size 64 the first pixel is sampled
                // at -0.992 and -0.977. Row 0 is y near -1, so -y is the top of the image.
                const float px = (float(x) + 0.25f + 0.5f * float(s & 1)) / float(size) * 2 - 1;
                const float py = (float(y) + 0.25f + 0.5f * float(s >> 1)) / float(size) * 2 - 1;
                painter(px, py, rgba);
                // Colour is weighted by alpha while summing, so transparent samples do not tint
                // the edge. One sample of grey 0.5 with alpha 1 beside three empty ones sums to
                // 0.5 and 1: the colour stays 0.5 (stored as 128) and alpha becomes 0.25 (stored
                // as 64).
                for (int i = 0; i < 3; ++i)
                    sum[i] += rgba[i] * rgba[3];
                sum[3] += rgba[3];
            }
            uint8_t* out = &pixels[(size_t(y) * size + x) * 4];
            const float a = sum[3] / 4;
            // Dividing by the alpha sum returns to straight colour. A pixel with no coverage has
            // nothing to divide by and is stored as transparent white. Adding 0.5 rounds to
            // nearest, as the cast truncates.
            for (int i = 0; i < 3; ++i)
                out[i] = uint8_t(std::clamp(sum[3] > 0 ? sum[i] / sum[3] : 1.0f, 0.0f, 1.0f) * 255 + 0.5f);
            out[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    return encode(pixels.data(), size, size);
}

// A Gaussian falloff times a window that closes at r = 1. The Gaussian alone would still be
// exp(-5), about 2 of 255, where the circle meets the image border, and would leave a faint square
// edge.
void Glow(float x, float y, float* c)
{
    const float r = std::sqrt(x * x + y * y);
    c[0] = c[1] = c[2] = 1;
    c[3] = std::exp(-r * r * 5.0f) * (1 - Smooth(0.85f, 1.0f, r));
}

// Returns a painter that captures both values by copy, so it stays valid after this call. turn
// rotates the star in radians; pulse scales only the rays, so the core and halo hold steady while
// the four frames twinkle.
std::function<void(float, float, float*)> Sparkle(float turn, float pulse)
{
    return [turn, pulse](float x, float y, float* c) {
        const float ca = std::cos(turn), sa = std::sin(turn);
        const float u = x * ca - y * sa, v = x * sa + y * ca;
        const float r = std::sqrt(u * u + v * v);
        // Four thin rays, a bright core and a soft halo.
        const float rays = std::exp(-std::fabs(u) * 28) * (1 - Smooth(0.2f, 1.0f, std::fabs(v))) +
            std::exp(-std::fabs(v) * 28) * (1 - Smooth(0.2f, 1.0f, std::fabs(u)));
        const float diagonal =
            0.45f * (std::exp(-std::fabs(u - v) * 30) + std::exp(-std::fabs(u + v) * 30)) * (1 - Smooth(0.1f, 0.6f, r));
        const float core = std::exp(-r * r * 60.0f);
        const float halo = 0.35f * std::exp(-r * r * 9.0f);
        c[0] = c[1] = c[2] = 1;
        // The parts overlap heavily in the middle, where with pulse 1 they add up to 2 + 0.9 + 1 +
        // 0.35 = 4.25, so the sum is capped before the outer window is applied.
        c[3] = std::min(1.0f, pulse * (rays + diagonal) + core + halo) * (1 - Smooth(0.9f, 1.0f, r));
    };
}

std::function<void(float, float, float*)> Smoke(int seed)
{
    return [seed](float x, float y, float* c) {
        const float r = std::sqrt(x * x + y * y);
        // Three octaves of noise whose weights add up to 1, so n stays in 0..1. Each octave has
        // its own seed, which keeps the finer grain from repeating the coarse pattern.
        const float n = 0.55f * ValueNoise(x * 3 + 10, y * 3 + 10, seed) +
            0.3f * ValueNoise(x * 6 + 20, y * 6 + 20, seed + 1) + 0.15f * ValueNoise(x * 12, y * 12, seed + 2);
        // The noise moves the start of the fade between r = 0.35 and r = 0.7, which makes the
        // outline ragged. It always stays below the end at 1, so Smooth never divides by zero.
        const float edge = 1 - Smooth(0.35f + 0.35f * n, 1.0f, r);
        c[0] = c[1] = c[2] = 0.85f + 0.15f * n;
        c[3] = edge * (0.55f + 0.45f * n);
    };
}

std::function<void(float, float, float*)> Flame(int frame)
{
    return [frame](float x, float y, float* c) {
        // A teardrop pointing up (-y), its tip flickering with the frame.
        const float sway = 0.12f * std::sin(float(frame) * 2.1f + y * 3);
        const float fy = (y + 1) / 2; // 0 top, 1 bottom
        // The half width grows with the square root from the tip and closes again below fy = 0.75:
        // it is 0.15 at the top, about 0.63 at fy = 0.75 and 0.15 at the bottom. The constant part
        // keeps the divisor on the next line away from zero.
        const float width = 0.15f + 0.55f * std::sqrt(std::max(0.0f, fy)) * (1 - Smooth(0.75f, 1.0f, fy));
        // The sway is scaled by (1 - fy), so the tip moves fully while the base stays in place.
        const float dx = std::fabs(x - sway * (1 - fy)) / std::max(width, 0.01f);
        const float body = (1 - Smooth(0.55f, 1.0f, dx)) * Smooth(0.0f, 0.35f, fy) * (1 - Smooth(0.92f, 1.0f, fy));
        // Heat is highest on the axis in the lower part. It takes the colour from orange (1, 0.55,
        // 0.25) at 0 to almost white (1, 1, 0.9) at 1.
        const float heat = (1 - Smooth(0.0f, 0.8f, dx)) * Smooth(0.45f, 0.85f, fy);
        c[0] = 1;
        c[1] = 0.55f + 0.45f * heat;
        c[2] = 0.25f + 0.65f * heat * heat;
        c[3] = body;
    };
}

std::function<void(float, float, float*)> Chip(int seed)
{
    return [seed](float x, float y, float* c) {
        // An irregular pebble with light from the upper left.
        const float a = std::atan2(y, x);
        float radius = 0.62f;
        // Adds waves with 3, 4 and 5 lobes around the outline. Whole lobe counts make it close
        // without a step where atan2 jumps from pi to -pi. The amplitudes 0.09, 0.045 and 0.03
        // total 0.165, so the radius stays within 0.455..0.785, inside the image.
        for (int k = 1; k <= 3; ++k)
            radius += 0.09f / float(k) * std::sin(a * float(k + 2) + float(seed * k));
        const float r = std::sqrt(x * x + y * y) / radius;
        // x + y is negative towards the upper left, which raises the light: it is 0.65 in the
        // centre, 1 where (x + y) / radius is -1, and 0.3 where it is +1.
        const float light = std::clamp(0.65f - 0.35f * (x + y) / radius, 0.2f, 1.0f);
        const float rim = Smooth(0.75f, 1.0f, r);
        const float shade = light * (1 - 0.45f * rim) * (0.85f + 0.15f * ValueNoise(x * 8, y * 8, seed));
        c[0] = c[1] = c[2] = shade;
        c[3] = 1 - Smooth(0.92f, 1.0f, r);
    };
}

// A narrow Gaussian band around r = 0.72 with a wider, weaker one as its halo. On the centre line
// they add up to 1.25, hence the cap at 1.
void Ring(float x, float y, float* c)
{
    const float r = std::sqrt(x * x + y * y);
    const float band = std::exp(-std::pow((r - 0.72f) / 0.09f, 2.0f));
    c[0] = c[1] = c[2] = 1;
    c[3] = std::min(1.0f, band + 0.25f * std::exp(-std::pow((r - 0.72f) / 0.25f, 2.0f)));
}

// Unpacks a colour written as 0xRRGGBB; 0xE8B84A becomes about 0.91, 0.72, 0.29. Alpha is passed
// separately, so the top byte of rgb is ignored. The layers' keys run from time 0 to 1 whatever
// their life is, unlike those made by For.
SColorKey Key(float t, uint32_t rgb, float alpha)
{
    SColorKey key;
    key.time = t;
    key.rgba[0] = float((rgb >> 16) & 0xFF) / 255.0f;
    key.rgba[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    key.rgba[2] = float(rgb & 0xFF) / 255.0f;
    key.rgba[3] = alpha;
    return key;
}

// A layer of the given shape: life in seconds, size, speed, and the usual
// fade in and out.
SLayerDesc Layer(CLumoFile& file, uint32_t shape, float lifeSeconds, float size, float speed)
{
    SLayerDesc layer = MakeLayerDesc();
    layer.hasShape = 1;
    layer.shapeId = shape;
    // The shape is resolved here, not when the file is saved, so it must already have been added
    // to the same file.
    layer.shape = file.FindShape(shape);
    layer.sourceAlpha = 1;
    // Life is counted in fiftieths of a second: 0.35 seconds become 17.5.
    layer.curves[LC_Life] = SCurve::Constant(lifeSeconds * 50);
    layer.curves[LC_LifeVar] = SCurve::Constant(0.3f);
    layer.curves[LC_Size] = SCurve::Constant(size);
    layer.curves[LC_SizeVar] = SCurve::Constant(0.35f);
    layer.curves[LC_Speed] = SCurve::Constant(speed);
    layer.curves[LC_SpeedVar] = SCurve::Constant(0.5f);
    layer.curves[LC_VisibilityOL] = MakeCurve({{0, 0}, {0.12f, 1}, {0.6f, 0.8f}, {1, 0}}, true);
    layer.rotationMode = 1; // random
    return layer;
}

SLayerDesc Burst(CLumoFile& file, uint32_t shape, uint32_t count, float lifeSeconds, float size, float speed)
{
    SLayerDesc layer = Layer(file, shape, lifeSeconds, size, speed);
    // This assigns the flags, so further ones such as LF_RandomSpinSign have to be or-ed in after
    // Burst returns. The rate curve stays 0 and the particles come from burstCount alone.
    layer.flags = LF_Burst;
    layer.burstCount = count;
    return layer;
}

SLayerDesc Stream(CLumoFile& file, uint32_t shape, float rate, float lifeSeconds, float size, float speed)
{
    SLayerDesc layer = Layer(file, shape, lifeSeconds, size, speed);
    layer.curves[LC_Rate] = SCurve::Constant(rate);
    layer.curves[LC_RateVar] = SCurve::Constant(0.2f);
    return layer;
}

// Angles are in radians and a spread of 2 pi covers the full circle. A null name leaves the
// description unnamed, as the dynamite's sub-emitter does.
std::unique_ptr<SEmitterDesc> Emitter(const char* name, float direction, float spread)
{
    auto desc = MakeEmitterDesc(name);
    desc->curves[EC_Direction] = SCurve::Constant(direction);
    desc->curves[EC_Spread] = SCurve::Constant(spread);
    desc->storedValue = 100;
    return desc;
}

// Emits for the first `seconds` of the effect only.
SCurve For(float seconds)
{
    // Times are in fiftieths of a second, like the life in Layer. The third key sits just 0.01
    // after the second to make a sharp stop instead of a long ramp: For(0.8f) holds 1 until 40 and
    // is 0 at 40.01.
    return MakeCurve({{0, 1}, {seconds * 50, 1}, {seconds * 50 + 0.01f, 0}});
}

} // namespace

// The file keeps a pointer to the library, so the library is declared first and thereby destroyed
// last.
std::vector<uint8_t> SaveDemoEffects(ImageEncoder encode)
{
    CLumoParticleLibrary library;
    CLumoFile file(&library);
    BuildDemoEffects(file, encode);
    return SaveLumoFile(file);
}

void BuildDemoEffects(CLumoFile& file, ImageEncoder encode)
{
    // All shapes go in before any emitter, because Layer looks them up at once. The two numbers
    // after the frames are half extents, here half the painted size in pixels; only the flame
    // differs, with 24 by 32 for a square image, which makes it slimmer than painted.
    AddShape(file, Shape_Glow, "glow", {Paint(encode, 64, Glow)}, 32, 32);
    AddShape(file, Shape_Sparkle, "sparkle",
             {Paint(encode, 64, Sparkle(0, 1)), Paint(encode, 64, Sparkle(0.3f, 0.8f)),
              Paint(encode, 64, Sparkle(0.6f, 0.6f)), Paint(encode, 64, Sparkle(0.9f, 0.8f))},
             32, 32, 12);
    AddShape(file, Shape_Smoke, "smoke", {Paint(encode, 64, Smoke(3))}, 32, 32);
    AddShape(file, Shape_Flame, "flame",
             {Paint(encode, 64, Flame(0)), Paint(encode, 64, Flame(1)), Paint(encode, 64, Flame(2))}, 24, 32, 10);
    AddShape(file, Shape_Chip, "chip", {Paint(encode, 32, Chip(1)), Paint(encode, 32, Chip(2))}, 16, 16);
    AddShape(file, Shape_Ring, "ring", {Paint(encode, 128, Ring)}, 64, 64);

    // The y axis points down, so up is a negative angle.
    const float up = -kPiFloat / 2;

    // match: a gold flash, a ring opening and sparkles thrown outwards.
    {
        auto e = Emitter("match", 0, 2 * kPiFloat);
        SLayerDesc flash = Burst(file, Shape_Glow, 1, 0.35f, 1.6f, 0);
        flash.additive = 1;
        flash.color = MakeColorCurve({Key(0, 0xFFF1B0, 0.9f), Key(1, 0xE8B84A, 0)});
        // The curve scales the base size: the flash goes from 1.6 * 0.5 = 0.8 to 1.6 * 1.3 = 2.08
        // while its colour fades to alpha 0.
        flash.curves[LC_SizeOL] = MakeCurve({{0, 0.5f}, {1, 1.3f}}, true);
        SLayerDesc ring = Burst(file, Shape_Ring, 1, 0.45f, 0.35f, 0);
        ring.additive = 1;
        ring.color = MakeColorCurve({Key(0, 0xFFE08A, 1), Key(1, 0xE8B84A, 0)});
        ring.curves[LC_SizeOL] = MakeCurve({{0, 0.3f}, {1, 1.4f}}, true);
        SLayerDesc sparks = Burst(file, Shape_Sparkle, 18, 0.7f, 0.45f, 160);
        sparks.additive = 1;
        sparks.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(0.4f, 0xFFE08A, 1), Key(1, 0xE8B84A, 0)});
        sparks.curves[LC_SpeedOL] = MakeCurve({{0, 1}, {1, 0.1f}}, true);
        sparks.curves[LC_SizeOL] = MakeCurve({{0, 1}, {1, 0.3f}});
        sparks.curves[LC_Spin] = SCurve::Constant(3);
        sparks.curves[LC_SpinVar] = SCurve::Constant(1);
        sparks.flags |= LF_RandomSpinSign;
        e->layers.push_back(std::move(flash));
        e->layers.push_back(std::move(ring));
        e->layers.push_back(std::move(sparks));
        AddEmitter(file, std::move(e));
    }
    // dirty: brown dust puffs settling.
    {
        auto e = Emitter("dirty", 0, 2 * kPiFloat);
        SLayerDesc dust = Burst(file, Shape_Smoke, 10, 0.9f, 0.55f, 45);
        dust.color = MakeColorCurve({Key(0, 0x9A7650, 0.8f), Key(1, 0x6B4F34, 0)});
        dust.curves[LC_SizeOL] = MakeCurve({{0, 0.6f}, {1, 1.5f}}, true);
        dust.curves[LC_SpeedOL] = MakeCurve({{0, 1}, {1, 0}}, true);
        dust.curves[LC_Spin] = SCurve::Constant(0.8f);
        dust.curves[LC_SpinVar] = SCurve::Constant(1);
        dust.flags |= LF_RandomSpinSign;
        e->layers.push_back(std::move(dust));
        AddEmitter(file, std::move(e));
    }
    // lattice: cold metal sparks and a pale flash.
    {
        auto e = Emitter("lattice", up, 2.4f);
        SLayerDesc flash = Burst(file, Shape_Glow, 1, 0.25f, 1.2f, 0);
        flash.additive = 1;
        flash.color = MakeColorCurve({Key(0, 0xDDEBFF, 0.8f), Key(1, 0x8FB4E8, 0)});
        SLayerDesc sparks = Burst(file, Shape_Sparkle, 16, 0.6f, 0.3f, 220);
        sparks.additive = 1;
        sparks.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(1, 0x7FA8E0, 0)});
        sparks.curves[LC_Weight] = SCurve::Constant(0.004f);
        e->layers.push_back(std::move(flash));
        e->layers.push_back(std::move(sparks));
        AddEmitter(file, std::move(e));
    }
    // stone: grey chips thrown up and falling, with dust.
    {
        auto e = Emitter("stone", up, 2.2f);
        SLayerDesc chips = Burst(file, Shape_Chip, 12, 0.9f, 0.55f, 200);
        chips.color = MakeColorCurve({Key(0, 0xB8B2A8, 1), Key(0.8f, 0x8A857C, 1), Key(1, 0x8A857C, 0)});
        chips.curves[LC_Weight] = SCurve::Constant(0.006f);
        // Replaces the fade-in set by Layer: solid debris has to be there in full from its first
        // moment, and fades only in the last quarter of its life.
        chips.curves[LC_VisibilityOL] = MakeCurve({{0, 1}, {0.75f, 1}, {1, 0}});
        chips.curves[LC_Spin] = SCurve::Constant(6);
        chips.curves[LC_SpinVar] = SCurve::Constant(1);
        chips.flags |= LF_RandomSpinSign;
        SLayerDesc dust = Burst(file, Shape_Smoke, 6, 0.8f, 0.6f, 30);
        dust.color = MakeColorCurve({Key(0, 0xC9C3B8, 0.6f), Key(1, 0x9C968C, 0)});
        dust.curves[LC_SizeOL] = MakeCurve({{0, 0.5f}, {1, 1.4f}}, true);
        e->layers.push_back(std::move(dust));
        e->layers.push_back(std::move(chips));
        AddEmitter(file, std::move(e));
    }
    // earth: brown clods and a soil cloud.
    {
        auto e = Emitter("earth", up, 2.6f);
        SLayerDesc clods = Burst(file, Shape_Chip, 14, 0.8f, 0.45f, 170);
        clods.color = MakeColorCurve({Key(0, 0x8B5E34, 1), Key(0.8f, 0x6E4626, 1), Key(1, 0x6E4626, 0)});
        clods.curves[LC_Weight] = SCurve::Constant(0.006f);
        clods.curves[LC_VisibilityOL] = MakeCurve({{0, 1}, {0.75f, 1}, {1, 0}});
        clods.curves[LC_Spin] = SCurve::Constant(5);
        SLayerDesc cloud = Burst(file, Shape_Smoke, 8, 1.0f, 0.6f, 35);
        cloud.color = MakeColorCurve({Key(0, 0xA07A52, 0.7f), Key(1, 0x7A5A3A, 0)});
        cloud.curves[LC_SizeOL] = MakeCurve({{0, 0.5f}, {1, 1.6f}}, true);
        e->layers.push_back(std::move(cloud));
        e->layers.push_back(std::move(clods));
        AddEmitter(file, std::move(e));
    }
    // dynamite: a hot flash, fire balls, sparks that leave smoke when they die.
    {
        auto e = Emitter("dynamite", 0, 2 * kPiFloat);
        SLayerDesc smoke = Burst(file, Shape_Smoke, 14, 1.4f, 0.9f, 60);
        smoke.color = MakeColorCurve({Key(0, 0x5A4A40, 0.7f), Key(1, 0x3A3430, 0)});
        smoke.curves[LC_SizeOL] = MakeCurve({{0, 0.5f}, {1, 1.8f}}, true);
        smoke.curves[LC_SpeedOL] = MakeCurve({{0, 1}, {1, 0}}, true);
        // A negative weight makes the smoke rise, where the positive weights of chips and sparks
        // pull them down.
        smoke.curves[LC_Weight] = SCurve::Constant(-0.002f);
        SLayerDesc fire = Burst(file, Shape_Flame, 12, 0.5f, 0.9f, 120);
        fire.additive = 1;
        fire.color = MakeColorCurve({Key(0, 0xFFF2C0, 1), Key(0.4f, 0xFFA030, 0.9f), Key(1, 0xC03010, 0)});
        fire.curves[LC_SpeedOL] = MakeCurve({{0, 1}, {1, 0.2f}}, true);
        SLayerDesc flash = Burst(file, Shape_Glow, 1, 0.3f, 1.8f, 0);
        flash.additive = 1;
        flash.color = MakeColorCurve({Key(0, 0xFFF0C0, 0.75f), Key(1, 0xFF9020, 0)});
        SLayerDesc sparks = Burst(file, Shape_Sparkle, 20, 0.6f, 0.35f, 300);
        sparks.additive = 1;
        sparks.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(1, 0xFFB040, 0)});
        sparks.curves[LC_Weight] = SCurve::Constant(0.005f);
        e->layers.push_back(std::move(smoke));
        e->layers.push_back(std::move(fire));
        e->layers.push_back(std::move(flash));
        e->layers.push_back(std::move(sparks));
        auto puff = Emitter(nullptr, up, 1);
        // The puff is unnamed and belongs to the sparks layer, so it is not one of the names the
        // game can ask for. Its single wisp is what each spark leaves behind.
        puff->subStart = 1;
        SLayerDesc wisp = Burst(file, Shape_Smoke, 1, 0.6f, 0.25f, 15);
        wisp.color = MakeColorCurve({Key(0, 0x8A7A70, 0.5f), Key(1, 0x6A5E58, 0)});
        wisp.curves[LC_SizeOL] = MakeCurve({{0, 0.6f}, {1, 1.5f}});
        puff->layers.push_back(std::move(wisp));
        // Index 3 is the sparks layer, so the order of the pushes above matters. The call takes
        // the layer's address, which is why it comes after the last push_back: a growing vector
        // would move its layers. Moving e on the next line only hands over the pointer; the
        // description itself stays where it is.
        AddSubEmitter(file, e->layers[3], std::move(puff));
        AddEmitter(file, std::move(e));
    }
    // match_stick: the burning head of a fuse.
    {
        auto e = Emitter("match_stick", up, 0.5f);
        SLayerDesc flame = Stream(file, Shape_Flame, 30, 0.35f, 0.35f, 40);
        flame.additive = 1;
        flame.rotationMode = 2;
        flame.color = MakeColorCurve({Key(0, 0xFFF0B0, 1), Key(0.5f, 0xFF9A30, 0.8f), Key(1, 0xB02A08, 0)});
        flame.curves[LC_SizeOL] = MakeCurve({{0, 1}, {1, 0.4f}});
        SLayerDesc sparks = Stream(file, Shape_Sparkle, 12, 0.5f, 0.18f, 90);
        sparks.additive = 1;
        sparks.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(1, 0xFFA040, 0)});
        sparks.curves[LC_Weight] = SCurve::Constant(0.003f);
        e->layers.push_back(std::move(flame));
        e->layers.push_back(std::move(sparks));
        AddEmitter(file, std::move(e));
    }
    // bonus_fly and relic_fly: trails behind a flying piece.
    for (int relic = 0; relic < 2; ++relic) {
        auto e = Emitter(relic ? "relic_fly" : "bonus_fly", 0, 2 * kPiFloat);
        const uint32_t main = relic ? 0xFFD36A : 0x9FE3FF;
        const uint32_t tail = relic ? 0xE8B84A : 0x5FA8FF;
        SLayerDesc glow = Stream(file, Shape_Glow, 40, 0.45f, 0.7f, 8);
        glow.additive = 1;
        glow.color = MakeColorCurve({Key(0, main, 0.7f), Key(1, tail, 0)});
        glow.curves[LC_SizeOL] = MakeCurve({{0, 1}, {1, 0.2f}}, true);
        SLayerDesc sparkle = Stream(file, Shape_Sparkle, 25, 0.6f, 0.3f, 25);
        sparkle.additive = 1;
        sparkle.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(1, main, 0)});
        sparkle.curves[LC_Noise] = SCurve::Constant(40);
        e->layers.push_back(std::move(glow));
        e->layers.push_back(std::move(sparkle));
        AddEmitter(file, std::move(e));
    }
    // win_life: a rosy burst with hearts of light rising.
    {
        auto e = Emitter("win_life", up, 1.6f);
        // Stops the rising stream after 0.8 seconds, at time 40. A sparkle born last has a base
        // life of 55, so the effect runs out at about 95, or 1.9 seconds, before variation.
        e->curves[EC_Rate] = For(0.8f);
        SLayerDesc ring = Burst(file, Shape_Ring, 2, 0.8f, 0.5f, 0);
        ring.additive = 1;
        ring.color = MakeColorCurve({Key(0, 0xFFD0E0, 1), Key(1, 0xFF6A9A, 0)});
        ring.curves[LC_SizeOL] = MakeCurve({{0, 0.2f}, {1, 1.6f}}, true);
        SLayerDesc rising = Stream(file, Shape_Sparkle, 30, 1.1f, 0.4f, 90);
        rising.additive = 1;
        rising.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(0.5f, 0xFF9AC0, 0.9f), Key(1, 0xE8B84A, 0)});
        rising.curves[LC_SpeedOL] = MakeCurve({{0, 1}, {1, 0.3f}}, true);
        e->layers.push_back(std::move(ring));
        e->layers.push_back(std::move(rising));
        AddEmitter(file, std::move(e));
    }
    // fire: a cell burning, flames licking upwards with embers and smoke.
    {
        // A line emitter throws particles across its line: -pi is up.
        auto e = Emitter("fire", -kPiFloat, 0.35f);
        e->shapeKind = 1;
        e->curves[EC_ShapeSize] = SCurve::Constant(16);
        SLayerDesc halo = Stream(file, Shape_Glow, 10, 0.5f, 1.5f, 10);
        halo.additive = 1;
        halo.color = MakeColorCurve({Key(0, 0xFF9A40, 0.35f), Key(1, 0xFF5A20, 0)});
        SLayerDesc smoke = Stream(file, Shape_Smoke, 6, 1.2f, 0.7f, 60);
        // The smoke starts invisible and reaches its full alpha of 0.45 only at a fifth of its
        // life, about 0.24 seconds after birth, so it does not darken the root of the flames.
        smoke.color = MakeColorCurve({Key(0, 0x4A3A34, 0), Key(0.2f, 0x4A3A34, 0.45f), Key(1, 0x2A2624, 0)});
        smoke.curves[LC_SizeOL] = MakeCurve({{0, 0.6f}, {1, 1.6f}}, true);
        SLayerDesc flames = Stream(file, Shape_Flame, 45, 0.6f, 0.8f, 75);
        flames.additive = 1;
        flames.rotationMode = 2;
        flames.color = MakeColorCurve({Key(0, 0xFFF4C0, 1), Key(0.35f, 0xFFA23A, 0.9f), Key(1, 0x9A200A, 0)});
        // The flames swell and then shrink to a tip: with a base size of 0.8 they go from 0.56 to
        // 0.8 at 30% of their life and end at 0.24.
        flames.curves[LC_SizeOL] = MakeCurve({{0, 0.7f}, {0.3f, 1}, {1, 0.3f}}, true);
        SLayerDesc embers = Stream(file, Shape_Glow, 12, 1.0f, 0.15f, 110);
        embers.additive = 1;
        embers.color = MakeColorCurve({Key(0, 0xFFE0A0, 1), Key(1, 0xFF5010, 0)});
        embers.curves[LC_Noise] = SCurve::Constant(60);
        e->layers.push_back(std::move(halo));
        e->layers.push_back(std::move(smoke));
        e->layers.push_back(std::move(flames));
        e->layers.push_back(std::move(embers));
        AddEmitter(file, std::move(e));
    }
    // time_line: a shimmering bar of blue light along a line.
    {
        // Uses the line shape like fire, with -pi again as the direction across the line, but with
        // a shape size of 120 instead of 16 for a long bar.
        auto e = Emitter("time_line", -kPiFloat, 0.6f);
        e->shapeKind = 1;
        e->curves[EC_ShapeSize] = SCurve::Constant(120);
        SLayerDesc glow = Stream(file, Shape_Glow, 60, 0.5f, 0.35f, 6);
        glow.additive = 1;
        glow.color = MakeColorCurve({Key(0, 0xBFE6FF, 0.6f), Key(1, 0x4F8FE0, 0)});
        SLayerDesc sparkle = Stream(file, Shape_Sparkle, 20, 0.7f, 0.25f, 20);
        sparkle.additive = 1;
        sparkle.color = MakeColorCurve({Key(0, 0xFFFFFF, 1), Key(1, 0x8FC8FF, 0)});
        e->layers.push_back(std::move(glow));
        e->layers.push_back(std::move(sparkle));
        AddEmitter(file, std::move(e));
    }
}

} // namespace LumoParticles
