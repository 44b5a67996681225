/*
 * Turns the locale XML into CLocale objects and answers text and font lookups from the active one.
 * Load parses the document and hands its root to LoadFromXML, which reads the locales with their
 * strings and fonts, then picks the active one, then logs strings that some locales lack. Lookups
 * go through m_pActive, which points at an object owned by m_locales, so a locale has to be active
 * before FindString or FindFont is called; HasString merely answers false.
 */
#include "engine/core/LocaleManager.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

namespace Engine {

namespace {

// A present attribute must be a whole integer; a missing one takes the default.
int32_t ReadOptionalInt(const CXMLElement& element, const char* name, int32_t fallback)
{
    int index = element.GetAttrList().Find(0, name);
    return index < 0 ? fallback : element.GetAttrList().GetAt(index).GetIntValue();
}

// The prefix and a side make up each attribute name: "texture_padding" reads
// "texture_padding_left", "texture_padding_top" and so on.
CFontPadding ReadPadding(const CXMLElement& element, const char* prefix)
{
    CString base(prefix);
    CFontPadding padding;
    padding.left = element.GetIntAttr((base + "_left").c_str());
    padding.top = element.GetIntAttr((base + "_top").c_str());
    padding.right = element.GetIntAttr((base + "_right").c_str());
    padding.bottom = element.GetIntAttr((base + "_bottom").c_str());
    return padding;
}

CFontGlyph ReadGlyph(const CXMLElement& element)
{
    const CXMLAttrList& attrs = element.GetAttrList();
    attrs.FindSafe(0, "symbol"); // required
    CFontGlyph glyph;
    glyph.symbol = attrs.GetWideSymbol().c_str()[0];
    glyph.bitmapOffsetX = ReadOptionalInt(element, "bitmap_offset_x", 0);
    glyph.bitmapOffsetY = ReadOptionalInt(element, "bitmap_offset_y", 0);
    glyph.horzAdvance = ReadOptionalInt(element, "horz_advance", -1);
    return glyph;
}

// False for a pair with an empty character, which is skipped.
bool ReadKernPair(const CXMLElement& element, CFontKernPair& pair)
{
    const CXMLAttrList& attrs = element.GetAttrList();
    CWString first = attrs.GetWideValueSafe("first");
    CWString second = attrs.GetWideValueSafe("second");
    if (first.GetLength() == 0 || second.GetLength() == 0)
        return false;
    pair.first = first.GetAt(0);
    pair.second = second.GetAt(0);
    // Read only for a pair that is kept: the amount of a skipped pair is not looked at.
    pair.amount = element.GetIntAttr("amount");
    return true;
}

CFontDescription ReadFont(const CXMLElement& element)
{
    CFontDescription font;
    for (const CXMLElement* c = element.FindChild(nullptr, "char"); c; c = element.FindChild(c, "char"))
        font.glyphs.push_back(ReadGlyph(*c));
    font.ascent = element.GetIntAttr("ascent");
    font.height = ReadOptionalInt(element, "height", -1);
    font.sprite = element.GetAttrValueSafe("sprite");
    font.texturePadding = ReadPadding(element, "texture_padding");
    font.letterPadding = ReadPadding(element, "letter_padding");
    for (const CXMLElement* k = element.FindChild(nullptr, "kern_pair"); k; k = element.FindChild(k, "kern_pair")) {
        CFontKernPair pair;
        if (ReadKernPair(*k, pair))
            font.kernPairs.push_back(pair);
    }
    return font;
}

} // namespace

void CLocaleManager::Load(const CString& path)
{
    CFile file;
    if (!file.Open(path))
        throw CException(
            FormatString("Engine::CLocaleManager::Load(...) : FAILED : Can't open '%s' for reading", path.c_str()));
    CXMLFile xml;
    // A damaged document is logged by the parser and ends here as a missing root.
    (void)xml.Load(file);
    LoadFromXML(xml.GetRoot());
}

// Pointers and references handed out by the lookups end here, as the locales that hold the entries
// are destroyed.
void CLocaleManager::Unload()
{
    m_pActive = nullptr;
    m_locales.clear();
}

void CLocaleManager::LoadFromXML(const CXMLElement* root)
{
    if (!root)
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Locale XML root element is invalid");
    // A second load adds its locales after those already read.
    CString active = root->GetAttrValue("active");
    for (const CXMLElement* e = root->FindChild(nullptr, "locale"); e; e = root->FindChild(e, "locale"))
        ReadLocale(*e);
    // Without an "active" lang the front of the list is chosen, which after a second load is still
    // the locale read first of all. A lang that matches nothing throws from SetActiveLocale, and
    // the check for missing strings is then not reached.
    if (active.GetLength() == 0)
        m_pActive = m_locales.empty() ? nullptr : m_locales.front().get();
    else
        SetActiveLocale(active);
    WarnAboutMissingStrings();
}

void CLocaleManager::ReadLocale(const CXMLElement& element)
{
    CString lang = element.GetAttrValue("lang");
    if (lang.GetLength() == 0)
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined");
    // Built aside and appended only once complete: if a string or font throws, this half-read
    // locale is freed and does not show up in the list.
    auto locale = std::make_unique<CLocale>(lang);
    if (const CXMLElement* strings = element.FindChild(nullptr, "strings"))
        ReadStrings(*locale, *strings);
    if (const CXMLElement* fonts = element.FindChild(nullptr, "fonts"))
        ReadFonts(*locale, *fonts);
    m_locales.push_back(std::move(locale));
}

void CLocaleManager::ReadStrings(CLocale& locale, const CXMLElement& strings)
{
    for (const CXMLElement* s = strings.FindChild(nullptr, "string"); s; s = strings.FindChild(s, "string")) {
        const CString& id = s->GetAttrValue("id");
        if (id.GetLength() == 0)
            throw CException(
                FormatString("Engine::CLocaleManager::Load(...) : FAILED : Attribute 'id' is undefined for '%s' locale",
                             locale.GetLang().c_str()));
        // An id must be new within its own locale only; each locale has its own map, so others may
        // repeat it.
        if (!locale.AddString(id, DecodeUTF8(s->GetText())))
            throw CException(FormatString("Engine::CLocaleManager::Load(...) : FAILED : Duplicate string has been "
                                          "found for '%s' locale, id = '%s'",
                                          locale.GetLang().c_str(), id.c_str()));
    }
}

void CLocaleManager::ReadFonts(CLocale& locale, const CXMLElement& fonts)
{
    // ReadFont runs before AddFont looks at the id, so a font dropped as a repeat is still parsed
    // in full, and an exception from it still ends the load.
    for (const CXMLElement* f = fonts.FindChild(nullptr, "font"); f; f = fonts.FindChild(f, "font"))
        locale.AddFont(f->GetAttrValue("id"), ReadFont(*f));
}

void CLocaleManager::WarnAboutMissingStrings() const
{
    if (m_locales.size() < 2)
        return;
    // The first locale is the reference: if it has ids A and B and the second has A and C, the log
    // reports B as missing from the second and says nothing about C. The whole list is compared,
    // so a second load repeats the earlier warnings.
    const CLocale& reference = *m_locales.front();
    for (size_t i = 1; i < m_locales.size(); ++i) {
        const CLocale& locale = *m_locales[i];
        for (const auto& entry : reference.GetStrings())
            if (!locale.HasString(entry.first))
                CLog::GetInstance().WriteLine(
                    "Engine::CLocaleManager::Load(...) : WARNING : String '%s' not found in '%s' locale",
                    entry.first.c_str(), locale.GetLang().c_str());
    }
}

void CLocaleManager::SetActiveLocale(const CString& lang)
{
    for (const auto& locale : m_locales) {
        if (locale->GetLang() == lang) {
            // This points at the CLocale itself, not at the vector's slot, so it stays valid when
            // a later load makes the vector grow. Of two locales with the same lang, the one read
            // first wins.
            m_pActive = locale.get();
            return;
        }
    }
    // Nothing has been changed at this point: the previous active locale, if there was one, stays
    // in use.
    throw CException(
        FormatString("CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '%s' locale", lang.c_str()));
}

// The caller passes its own name so that the message shows which lookup was made without an active
// locale.
const CLocale& CLocaleManager::GetActiveSafe(const char* method) const
{
    if (!m_pActive)
        throw CException(FormatString("Engine::CLocaleManager::%s(...) : FAILED : No active locale", method));
    return *m_pActive;
}

bool CLocaleManager::HasString(const CString& id) const
{
    return id.GetLength() != 0 && m_pActive && m_pActive->HasString(id);
}

const CWString& CLocaleManager::FindString(const CString& id) const
{
    // The text lives in the active locale's map. Further loads add new locales and leave this
    // one's entries alone, so the returned reference holds until Unload, even after another locale
    // is made active.
    const CWString* text = GetActiveSafe("FindString").FindString(id);
    if (!text)
        throw CException(
            FormatString("Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for '%s'", id.c_str()));
    return *text;
}

const CFontDescription& CLocaleManager::FindFont(const CString& id) const
{
    const CFontDescription* font = GetActiveSafe("FindFont").FindFont(id);
    if (!font)
        throw CException(
            FormatString("Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font '%s'", id.c_str()));
    return *font;
}

} // namespace Engine
