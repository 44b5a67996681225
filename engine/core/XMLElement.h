// One element of a parsed XML document: its tag name, its attributes, its
// children in document order and its character data.
//
// The text is every piece of character data met while this element was the
// innermost open one, concatenated untrimmed, so the white space and line
// breaks around child elements are part of it. A tree is built once by
// CXMLFile and then only read; child pointers stay valid while the tree lives.
#pragma once

#include "engine/core/String.h"
#include "engine/core/XMLAttrList.h"

#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class CXMLElement
{
public:
    explicit CXMLElement(const CString& name) : m_name(name) {}
    // Tears the subtree down without recursion: a deeply nested document
    // must not exhaust the stack.
    ~CXMLElement();
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    const CString& GetName() const { return m_name; }
    const CString& GetText() const { return m_text; }

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Slots allocated for children: 8, then doubling.
    int GetChildCapacity() const { return static_cast<int>(m_children.capacity()); }
    // No range check: i must be below GetChildCount.
    CXMLElement* GetChild(int i) const { return m_children[i].get(); }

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

    // Building, used by the parser.
    CXMLElement* AddChild(std::unique_ptr<CXMLElement> child);
    void ReserveAttrs(int count) { m_attrs.Reserve(count); }
    void AddAttr(const CString& name, const CString& value) { m_attrs.Add(name, value); }
    void AddAttr(const CString& name, CString&& value) { m_attrs.Add(name, std::move(value)); }
    void AppendText(const char* text, int length) { m_text.Append(text, length); }
    void SetText(CString text) { m_text = std::move(text); }

private:
    std::vector<std::unique_ptr<CXMLElement>> m_children;
    CXMLAttrList m_attrs;
    CString m_name;
    CString m_text;
};

} // namespace Engine
