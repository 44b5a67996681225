/*
 * Searches an element's children and attributes by name and hands attribute values on as strings
 * or numbers. The throwing getters take their index from FindSafe and the Try versions test the
 * one from Find, so a miss never reaches the unchecked GetAt.
 */
#include "engine/core/XMLElement.h"

#include "engine/core/Exception.h"

#include <utility>

namespace Engine {

CXMLElement* CXMLElement::FindChild(const CXMLElement* after, const char* name) const
{
    // An 'after' that is null or not a child of this element leaves start at 0. The last child
    // gives start == m_childCount, so the second loop does not run and the result is null.
    int start = 0;
    if (after) {
        for (int i = 0; i < m_childCount; ++i) {
            if (m_children[i] == after) {
                start = i + 1;
                break;
            }
        }
    }
    for (int i = start; i < m_childCount; ++i)
        if (m_children[i]->m_name == name)
            return m_children[i];
    return nullptr;
}

CXMLElement* CXMLElement::FindChildSafe(const char* name) const
{
    CXMLElement* child = FindChild(nullptr, name);
    if (!child)
        throw CException(
            FormatString("CXMLElement : FindChildSafe(...) : FAILED : Can't find child '%s'", name ? name : ""));
    return child;
}

const CString& CXMLElement::GetAttrValueSafe(const char* name) const
{
    return m_attrs.GetAt(m_attrs.FindSafe(0, name)).GetValue();
}

bool CXMLElement::TryGetIntAttr(const char* name, int& out, int start) const
{
    int index = m_attrs.Find(start, name);
    // The index test must come first: a miss is -1, which GetAt would use unchecked. On a miss out
    // keeps its old value.
    return index >= 0 && m_attrs.GetAt(index).TryGetIntValue(out);
}

bool CXMLElement::TryGetFloatAttr(const char* name, float& out, int start) const
{
    int index = m_attrs.Find(start, name);
    return index >= 0 && m_attrs.GetAt(index).TryGetFloatValue(out);
}

int CXMLElement::GetIntAttr(const char* name, int start) const
{
    return m_attrs.GetAt(m_attrs.FindSafe(start, name)).GetIntValue();
}

float CXMLElement::GetFloatAttr(const char* name, int start) const
{
    return m_attrs.GetAt(m_attrs.FindSafe(start, name)).GetFloatValue();
}

double CXMLElement::GetDoubleAttr(const char* name, int start) const
{
    return m_attrs.GetAt(m_attrs.FindSafe(start, name)).GetDoubleValue();
}

} // namespace Engine
