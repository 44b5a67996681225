#include "engine/core/XMLAttrList.h"

#include "engine/core/Exception.h"

namespace Engine {

int CXMLAttrList::Find(int start, const char* name) const
{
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
    return index < 0 ? CString::GetEmptyString() : m_attrs[index].GetValue();
}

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
