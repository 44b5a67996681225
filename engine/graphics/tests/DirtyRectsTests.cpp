#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// The null renderer, keeping every draw with its vertices.
class CDrawRecorder : public CGraphics_Null
{
public:
    struct SDraw
    {
        int type;
        std::vector<SSpriteVertex> vertices;
        bool blending = false, linear = false; // the device's state at the draw
    };

    explicit CDrawRecorder(Input::CInputState* input) : CGraphics_Null(input)
    {
        GetVideoMode().width = 800;
        GetVideoMode().height = 600;
    }
    void DrawPrimitives(int type, CVertexBuffer* buffer, int start, int count, CIndexBuffer*) override
    {
        const int per = type == Primitive_Quads ? 4 : type == Primitive_Lines ? 2 : 3;
        ASSERT_TRUE(buffer->Lock(0, buffer->GetCount() * buffer->GetVertexSize(), false));
        const auto* v = static_cast<const SSpriteVertex*>(buffer->GetData());
        draws.push_back(
            {type, std::vector<SSpriteVertex>(v + start * per, v + (start + count) * per), blending, linear});
        buffer->Unlock();
    }
    void gSwitch(int index, bool on) override
    {
        if (index == Switch_AlphaBlend)
            blending = on;
    }
    void SetTextureFilter(int stage, int min, int, int, int) override
    {
        if (stage == 0)
            linear = min == Filter_Linear;
    }

    bool blending = false, linear = false;

    std::vector<SDraw> draws;
};

SBufferedQuad Quad(float left, float top, float right, float bottom, uint32_t color = 0xFFFFFFFF)
{
    SBufferedQuad q;
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        q.vertices[i].x = xs[i], q.vertices[i].y = ys[i], q.vertices[i].u = us[i], q.vertices[i].v = vs[i],
        q.vertices[i].color = color;
    q.hash = q.ComputeHash();
    return q;
}

void Fill(CBufferedSpritesContainer& container, const std::vector<SBufferedQuad>& quads)
{
    for (const SBufferedQuad& q : quads)
        container.AddQuads(q.vertices, 1, nullptr, q.srcBlend, q.dstBlend, q.blendOn != 0);
}

std::vector<std::pair<int, int>> DirtyCells(const CDirtyRects& grid)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < grid.GetRows(); ++row)
        for (int column = 0; column < grid.GetColumns(); ++column)
            if (grid.IsDirty(column, row))
                cells.push_back({column, row});
    return cells;
}

struct SDirtyFixture : ::testing::Test
{
    SDirtyFixture() : graphics(&input), grid(new CDirtyRects(&graphics)) {}
    ~SDirtyFixture() override { grid->ReleaseBuffers(); }

    Input::CInputState input;
    CDrawRecorder graphics;
    ref_ptr<CDirtyRects> grid;
    ref_ptr<CBufferedSpritesContainer> previous{new CBufferedSpritesContainer}, current{new CBufferedSpritesContainer};
};

} // namespace

TEST(BufferedSpritesContainer, RecordsAreEqualOnlyInEveryVertexTextureAndBlendState)
{
    CBufferedSpritesContainer container;
    const SBufferedQuad a = Quad(10, 10, 20, 20);
    EXPECT_TRUE(container.Add(a));
    EXPECT_FALSE(container.Add(a));
    EXPECT_TRUE(container.Contains(a));
    SBufferedQuad moved = Quad(10, 10, 20, 20.5f), blended = a, other = a;
    blended.blendOn = 1;
    blended.hash = blended.ComputeHash();
    other.srcBlend = Blend_SrcAlpha;
    other.hash = other.ComputeHash();
    for (const SBufferedQuad* q : {&moved, &blended, &other}) {
        EXPECT_FALSE(container.Contains(*q));
        EXPECT_TRUE(container.Add(*q));
    }
    // Many records in one bucket grow it past its first eight.
    for (int i = 0; i < 40; ++i) {
        SBufferedQuad q = Quad(float(i), 0, 1, 1);
        q.hash = 7; // all in one bucket
        EXPECT_TRUE(container.Add(q));
    }
    EXPECT_EQ(container.GetBucket(7).size(), 40u + (a.hash % 512 == 7 ? 1u : 0u));
    container.Empty();
    EXPECT_FALSE(container.Contains(a));
}

TEST_F(SDirtyFixture, ExtractsTheLargestRectanglesFirstAndCellsRoundOutwards)
{
    ASSERT_EQ(grid->GetColumns(), 13);
    ASSERT_EQ(grid->GetRows(), 13);
    const SCellRect edge = grid->ToCells(0, 0, 10, 10);
    EXPECT_EQ(edge.left, 0);
    EXPECT_EQ(edge.right, 1); // the right edge at x 10: columns 0 and 1
    SCellRect off = grid->ToCells(-200, -200, -100, -100);
    EXPECT_FALSE(grid->ClipCells(off));

    // An L of dirty cells: the 3 x 2 block first, then the single cell.
    grid->Mark({2, 4, 1, 2});
    grid->Mark({2, 2, 3, 3});
    std::vector<SCellRect> out;
    grid->Extract({0, 12, 0, 12}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].left, 128);
    EXPECT_EQ(out[0].right, 320);
    EXPECT_EQ(out[0].top, 48);
    EXPECT_EQ(out[0].bottom, 144);
    EXPECT_EQ(out[1].left, 128);
    EXPECT_EQ(out[1].top, 144);
    EXPECT_EQ(out[1].bottom, 192);
}

TEST_F(SDirtyFixture, AnIdenticalFrameMarksAndRedrawsNothing)
{
    Fill(*previous, {Quad(100, 100, 132, 132), Quad(300, 200, 340, 260)});
    Fill(*current, {Quad(100, 100, 132, 132), Quad(300, 200, 340, 260)});
    grid->RedrawDirty(*current, graphics, *previous);
    EXPECT_TRUE(DirtyCells(*grid).empty());
    EXPECT_TRUE(graphics.draws.empty());

    // Moved by a pixel: the cells of both boxes.
    current->Empty();
    Fill(*current, {Quad(101, 100, 133, 132), Quad(300, 200, 340, 260)});
    grid->RedrawDirty(*current, graphics, *previous);
    const std::vector<std::pair<int, int>> want = {{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(DirtyCells(*grid), want);
    ASSERT_EQ(graphics.draws.size(), 1u); // only the moved quad touches them
}

TEST_F(SDirtyFixture, AQuadOverTwoDirtyBlocksIsDrawnOnceClippedToEach)
{
    const SBufferedQuad wide = Quad(32, 10, 480, 40);
    Fill(*previous, {wide});
    Fill(*current, {wide});
    grid->Mark({0, 0, 0, 0});
    grid->Mark({6, 6, 0, 0});
    grid->RedrawDirty(*current, graphics, *previous);
    ASSERT_EQ(graphics.draws.size(), 2u);
    for (const CDrawRecorder::SDraw& draw : graphics.draws)
        EXPECT_EQ(draw.type, Primitive_Quads);
    const std::vector<SSpriteVertex>& first = graphics.draws[0].vertices;
    EXPECT_FLOAT_EQ(first[0].x, 32);
    EXPECT_FLOAT_EQ(first[1].x, 64);
    EXPECT_FLOAT_EQ(first[1].u, 32.0f / 448.0f); // the texture coordinate follows the cut
    const std::vector<SSpriteVertex>& second = graphics.draws[1].vertices;
    EXPECT_FLOAT_EQ(second[0].x, 384);
    EXPECT_FLOAT_EQ(second[1].x, 448);
}

TEST_F(SDirtyFixture, ARotatedQuadHalfInsideIsDrawnAsClippedTrianglesWithBlendedColours)
{
    // A diamond around (76, 24), white at the top, cut by the dirty cell's
    // left edge at x 64.
    SBufferedQuad diamond;
    const float xs[4] = {76, 100, 76, 52}, ys[4] = {0, 24, 48, 24};
    const uint32_t colors[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
    for (int i = 0; i < 4; ++i)
        diamond.vertices[i].x = xs[i], diamond.vertices[i].y = ys[i], diamond.vertices[i].color = colors[i];
    Fill(*previous, {diamond});
    Fill(*current, {diamond});
    grid->Mark({1, 1, 0, 0});
    grid->RedrawDirty(*current, graphics, *previous);
    ASSERT_EQ(graphics.draws.size(), 1u);
    EXPECT_EQ(graphics.draws[0].type, Primitive_Triangles);
    EXPECT_EQ(graphics.draws[0].vertices.size(), 9u); // one kept, one cut into two
    bool cutFromTheTop = false;
    for (const SSpriteVertex& v : graphics.draws[0].vertices) {
        EXPECT_GE(v.x, 64.0f);
        // Halfway from the white top to the black left corner: w = 127,
        // 255 + floor(127 x -255 / 256) = 128.
        if (v.x == 64.0f && v.y == 12.0f) {
            cutFromTheTop = true;
            EXPECT_EQ(v.color, 0xFF808080u);
        }
    }
    EXPECT_TRUE(cutFromTheTop);
}

// The redraw of a renderer with a device: in batches, with what a later
// opaque quad hides left out.

namespace {

SBufferedQuad Blended(SBufferedQuad q, uint32_t color)
{
    for (SSpriteVertex& v : q.vertices)
        v.color = color;
    q.blendOn = 1;
    q.srcBlend = Blend_SrcAlpha;
    q.dstBlend = Blend_InvSrcAlpha;
    return q;
}

std::vector<uint32_t> DrawnColours(const CDrawRecorder& graphics)
{
    std::vector<uint32_t> colours;
    for (const CDrawRecorder::SDraw& draw : graphics.draws)
        for (size_t i = 0; i < draw.vertices.size(); i += 4)
            colours.push_back(draw.vertices[i].color);
    return colours;
}

} // namespace

TEST_F(SDirtyFixture, TheBatchedRedrawLeavesOutWhatALaterOpaqueQuadHides)
{
    const struct
    {
        const char* what;
        SBufferedQuad cover;
        bool hides;
    } cases[] = {
        {"unblended", Quad(0, 0, 128, 96, 0xFF00FF00), true},
        {"blended, opaque colour", Blended(Quad(0, 0, 128, 96), 0xFF00FF00), true},
        {"blended, translucent colour", Blended(Quad(0, 0, 128, 96), 0x8000FF00), false},
        {"additive",
         [] {
             SBufferedQuad q = Blended(Quad(0, 0, 128, 96), 0xFF00FF00);
             q.dstBlend = Blend_One;
             return q;
         }(),
         false},
        {"short of the cell", Quad(0, 0, 128, 47, 0xFF00FF00), false},
    };
    for (const auto& c : cases) {
        graphics.draws.clear();
        previous->Empty();
        current->Empty();
        grid->Clear();
        // Under the cover, then over it: the one below is hidden in its
        // cell, the one above never.
        Fill(*current,
             {Blended(Quad(10, 10, 50, 40), 0xFF0000FF), c.cover, Blended(Quad(70, 10, 110, 40), 0x80FF0000)});
        grid->RedrawDirtyInBatches(*current, graphics, *previous);
        const std::vector<uint32_t> colours = DrawnColours(graphics);
        const bool below = std::count(colours.begin(), colours.end(), 0xFF0000FFu) > 0;
        EXPECT_EQ(below, !c.hides) << c.what;
        EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x80FF0000u), 1) << c.what;
        EXPECT_EQ(colours.back(), 0x80FF0000u) << c.what << ": drawn in order";
    }
}

TEST_F(SDirtyFixture, TheBatchedRedrawDrawsAStateOnceAndKeepsTheRecordedFilter)
{
    // Ten quads of one state in cells apart: one call, in their order; a
    // filtered one after them: a call of its own with the linear filter.
    std::vector<SBufferedQuad> quads;
    for (int i = 0; i < 10; ++i)
        quads.push_back(Blended(Quad(float(70 * i), 10, float(70 * i + 20), 30), 0xFF000000u | uint32_t(i)));
    Fill(*current, quads);
    SBufferedQuad filtered = Blended(Quad(10, 300, 40, 330), 0xFF0000FF);
    current->AddQuads(filtered.vertices, 1, nullptr, Blend_SrcAlpha, Blend_InvSrcAlpha, true, true);
    grid->RedrawDirtyInBatches(*current, graphics, *previous);
    ASSERT_EQ(graphics.draws.size(), 2u);
    ASSERT_EQ(graphics.draws[0].vertices.size(), 40u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(graphics.draws[0].vertices[size_t(4 * i)].color, 0xFF000000u | uint32_t(i));
    EXPECT_FALSE(graphics.draws[0].linear);
    EXPECT_TRUE(graphics.draws[1].linear);
    EXPECT_FALSE(graphics.linear) << "the filter goes back to point after the redraw";
}

TEST_F(SDirtyFixture, AQuadThatCannotBeCutExactlyIsDrawnWholeWithItsCells)
{
    // A diamond and an upright quad of one colour, both across the left
    // edge of the one changed cell (x 64): the upright quad is cut there,
    // the diamond, whose cut would move its texture coordinates, makes its
    // cells dirty and goes whole.
    SBufferedQuad diamond;
    const float xs[4] = {76, 100, 76, 52}, ys[4] = {0, 24, 48, 24};
    for (int i = 0; i < 4; ++i)
        diamond.vertices[i].x = xs[i], diamond.vertices[i].y = ys[i], diamond.vertices[i].color = 0xFFFFFFFF;
    const SBufferedQuad upright = Quad(40, 100, 90, 120, 0xFF0000FF);
    Fill(*previous, {diamond, upright});
    Fill(*current, {diamond, upright});
    grid->Mark({1, 1, 0, 0});
    grid->Mark({1, 1, 2, 2});
    grid->RedrawDirtyInBatches(*current, graphics, *previous);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
    EXPECT_EQ(DirtyCells(*grid), want);
    ASSERT_EQ(graphics.draws.size(), 1u);
    EXPECT_EQ(graphics.draws[0].type, Primitive_Quads);
    const std::vector<SSpriteVertex>& v = graphics.draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[3].x, 52); // the diamond whole
    EXPECT_FLOAT_EQ(v[4].x, 64); // the upright quad from the cell's edge
    EXPECT_FLOAT_EQ(v[5].x, 90);
}

TEST_F(SDirtyFixture, LeavingTheModeDrawsWhatTheFrameRecordedAndHandsTheStatesOver)
{
    graphics.InitDirtyRects();
    graphics.SetSwitch(Switch_AlphaBlend, true);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    const SBufferedQuad quad = Quad(10, 10, 40, 40, 0x80FFFFFF);
    graphics.BufferSpriteQuad(quad.vertices, nullptr);
    EXPECT_TRUE(graphics.draws.empty()) << "recorded, not drawn";

    // A draw that goes to the device directly comes next: the recorded quad
    // is drawn first, and the mode ends.
    graphics.LeaveDirtyRects();
    EXPECT_FALSE(graphics.IsDirtyRectsEnabled());
    ASSERT_EQ(graphics.draws.size(), 1u);
    EXPECT_EQ(graphics.draws[0].vertices[0].color, 0x80FFFFFFu);
    EXPECT_TRUE(graphics.draws[0].blending);
    const SRenderStateCache& states = graphics.GetRenderStates();
    EXPECT_EQ(states.wantedSwitches[Switch_AlphaBlend], 1);
    EXPECT_EQ(states.wantedBlend[0], Blend_SrcAlpha);
    EXPECT_EQ(states.wantedBlend[1], Blend_InvSrcAlpha);
    EXPECT_EQ(states.appliedBlend[0], -1) << "the cache sends its states again";
    graphics.LeaveDirtyRects(); // once is all
    EXPECT_EQ(graphics.draws.size(), 1u);
}

TEST_F(SDirtyFixture, TheRecordedClearCoversTheScreenWhereTheRenderersQuadsStand)
{
    // A renderer whose quads stand half a pixel up and left (Direct3D 8):
    // the clear's quad does too, or the first row and column of the screen
    // keep what the last frame left there.
    class CHalfPixel : public CDrawRecorder
    {
    public:
        using CDrawRecorder::CDrawRecorder;
        void GetBufferOffset(float& x, float& y) override { x = y = -0.5f; }
    };
    for (const float offset : {0.0f, -0.5f}) {
        std::unique_ptr<CDrawRecorder> renderer(offset == 0 ? new CDrawRecorder(&input) : new CHalfPixel(&input));
        renderer->InitDirtyRects();
        EXPECT_EQ(renderer->RedirectDirtyClear(Clear_Color | Clear_Depth), Clear_Depth);
        ASSERT_EQ(renderer->GetCurrentSprites()->GetQuadCount(), 1u);
        float left, top, right, bottom;
        renderer->GetCurrentSprites()->GetQuads()[0].GetBounds(left, top, right, bottom);
        EXPECT_FLOAT_EQ(left, offset);
        EXPECT_FLOAT_EQ(top, offset);
        EXPECT_FLOAT_EQ(right, 800 + offset);
        EXPECT_FLOAT_EQ(bottom, 600 + offset);
        renderer->DoneDirtyRects();
    }
}
