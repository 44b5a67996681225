/*
 * Turns the level XML into level records. LoadLevels opens and parses the file, ReadLevels walks
 * the root's children, ReadLevelDesc fills one level and ReadSubLevelDesc one sub-level. Records
 * are built in locals and appended only once complete, so after an exception the list still holds
 * the levels read before the bad one.
 */
#include "game/board/LevelDesc.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Game {

namespace {

// Optional numbers: missing or empty keep the default; otherwise the
// leading number of the text, also when text follows it.
void OptionalInt(const Engine::CXMLElement& element, const char* name, int& out)
{
    const Engine::CString& text = element.GetAttrValue(name);
    if (text.GetLength() == 0)
        return;
    // A long may be wider than an int, so the value is clamped before the cast: 3000000000 becomes
    // INT_MAX instead of wrapping.
    long value = std::strtol(text.c_str(), nullptr, 10);
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void OptionalFloat(const Engine::CXMLElement& element, const char* name, float& out)
{
    const Engine::CString& text = element.GetAttrValue(name);
    if (text.GetLength() == 0)
        return;
    out = static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Text without leading digits gives 0, and the caller stores that 0 as a page like any other
// number.
int PageNumber(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

} // namespace

// The bonus and figure lists are cleared before they are filled, so a desc used before does not
// keep old entries.
void ReadSubLevelDesc(CSubLevelDesc& desc, const Engine::CXMLElement& element)
{
    desc.m_music = element.GetAttrValueSafe("music");
    desc.m_relics = element.GetIntAttr("relics");
    desc.m_time = element.GetFloatAttr("time");
    desc.m_needClear = element.GetIntAttr("need_clear") > 0;
    desc.m_bonuses.clear();
    // One entry is pushed for each kind, even with no attributes present, so the index in
    // m_bonuses is the kind number. Missing values stay 0.
    for (int k = 0; k < kBonusKindCount; ++k) {
        CBonusDesc bonus;
        OptionalInt(element, Engine::FormatString("bonus%d_start", k).c_str(), bonus.start);
        OptionalInt(element, Engine::FormatString("bonus%d_max_count", k).c_str(), bonus.max_count);
        OptionalFloat(element, Engine::FormatString("bonus%d_prob", k).c_str(), bonus.prob);
        desc.m_bonuses.push_back(bonus);
    }
    desc.m_figures.clear();
    // Figures are numbered from 1 without gaps: with fig1, fig2 and fig4 the loop stops at the
    // missing fig3 and two figures are kept, fig1 at index 0.
    for (int i = 1;; ++i) {
        const Engine::CString& name = element.GetAttrValue(Engine::FormatString("fig%d", i).c_str());
        if (name.GetLength() == 0)
            break;
        desc.m_figures.push_back(name);
    }
}

// Appends to the sub-levels and pages without clearing them, so desc should be a fresh record, as
// ReadLevels passes.
void ReadLevelDesc(CLevelDesc& desc, const Engine::CXMLElement& element)
{
    // The game adds up the relic pieces of a level's sub-levels (those
    // carried into a sub-level, and all of them): each such sum must be an
    // int, whatever counts the file gives.
    int64_t relics = 0;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const Engine::CXMLElement& child = *element.GetChild(i);
        if (child.GetName() != "sub-level")
            continue;
        CSubLevelDesc sub;
        ReadSubLevelDesc(sub, child);
        relics += sub.GetRelics();
        // Tested after each addition, so the 64-bit sum stays far from its own limit. The current
        // sub-level is not stored yet, hence the + 1 in the message: with two stored, it says "1
        // to 3".
        if (relics < INT_MIN || relics > INT_MAX)
            throw Engine::CException(
                Engine::FormatString("Game::ReadLevelDesc(...) : FAILED : the relics of sub-levels "
                                     "1 to %d add up to %lld, past what the game counts",
                                     int(desc.m_subLevels.size()) + 1, static_cast<long long>(relics)));
        desc.m_subLevels.push_back(sub);
    }
    const Engine::CXMLElement* history = element.FindChildSafe("history");
    for (int i = 0; i < history->GetChildCount(); ++i) {
        const Engine::CXMLElement& page = *history->GetChild(i);
        if (page.GetName() == "page")
            desc.m_pages.push_back(PageNumber(page.GetText().c_str()));
    }
    desc.m_toolHintPeriod = element.GetDoubleAttr("tool_hint_period");
}

void ReadLevels(std::vector<CLevelDesc>& levels, const Engine::CXMLElement& root)
{
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const Engine::CXMLElement& child = *root.GetChild(i);
        if (child.GetName() != "level")
            continue;
        CLevelDesc level;
        ReadLevelDesc(level, child);
        levels.push_back(std::move(level));
    }
}

void LoadLevels(std::vector<CLevelDesc>& levels, const Engine::CString& path)
{
    Engine::CFile file;
    file.OpenSafe(path);
    Engine::CXMLFile xml;
    xml.Parse(file);
    // A document without a root adds no levels and raises no error here.
    if (const Engine::CXMLElement* root = xml.GetRoot())
        ReadLevels(levels, *root);
}

} // namespace Game
