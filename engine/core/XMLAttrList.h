// The attributes of one XML element, in the order of its start tag.
#pragma once

#include "engine/core/String.h"
#include "engine/core/XMLAttr.h"

#include <utility>
#include <vector>

namespace Engine {

class CXMLAttrList
{
public:
    void Add(const CString& name, const CString& value) { m_attrs.emplace_back(name, value); }
    void Add(const CString& name, CString&& value) { m_attrs.emplace_back(name, std::move(value)); }
    void Reserve(int count) { m_attrs.reserve(static_cast<size_t>(count)); }

    int GetCount() const { return static_cast<int>(m_attrs.size()); }
    // No range check: i must be below GetCount.
    const CXMLAttr& GetAt(int i) const { return m_attrs[i]; }

    // Index of the first attribute at or after start with that name, or -1.
    int Find(int start, const char* name) const;
    // As Find; a miss throws "CXMLAttrList : FAILED : Can't find attribute '...'".
    int FindSafe(int start, const char* name) const;
    // The value of the first attribute with that name, or the shared empty
    // string.
    const CString& GetValue(const char* name) const;

    // Values decoded to UTF-16: of the attribute at an index; of the first
    // attribute with a name (missing throws as FindSafe); and of "symbol"
    // (missing gives an empty string), which the font loader reads.
    CWString GetWideValueAt(int i) const;
    CWString GetWideValueSafe(const char* name) const;
    CWString GetWideSymbol() const;

private:
    std::vector<CXMLAttr> m_attrs;
};

} // namespace Engine
