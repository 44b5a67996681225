#include "game/board/GameSettings.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Game {

using Engine::CException;
using Engine::FormatString;

int CGameSettings::GetIntSetting(const char* name) const
{
    auto it = m_ints.find(name);
    if (it == m_ints.end())
        throw CException(FormatString("Can't find setting '%s'", name));
    return it->second;
}

float CGameSettings::GetFloatSetting(const char* name) const
{
    auto it = m_floats.find(name);
    if (it == m_floats.end())
        throw CException(FormatString("Can't find setting '%s'", name));
    return it->second;
}

namespace {

// Leading blanks and a sign, then digits up to the first other character;
// no digits give 0. Out-of-range values saturate instead of overflowing.
int LeadingInt(const char* text)
{
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void CGameSettings::LoadFromElement(const Engine::CXMLElement& element)
{
    for (int i = 0; i < element.GetAttrCount(); ++i) {
        const char* name = element.GetAttrNameAt(i).c_str();
        const char* value = element.GetAttrValueAt(i).c_str();
        // A name lives in one map only, so a later value of another kind
        // does not add a second entry either.
        if (m_floats.count(name) || m_ints.count(name))
            continue;
        if (std::strchr(value, '.'))
            m_floats.emplace(name, static_cast<float>(std::strtod(value, nullptr)));
        else
            m_ints.emplace(name, LeadingInt(value));
    }
}

namespace {

const Engine::CXMLElement& FirstChild(const Engine::CXMLFile& xml, const Engine::CString& path)
{
    const Engine::CXMLElement* root = xml.GetRoot();
    if (!root || root->GetChildCount() == 0)
        throw CException(FormatString("CGameSettings::Load : FAILED : '%s' has no settings element", path.c_str()));
    return *root->GetChild(0);
}

} // namespace

void CGameSettings::LoadFromMemory(const void* data, size_t size, const Engine::CString& path)
{
    Engine::CXMLFile xml;
    xml.ParseFromMemory(data, size);
    LoadFromElement(FirstChild(xml, path));
}

void CGameSettings::Load(const Engine::CString& path)
{
    Engine::CFile file;
    file.OpenSafe(path);
    Engine::CXMLFile xml;
    xml.Parse(file);
    LoadFromElement(FirstChild(xml, path));
}

} // namespace Game
