#include "engine/core/XMLElement.h"

#include "engine/core/Exception.h"

#include <utility>

namespace Engine {

CXMLElement::~CXMLElement()
{
    std::vector<std::unique_ptr<CXMLElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CXMLElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->m_children)
            pending.push_back(std::move(child));
        element->m_children.clear();
    }
}

CXMLElement* CXMLElement::FindChild(const CXMLElement* after, const char* name) const
{
    size_t start = 0;
    if (after) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i].get() == after) {
                start = i + 1;
                break;
            }
        }
    }
    for (size_t i = start; i < m_children.size(); ++i)
        if (m_children[i]->m_name == name)
            return m_children[i].get();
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

CXMLElement* CXMLElement::AddChild(std::unique_ptr<CXMLElement> child)
{
    // The children array starts at 8 slots and doubles.
    if (m_children.size() == m_children.capacity())
        m_children.reserve(m_children.empty() ? 8 : m_children.capacity() * 2);
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

} // namespace Engine
