// The game's tuning values by name, from "xml/game.xml": a value written
// with a full stop is a float, any other an integer. Lookups throw
// "Can't find setting '<name>'" for a name not in the asked kind's map.
#pragma once

#include "engine/core/String.h"

#include <map>
#include <string>

namespace Engine {
class CXMLElement;
}

namespace Game {

class CGameSettings
{
public:
    int GetIntSetting(const char* name) const;
    float GetFloatSetting(const char* name) const;

    // Opens the path through the file manager and loads the root's first
    // child; throws the file manager's or XML reader's exception, and one
    // naming the file when the root has no child element.
    void Load(const Engine::CString& path);
    // The same over a document in memory (path only names it in errors).
    void LoadFromMemory(const void* data, size_t size, const Engine::CString& path);
    // Each attribute of the element is one setting; a name already stored
    // keeps its first value.
    void LoadFromElement(const Engine::CXMLElement& element);

    // Setters used by tests and tools; they do not replace a stored value.
    void AddInt(const std::string& name, int value) { m_ints.emplace(name, value); }
    void AddFloat(const std::string& name, float value) { m_floats.emplace(name, value); }
    size_t GetIntCount() const { return m_ints.size(); }
    size_t GetFloatCount() const { return m_floats.size(); }

private:
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, int, std::less<>> m_ints;
};

} // namespace Game
