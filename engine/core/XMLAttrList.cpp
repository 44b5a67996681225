/*
 * Stores attributes in one raw memory block where only the first m_count slots hold constructed
 * objects. Adding builds an object in the slot Grow returns and then raises the count. Lookups
 * scan in insertion order, so the first of several equal names wins.
 */
#include "engine/core/XMLAttrList.h"

#include "engine/core/Exception.h"

#include <new>
#include <utility>

namespace Engine {

CXMLAttrList::CXMLAttrList(const CXMLAttrList& other)
{
    for (int i = 0; i < other.m_count; ++i) {
        new (Grow()) CXMLAttr(other.m_attrs[i]);
        ++m_count;
    }
}

CXMLAttrList& CXMLAttrList::operator=(const CXMLAttrList& other)
{
    if (this != &other) {
        // Copying first means that an exception leaves this list unchanged. After the swap, the
        // old elements are released by the temporary's destructor.
        CXMLAttrList copy(other);
        std::swap(m_attrs, copy.m_attrs);
        std::swap(m_count, copy.m_count);
        std::swap(m_capacity, copy.m_capacity);
    }
    return *this;
}

CXMLAttrList::~CXMLAttrList()
{
    for (int i = 0; i < m_count; ++i)
        m_attrs[i].~CXMLAttr();
    ::operator delete(m_attrs);
}

void CXMLAttrList::Add(const CString& name, const CString& value)
{
    new (Grow()) CXMLAttr(name, value);
    ++m_count;
}

void CXMLAttrList::Add(const CString& name, CString&& value)
{
    new (Grow()) CXMLAttr(name, std::move(value));
    ++m_count;
}

// Returns the first unused slot without counting it. Capacity goes 4, 8, 16 and so on; growing
// moves the elements, so earlier pointers and references into the list become invalid.
CXMLAttr* CXMLAttrList::Grow()
{
    if (m_count == m_capacity) {
        const int capacity = m_capacity == 0 ? 4 : m_capacity * 2;
        auto* attrs = static_cast<CXMLAttr*>(::operator new(sizeof(CXMLAttr) * size_t(capacity)));
        for (int i = 0; i < m_count; ++i) {
            new (attrs + i) CXMLAttr(std::move(m_attrs[i]));
            m_attrs[i].~CXMLAttr();
        }
        ::operator delete(m_attrs);
        m_attrs = attrs;
        m_capacity = capacity;
    }
    return m_attrs + m_count;
}

int CXMLAttrList::Find(int start, const char* name) const
{
    // A negative start is treated as 0, and one past the end finds nothing.
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i)
        if (m_attrs[i].GetName() == name)
            return i;
    return -1;
}

int CXMLAttrList::FindSafe(int start, const char* name) const
{
    int index = Find(start, name);
    if (index < 0)
        throw CException(FormatString("CXMLAttrList : FAILED : Can't find attribute '%s'", name ? name : ""));
    return index;
}

const CString& CXMLAttrList::GetValue(const char* name) const
{
    int index = Find(0, name);
    // A missing attribute and one with an empty value look the same to the caller.
    return index < 0 ? CString::GetEmptyString() : m_attrs[index].GetValue();
}

// The index is not checked, so it must come from a successful lookup or lie below the count.
CWString CXMLAttrList::GetWideValueAt(int i) const
{
    return DecodeUTF8(m_attrs[i].GetValue());
}

CWString CXMLAttrList::GetWideValueSafe(const char* name) const
{
    return GetWideValueAt(FindSafe(0, name));
}

CWString CXMLAttrList::GetWideSymbol() const
{
    return DecodeUTF8(GetValue("symbol"));
}

} // namespace Engine
