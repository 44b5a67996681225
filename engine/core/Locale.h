// One language of the locale file: its strings (UTF-16) and its font
// descriptions, each by id. Ids are ordered by the engine's string order.
#pragma once

#include "engine/core/FontDescription.h"
#include "engine/core/String.h"

#include <map>
#include <utility>

namespace Engine {

class CLocale
{
public:
    explicit CLocale(const CString& lang) : m_lang(lang) {}

    const CString& GetLang() const { return m_lang; }

    bool HasString(const CString& id) const { return m_strings.count(id) != 0; }
    // Null when the id is unknown.
    const CWString* FindString(const CString& id) const
    {
        auto it = m_strings.find(id);
        return it == m_strings.end() ? nullptr : &it->second;
    }
    // False (and nothing stored) when the id is present already.
    bool AddString(const CString& id, const CWString& text) { return m_strings.emplace(id, text).second; }
    const std::map<CString, CWString>& GetStrings() const { return m_strings; }

    // Null when the id is unknown.
    const CFontDescription* FindFont(const CString& id) const
    {
        auto it = m_fonts.find(id);
        return it == m_fonts.end() ? nullptr : &it->second;
    }
    // The first font stored under an id stays: a later one is dropped.
    void AddFont(const CString& id, CFontDescription font) { m_fonts.emplace(id, std::move(font)); }
    const std::map<CString, CFontDescription>& GetFonts() const { return m_fonts; }

private:
    CString m_lang;
    std::map<CString, CWString> m_strings;
    std::map<CString, CFontDescription> m_fonts;
};

} // namespace Engine
