/*
 * Range-checked changes to a player's bonus and hint arrays, the resets between games, and one
 * archive routine that both saves and loads. The resets differ in what they spare, and the archive
 * routine fixes the order of the stored bytes.
 */
#include "game/app/PlayerProfile.h"

#include "engine/core/Archive.h"

namespace Game {

void CPlayerProfile::SetBonusCount(int kind, int count)
{
    if (ValidKind(kind))
        m_bonuses[kind] = count;
}

void CPlayerProfile::IncBonusCount(int kind)
{
    if (ValidKind(kind))
        ++m_bonuses[kind];
}

void CPlayerProfile::SetHintShown(int slot, bool shown)
{
    if (ValidSlot(slot))
        m_hintShown[slot] = shown;
}

void CPlayerProfile::SetHintTime(int slot, double time)
{
    if (ValidSlot(slot))
        m_hintTimes[slot] = time;
}

void CPlayerProfile::AdvanceLevel()
{
    m_subLevel = 0;
    ++m_level;
}

void CPlayerProfile::ResetIfAtStart()
{
    if (HasNoProgress())
        ResetProgress();
}

void CPlayerProfile::ResetLevelProgress()
{
    m_level = 0;
    m_subLevel = 0;
}

void CPlayerProfile::ResetProgress()
{
    m_score = 0;
    m_level = 0;
    m_subLevel = 0;
    m_lives = 3;
    for (int32_t& count : m_bonuses)
        count = 0;
    for (int i = 0; i < kHintSlots; ++i) {
        m_hintShown[i] = false;
        m_hintTimes[i] = 0.0;
    }
}

void CPlayerProfile::RestartPack()
{
    if (m_level == 0) {
        ResetProgress();
        return;
    }
    // A player at level 2, sub-level 3 goes back to level 2, sub-level 0, because m_level and the
    // hint arrays are left alone from here on.
    m_lives = 3;
    for (int32_t& count : m_bonuses)
        count = 0;
    m_subLevel = 0;
    m_score = 0;
}

void CPlayerProfile::Serialize(Engine::CArchive& archive, uint32_t version)
{
    CStdGamePlayerProfile::Serialize(archive, version);
    // This order is the stored layout and differs from the member declarations: lives come before
    // the sub-level. All four are 32 bits wide, so swapping two calls would misread older configs
    // without an error.
    archive.Serialize(m_level);
    archive.Serialize(m_lives);
    archive.Serialize(m_subLevel);
    archive.Serialize(m_score);
    for (int32_t& count : m_bonuses)
        archive.Serialize(count);
    if (archive.IsStoring()) {
        for (bool shown : m_hintShown)
            archive.WriteByteBool(shown);
        for (double time : m_hintTimes)
            archive.WriteDouble(time);
        return;
    }
    for (bool& shown : m_hintShown)
        shown = archive.ReadByte() != 0;
    // The stored hint times are skipped: hint timing starts again with every run.
    for (double& time : m_hintTimes) {
        // The value is dropped but the read must stay: 32 times of 8 bytes have to be consumed so
        // that the archive stands behind this body.
        archive.ReadDouble();
        time = 0.0;
    }
}

} // namespace Game
