// One element of a parsed XML document: its tag name, its attributes, its
// children in document order and its character data.
//
// The text is every piece of character data met while this element was the
// innermost open one, concatenated untrimmed, so the white space and line
// breaks around child elements are part of it. A tree is built once by
// CXMLFile, lives in the document's storage and is then only read; element
// pointers stay valid while the document keeps the tree. An element made on
// its own holds attributes only.
#pragma once

#include "engine/core/String.h"
#include "engine/core/XMLAttrList.h"

#include <utility>

namespace Engine {

class CXMLElement
{
public:
    explicit CXMLElement(const CString& name) : m_name(name) {}
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    const CString& GetName() const { return m_name; }
    const CString& GetText() const { return m_text; }

    int GetChildCount() const { return m_childCount; }
    // Slots allocated for children: 8, then doubling.
    int GetChildCapacity() const { return m_childCapacity; }
    // No range check: i must be below GetChildCount.
    CXMLElement* GetChild(int i) const { return m_children[i]; }

    // The first child named name, searching after the child 'after' when it
    // is one of ours, else from the first child; null when none.
    CXMLElement* FindChild(const CXMLElement* after, const char* name) const;
    // From the first child; a miss throws
    // "CXMLElement : FindChildSafe(...) : FAILED : Can't find child '...'".
    CXMLElement* FindChildSafe(const char* name) const;

    const CXMLAttrList& GetAttrList() const { return m_attrs; }
    int GetAttrCount() const { return m_attrs.GetCount(); }
    const CString& GetAttrNameAt(int i) const { return m_attrs.GetAt(i).GetName(); }
    const CString& GetAttrValueAt(int i) const { return m_attrs.GetAt(i).GetValue(); }
    // The first value with that name, or the shared empty string.
    const CString& GetAttrValue(const char* name) const { return m_attrs.GetValue(name); }
    const CString& GetAttrValueSafe(const char* name) const;

    // Search from index start; false when missing or not a whole number.
    [[nodiscard]] bool TryGetIntAttr(const char* name, int& out, int start = 0) const;
    [[nodiscard]] bool TryGetFloatAttr(const char* name, float& out, int start = 0) const;
    // Throw when the attribute is missing or its value is not a number.
    int GetIntAttr(const char* name, int start = 0) const;
    float GetFloatAttr(const char* name, int start = 0) const;
    double GetDoubleAttr(const char* name, int start = 0) const;

    void AddAttr(const CString& name, const CString& value) { m_attrs.Add(name, value); }
    void AddAttr(const CString& name, CString&& value) { m_attrs.Add(name, std::move(value)); }

private:
    friend class CXMLTreeBuilder;

    CXMLElement() = default;

    CXMLElement** m_children = nullptr; // in the document's storage
    int m_childCount = 0;
    int m_childCapacity = 0;
    CXMLAttrList m_attrs;
    CString m_name;
    CString m_text;
};

} // namespace Engine
