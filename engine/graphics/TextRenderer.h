// Lays out UTF-16 (or UTF-8) text in a box with a CFont and queues one glyph
// per character through a sorted sprite batch, or only measures the text, or
// collects the glyphs for its owner to animate.
//
// Layout flags: bits 0-2 horizontal alignment (0 left, 1 centre, 2 right,
// 4 justify, the last only with wrapping); 0x10 bottom, 0x20 or 0x30 centre
// the block vertically in the box; 0x40 word wrapping; 0x100 measure only.
// Glyph flags are sprite flags passed to every glyph.
//
// Without a font nothing is drawn or measured. Main thread only.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Vector2.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

enum ETextLayout : int
{
    TextLayout_Left = 0,
    TextLayout_Center = 1,
    TextLayout_Right = 2,
    TextLayout_Justify = 4,
    TextLayout_Bottom = 0x10,
    TextLayout_VCenter = 0x20,
    TextLayout_WordWrap = 0x40,
    TextLayout_Measure = 0x100,
};

struct SGlyphRecord
{
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float centerX = 0, centerY = 0;
    float angle = 0;
    CAnimSprite* sprite = nullptr;
    int frame = 0;
    char16_t code = 0;
    uint32_t color = 0;
    int flags = 0;
};

class CTextRenderer
{
public:
    // Glyphs go into the renderer's own sorted batch.
    CTextRenderer();
    // Glyphs go into the given batch.
    explicit CTextRenderer(CSpriteBatch* batch);
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    void SetFont(CFont* font);
    ref_ptr<CFont> GetFont() const { return m_font; }
    void SetColor(uint32_t color) { m_color = color; }
    uint32_t GetColor() const { return m_color; }
    int GetFontHeight() const { return m_font ? m_font->GetHeight() : 0; }
    float GetLineHeight() const { return m_lineHeight; }
    void SetTabWidth(float width) { m_tabWidth = width; }
    void SetLetterSpacing(float spacing) { m_letterSpacing = spacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    void SetSnapToPixels(bool snap) { m_snapToPixels = snap; }
    CSpriteBatch* GetBatch() const { return m_batch; }

    // Collect mode: glyphs are appended to the glyph list instead of drawn.
    void SetCollect(bool collect) { m_collect = collect; }
    std::vector<SGlyphRecord>& GetGlyphList() { return m_glyphList; }

    void DrawTextW(float x, float y, const char16_t* text, float boxWidth, float boxHeight, float scaleX, float scaleY,
                   int layout, int glyphFlags);
    void DrawTextW(float x, float y, const char16_t* text) { DrawTextW(x, y, text, 0, 0, 1, 1, 0, 0); }
    void DrawText(float x, float y, const char* text, float boxWidth, float boxHeight, float scaleX, float scaleY,
                  int layout, int glyphFlags);
    void DrawText(float x, float y, const char* text) { DrawText(x, y, text, 0, 0, 1, 1, 0, 0); }
    void DrawText(float x, float y, const char* text, float boxWidth, float boxHeight, int layout, int glyphFlags)
    {
        DrawText(x, y, text, boxWidth, boxHeight, 1, 1, layout, glyphFlags);
    }
    void DrawTextCentered(float x, float y, float boxWidth, const char* text)
    {
        DrawText(x, y, text, boxWidth, 0, 1, 1, TextLayout_Center, 0);
    }
    void DrawTextInRect(const Geometry::CFloatRect& rect, const char* text, int layout, int glyphFlags)
    {
        DrawText(rect.left, rect.top, text, rect.right - rect.left, rect.bottom - rect.top, 1, 1, layout, glyphFlags);
    }
    // Width and height the text takes at (0, 0) in a box of that width.
    Geometry::CVector2 GetTextExtent(const char* text, float boxWidth, int layout, bool flag);
    // Draws (or measures, or collects) count characters from the pen at
    // (x, y); the total advance.
    float DrawLine(float x, float y, const char16_t* chars, int count, float scaleX, float scaleY, int layout,
                   int glyphFlags);

private:
    struct SWord
    {
        const char16_t* chars = nullptr;
        int count = 0;
        float width = 0, gap = 0, offset = 0;
        bool lineBreak = false; // a break item, not a word
        bool hard = false;
    };

    void DrawPlain(const char16_t* text, float boxWidth, float boxHeight, float scaleX, float scaleY, int layout,
                   int glyphFlags);
    void DrawWrapped(const char16_t* text, float boxWidth, float boxHeight, float scaleX, float scaleY, int layout,
                     int glyphFlags);
    void AlignVertically(float y, float boxHeight, float scaleY, int layout, int lines);
    float LineAdvance(float scaleY) const;
    float SpaceAdvance() const;

    std::vector<SGlyphRecord> m_glyphList;
    bool m_collect = false;
    ref_ptr<CFont> m_font;
    float m_tabWidth = 16.0f;
    uint32_t m_color = 0xFFFFFFFFu;
    float m_letterSpacing = 0;
    float m_lineSpacing = 0;
    float m_cursorX = 0, m_cursorY = 0, m_originX = 0;
    float m_lineHeight = 0;
    CSpriteBatch m_ownBatch{true};
    CSpriteBatch* m_batch;
    bool m_snapToPixels = true;
    Geometry::CVector2 m_extent;
    std::vector<SWord> m_items; // scratch of the wrapping layout
};

} // namespace Engine::Graphics
