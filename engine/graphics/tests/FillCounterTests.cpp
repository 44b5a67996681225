/*
 * Checks the estimate of how many pixels a draw covers and the per-layer sums kept from such
 * figures. The geometry tests wrap a vertex list in an SFillPrimitives and compare CoveredPixels
 * with areas worked out by hand. The last test drives the counter's shared state: SetEnabled, then
 * AddDraw inside nested layer scopes, then TakeFrame, which hands over the sums and empties them.
 * It switches counting off at its end, so that nothing is left running for a later test.
 */
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/GraphicsTypes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine::Graphics;
using namespace Engine::Graphics::FillCounter;

namespace {

struct SPosition
{
    float x, y;
};

SFillPrimitives Primitives(int type, const std::vector<SPosition>& positions, int count, int start = 0)
{
    SFillPrimitives p;
    p.type = type;
    // Only a pointer is kept, so the vector must outlive each use of the returned struct.
    p.vertices = reinterpret_cast<const uint8_t*>(positions.data());
    p.stride = int(sizeof(SPosition));
    p.vertexCount = int64_t(positions.size());
    p.start = start;
    p.count = count;
    return p;
}

std::vector<SPosition> Quad(float left, float top, float right, float bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

TEST(FillCounter, CoveredPixelsAreTheAreasClippedToTheScreen)
{
    struct SCase
    {
        const char* what;
        int type;
        std::vector<SPosition> positions;
        // start counts primitives, not vertices: the second-of-two case starts at 1 and gets the 4
        // x 4 quad, 16 pixels, where starting one vertex further on would give the 10 x 10 square.
        int count, start;
        double pixels;
    } cases[] = {
        {"a quad inside", Primitive_Quads, Quad(10, 20, 42, 52), 1, 0, 1024},
        {"a quad over the corner", Primitive_Quads, Quad(-10, -10, 10, 20), 1, 0, 200},
        {"a quad beyond the screen", Primitive_Quads, Quad(900, 0, 1000, 100), 1, 0, 0},
        {"a mirrored quad", Primitive_Quads, Quad(42, 52, 10, 20), 1, 0, 1024},
        {"the whole screen and more", Primitive_Quads, Quad(-100, -100, 900, 700), 1, 0, 480000},
        {"the second of two quads",
         Primitive_Quads,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 0}, {4, 4}, {0, 4}},
         1,
         1,
         16},
        {"a triangle", Primitive_Triangles, {{0, 0}, {10, 0}, {0, 10}}, 1, 0, 50},
        {"a strip of two triangles", Primitive_TriangleStrip, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, 2, 0, 100},
        {"a fan about its first vertex", Primitive_TriangleFan, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 0, 100},
        {"a line, by its length", Primitive_Lines, {{0, 0}, {30, 40}}, 1, 0, 50},
        {"a line off the screen", Primitive_Lines, {{-10, 5}, {-1, 9}}, 1, 0, 0},
        {"points on and off", Primitive_Points, {{1, 1}, {-5, 1}, {799, 599}}, 3, 0, 2},
        {"primitives past the vertices", Primitive_Quads, Quad(0, 0, 10, 10), 2, 0, 100},
        {"an unknown type", 99, Quad(0, 0, 10, 10), 1, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(CoveredPixels(Primitives(c.type, c.positions, c.count, c.start), 800, 600), c.pixels, 1e-6);
    }
    // A renderer's draw clip: only what lies inside it counts.
    const std::vector<SPosition> quad = Quad(10, 20, 42, 52);
    // The quad spans x 10 to 42 and y 20 to 52; the clip leaves x 30 to 42 and y 20 to 48.
    EXPECT_NEAR(CoveredPixels(Primitives(Primitive_Quads, quad, 1), 30, 0, 64, 48), 12 * 28, 1e-6);
    const std::vector<SPosition> line = {{0, 0}, {30, 40}};
    EXPECT_NEAR(CoveredPixels(Primitives(Primitive_Lines, line, 1), 100, 0, 200, 48), 0, 1e-6);
}

TEST(FillCounter, IndicesPickTheVerticesAndBadOnesCountNothing)
{
    const std::vector<SPosition> positions = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The first two triangles halve the 10 x 10 square, 50 pixels each.
    const uint16_t indices16[] = {0, 1, 2, 0, 2, 3, 0, 2, 9};
    SFillPrimitives p = Primitives(Primitive_Triangles, positions, 3);
    p.indices = reinterpret_cast<const uint8_t*>(indices16);
    p.indexSize = 2;
    p.indexCount = 9;
    EXPECT_NEAR(CoveredPixels(p, 800, 600), 100, 1e-6); // the third names a vertex that is not there
    const uint32_t indices32[] = {0, 1, 2};
    p.indices = reinterpret_cast<const uint8_t*>(indices32);
    p.indexSize = 4;
    p.indexCount = 3;
    // count is still 3, but three indices make one triangle, so the other two primitives add
    // nothing.
    EXPECT_NEAR(CoveredPixels(p, 800, 600), 50, 1e-6);
}

TEST(FillCounter, DrawsAddUpByLayerInTheOrderTheLayersCame)
{
    SetEnabled(true);
    AddDraw(100, true, false);
    {
        const CFillLayerScope board("board");
        AddDraw(40, false, true);
        {
            const CFillLayerScope text("text");
            AddDraw(7, true, true);
        }
        // Leaving the text scope makes board current again, so this draw brings board to 42
        // pixels.
        AddDraw(2, true, false);
    }
    // Outside the scopes a draw goes to "other", which leads the frame because the first draw
    // opened it.
    AddDraw(1, false, false);
    std::vector<SFillLayer> frame = TakeFrame();
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].name, "other");
    EXPECT_EQ(frame[0].figures.draws, 2u);
    EXPECT_EQ(frame[0].figures.pixels, 101u);
    EXPECT_EQ(frame[0].figures.blended, 100u);
    EXPECT_EQ(frame[1].name, "board");
    EXPECT_EQ(frame[1].figures.pixels, 42u);
    EXPECT_EQ(frame[1].figures.blended, 2u);
    EXPECT_EQ(frame[1].figures.filtered, 40u);
    EXPECT_EQ(frame[2].name, "text");
    EXPECT_EQ(frame[2].figures.filtered, 7u);
    EXPECT_TRUE(TakeFrame().empty()); // taken: the next frame starts empty

    SetEnabled(false);
    // Ignored while disabled: not even an empty layer appears.
    AddDraw(5, true, true);
    EXPECT_TRUE(TakeFrame().empty());
}

} // namespace
