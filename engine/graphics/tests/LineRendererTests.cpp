/*
 * Drives the line renderer against a recording renderer and checks the draws that come out.
 * Vertices go in through AddVertex, become segments according to the static line mode, wait in a
 * queue and reach the record as one line-list draw on Flush or when the store is full. The tests
 * cover each mode's segment count, the closing of loops, offset and alpha, the flush at capacity,
 * clipping and the buffer's layout.
 */
#include "engine/graphics/LineRenderer.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

// The test framework builds a new fixture object for each test, but the line mode is static and
// would carry over, hence the reset in TearDown.
class LineRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lines() dereferences what the graphics object holds, so creation comes first; a failed
        // ASSERT here keeps the test body from running.
        ASSERT_TRUE(renderer.Create());
        ASSERT_TRUE(Lines().Init());
        context.graphics = &renderer.graphics;
    }
    void TearDown() override { CLineRenderer::SetMode(LineMode_None); }

    CLineRenderer& Lines() { return *renderer.graphics.GetLineRenderer(); }
    std::vector<SRecordedDraw>& draws() { return renderer.graphics.draws; }
    void Figure(int mode, std::initializer_list<std::pair<float, float>> points, bool end)
    {
        CLineRenderer::SetMode(mode);
        for (const auto& p : points)
            Lines().AddVertex(context, p.first, p.second);
        if (end)
            Lines().End(context);
        // With end false this comes before the closing End, so the record holds only what the
        // vertices themselves produced.
        Lines().Flush(context);
        if (!end) { // ends the figure without adding to it
            CLineRenderer::SetMode(LineMode_None);
            Lines().End(context);
        }
    }

    SRendererFixture renderer;
    SLineContext context;
};

TEST_F(LineRenderer, ModesMakeTheirSegments)
{
    struct SCase
    {
        int mode;
        bool end;
        int segments; // 0: no draw
    };
    // Three vertices each time: a loop joins 1-2 and 2-3, and End adds 3-1; a strip gets no such
    // closing segment.
    const SCase cases[] = {
        {LineMode_Loop, true, 3},  {LineMode_Loop, false, 2},
        {LineMode_Strip, true, 2}, {LineMode_Lines, true, 1}, // the odd last vertex draws nothing
        {LineMode_None, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        draws().clear();
        Figure(c.mode, {{520, 40}, {600, 40}, {560, 100}}, c.end);
        if (c.segments == 0) {
            EXPECT_TRUE(draws().empty());
            continue;
        }
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0].type, Primitive_Lines);
        EXPECT_EQ(draws()[0].start, 0);
        EXPECT_EQ(draws()[0].count, c.segments);
        EXPECT_EQ(draws()[0].texture, nullptr);
    }
    EXPECT_EQ(CLineRenderer::GetMode(), LineMode_None); // End clears the mode
}

TEST_F(LineRenderer, TheLoopClosesOnItsFirstVertexWithOffsetAndAlpha)
{
    context.offsetX = 10, context.offsetY = 5;
    renderer.graphics.SetGlobalAlpha(0.5f);
    Figure(LineMode_Loop, {{0, 0}, {100, 0}, {50, 80}}, true);
    ASSERT_EQ(draws().size(), 1u);
    const std::vector<SRecordedVertex>& v = draws()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // Vertices 4 and 5 are the closing segment: (50, 80) moved by (10, 5) is (60, 85), and the
    // first vertex lands on (10, 5).
    EXPECT_EQ(v[4].x, 60);
    EXPECT_EQ(v[4].y, 85);
    EXPECT_EQ(v[5].x, 10);
    EXPECT_EQ(v[5].y, 5);
    // Half of 255 is 127.5, which is cut to 0x7F in the top byte.
    for (const SRecordedVertex& vertex : v)
        EXPECT_EQ(vertex.color, 0x7F000000u);
}

TEST_F(LineRenderer, TheFullStoreFlushesBeforeTheCallReturns)
{
    SLineVertex a, b;
    b.x = 10;
    for (int i = 0; i < 511; ++i)
        Lines().AddSegment(context, a, b);
    EXPECT_TRUE(draws().empty());
    Lines().AddSegment(context, a, b);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 512);
    EXPECT_EQ(Lines().GetQueuedVertices(), 0);
}

TEST_F(LineRenderer, ClippingCutsSegmentsAndDropsThoseOutside)
{
    struct SCase
    {
        float x0, y0, x1, y1;
        bool drawn;
        float cx0, cy0, cx1, cy1;
    };
    // The first segment lies on x + y = -2: its ends are off different sides of the box, so no
    // single side rules it out. The last lies on x + y = 0 and survives as a single point.
    const SCase cases[] = {
        {-5, 3, 3, -5, false, 0, 0, 0, 0}, // passes outside the corner
        {-5, -5, -1, 20, false, 0, 0, 0, 0}, {-5, 5, 15, 5, true, 0, 5, 10, 5}, {5, -10, 5, 20, true, 5, 0, 5, 10},
        {2, 2, 8, 8, true, 2, 2, 8, 8},      {-5, 5, 5, -5, true, 0, 0, 0, 0}, // touches the corner
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        // ClipSegment rewrites the ends in place, so it gets copies.
        float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(CLineRenderer::ClipSegment(x0, y0, x1, y1, 0, 0, 10, 10), c.drawn);
        if (c.drawn) {
            EXPECT_FLOAT_EQ(x0, c.cx0);
            EXPECT_FLOAT_EQ(y0, c.cy0);
            EXPECT_FLOAT_EQ(x1, c.cx1);
            EXPECT_FLOAT_EQ(y1, c.cy1);
        }
    }
    context.clipEnabled = true;
    context.clipWidth = context.clipHeight = 10;
    Figure(LineMode_Lines, {{-5, 3}, {3, -5}}, true);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(Lines().GetQueuedVertices(), 0);
}

TEST_F(LineRenderer, BuffersAreLineListsRestoredFirst)
{
    ref_ptr<CVertexBuffer> buffer = Lines().GetLineBuffer();
    // 1024 vertices are 512 segments of two, the number at which the full store flushes.
    EXPECT_EQ(buffer->GetCount(), 1024);
    EXPECT_EQ(buffer->GetVertexSize(), 20);
    EXPECT_EQ(buffer->GetFormat(), 0xBu);
    EXPECT_EQ(buffer->GetRestoreGroup(), 1);
}

} // namespace
