/*
 * Draws the standard look of controls: edges, captions, buttons, sunken and raised frames, and
 * caption, scroll, check and radio marks. Nearly everything is built from FillQuad, which
 * stretches the empty sprite into a coloured rectangle, while marks are characters of the
 * manager's symbol font with plain fallbacks when there is no such font. DrawFrameControl is the
 * entry that combines these parts: it sends check and radio marks to DrawCheckMark and otherwise
 * lays a glyph over a DrawEdge box. FillQuad and FillFrame3D only queue sprites, so their callers
 * decide when to flush.
 */
#include "engine/controls/ControlsDrawing.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Controls {

using Geometry::CRect;

namespace {

// Marks a line that the edge type does not have; DrawEdge skips it.
constexpr int kNone = -1;

// Colour indices by edge type: LT inner, LT outer, RB inner, RB outer (the
// normal look), LT inner soft, LT outer soft, outer mono, inner mono, outer
// flat, inner flat.
struct SEdgeColors
{
    int ltInner, ltOuter, rbInner, rbOuter, ltInnerSoft, ltOuterSoft, outerMono, innerMono, outerFlat, innerFlat;
};

constexpr int N = kNone;
// Indexed by the low four bits of the edge argument. In the normal look, row 5 has colour 22
// outside and 20 inside at the top and left, and 21 outside and 16 inside at the bottom and right.
// Row 0 is empty and draws no line in any look.
constexpr SEdgeColors kEdgeColors[16] = {
    {N, N, N, N, N, N, N, N, N, N},         {N, 22, N, 21, N, 20, 6, N, 16, N},
    {N, 16, N, 20, N, 21, 6, N, 16, N},     {N, N, N, N, N, N, 6, N, 16, N},
    {N, 20, N, 16, N, 22, 5, N, 15, N},     {20, 22, 16, 21, 22, 20, 6, 5, 16, 15},
    {20, 16, 16, 20, 22, 21, 6, 5, 16, 15}, {N, N, N, N, N, N, 6, 5, 16, 15},
    {N, 21, N, 22, N, 16, 5, N, 15, N},     {21, 22, 22, 21, 16, 20, 6, 5, 16, 15},
    {21, 16, 22, 20, 16, 21, 6, 5, 16, 15}, {N, N, N, N, N, N, 6, 5, 16, 15},
    {N, N, N, N, N, N, 5, N, 15, N},        {N, 22, N, 21, N, 20, 6, 5, 16, 15},
    {N, 16, N, 20, N, 21, 6, 5, 16, 15},    {N, N, N, N, N, N, 6, 5, 16, 15},
};

// Caption glyphs by the low three bits of the state, then scroll glyphs.
const char* const kCaptionGlyphs[8] = {"r", "2", "1", "0", "s", nullptr, nullptr, nullptr};
// With a null entry DrawFrameControl draws the edge alone, and a size request leaves the rectangle
// as it was.
const char* const kScrollGlyphs[8] = {"5", "6", "3", "4", nullptr, "7", nullptr, nullptr};
// Listed in drawing order for DrawCheckMark: index 0 is the background, left out when inactive,
// and index 5 is the mark itself, drawn only when checked. The radio row must keep the same order,
// since both share one colour list.
const char* const kCheckGlyphs[6] = {"g", "c", "d", "e", "f", "b"};
const char* const kRadioGlyphs[6] = {"n", "j", "k", "l", "m", "i"};

// The glyph box without a symbol font.
constexpr int kPlainGlyphSize = 10;
// Used for both sides of the check box that DrawCheckMark builds from quads.
constexpr int kPlainMarkSize = 13;

} // namespace

void FillQuad(CDrawContext& context, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color)
{
    DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), float(x), float(y), float(width), float(height), color);
}

// Draws a frame two pixels thick, one ring inside the other, and leaves the middle untouched. The
// order matters at two inner corners: in a 10 by 10 frame at 0,0 the pixels 8,1 and 1,8 are
// covered by both inner colours, and the bottom-right one is drawn last. The outer lines do not
// overlap each other.
void FillFrame3D(CDrawContext& context, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t outerLT,
                 uint32_t innerLT, uint32_t outerRB, uint32_t innerRB)
{
    const int32_t W = width, H = height;
    FillQuad(context, x, y, W - 1, 1, outerLT);
    FillQuad(context, x, y + 1, 1, H - 2, outerLT);
    FillQuad(context, x + 1, y + 1, W - 2, 1, innerLT);
    FillQuad(context, x + 1, y + 2, 1, H - 3, innerLT);
    FillQuad(context, x, y + H - 1, W - 1, 1, outerRB);
    FillQuad(context, x + W - 1, y, 1, H, outerRB);
    FillQuad(context, x + 1, y + H - 2, W - 3, 1, innerRB);
    FillQuad(context, x + W - 2, y + 1, 1, H - 2, innerRB);
}

void CStdControlsDrawing::DrawEdge(CDrawContext& context, CRect rect, int32_t edge, int32_t flags)
{
    const int e = edge & 0xF;
    const SEdgeColors& table = kEdgeColors[e];
    int ltInner, ltOuter, rbInner, rbOuter;
    // The looks exclude each other: mono wins over flat, and flat wins over soft.
    if (flags & C_BF_MONO) {
        ltInner = rbInner = table.innerMono;
        ltOuter = rbOuter = table.outerMono;
    } else if (flags & C_BF_FLAT) {
        ltInner = rbInner = table.innerFlat != kNone ? 15 : kNone;
        ltOuter = rbOuter = table.outerFlat;
    } else if (flags & C_BF_SOFT) {
        // Soft changes just the top and left lines; the other two sides keep their normal colours.
        // For row 5 it swaps the top-left pair, from 20 inside and 22 outside to 22 inside and 20
        // outside.
        ltInner = table.ltInnerSoft, ltOuter = table.ltOuterSoft;
        rbInner = table.rbInner, rbOuter = table.rbOuter;
    } else {
        ltInner = table.ltInner, ltOuter = table.ltOuter;
        rbInner = table.rbInner, rbOuter = table.rbOuter;
    }

    const bool left = flags & C_BF_LEFT, top = flags & C_BF_TOP, right = flags & C_BF_RIGHT,
               bottom = flags & C_BF_BOTTOM;
    // Each is 1 where two drawn sides meet, and shortens the inner lines there so that they stay
    // clear of the outer ring. With all four sides and a width of 20, the inner top line starts
    // one pixel in and is 18 long.
    const int lt = left && top, rt = top && right, lb = left && bottom, rb = right && bottom;
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32_t W = R - L, H = B - T;
    auto color = [this](int index) { return m_manager->GetSysColor(index); };
    auto line = [&](bool side, int index, int32_t x, int32_t y, int32_t w, int32_t h) {
        if (side && index != kNone)
            FillQuad(context, x, y, w, h, color(index));
    };
    line(top, ltOuter, L, T, W, 1);
    line(left, ltOuter, L, T, 1, H);
    line(bottom, rbOuter, L - 1, B - 1, W, 1);
    line(right, rbOuter, R - 1, T, 1, H);
    line(top, ltInner, L + lt, T + 1, W - rt - lt, 1);
    line(left, ltInner, L + 1, T + lt, 1, H - lt - lb);
    line(bottom, rbInner, L + lb - 1, B - 2, W - rb - lb, 1);
    line(right, rbInner, R - 2, T + rt, 1, H - rb - rt);

    const bool bothInner = (edge & 0xC) == 0xC, bothOuter = (edge & 0x3) == 0x3;
    // An edge type with both inner bits or both outer bits set is filled only in the flat or mono
    // look.
    const bool fillable = !((bothInner || bothOuter) && !(flags & (C_BF_FLAT | C_BF_MONO)));
    const bool fill = (flags & C_BF_MIDDLE) && fillable;
    if (fill || (flags & C_BF_ADJUST)) {
        // One pixel for each ring the row has, read from its mono columns: row 5 has both and
        // gives 2, row 1 has only the outer one and gives 1. Sides that are not drawn are not
        // moved.
        const int inset = (table.outerMono != kNone) + (table.innerMono != kNone);
        if (left)
            rect.left += inset;
        if (top)
            rect.top += inset;
        if (right)
            rect.right -= inset;
        if (bottom)
            rect.bottom -= inset;
        if (fill)
            FillQuad(context, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(),
                     color((flags & C_BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    if (!(flags & C_BF_ADJUST))
        context.FlushSprites();
}

void CStdControlsDrawing::DrawCaption(CDrawContext& context, const CRect& rect, int32_t /*flag*/)
{
    // Fills a sprite record by hand because FillQuad takes a single colour, while the caption
    // blends between two: entries 0 and 2 share one, 1 and 3 the other. Starting from the empty
    // sprite's state gives the fields not set here their values.
    Graphics::CSpriteDrawState& r = context.AllocSpriteRecord();
    r.Assign(CAnimSprite::GetEmpty().drawState);
    r.x = float(rect.left), r.y = float(rect.top);
    r.scaleX = float(rect.GetWidth()), r.scaleY = float(rect.GetHeight());
    r.colors[0] = 0xFF6A240A, r.colors[1] = 0xFFEFC9A5, r.colors[2] = 0xFF6A240A, r.colors[3] = 0xFFEFC9A5;
    context.FinishSpriteRecord();
    context.FlushSprites();
}

void CStdControlsDrawing::DrawButton(CDrawContext& context, const CRect& rect, bool pressed)
{
    const int32_t x = rect.left, y = rect.top, W = rect.GetWidth(), H = rect.GetHeight();
    // The face is inset by two pixels on each side, the thickness of the frame drawn next.
    FillQuad(context, x + 2, y + 2, W - 4, H - 4, kFaceGrey);
    // Pressing changes the top and left lines only; the bottom and right ones are the same in both
    // states.
    const uint32_t outer = pressed ? kBlack : kFaceGrey;
    const uint32_t inner = pressed ? kShadowGrey : kWhite;
    FillFrame3D(context, x, y, W, H, outer, inner, kBlack, kShadowGrey);
    context.FlushSprites();
}

void CStdControlsDrawing::DrawFrame3D(CDrawContext& context, const CRect& rect, bool sunken)
{
    const int32_t x = rect.left, y = rect.top, W = rect.GetWidth(), H = rect.GetHeight();
    const uint32_t outerLT = sunken ? kShadowGrey : kFaceGrey;
    const uint32_t innerLT = sunken ? kBlack : kWhite;
    const uint32_t outerRB = sunken ? kWhite : kBlack;
    const uint32_t innerRB = sunken ? kFaceGrey : kShadowGrey;
    FillFrame3D(context, x, y, W, H, outerLT, innerLT, outerRB, innerRB);
    context.FlushSprites();
}

// With C_DFCS_ADJUSTRECT nothing is drawn, and rect is replaced by the size the control needs,
// placed at 0,0. Otherwise rect is only read. A kind without glyphs gets just its edge.
void CStdControlsDrawing::DrawFrameControl(CDrawContext& context, CRect& rect, int32_t kind, int32_t state)
{
    if (kind == C_DFC_BUTTON) {
        DrawCheckMark(context, rect, state);
        return;
    }
    const char* glyph = nullptr;
    if (kind == C_DFC_CAPTION)
        glyph = kCaptionGlyphs[state & 7];
    else if (kind == C_DFC_SCROLL)
        glyph = kScrollGlyphs[state & 7];

    if (!(state & C_DFCS_ADJUSTRECT)) {
        const bool sunken = state & (C_DFCS_PUSHED | C_DFCS_CHECKED | C_DFCS_FLAT);
        int32_t flags;
        // Mono is tested first, then checked. Only the last case looks at C_DFCS_TRANSPARENT,
        // which drops C_BF_MIDDLE so that DrawEdge does not fill the box.
        if (state & C_DFCS_MONO)
            flags = 0xA00F;
        else if (state & C_DFCS_CHECKED)
            flags = 0x300F | ((state & C_DFCS_FLAT) ? C_BF_FLAT : 0);
        else
            flags =
                C_BF_RECT | ((state & C_DFCS_TRANSPARENT) ? 0 : C_BF_MIDDLE) | ((state & C_DFCS_FLAT) ? C_BF_FLAT : 0);
        DrawEdge(context, rect, sunken ? C_EDGE_SUNKEN : C_EDGE_RAISED, flags);
    }
    if (!glyph)
        return;

    Graphics::CFont* font = m_manager->GetSymbolFont();
    const int width = font ? font->GetCharWidth(char16_t(glyph[0])) : kPlainGlyphSize;
    const int height = font ? font->GetHeight() : kPlainGlyphSize;
    if (state & C_DFCS_ADJUSTRECT) {
        // Leaves room for the edge around the glyph; without a font this gives 16 by 13.
        rect = CRect(0, 0, width + 6, height + 3);
        return;
    }
    int32_t x = rect.left + (rect.GetWidth() - width) / 2;
    int32_t y = rect.top + (rect.GetHeight() - height) / 2;
    // Moves the glyph one pixel right and down, so that it follows the sunken edge.
    if (state & C_DFCS_PUSHED)
        ++x, ++y;
    if (!font)
        return;
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    // The reference keeps the earlier font alive until it is put back below.
    const ref_ptr<Graphics::CFont> previous = text->GetFont();
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    context.SetBlendFunc(Graphics::Blend_SrcAlpha, Graphics::Blend_InvSrcAlpha);
    text->SetFont(font);
    text->SetColor(kBlack);
    text->DrawText(float(x), float(y), glyph, 0, 0, Graphics::TextLayout_Center, 0);
    // Flushed before the font and the blending are reset, so the glyph is still drawn with both in
    // place.
    context.FlushSprites();
    text->SetFont(previous.get_raw());
    context.DisableFeature(Graphics::Switch_AlphaBlend);
}

void CStdControlsDrawing::DrawCheckMark(CDrawContext& context, CRect& rect, int32_t state)
{
    // The low five bits of the state choose the set; any value but the radio one gets the check
    // box glyphs.
    const char* const* glyphs = (state & 0x1F) == C_DFCS_BUTTONRADIO ? kRadioGlyphs : kCheckGlyphs;
    Graphics::CFont* font = m_manager->GetSymbolFont();
    const int width = font ? font->GetCharWidth(char16_t(glyphs[0][0])) : kPlainMarkSize;
    const int height = font ? font->GetHeight() : kPlainMarkSize;
    if (state & C_DFCS_ADJUSTRECT) {
        rect = CRect(0, 0, width, height);
        return;
    }
    const int32_t x = rect.left + (rect.GetWidth() - width) / 2;
    const int32_t y = rect.top + (rect.GetHeight() - height) / 2;
    if (!font) {
        // Without glyphs: a sunken box, white unless inactive, and a filled
        // square for the check.
        const CRect box(x, y, x + width, y + height);
        // With the 13-pixel fallback the white area is 9 by 9 and the check a 5 by 5 square. Radio
        // buttons get the same square box here.
        if (!(state & C_DFCS_INACTIVE))
            FillQuad(context, x + 2, y + 2, width - 4, height - 4, kWhite);
        DrawEdge(context, box, C_EDGE_SUNKEN, C_BF_RECT);
        if (state & C_DFCS_CHECKED)
            FillQuad(context, x + 4, y + 4, width - 8, height - 8, kBlack);
        context.FlushSprites();
        return;
    }
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    const ref_ptr<Graphics::CFont> previous = text->GetFont();
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    context.SetBlendFunc(Graphics::Blend_SrcAlpha, Graphics::Blend_InvSrcAlpha);
    text->SetFont(font);
    const uint32_t colors[6] = {kWhite, kShadowGrey, kWhite, kBlack, kFaceGrey, kBlack};
    // The mark is stacked from six glyphs at the same position, each in its own colour, so later
    // layers cover earlier ones. All are placed by the width of the first glyph, which keeps them
    // aligned.
    for (int layer = 0; layer < 6; ++layer) {
        if (layer == 0 && (state & C_DFCS_INACTIVE))
            continue;
        if (layer == 5 && !(state & C_DFCS_CHECKED))
            continue;
        text->SetColor(colors[layer]);
        text->DrawText(float(x), float(y), glyphs[layer], float(width), 0, Graphics::TextLayout_Center, 0);
        context.FlushSprites();
    }
    context.DisableFeature(Graphics::Switch_AlphaBlend);
    text->SetFont(previous.get_raw());
}

} // namespace Engine::Controls
