// All user-visible text and the bitmap-font descriptions, read from the
// locale file ("Locale.xml"): a list of locales and the active one, which
// answers every lookup by id.
//
// Layout of the file: a root of any name with an optional "active" lang;
// "locale" children with "lang", each reading its first "strings" child
// ("string" elements with "id" and UTF-8 text) and its first "fonts" child
// ("font" elements with "char" and "kern_pair" children).
#pragma once

#include "engine/core/FontDescription.h"
#include "engine/core/Locale.h"
#include "engine/core/String.h"

#include <memory>
#include <vector>

namespace Engine {

class CAbstractFile;
class CXMLElement;

class CLocaleManager
{
public:
    CLocaleManager() = default;
    ~CLocaleManager() { Unload(); }
    CLocaleManager(const CLocaleManager&) = delete;
    CLocaleManager& operator=(const CLocaleManager&) = delete;

    // Opens the path through the file manager (data pack first) and reads it.
    // Structural errors throw CException; locales read before the error stay.
    void Load(const CString& path);
    // Reads a parsed document's root (null: the root-invalid error).
    void LoadFromXML(const CXMLElement* root);
    void Unload();

    // Throws "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '..'
    // locale" when no locale has that lang.
    void SetActiveLocale(const CString& lang);
    // Null when there is none (no locale loaded).
    const CLocale* GetActiveLocale() const { return m_pActive; }
    int GetLocaleCount() const { return static_cast<int>(m_locales.size()); }
    const CLocale* GetLocale(int i) const { return m_locales[i].get(); }

    // False for an empty id or when nothing is active.
    bool HasString(const CString& id) const;
    // The active locale's entries; a miss throws, and so does a lookup
    // without an active locale.
    const CWString& FindString(const CString& id) const;
    const CFontDescription& FindFont(const CString& id) const;

private:
    void ReadLocale(const CXMLElement& element);
    void ReadStrings(CLocale& locale, const CXMLElement& strings);
    void ReadFonts(CLocale& locale, const CXMLElement& fonts);
    void WarnAboutMissingStrings() const;
    const CLocale& GetActiveSafe(const char* method) const;

    std::vector<std::unique_ptr<CLocale>> m_locales;
    const CLocale* m_pActive = nullptr;
};

} // namespace Engine
