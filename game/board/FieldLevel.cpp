// What the level screen asks of the board: the end of a sub-level, the
// clock, the flames of burning cells and the amulet's flight.
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

namespace Game {

// The relic goal is a running total over the sub-levels, and a sub-level may also ask for every
// cell to be cleared.
bool CGameField::IsSubLevelWon() const
{
    if (m_subLevel && m_subLevel->GetNeedClear() && !AreAllCellsCleared())
        return false;
    // With nothing placed yet, a goal of 0 would equal 0 collected relics and count as a win at
    // once.
    if (m_relicsPlaced == 0)
        return false;
    // LoadFromMap copies the relics placed so far into m_relicsCarried: with 3 carried and 2 asked
    // for here, the collected count must be 5.
    const int goal = (m_subLevel ? m_subLevel->GetRelics() : 0) + m_relicsCarried;
    return goal == m_collectedRelics;
}

bool CGameField::IsAnyRelicFlying() const
{
    return false;
}

bool CGameField::IsAnyBonusActive() const
{
    for (const auto& bonus : m_bonusPanel)
        if (bonus->IsFlying() || bonus->IsInUse())
            return true;
    return false;
}

bool CGameField::IsAnyToolActive() const
{
    for (const auto& tool : m_toolPanel)
        if (tool->IsFlying() || tool->IsBusy())
            return true;
    return false;
}

bool CGameField::IsLevelIdle() const
{
    return !IsHintOpen() && !IsAnyStoneMoving() && !IsAnyRelicFlying() && !IsAnyBonusActive() && !IsAnyToolActive() &&
        m_fallingColumns.empty() && !m_swapping;
}

bool CGameField::IsClockHeld() const
{
    return IsAnyRelicFlying() || IsHintOpen();
}

// Can be called again and again: a burning cell that already holds a flame is skipped, so each
// gets one emitter.
void CGameField::StartFireEffects(double time, double /*dt*/)
{
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            // A reference into m_fireEffects, so the assignment below fills the cell's slot.
            // Without an effects object the slot stays empty.
            auto& flame = m_fireEffects[size_t(Index(col, row))];
            if (!overlay || !overlay->HasFire() || flame)
                continue;
            if (m_effects)
                flame = m_effects->CreateEmitter("fire", float(time));
            if (flame)
                flame->SetPosition(GetCellCenter(col, row));
        }
    }
}

void CGameField::StopFireEffects(bool emitting)
{
    for (auto& flame : m_fireEffects) {
        if (!flame)
            continue;
        // Must come before the reset, which gives up the board's hold on the emitter. The emptied
        // slot lets StartFireEffects make a new flame if the cell still burns.
        flame->SetEmitting(emitting);
        flame.Reset();
    }
}

// All four curves hang on one new time object, which must exist first. Position and scale take the
// same pair of times, so they run together.
void CGameField::StartAmuletFlight(double time, double dt)
{
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    m_amuletTime = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, time);
    m_amuletTime->SetTime(time, dt);
    m_amuletProgress = new Curve(m_amuletTime, 0.0, 2.0, 0.0f, 1.0f, 1.0, 1.0);
    m_amuletX = new Curve(m_amuletTime, 2.0, 7.0, m_amuletStart.x, m_amuletEnd.x, 1.0, 1.0);
    m_amuletY = new Curve(m_amuletTime, 2.0, 7.0, m_amuletStart.y, m_amuletEnd.y, 1.0, 1.0);
    m_amuletScale = new Curve(m_amuletTime, 2.0, 7.0, 1.0f, 2.0f, 1.0, 1.0);
}

bool CGameField::IsAmuletFlightDone() const
{
    // False before the flight has started, as there is no time object yet.
    return m_amuletTime && m_amuletTime->AreChildrenFinished();
}

float CGameField::GetAmuletProgress() const
{
    return m_amuletProgress ? m_amuletProgress->GetValue() : 0.0f;
}

CVector2 CGameField::GetAmuletPosition() const
{
    // StartAmuletFlight creates both position curves together, so testing the x curve covers y as
    // well.
    if (!m_amuletX)
        return m_amuletStart;
    return {m_amuletX->GetValue(), m_amuletY->GetValue()};
}

float CGameField::GetAmuletScale() const
{
    // 1 is also the scale curve's first value, so the size does not jump when the flight begins.
    return m_amuletScale ? m_amuletScale->GetValue() : 1.0f;
}

void CGameField::CommitHintStates()
{
    for (CHintState& hint : m_hints)
        hint.Commit();
    m_restarts = 0;
}

} // namespace Game
