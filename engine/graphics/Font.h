// A bitmap font: its characters are the frames of one sprite of a sprite
// file, laid out by the metrics of a locale's font description. Made by
// CGraphics::CreateFont; drawn and measured through CTextRenderer.
#pragma once

#include "engine/core/FontDescription.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/AnimSprite.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Engine::Graphics {

class CGraphics;
class ISpriteFile;

class CFont : public CReferenced
{
public:
    static constexpr int kMissingGlyph = -1;

    struct SGlyph
    {
        int32_t advance = 0;
        int32_t frame = 0; // the character record's position in the description
        int32_t offsetX = 0, offsetY = 0;
    };

    // Throws CException "Can't find anim sprite '...'" for a sprite the file
    // does not have, the CheckForValidSprite failures when the sprite's
    // frames do not fit the description, and "CFont::CFont(...) : FAILED :
    // ... is out of range" when the metrics and frame sizes add up past
    // what an int holds.
    CFont(CGraphics* graphics, ISpriteFile* file, const CString& spriteName, const CFontDescription& description);
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // UTF-8; no tab width, no limit, scale 1. Null text: 0.
    float GetTextWidth(const char* text) const;
    // At most limit characters (negative: all). A tab restarts the kerning.
    float GetTextWidthW(const char16_t* text, float tabWidth, int limit, float scale) const;
    // The glyph's advance with the texture padding; 0 without a glyph.
    int GetCharWidth(char16_t code) const;

    const SGlyph* FindGlyph(char16_t code) const
    {
        auto it = m_glyphs.find(code);
        return it == m_glyphs.end() ? nullptr : &it->second;
    }
    int32_t GetKerning(char16_t first, char16_t second) const
    {
        auto it = m_kerning.find(KernKey(first, second));
        return it == m_kerning.end() ? 0 : it->second;
    }

    CGraphics* GetGraphics() const { return m_graphics; }
    int32_t GetFixedWidth() const { return m_fixedWidth; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetAscent() const { return m_ascent; }
    const CFontPadding& GetTexturePadding() const { return m_texturePadding; }
    const CFontPadding& GetLetterPadding() const { return m_letterPadding; }
    CAnimSprite& GetSprite() { return *m_sprite; }
    const CAnimSprite& GetSprite() const { return *m_sprite; }
    int GetGlyphCount() const { return int(m_glyphs.size()); }

    float letterSpacing = 0; // added between glyphs
    float lineGap = 0; // added between lines

private:
    static uint32_t KernKey(char16_t first, char16_t second) { return uint32_t(first) << 16 | second; }
    void CheckForValidSprite(const CString& spriteName, const CFontDescription& description);
    // Throws CException when a sum the renderer makes of the glyph's
    // metrics and the paddings does not fit an int (index kMissingGlyph: a
    // character the font lacks).
    void CheckGlyphSums(const SGlyph& glyph, const CString& spriteName, int index) const;

    CGraphics* m_graphics;
    int32_t m_fixedWidth = -1;
    int32_t m_height = 0;
    std::map<char16_t, SGlyph> m_glyphs;
    int32_t m_ascent = 0;
    CFontPadding m_texturePadding;
    CFontPadding m_letterPadding;
    std::map<uint32_t, int32_t> m_kerning;
    ref_ptr<ISpriteFile> m_sprFile; // declared before the instance: it outlives it
    std::unique_ptr<CAnimSprite> m_sprite;
};

} // namespace Engine::Graphics
