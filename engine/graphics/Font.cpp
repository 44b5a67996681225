/*
 * Builds a font from the frames of one sprite and a description of its glyphs, and measures text
 * with it. The constructor ties glyph i of the description to frame i, fills the glyph and kerning
 * tables, and throws a CException when the sprite is not found, the frames do not fit or a metric
 * sum leaves the range of an int. The measuring methods then work from these tables: GetTextWidth
 * decodes UTF-8 and passes on to GetTextWidthW, which adds up GetCharWidth, kerning and letter
 * spacing.
 */
#include "engine/graphics/Font.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteRecord.h"

#include <cstdint>
#include <initializer_list>

namespace Engine::Graphics {

namespace {

// Must stay negative and differ from CFont::kMissingGlyph, since MetricSum picks the wording of
// its error by these values.
constexpr int kNoGlyph = -2;

// The metrics come from a locale file and the sizes of a sprite file's
// frames: any number each. Their sums, which the font and the text
// renderer work with, must be numbers an int holds. glyph: the character's
// place in the description, CFont::kMissingGlyph, or kNoGlyph for a sum of
// the font's own.
int32_t MetricSum(std::initializer_list<int64_t> terms, const CString& spriteName, const char* what,
                  int glyph = kNoGlyph)
{
    // A handful of 32-bit terms cannot overflow 64 bits, so the range test below sees the true
    // sum. Callers widen a padding before negating it, because the negative of INT32_MIN does not
    // fit an int.
    int64_t sum = 0;
    for (int64_t term : terms)
        sum += term;
    if (sum >= INT32_MIN && sum <= INT32_MAX)
        return int32_t(sum);
    const CString whose = glyph >= 0    ? FormatString(" of character %d", glyph)
        : glyph == CFont::kMissingGlyph ? CString(" of a missing character")
                                        : CString("");
    throw CException(FormatString("CFont::CFont(...) : FAILED : font of sprite '%s' : %s%s is out of range",
                                  spriteName.c_str() ? spriteName.c_str() : "", what, whose.c_str()));
}

} // namespace

CFont::CFont(CGraphics* graphics, ISpriteFile* file, const CString& spriteName, const CFontDescription& description)
    : m_graphics(graphics), m_sprFile(file)
{
    ISpriteRecord* record = file ? file->FindSpriteRecord(spriteName.c_str() ? spriteName.c_str() : "") : nullptr;
    if (!record)
        throw CException(FormatString("Can't find anim sprite '%s'", spriteName.c_str() ? spriteName.c_str() : ""));
    m_sprite = std::make_unique<CAnimSprite>(file, record);

    // The paddings have to be set before the loop: the derived advance and CheckGlyphSums both
    // read them.
    m_ascent = description.ascent;
    m_texturePadding = description.texturePadding;
    m_letterPadding = description.letterPadding;
    for (size_t i = 0; i < description.glyphs.size(); ++i) {
        const CFontGlyph& g = description.glyphs[i];
        SGlyph glyph;
        // A negative advance means it is derived from the frame: a frame 20 wide with letter
        // padding 2 and 3 gives 15. Zero is a real advance and is taken as it stands.
        glyph.advance = g.horzAdvance >= 0 ? g.horzAdvance
                                           : MetricSum({m_sprite->GetFrameWidth(int(i)), -int64_t(m_letterPadding.left),
                                                        -int64_t(m_letterPadding.right)},
                                                       spriteName, "the advance", int(i));
        glyph.frame = int32_t(i);
        glyph.offsetX = g.bitmapOffsetX;
        glyph.offsetY = g.bitmapOffsetY;
        CheckGlyphSums(glyph, spriteName, int(i));
        // If a symbol is listed twice, the later entry replaces the earlier one.
        m_glyphs[g.symbol] = glyph;
    }
    CheckGlyphSums(SGlyph(), spriteName, kMissingGlyph); // drawn as a glyph of offset 0
    for (const CFontKernPair& pair : description.kernPairs)
        m_kerning[KernKey(pair.first, pair.second)] = pair.amount;

    // Has to come before the height below, which reads frame 0 alone: without a described height
    // this check makes sure that the other frames are as high.
    CheckForValidSprite(spriteName, description);

    const int64_t texture = int64_t(m_texturePadding.top) + m_texturePadding.bottom;
    // With a described height of 26 and texture padding 1 and 1 the result is 28. Derived from a
    // frame 30 high with letter padding 2 and 2, it is 30 + 2 - 4 = 28 as well.
    if (description.height >= 0)
        m_height = MetricSum({description.height, texture}, spriteName, "the height");
    else
        m_height = MetricSum(
            {m_sprite->GetFrameHeight(0), texture, -int64_t(m_letterPadding.top), -int64_t(m_letterPadding.bottom)},
            spriteName, "the height");
    // The renderer's line: the height with the texture padding once more.
    MetricSum({m_height, texture}, spriteName, "the drawn height");
}

// The sums are thrown away; the calls are here for the exception MetricSum raises, so that a bad
// metric stops the construction instead of surfacing while text is measured.
void CFont::CheckGlyphSums(const SGlyph& glyph, const CString& spriteName, int index) const
{
    const CFontPadding& tp = m_texturePadding;
    const CFontPadding& lp = m_letterPadding;
    MetricSum({glyph.advance, tp.left, tp.right}, spriteName, "the width", index);
    MetricSum({tp.left, glyph.offsetX, -int64_t(lp.left)}, spriteName, "the horizontal offset", index);
    MetricSum({tp.top, glyph.offsetY, -int64_t(lp.top)}, spriteName, "the vertical offset", index);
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
    // Differing widths are allowed, unlike heights that have to be derived; -1 records that there
    // is no common width.
    m_fixedWidth = sameWidth ? width : -1;
}

float CFont::GetTextWidth(const char* text) const
{
    if (!text)
        return 0;
    const CWString wide = DecodeUTF8(text);
    // With a tab width of 0 a tab adds nothing itself, yet it still breaks the kerning between its
    // neighbours.
    return wide.c_str() ? GetTextWidthW(wide.c_str(), 0, -1, 1) : 0;
}

float CFont::GetTextWidthW(const char16_t* text, float tabWidth, int limit, float scale) const
{
    if (!text)
        return 0;
    float width = 0;
    bool first = true;
    char16_t previous = 0;
    // The limit counts char16_t units, tabs included; a negative one means up to the terminating
    // zero.
    for (int i = 0; text[i] && (limit < 0 || i < limit); ++i) {
        const char16_t c = text[i];
        if (c == u'\t') {
            width += tabWidth * scale;
            // The character after a tab starts afresh, with no kerning or letter spacing before
            // it.
            first = true;
            continue;
        }
        width += scale * float(GetCharWidth(c));
        // Spacing goes between characters, not after the last. Widths 10 and 12, kerning -1,
        // letterSpacing 2 and scale 2 give 20 + 24 - 2 + 4 = 46.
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
    // A font that cannot be built leaves here as the constructor's exception, not as a null
    // pointer.
    return ref_ptr<CFont>(new CFont(this, file, description.sprite, description));
}

} // namespace Engine::Graphics
