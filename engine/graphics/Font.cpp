#include "engine/graphics/Font.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteRecord.h"

namespace Engine::Graphics {

CFont::CFont(CGraphics* graphics, ISpriteFile* file, const CString& spriteName, const CFontDescription& description)
    : m_graphics(graphics), m_sprFile(file)
{
    ISpriteRecord* record = file ? file->FindSpriteRecord(spriteName.c_str() ? spriteName.c_str() : "") : nullptr;
    if (!record)
        throw CException(FormatString("Can't find anim sprite '%s'", spriteName.c_str() ? spriteName.c_str() : ""));
    m_sprite = std::make_unique<CAnimSprite>(file, record);

    m_ascent = description.ascent;
    m_texturePadding = description.texturePadding;
    m_letterPadding = description.letterPadding;
    for (size_t i = 0; i < description.glyphs.size(); ++i) {
        const CFontGlyph& g = description.glyphs[i];
        SGlyph glyph;
        glyph.advance = g.horzAdvance >= 0
            ? g.horzAdvance
            : m_sprite->GetFrameWidth(int(i)) - m_letterPadding.left - m_letterPadding.right;
        glyph.frame = int32_t(i);
        glyph.offsetX = g.bitmapOffsetX;
        glyph.offsetY = g.bitmapOffsetY;
        m_glyphs[g.symbol] = glyph;
    }
    for (const CFontKernPair& pair : description.kernPairs)
        m_kerning[KernKey(pair.first, pair.second)] = pair.amount;

    CheckForValidSprite(spriteName, description);

    if (description.height >= 0)
        m_height = description.height + m_texturePadding.top + m_texturePadding.bottom;
    else
        m_height = m_sprite->GetFrameHeight(0) + m_texturePadding.top + m_texturePadding.bottom - m_letterPadding.top -
            m_letterPadding.bottom;
}

CFont::~CFont() = default;

void CFont::CheckForValidSprite(const CString& spriteName, const CFontDescription& description)
{
    const int frames = m_sprite->GetFrameCount();
    const int expected = int(description.glyphs.size());
    if (frames != expected)
        throw CException(FormatString("CFont::CheckForValidSprite(...) : Invalid number of frames (%d - found, %d - "
                                      "should be, sprite = %s)",
                                      frames, expected, spriteName.c_str() ? spriteName.c_str() : ""));
    const int width = m_sprite->GetFrameWidth(0);
    const int height = m_sprite->GetFrameHeight(0);
    bool sameWidth = true;
    for (int i = 1; i < frames; ++i) {
        if (m_sprite->GetFrameWidth(i) != width)
            sameWidth = false;
        if (description.height < 0 && m_sprite->GetFrameHeight(i) != height)
            throw CException("CFont::CheckForValidSprite(...) : Font characters must have same height");
    }
    m_fixedWidth = sameWidth ? width : -1;
}

float CFont::GetTextWidth(const char* text) const
{
    if (!text)
        return 0;
    const CWString wide = DecodeUTF8(text);
    return wide.c_str() ? GetTextWidthW(wide.c_str(), 0, -1, 1) : 0;
}

float CFont::GetTextWidthW(const char16_t* text, float tabWidth, int limit, float scale) const
{
    if (!text)
        return 0;
    float width = 0;
    bool first = true;
    char16_t previous = 0;
    for (int i = 0; text[i] && (limit < 0 || i < limit); ++i) {
        const char16_t c = text[i];
        if (c == u'\t') {
            width += tabWidth * scale;
            first = true;
            continue;
        }
        width += scale * float(GetCharWidth(c));
        if (!first)
            width += scale * float(GetKerning(previous, c)) + scale * letterSpacing;
        first = false;
        previous = c;
    }
    return width;
}

int CFont::GetCharWidth(char16_t code) const
{
    const SGlyph* glyph = FindGlyph(code);
    return glyph ? glyph->advance + m_texturePadding.left + m_texturePadding.right : 0;
}

} // namespace Engine::Graphics

namespace Engine::Graphics {

ref_ptr<CFont> CGraphics::CreateFont(ISpriteFile* file, const CFontDescription& description)
{
    return ref_ptr<CFont>(new CFont(this, file, description.sprite, description));
}

} // namespace Engine::Graphics
