/*
 * Adds up, per named layer, the screen pixels that draw calls cover, and works out that coverage
 * from a draw's vertices. A CFillLayerScope sets the current layer name, AddDraw books a draw
 * under it in g_frame, and TakeFrame hands the sums over and leaves the list empty. CoveredPixels
 * touches none of that state: it finds the vertices of each primitive and measures it as a point,
 * a line or a clipped polygon. The layer name and the list are plain globals without a lock, so
 * scopes, draws and TakeFrame belong on one thread.
 */
#include "engine/graphics/FillCounter.h"

#include "engine/graphics/GraphicsTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Graphics::FillCounter {

namespace Detail {
std::atomic<bool> g_enabled{false};
} // namespace Detail

namespace {

constexpr const char* kOtherLayer = "other";

// Just the pointer is kept, and AddDraw reads the text behind it, so the text has to be valid
// whenever a draw is counted.
const char* g_layer = nullptr; // the innermost scope's name
std::vector<SFillLayer> g_frame;

struct SPoint
{
    double x, y;
};

// Sutherland-Hodgman against one edge: keep the side where inside() holds.
template <class Inside, class Cross> int ClipEdge(const SPoint* in, int count, SPoint* out, Inside inside, Cross cross)
{
    int n = 0;
    // The modulo closes the outline by pairing the last vertex with the first. Writing the start
    // point before the crossing keeps the output in outline order, which the next clip and the
    // area sum rely on.
    for (int i = 0; i < count; ++i) {
        const SPoint& a = in[i];
        const SPoint& b = in[(i + 1) % count];
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out[n++] = a;
        if (ia != ib)
            out[n++] = cross(a, b);
    }
    return n;
}

// The area of the polygon inside [left, right] x [top, bottom].
struct SArea
{
    double left, top, right, bottom;
};

double ClippedArea(const SPoint* polygon, int count, const SArea& area)
{
    // Each edge adds at most one vertex: 4 + 4.
    SPoint a[8], b[8];
    std::copy(polygon, polygon + count, a);
    // The divisor is not zero: ClipEdge asks for a crossing only where one end passes the test
    // against x and the other fails it, so p.x and q.x differ.
    auto atX = [](const SPoint& p, const SPoint& q, double x) {
        const double t = (x - p.x) / (q.x - p.x);
        return SPoint{x, p.y + t * (q.y - p.y)};
    };
    auto atY = [](const SPoint& p, const SPoint& q, double y) {
        const double t = (y - p.y) / (q.y - p.y);
        return SPoint{p.x + t * (q.x - p.x), y};
    };
    count = ClipEdge(
        a, count, b, [&](const SPoint& p) { return p.x >= area.left; },
        [&](const SPoint& p, const SPoint& q) { return atX(p, q, area.left); });
    count = ClipEdge(
        b, count, a, [&](const SPoint& p) { return p.x <= area.right; },
        [&](const SPoint& p, const SPoint& q) { return atX(p, q, area.right); });
    count = ClipEdge(
        a, count, b, [&](const SPoint& p) { return p.y >= area.top; },
        [&](const SPoint& p, const SPoint& q) { return atY(p, q, area.top); });
    count = ClipEdge(
        b, count, a, [&](const SPoint& p) { return p.y <= area.bottom; },
        [&](const SPoint& p, const SPoint& q) { return atY(p, q, area.bottom); });
    // Shoelace sum, twice the signed area; the sign depends on the winding, so it is dropped at
    // the end. The triangle (0,0) (10,0) (0,10) cut at right = 5 becomes (0,0) (5,0) (5,5) (0,10):
    // 25 + 50 = 75, hence 37.5 pixels.
    double twice = 0;
    for (int i = 0; i < count; ++i) {
        const SPoint& p = a[i];
        const SPoint& q = a[(i + 1) % count];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

// Gives 0 when both ends lie beyond the same side, otherwise the whole length, not the part
// inside: from (-30, 0) to (10, 0) with left = 0 it is 40.
double LineLength(SPoint p, SPoint q, const SArea& area)
{
    const bool outside = (p.x < area.left && q.x < area.left) || (p.x > area.right && q.x > area.right) ||
        (p.y < area.top && q.y < area.top) || (p.y > area.bottom && q.y > area.bottom);
    return outside ? 0 : std::hypot(q.x - p.x, q.y - p.y);
}

// Vertices per primitive, how far the next one starts, and where the first
// one starts for a start primitive.
struct SShape
{
    int per, step, firstPerStart;
};

// Strips and fans share vertices, so they step by one: a triangle strip with start 2 begins at
// slot 2 and its next triangle at slot 3, while a triangle list begins at slot 6 and goes on at 9.
// For an unknown type shape stays unset.
bool ShapeOf(int type, SShape& shape)
{
    switch (type) {
    case Primitive_Points:
        shape = {1, 1, 1};
        return true;
    case Primitive_Lines:
        shape = {2, 2, 2};
        return true;
    case Primitive_LineStrip:
        shape = {2, 1, 1};
        return true;
    case Primitive_Triangles:
        shape = {3, 3, 3};
        return true;
    case Primitive_TriangleStrip:
    case Primitive_TriangleFan:
        shape = {3, 1, 1};
        return true;
    case Primitive_Quads:
        shape = {4, 4, 4};
        return true;
    default:
        return false;
    }
}

} // namespace

SFillFigures& SFillFigures::operator+=(const SFillFigures& other)
{
    draws += other.draws;
    pixels += other.pixels;
    blended += other.blended;
    filtered += other.filtered;
    return *this;
}

void SetEnabled(bool enabled)
{
    // Switching off keeps what was counted, so TakeFrame can still fetch it.
    if (enabled)
        g_frame.clear();
    Detail::g_enabled.store(enabled, std::memory_order_relaxed);
}

void AddDraw(uint64_t pixels, bool blended, bool filtered)
{
    if (!IsEnabled())
        return;
    const char* name = g_layer ? g_layer : kOtherLayer;
    // Layers match by text, not by pointer, so scopes with equal names share one entry.
    auto layer = std::find_if(g_frame.begin(), g_frame.end(), [name](const SFillLayer& l) { return l.name == name; });
    if (layer == g_frame.end())
        layer = g_frame.insert(g_frame.end(), SFillLayer{name, {}});
    SFillFigures& f = layer->figures;
    ++f.draws;
    f.pixels += pixels;
    f.blended += blended ? pixels : 0;
    f.filtered += filtered ? pixels : 0;
}

std::vector<SFillLayer> TakeFrame()
{
    std::vector<SFillLayer> frame;
    frame.swap(g_frame);
    return frame;
}

const char* GetCurrentLayer()
{
    return g_layer;
}

CFillLayerScope::CFillLayerScope(const char* name) : m_previous(g_layer)
{
    g_layer = name;
}

CFillLayerScope::~CFillLayerScope()
{
    g_layer = m_previous;
}

double CoveredPixels(const SFillPrimitives& primitives, float width, float height)
{
    return CoveredPixels(primitives, 0, 0, width, height);
}

double CoveredPixels(const SFillPrimitives& p, float left, float top, float right, float bottom)
{
    SShape shape;
    // A stride below 8 bytes has no room for the two position floats.
    if (!p.vertices || p.stride < 8 || p.count <= 0 || p.start < 0 || !ShapeOf(p.type, shape))
        return 0;
    const int64_t available = p.indices ? p.indexCount : p.vertexCount;
    auto vertexAt = [&](int64_t slot, SPoint& out) {
        if (slot < 0 || slot >= available)
            return false;
        int64_t index = slot;
        if (p.indices) {
            // Any size other than 4 is read as 16-bit. The copy through memcpy lets indices and
            // vertices stand at unaligned addresses.
            if (p.indexSize == 4) {
                uint32_t i32;
                std::memcpy(&i32, p.indices + slot * 4, 4);
                index = i32;
            } else {
                uint16_t i16;
                std::memcpy(&i16, p.indices + slot * 2, 2);
                index = i16;
            }
        }
        if (index >= p.vertexCount)
            return false;
        float xy[2];
        std::memcpy(xy, p.vertices + index * p.stride, sizeof(xy));
        out = {xy[0], xy[1]};
        return std::isfinite(out.x) && std::isfinite(out.y);
    };
    const SArea area{left, top, right, bottom};
    // Slots are computed in 64 bits because start times the vertices per primitive can exceed an
    // int.
    const int64_t first = int64_t(p.start) * shape.firstPerStart;
    double total = 0;
    for (int64_t i = 0; i < p.count; ++i) {
        const int64_t base = first + i * shape.step;
        SPoint v[4];
        bool ok = true;
        for (int k = 0; k < shape.per && ok; ++k) {
            // A fan turns about its first vertex.
            const int64_t slot = p.type == Primitive_TriangleFan && k == 0 ? first : base + k;
            ok = vertexAt(slot, v[k]);
        }
        // Drops the whole primitive but goes on with the next. With 5 vertices and two listed
        // triangles, the second needs slot 5 and adds nothing; the first still counts.
        if (!ok)
            continue;
        if (shape.per == 1)
            total += v[0].x >= area.left && v[0].x <= area.right && v[0].y >= area.top && v[0].y <= area.bottom ? 1 : 0;
        else if (shape.per == 2)
            total += LineLength(v[0], v[1], area);
        else
            total += ClippedArea(v, shape.per, area);
    }
    return total;
}

} // namespace Engine::Graphics::FillCounter
