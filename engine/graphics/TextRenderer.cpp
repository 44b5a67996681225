/*
 * Turns a text into placed glyphs: DrawText decodes UTF-8 and hands on to DrawTextW, which sets
 * the pen and picks the plain or the wrapping layout. Both count lines first, because vertical
 * alignment needs the block's height, then place them horizontally and pass the characters to
 * DrawLine, whole lines or single words. DrawLine measures, collects or queues the glyphs, so
 * measuring takes the same path as drawing. Pen and word list are members rewritten during layout,
 * so calls on one renderer must not overlap.
 */
#include "engine/graphics/TextRenderer.h"

#include "engine/core/String.h"

#include <algorithm>
#include <cmath>

namespace Engine::Graphics {

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

CTextRenderer::CTextRenderer() : m_batch(&m_ownBatch) {}

CTextRenderer::CTextRenderer(CSpriteBatch* batch) : m_batch(batch ? batch : &m_ownBatch) {}

CTextRenderer::~CTextRenderer()
{
    // A batch passed to the constructor is flushed here too, so it must outlive this renderer.
    m_batch->Flush();
}

void CTextRenderer::SetFont(CFont* font)
{
    m_font = font;
    if (font)
        m_lineHeight = float(font->GetHeight());
}

void CTextRenderer::DrawText(float x, float y, const char* text, float boxWidth, float boxHeight, float scaleX,
                             float scaleY, int layout, int glyphFlags)
{
    if (!text || !*text)
        return;
    const CWString wide = DecodeUTF8(text);
    DrawTextW(x, y, wide.GetChars(), boxWidth, boxHeight, scaleX, scaleY, layout, glyphFlags);
}

Geometry::CVector2 CTextRenderer::GetTextExtent(const char* text, float boxWidth, int layout, bool flag)
{
    m_extent = Geometry::CVector2(0, 0);
    const int flags = (layout & ~(TextLayout_Bottom | TextLayout_VCenter | TextLayout_Measure)) | TextLayout_Measure |
        (flag ? 0x200 : 0);
    DrawText(0, 0, text, boxWidth, 0, 1, 1, flags, 0);
    return m_extent;
}

void CTextRenderer::DrawTextW(float x, float y, const char16_t* text, float boxWidth, float boxHeight, float scaleX,
                              float scaleY, int layout, int glyphFlags)
{
    if (!text || !*text || !m_font)
        return;
    m_originX = m_cursorX = x;
    m_cursorY = y;
    if (layout & TextLayout_WordWrap)
        DrawWrapped(text, boxWidth, boxHeight, scaleX, scaleY, layout, glyphFlags);
    else
        DrawPlain(text, boxWidth, boxHeight, scaleX, scaleY, layout, glyphFlags);
    if (!(layout & TextLayout_Measure) && !m_collect)
        m_batch->Flush();
}

float CTextRenderer::LineAdvance(float scaleY) const
{
    return scaleY * (m_font->lineGap + m_lineHeight + m_lineSpacing);
}

void CTextRenderer::AlignVertically(float y, float boxHeight, float scaleY, int layout, int lines)
{
    if (!(layout & 0x30))
        return;
    // The block has one gap fewer than it has lines. With scale 1, two lines of height 20, a gap
    // of 4 and a box of 100, free is 100 - 44 = 56: bottom adds 56 to y, centring 28. Text taller
    // than the box makes free negative and starts above y.
    const float free =
        boxHeight - scaleY * ((m_font->lineGap + m_lineSpacing) * float(lines - 1) + float(lines) * m_lineHeight);
    m_cursorY = (layout & 0x30) == TextLayout_Bottom ? y + free : y + std::floor(free / 2);
}

void CTextRenderer::DrawPlain(const char16_t* text, float boxWidth, float boxHeight, float scaleX, float scaleY,
                              int layout, int glyphFlags)
{
    int lines = 1;
    for (const char16_t* p = text; *p; ++p)
        lines += *p == u'\n';
    AlignVertically(m_cursorY, boxHeight, scaleY, layout, lines);

    const char16_t* line = text;
    for (;;) {
        const char16_t* end = line;
        while (*end && *end != u'\n')
            ++end;
        const int count = int(end - line);
        if (count > 0) {
            // GetTextWidthW is not given the renderer's letter spacing, so it is added to the
            // font's for this one call. It must be taken back before DrawLine, which adds
            // m_letterSpacing itself and would count it twice.
            const float saved = m_font->letterSpacing;
            m_font->letterSpacing += m_letterSpacing;
            const float width = m_font->GetTextWidthW(line, m_tabWidth, count, scaleX);
            m_font->letterSpacing = saved;
            float lineX = m_originX;
            if ((layout & 3) == TextLayout_Center) {
                const float shift = (boxWidth - width) / 2;
                lineX += m_snapToPixels ? std::floor(shift) : shift;
            } else if ((layout & 3) == TextLayout_Right) {
                lineX += boxWidth - width;
            }
            DrawLine(lineX, m_cursorY, line, count, scaleX, scaleY, layout, glyphFlags);
        }
        if (!*end)
            break;
        m_cursorY += LineAdvance(scaleY);
        m_cursorX = m_originX;
        line = end + 1;
    }
}

float CTextRenderer::SpaceAdvance() const
{
    return float(m_font->GetCharWidth(u' ')) + m_font->letterSpacing + m_letterSpacing;
}

void CTextRenderer::DrawWrapped(const char16_t* text, float boxWidth, float boxHeight, float scaleX, float scaleY,
                                int layout, int glyphFlags)
{
    // Cut into (white space run, word) pairs and place them line by line.
    m_items.clear();
    int lines = 1;
    float pen = m_originX;
    const char16_t* p = text;
    while (*p) {
        float run = 0;
        bool hard = false;
        while (*p && IsSpace(*p)) {
            // The run ends right after one break, so two line feeds make two break items and keep
            // the blank line between them, while CR LF counts as one.
            if (*p == u'\n' || *p == u'\r') {
                hard = true;
                if (*p == u'\r' && p[1] == u'\n')
                    ++p;
                ++p;
                break;
            }
            run += *p == u'\t' ? scaleX * m_tabWidth : scaleX * SpaceAdvance();
            ++p;
        }
        SWord word;
        // The word points into the caller's text and is not copied, so the items hold good only
        // until this call returns.
        word.chars = p;
        char16_t previous = 0;
        while (*p && !IsSpace(*p)) {
            word.width += scaleX *
                (float(m_font->GetCharWidth(*p)) + float(m_font->GetKerning(previous, *p)) + m_font->letterSpacing +
                 m_letterSpacing);
            previous = *p++;
        }
        word.count = int(p - word.chars);

        // White space before a hard break is dropped; white space after it is read on the next
        // pass as the new line's indent.
        if (hard) {
            SWord lineBreak;
            lineBreak.lineBreak = lineBreak.hard = true;
            m_items.push_back(lineBreak);
            ++lines;
            pen = m_originX;
            word.gap = 0;
        } else if (pen == m_originX) {
            // At the start of a line the word keeps its indent and is placed even when it is wider
            // than the box, since another break would gain no room.
            word.gap = run;
        } else if (pen + run + word.width > m_originX + boxWidth) {
            // With the pen 60 into a box of 100 and a gap of 5, a word of 35 ends at exactly 100
            // and stays, while one of 36 wraps and loses its gap.
            SWord lineBreak;
            lineBreak.lineBreak = true;
            m_items.push_back(lineBreak);
            ++lines;
            pen = m_originX;
            word.gap = 0;
        } else {
            word.gap = run;
        }
        // Empty words (trailing white space, white space after a line feed)
        // draw nothing; placing them would only add phantom lines and
        // justification gaps.
        if (word.count == 0)
            continue;
        word.offset = pen + word.gap - m_originX;
        pen += word.gap + word.width;
        m_items.push_back(word);
    }

    AlignVertically(m_cursorY, boxHeight, scaleY, layout, lines);

    const int align = layout & 7;
    const bool justify = (layout & TextLayout_Justify) != 0;
    float lineX = m_originX;
    bool lineStart = true;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].lineBreak) {
            m_cursorY += LineAdvance(scaleY);
            lineStart = true;
            continue;
        }
        if (lineStart) {
            lineStart = false;
            size_t end = i;
            float widths = 0;
            while (end < m_items.size() && !m_items[end].lineBreak)
                widths += m_items[end++].width;
            const size_t words = end - i;
            // Only a line ended by wrapping is stretched; the last one and those before a hard
            // break keep their natural gaps.
            const bool softEnd = end < m_items.size() && !m_items[end].hard;
            // The line's extent: every word with the gap in front of it.
            const float width = justify ? widths : m_items[end - 1].offset + m_items[end - 1].width;
            if (justify && words >= 2 && softEnd) {
                // Words of 20, 30 and 20 in a box of 100 leave 30 for two gaps, 15 each, so they
                // start at 0, 35 and 80. The running sum stays unrounded, so flooring errors do
                // not pile up along the line.
                const float gap = (boxWidth - widths) / float(words - 1);
                float value = m_items[i].offset;
                for (size_t k = i + 1; k < end; ++k) {
                    value += m_items[k - 1].width + gap;
                    m_items[k].offset = m_snapToPixels ? std::floor(value) : value;
                }
            }
            if (align == TextLayout_Center) {
                const float shift = (boxWidth - width) / 2;
                lineX = m_originX + (m_snapToPixels ? std::floor(shift) : shift);
            } else if (align == TextLayout_Right) {
                lineX = m_originX + boxWidth - width;
            } else {
                lineX = m_originX;
            }
        }
        const SWord& word = m_items[i];
        DrawLine(lineX + word.offset, m_cursorY, word.chars, word.count, scaleX, scaleY, layout, glyphFlags);
    }
}

float CTextRenderer::DrawLine(float x, float y, const char16_t* chars, int count, float scaleX, float scaleY,
                              int layout, int glyphFlags)
{
    if (!m_font || !chars)
        return 0;
    CFont& font = *m_font;
    const CFontPadding& tp = font.GetTexturePadding();
    const CFontPadding& lp = font.GetLetterPadding();
    const float fullHeight = float(font.GetHeight() + tp.top + tp.bottom);
    const float start = x;
    bool first = true;
    char16_t previous = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        if (c == u'\t') {
            // Scaled as the measurement scales it, so aligned lines with
            // tabs land where they were measured.
            x += scaleX * m_tabWidth;
            first = true;
            continue;
        }
        // Kerning and spacing go in front of a glyph, not behind it, so none is added at the start
        // of a run or after a tab.
        if (!first)
            x += scaleX * (float(font.GetKerning(previous, c)) + font.letterSpacing + m_letterSpacing);
        first = false;
        previous = c;
        static const CFont::SGlyph missing;
        const CFont::SGlyph* found = font.FindGlyph(c);
        const CFont::SGlyph& glyph = found ? *found : missing;
        const float advance = found ? float(glyph.advance + tp.left + tp.right) : 0.0f;
        // With x = 100, scale 2, left texture padding 1, glyph offset 3 and left letter padding 2,
        // the image starts at 100 + 2 * (1 + 3 - 2) = 104.
        const float gx = x + scaleX * float(tp.left + glyph.offsetX - lp.left);
        const float gy = y + scaleY * float(tp.top + glyph.offsetY - lp.top);
        if (layout & TextLayout_Measure) {
            m_extent.x = std::max(m_extent.x, x + scaleX * advance);
            m_extent.y = std::max(m_extent.y, y + scaleY * fullHeight);
        } else if (m_collect) {
            SGlyphRecord record;
            record.x = gx, record.y = gy;
            record.scaleX = scaleX, record.scaleY = scaleY;
            record.centerX = x + scaleX * advance / 2;
            record.centerY = y + scaleY * fullHeight / 2;
            record.sprite = &font.GetSprite();
            // Records of one font share its single sprite, so the frame has to be kept with the
            // glyph.
            record.frame = glyph.frame;
            record.code = c;
            record.color = m_color;
            record.flags = glyphFlags;
            m_glyphList.push_back(record);
        } else {
            font.GetSprite().SetFrame(glyph.frame);
            m_batch->Draw(font.GetSprite(), gx, gy, m_color, scaleX, scaleY, glyphFlags);
        }
        x += scaleX * advance;
    }
    return x - start;
}

} // namespace Engine::Graphics
