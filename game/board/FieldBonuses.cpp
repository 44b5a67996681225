// Bonuses: placed on the board or into the panel, kept in the profile.
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

#include <climits>

namespace Game {

// Kinds count from 0 but sprite names from 1, so kind 0 is "bonus1" and kind 2 is "bonus3".
CAnimSprite* CGameField::GetBonusSprite(int kind) const
{
    return m_figureSprites ? m_figureSprites->GetSprite(Engine::FormatString("bonus%d", kind + 1).c_str()) : nullptr;
}

Engine::Geometry::CFloatRect CGameField::GetBonusSlot(int kind) const
{
    if (!m_resources)
        return {};
    return m_resources->GetGameObjectRect("top_menu", Engine::FormatString("bonus%d", kind + 1).c_str());
}

// The size is that of a board cell, not of the sprite, and the corner follows the item, so the
// result is right during a flight too.
Engine::Geometry::CFloatRect CGameField::ItemRect(const CCollectedBonus& bonus) const
{
    const CFieldItem* item = bonus.GetItem();
    return {item->GetX(), item->GetY(), item->GetX() + m_cellSize.x, item->GetY() + m_cellSize.y};
}

// Without a bonus area layer the whole board qualifies. A missing overlay does not rule a cell
// out, but a missing item does, because AddBonus turns the existing item into the bonus.
bool CGameField::IsBonusCell(int col, int row) const
{
    if (m_bonusAreaLayer && !m_bonusAreaLayer->IsCellNamed(col, row, "bonus_area"))
        return false;
    const CFieldStaticItem* overlay = GetOverlay(col, row);
    if (overlay && (overlay->IsHole() || overlay->HasStoneBlock()))
        return false;
    const CFieldItem* item = GetItem(col, row);
    return item && !item->HasEarth() && !item->IsBonus() && !item->IsRelic() && !item->IsGlass();
}

bool CGameField::AddBonus(int kind, bool intoPanel, Engine::ref_ptr<CFieldItem>* result)
{
    // A level may start with as many bonuses as an int counts: the count
    // stays there.
    if (kind >= 0 && kind < int(m_bonusCounts.size()) && m_bonusCounts[size_t(kind)].first < INT_MAX)
        ++m_bonusCounts[size_t(kind)].first;
    Engine::ref_ptr<CFieldItem> item;
    if (intoPanel) {
        // This item is put in no board cell, so the caller must take it through result to keep it
        // alive.
        item = new CFieldItem(this, 0);
    } else {
        // Random cells first, as the game has it; a board where they keep
        // missing gets a uniform pick among the eligible cells, and a board
        // without one gets no bonus instead of a search without end.
        Engine::CRandom& random = Engine::CRandom::GetInstance();
        // The size checks keep an empty board from asking for a random number between 0 and -1.
        for (int tries = 0; tries < kBonusPlacementTries && !item && m_cols > 0 && m_rows > 0; ++tries) {
            const int col = random.Range(0, m_cols - 1);
            const int row = random.Range(0, m_rows - 1);
            if (IsBonusCell(col, row))
                item = GetItem(col, row);
        }
        if (!item) {
            std::vector<CFieldItem*> eligible;
            for (int row = 0; row < m_rows; ++row)
                for (int col = 0; col < m_cols; ++col)
                    if (IsBonusCell(col, row))
                        eligible.push_back(GetItem(col, row));
            if (eligible.empty()) {
                Engine::CLog::GetInstance().WriteLine("CGameField::AddBonus : no cell for a bonus of kind %d", kind);
                return false;
            }
            // The upper bound is inclusive: five eligible cells give an index from 0 to 4.
            item = eligible[size_t(random.Range(0, int(eligible.size()) - 1))];
        }
    }
    // On the board this changes the chosen item in place, so the cell keeps the same object with a
    // new kind and sprite.
    item->SetBonus(kind);
    item->SetLocked(false);
    item->SetSprite(GetBonusSprite(kind));
    if (result)
        *result = item;
    return true;
}

// The index is the kind and the value the number wanted: {2, 0, 1} puts two bonuses of kind 0 and
// then one of kind 2 into the panel. Placement into the panel cannot fail, so the result of
// AddBonus is not checked.
void CGameField::SetupBonuses(const std::vector<int>& counts)
{
    for (int kind = 0; kind < int(counts.size()); ++kind) {
        for (int i = 0; i < counts[size_t(kind)]; ++i) {
            Engine::ref_ptr<CFieldItem> item;
            AddBonus(kind, true, &item);
            Engine::ref_ptr<CCollectedBonus> bonus(new CCollectedBonus(this, item, *m_settings, GetBonusSlot(kind)));
            bonus->PlaceInSlot();
            m_bonusPanel.push_back(bonus);
        }
    }
}

// Counts what the panel holds now, bonuses still in flight included. Kinds with none left are
// written as 0, which replaces an older count in the profile.
void CGameField::SaveBonusesToProfile()
{
    if (!m_host)
        return;
    std::vector<int> counts(kBonusKinds, 0);
    for (const auto& bonus : m_bonusPanel)
        if (bonus->GetKind() >= 0 && bonus->GetKind() < kBonusKinds)
            ++counts[size_t(bonus->GetKind())];
    for (int kind = 0; kind < kBonusKinds; ++kind)
        m_host->SetProfileBonusCount(kind, counts[size_t(kind)]);
}

void CGameField::RemoveFromPanel(CCollectedBonus* bonus)
{
    for (auto it = m_bonusPanel.begin(); it != m_bonusPanel.end(); ++it) {
        if (it->get_raw() != bonus)
            continue;
        // The kind is read before the erase, which may release the last reference. The second
        // number of the pair counts bonuses that left the panel, the first those added.
        const int kind = bonus->GetKind();
        if (kind >= 0 && kind < int(m_bonusCounts.size()))
            ++m_bonusCounts[size_t(kind)].second;
        // Erasing invalidates the iterator, so the loop must end here.
        m_bonusPanel.erase(it);
        return;
    }
}

void CGameField::EndBonusUse(CCollectedBonus* bonus)
{
    // The panel may hold the last reference, and the pointer is still compared after the removal.
    const Engine::ref_ptr<CCollectedBonus> keep(bonus);
    RemoveFromPanel(bonus);
    if (m_selectedBonus.get_raw() == bonus)
        m_selectedBonus.Reset();
}

void CGameField::AddLifeToProfile()
{
    if (m_host)
        m_host->AddProfileLife();
}

} // namespace Game
