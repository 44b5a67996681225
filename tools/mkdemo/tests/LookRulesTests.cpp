// What the lint measures on pictures and boxes: the contrast of letters
// against what lies under them, boxes that overlap, a dialog that lets the
// one below peek out, and a hint bubble whose body hides its cell.
#include "tools/mkdemo/LookRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Demo;

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kClear = 0;

uint32_t Grey(int level)
{
    return 0xFF000000u | uint32_t(level) * 0x010101u;
}

// A letter-like block: a solid core of one colour, wrapped (when outline
// is not clear) in a ring two pixels wide of another.
SLookImage Glyph(uint32_t core, uint32_t outline = kClear)
{
    SLookImage glyph(10, 14, kClear);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const bool inside = x >= 2 && y >= 2 && x < glyph.width - 2 && y < glyph.height - 2;
            glyph.pixels[size_t(y) * size_t(glyph.width) + size_t(x)] = inside ? core : outline;
        }
    return glyph;
}

} // namespace

TEST(LookContrast, FollowsTheAccessibilityFormula)
{
    const struct
    {
        uint32_t a, b;
        double ratio;
    } cases[] = {
        {kBlack, kWhite, 21.0},      {kWhite, kWhite, 1.0},
        {Grey(0x76), kWhite, 4.54}, // the lightest grey that passes on white
        {Grey(0x77), kWhite, 4.48}, // and the darkest that fails
        {0xFF0000FFu, kBlack, 5.25}, // pure red (red in the low byte)
        {0xFFFF0000u, kBlack, 2.44}, // pure blue
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(RelativeLuminance(c.a), RelativeLuminance(c.b)), c.ratio, 0.01)
            << std::hex << c.a << " on " << c.b;
}

TEST(LookContrast, MeasuresTheLettersOnTheGroundUnderThem)
{
    const SLookImage light = Glyph(Grey(0xF0)), dark = Glyph(Grey(0x20));
    // Light letters with a dark outline: the outline neither helps them
    // on a light ground nor hurts them on a dark one.
    const SLookImage outlined = Glyph(Grey(0xF0), kBlack);
    SLookImage striped(40, 30, Grey(0x10));
    for (int y = 0; y < striped.height; y += 4)
        for (int x = 0; x < striped.width; ++x)
            striped.pixels[size_t(y) * size_t(striped.width) + size_t(x)] = Grey(0xE0);
    const struct
    {
        const char* what;
        SLookImage ground;
        const SLookImage* glyph;
        bool passes;
    } cases[] = {
        {"light on dark", SLookImage(40, 30, Grey(0x20)), &light, true},
        {"dark on light", SLookImage(40, 30, Grey(0xE8)), &dark, true},
        {"light on light", SLookImage(40, 30, Grey(0xB0)), &light, false},
        {"outlined on light", SLookImage(40, 30, Grey(0xB0)), &outlined, false},
        {"outlined on dark", SLookImage(40, 30, Grey(0x20)), &outlined, true},
        // A quarter of the ground as light as the letters: dark on average,
        // and still unreadable.
        {"light on stripes", striped, &light, false},
    };
    for (const auto& c : cases) {
        const STextContrast measured = MeasureTextContrast(c.ground, {{c.glyph, 5, 6}, {c.glyph, 20, 6}});
        ASSERT_TRUE(measured.drawn) << c.what;
        EXPECT_EQ(measured.ratio >= kLeastTextContrast, c.passes) << c.what << ": " << measured.ratio;
        // The letters' solid pixels, a solid outline with them.
        const bool ring = c.glyph == &outlined;
        EXPECT_EQ(measured.inkBounds.Text(), ring ? "5,6 25x14" : "7,8 21x10") << c.what;
    }
}

TEST(LookContrast, LettersOffTheGroundAreNotMeasured)
{
    const SLookImage glyph = Glyph(kWhite);
    EXPECT_FALSE(MeasureTextContrast(SLookImage(40, 30, kBlack), {{&glyph, 50, 40}}).drawn);
    EXPECT_FALSE(MeasureTextContrast(SLookImage(40, 30, kBlack), {{nullptr, 0, 0}}).drawn);
    // Faint edges only (an antialiased hairline) are no letters yet.
    const SLookImage faint(6, 6, 0x40FFFFFFu);
    EXPECT_FALSE(MeasureTextContrast(SLookImage(40, 30, kBlack), {{&faint, 2, 2}}).drawn);
}

TEST(LookPictures, DrawOverBlendsStretchesAndMirrors)
{
    SLookImage picture(2, 1);
    picture.pixels = {0xFF0000FFu, 0x80FFFFFFu}; // opaque red, half-clear white
    SLookImage target(4, 2, kBlack);
    DrawOver(target, picture, 0, 0, 4, 1, true); // mirrored, twice as wide
    EXPECT_EQ(target.At(0, 0), 0xFF808080u);
    EXPECT_EQ(target.At(1, 0), 0xFF808080u);
    EXPECT_EQ(target.At(2, 0), 0xFF0000FFu);
    EXPECT_EQ(target.At(3, 0), 0xFF0000FFu);
    EXPECT_EQ(target.At(0, 1), kBlack);
    // Drawn partly off the target: what falls outside is left out.
    DrawOver(target, picture, 3, 1);
    EXPECT_EQ(target.At(3, 1), 0xFF0000FFu);

    SLookImage shape(8, 8, kClear);
    shape.pixels[2 * 8 + 3] = 0xFF000000u;
    shape.pixels[5 * 8 + 6] = 0x90000000u;
    shape.pixels[7 * 8 + 7] = 0x20000000u; // too faint to count
    EXPECT_EQ(OpaqueBounds(shape).Text(), "3,2 4x4");
    EXPECT_TRUE(OpaqueBounds(SLookImage(3, 3, kClear)).Empty());
}

TEST(LookPictures, APieceReachingAnEdgeOfItsPictureIsCutOffByItsCell)
{
    // 24x24 pictures painted by a rule: each pixel's colour from its place.
    auto paint = [](auto rule) {
        SLookImage piece(24, 24, kClear);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                piece.pixels[size_t(y) * 24 + size_t(x)] = rule(x, y);
        return piece;
    };
    auto disc = [](int x, int y, double cx, double cy, double r) {
        return (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r;
    };
    const struct
    {
        const char* what;
        SLookImage piece;
        const char* edges; // null: kept clear
    } cases[] = {
        {"a whole gem", paint([&](int x, int y) { return disc(x, y, 12, 12, 9) ? kWhite : kClear; }), nullptr},
        {"a gem in a faint glow", paint([&](int x, int y) { return disc(x, y, 12, 12, 9) ? kWhite : 0x60FFFFFFu; }),
         nullptr},
        {"nothing", SLookImage(24, 24, kClear), nullptr},
        // The quarter of a medallion whose middle is the picture's corner.
        {"a quarter medallion", paint([&](int x, int y) { return disc(x, y, 24, 24, 20) ? kWhite : kClear; }),
         "right and bottom edges"},
        // A door wing sliding out of the cell.
        {"a door wing", paint([](int x, int y) { return x >= 14 && y >= 2 && y < 22 ? kBlack : kClear; }),
         "right edge"},
        {"a corner pixel", paint([](int x, int y) { return x + y == 0 ? 0x90000000u : kClear; }), "left and top edges"},
        {"a full tile", SLookImage(24, 24, kBlack), "left, top, right and bottom edges"},
    };
    for (const auto& c : cases) {
        const std::string problem = CutOffProblem(c.what, c.piece);
        if (!c.edges)
            EXPECT_EQ(problem, "") << c.what;
        else
            EXPECT_EQ(problem,
                      std::string(c.what) + " reaches the " + c.edges + " of its 24x24 picture: its cell cuts it off");
    }
}

TEST(LookBoxes, OverlapUnlessTheyStack)
{
    const std::vector<SLookBox> boxes = {
        {"title", LookRect(10, 10, 100, 30), {"title"}},
        {"credits title", LookRect(10, 10, 100, 30), {"title"}},
        {"text", LookRect(10, 39, 100, 30), {}}, // a pixel into both titles
        {"button", LookRect(10, 69, 100, 30), {}}, // touching the text only
    };
    const std::vector<std::string> problems = OverlapProblems("dlg", boxes);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "dlg: \"title\" (10,10 100x30) overlaps \"text\" (10,39 100x30)");
    EXPECT_EQ(problems[1], "dlg: \"credits title\" (10,10 100x30) overlaps \"text\" (10,39 100x30)");
}

TEST(LookBoxes, ADialogOverAnotherHidesEachOfItsControlsWhole)
{
    const std::vector<SLookBox> menu = {
        {"play", LookRect(300, 200, 200, 50), {}},
        {"quit", LookRect(300, 460, 200, 50), {}},
    };
    EXPECT_TRUE(CoverProblems("options", LookRect(170, 140, 460, 380), "menu", menu).empty());
    const std::vector<std::string> peek = CoverProblems("options", LookRect(170, 110, 460, 380), "menu", menu);
    ASSERT_EQ(peek.size(), 1u);
    EXPECT_EQ(peek[0],
              "dialog \"options\" (170,110 460x380) opens over \"menu\" but leaves its \"quit\" (300,460 "
              "200x50) showing");
}

TEST(LookBoxes, ADialogKeepsItsButtonsOffTheButtonsBeneathIt)
{
    // The rules' Close over the menu's Quit: a click meant for Close that
    // lands while the rules are not open ends the game.
    const std::vector<SLookBox> menu = {
        {"play", LookRect(290, 218, 228, 60), {}},
        {"quit", LookRect(290, 466, 228, 60), {}},
    };
    const std::vector<std::string> problems = ButtonOverlapProblems(
        "rules", {{"close", LookRect(410, 446, 178, 54), {}}, {"credits", LookRect(120, 446, 158, 54), {}}}, "menu",
        menu);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "dialog \"rules\": its \"close\" (410,446 178x54) lies over \"quit\" (290,466 228x60) of "
              "\"menu\" beneath it");
    // Touching edges leave every click to one of them.
    EXPECT_TRUE(ButtonOverlapProblems("rules", {{"close", LookRect(518, 446, 150, 54), {}}}, "menu", menu).empty());
}

namespace {

// A bubble like the demo's: its rectangle an offset from the point, its
// bottom row the body's last 16 rows plus the pointer.
SBubbleShape Bubble(int bottom, int pointer, int textTop)
{
    SBubbleShape shape;
    shape.original = LookRect(-16, bottom - 176, 300, 176);
    shape.bodyRows = 16;
    shape.bottomRow = 16 + pointer;
    shape.children = {{"text", LookRect(16, textTop, 268, 62), {}}, {"button", LookRect(75, 86, 158, 54), {}}};
    return shape;
}

// A board of 56-pixel cells at the demo field's corner, high on the
// screen: every hint on it opens downwards.
SBubbleBoard Board(std::vector<std::string> rows)
{
    return {"level", 24, 84, 56, 56, std::move(rows)};
}

} // namespace

TEST(LookBubble, ItsBodyLeavesEveryCellOfItsHintVisible)
{
    // The pointer reaches past half a cell, and a swap's bubble points at
    // the stone on the side it opens to: each cell and both cells of each
    // swap stay in sight.
    EXPECT_TRUE(BubbleBoardProblems(Bubble(0, 32, 16), Board({"xx", "xx"}), 800, 600).empty());
    // A short pointer: the body comes over the cell it points at, and over
    // a swap's cells; no hint points into the hole.
    const std::vector<std::string> covering = BubbleBoardProblems(Bubble(0, 20, 16), Board({"x ", "xx"}), 800, 600);
    ASSERT_EQ(covering.size(), 2u);
    EXPECT_EQ(covering[0],
              "level: the hint on cell 0,0 opens downwards to the right: its body (36,132 300x156) covers "
              "that cell (24,84 56x56); 2 more alike on this board");
    EXPECT_EQ(covering[1],
              "level: the swap hint on cells 0,0 and 0,1 opens downwards to the right: its body (36,188 "
              "300x156) covers cell 0,1 (24,140 56x56); 1 more alike on this board");
}

TEST(LookBubble, ItsButtonKeepsOffTheButtonsBeneath)
{
    SBubbleShape shape = Bubble(0, 32, 16);
    shape.beneath = {{"menu", LookRect(100, 200, 50, 50), {}}};
    // The bubble on cell 0,0 and on the swap to its right, opening
    // downwards from the same point, have their button there.
    const std::vector<std::string> problems = BubbleBoardProblems(shape, Board({"xx", "xx"}), 800, 600);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "level: the hint on cell 0,0 opens downwards to the right: its button (111,218 158x54) lies "
              "over \"menu\" (100,200 50x50) beneath it; 1 more alike on this board");
}

TEST(LookBubble, ItsTextAndButtonStayInItsBody)
{
    EXPECT_TRUE(BubbleShapeProblems(Bubble(0, 32, 16)).empty());
    // Opening downwards the pointer is on top and the children move down
    // by 20 pixels: a text starting 4 pixels from the top meets the pointer.
    const std::vector<std::string> problems = BubbleShapeProblems(Bubble(0, 32, 4));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "hint bubble: opening downwards, its \"text\" (16,24 268x62 in the bubble) reaches out of "
              "its body (0,32 300x144)");
}
