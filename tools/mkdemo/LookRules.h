// What a player sees, as the lint measures it on pictures and boxes: the
// contrast of a text's letters against the pixels under them, controls
// that overlap, a dialog opened over another that lets the other peek out
// or has a button over the other's, and the hint bubble's body over the
// cells it points at. Free of the pack,
// so that tests can hand these measures small crafted pictures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Demo {

// Straight RGBA pixels, red in the low byte, alpha in the high one.
struct SLookImage
{
    SLookImage() = default;
    // A negative side counts as 0.
    SLookImage(int w, int h, uint32_t fill = 0)
        : width(std::max(w, 0)), height(std::max(h, 0)), pixels(size_t(width) * size_t(height), fill)
    {}

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Left, top, right and bottom (exclusive).
struct SLookRect
{
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Overlaps(const SLookRect& o) const
    {
        return !Empty() && !o.Empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool Contains(const SLookRect& o) const
    {
        return o.Empty() || (left <= o.left && top <= o.top && o.right <= right && o.bottom <= bottom);
    }
    std::string Text() const; // "x,y WxH"
};

inline SLookRect LookRect(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// Draws the picture over the target, its top-left at (x, y), stretched to
// width x height (nearest pixel; -1 keeps its own size) and mirrored when
// asked, blending by its alpha.
void DrawOver(SLookImage& target, const SLookImage& picture, int x, int y, int width = -1, int height = -1,
              bool flipX = false, bool flipY = false);
// The smallest rectangle holding every pixel of at least that alpha (empty
// when none).
SLookRect OpaqueBounds(const SLookImage& image, int minAlpha = 128);

// A piece the board draws inside a cell (a figure, a tool, a bonus, a relic
// piece) keeps its solid pixels off its picture's edges: one that reaches
// an edge looks cut off by the cell. Empty when it keeps clear, else a line
// naming the piece and the edges it reaches.
std::string CutOffProblem(const std::string& what, const SLookImage& piece, int minAlpha = 128);

// The relative luminance of a colour and the contrast ratio of two, by the
// formulas of the Web Content Accessibility Guidelines 2.
double RelativeLuminance(uint32_t rgba);
double ContrastRatio(double luminanceA, double luminanceB);

constexpr double kLeastTextContrast = 4.5;

struct SPlacedGlyph
{
    const SLookImage* image = nullptr;
    int x = 0, y = 0; // its top-left on the ground
};

struct STextContrast
{
    bool drawn = false; // some letter pixel fell on the ground
    double ratio = 0; // what nine tenths of the ground under the text reach
    double ink = 0, ground = 0; // luminances: the letters', the ground's median
    SLookRect inkBounds; // the letters' solid pixels
};

// The letters are the glyphs' solid pixels; their colour is that of the
// middle of their strokes (the pixels deepest inside each glyph, drawn over
// the ground), so that an outline or a shadow round them neither helps nor
// hurts. The ground is every pixel of the ground picture under and between
// the letters, as it is before the text is drawn. The ratio is the one that
// nine tenths of those ground pixels reach against the letters' colour: a
// busy ground fails when more than a tenth of it comes close to the letters.
STextContrast MeasureTextContrast(const SLookImage& ground, const std::vector<SPlacedGlyph>& glyphs);

// A control or a text box of a dialog or a screen. Boxes that never show
// at the same time name a common word in their stack words.
struct SLookBox
{
    std::string name;
    SLookRect rect;
    std::vector<std::string> stack;
};

// One line for every two boxes that overlap without a common stack word.
std::vector<std::string> OverlapProblems(const std::string& where, const std::vector<SLookBox>& boxes);

// A dialog opened over another must hide each control of the one below
// whole: one line for every control of it that the dialog above covers only
// in part or not at all.
std::vector<std::string> CoverProblems(const std::string& upper, const SLookRect& upperRect, const std::string& lower,
                                       const std::vector<SLookBox>& lowerControls);

// A dialog opened over another (or above a dialog of the screen that stays
// in sight round it) keeps its buttons off the other's buttons: a click
// meant for one of its buttons that lands while it is not there (not yet
// open, or its click dropped while the screen dims) must not press the
// button beneath. One line for every two that overlap.
std::vector<std::string> ButtonOverlapProblems(const std::string& upper, const std::vector<SLookBox>& upperButtons,
                                               const std::string& lower, const std::vector<SLookBox>& lowerButtons);

// The hint bubble as the game places it next to the points a hint refers
// to (game/dialogs/HintPlacement.h): mirrored to open towards the larger
// part of the screen.
struct SBubbleShape
{
    // The dialog's rectangle as an offset from the point it is placed at.
    SLookRect original;
    // The bottom row (the pointer's) is this tall; its first bodyRows rows
    // are the bubble's body, the rest is the pointer and clear space.
    int bottomRow = 0, bodyRows = 0;
    // The text and the button (relative to the dialog); a bubble opening
    // downwards moves them down.
    std::vector<SLookBox> children;
    // The buttons of the screen under the bubble (screen coordinates),
    // which its button keeps off.
    std::vector<SLookBox> beneath;
};

// Opening each of the four ways, the bubble's body holds its text and its
// button.
std::vector<std::string> BubbleShapeProblems(const SBubbleShape& shape);

// A sub-level's board as the level screen shows it.
struct SBubbleBoard
{
    std::string where; // names the board in the lines
    int left = 0, top = 0; // its top-left on the screen
    int cellWidth = 0, cellHeight = 0;
    // A character a cell, row by row; ' ' is a hole (no cell to point at).
    std::vector<std::string> rows;
};

// A hint points at one cell of the board (a piece, a lock, a tool, a
// walker...) or at the two cells of a swap. For every cell and every two
// neighbouring cells, the bubble placed as the game places it: its body
// leaves each of those cells visible and its button keeps off the buttons
// beneath. One line for each kind of fault on the board, naming its first
// case and how many more there are.
std::vector<std::string> BubbleBoardProblems(const SBubbleShape& shape, const SBubbleBoard& board, int screenWidth,
                                             int screenHeight);

} // namespace Demo
