// The attributes of one XML element, in the order of its start tag.
#pragma once

#include "engine/core/String.h"
#include "engine/core/XMLAttr.h"

namespace Engine {

class CXMLAttrList
{
public:
    CXMLAttrList() = default;
    CXMLAttrList(const CXMLAttrList& other);
    CXMLAttrList& operator=(const CXMLAttrList& other);
    ~CXMLAttrList();

    void Add(const CString& name, const CString& value);
    void Add(const CString& name, CString&& value);

    int GetCount() const { return m_count; }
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
    CWString GetWideSymbol() const;
    CWString GetWideValueSafe(const char* name) const;

private:
    friend class CXMLTreeBuilder;

    // Room for one more, on the heap: lists of a parsed document live in
    // its storage instead and are never grown or destroyed.
    CXMLAttr* Grow();

    CXMLAttr* m_attrs = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

} // namespace Engine
