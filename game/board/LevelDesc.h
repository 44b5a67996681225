// The level list of "xml/levels.xml": levels of sub-levels, each with its
// figure set, relic goal, time, music and the tuning of sixteen bonus kinds.
#pragma once

#include "engine/core/String.h"

#include <vector>

namespace Engine {
class CXMLElement;
}

namespace Game {

constexpr int kBonusKindCount = 16;

struct CBonusDesc
{
    float prob = 0.0f;
    int start = 0;
    int max_count = 0;
};

class CSubLevelDesc
{
public:
    float GetTime() const { return m_time; }
    int GetRelics() const { return m_relics; }
    bool GetNeedClear() const { return m_needClear; }
    int GetFigureCount() const { return static_cast<int>(m_figures.size()); }
    const Engine::CString& GetFigure(int i) const { return m_figures[size_t(i)]; }
    int GetBonusCount() const { return static_cast<int>(m_bonuses.size()); }
    CBonusDesc GetBonus(int k) const { return m_bonuses[size_t(k)]; }
    Engine::CString GetMusic() const { return m_music; }

    // For boards made by tests and tools.
    void SetFigures(std::vector<Engine::CString> figures) { m_figures = std::move(figures); }
    void SetBonuses(std::vector<CBonusDesc> bonuses) { m_bonuses = std::move(bonuses); }
    void SetRelics(int relics) { m_relics = relics; }
    void SetNeedClear(bool needClear) { m_needClear = needClear; }

private:
    friend void ReadSubLevelDesc(CSubLevelDesc& desc, const Engine::CXMLElement& element);

    float m_time = 0.0f;
    int m_relics = 0;
    bool m_needClear = false;
    std::vector<Engine::CString> m_figures;
    std::vector<CBonusDesc> m_bonuses;
    Engine::CString m_music;
};

class CLevelDesc
{
public:
    int GetSubLevelCount() const { return static_cast<int>(m_subLevels.size()); }
    const CSubLevelDesc& GetSubLevel(int i) const { return m_subLevels[size_t(i)]; }
    const std::vector<int>& GetPages() const { return m_pages; }
    double GetToolHintPeriod() const { return m_toolHintPeriod; }

private:
    friend void ReadLevelDesc(CLevelDesc& desc, const Engine::CXMLElement& element);

    std::vector<CSubLevelDesc> m_subLevels;
    std::vector<int> m_pages;
    double m_toolHintPeriod = 0.0;
};

// Both throw the XML service's CException for a missing or malformed
// required value, and ReadLevelDesc a CException when the relics of its
// sub-levels add up past an int; the record is then only partly filled and
// must be dropped.
void ReadLevelDesc(CLevelDesc& desc, const Engine::CXMLElement& element);
void ReadSubLevelDesc(CSubLevelDesc& desc, const Engine::CXMLElement& element);

// Every "level" child of the root in document order, appended to levels;
// a level that fails is not appended and the exception goes on.
void ReadLevels(std::vector<CLevelDesc>& levels, const Engine::CXMLElement& root);
// "xml/levels.xml" (or another path) through the file manager: a missing
// file or a parse failure throws the file or XML service's exception.
void LoadLevels(std::vector<CLevelDesc>& levels, const Engine::CString& path);

} // namespace Game
