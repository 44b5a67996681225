// The player's progress kept in the config file after the player's name:
// level pack, sub-level, lives, score, the board's bonus counters and the
// hint slots. Levels and sub-levels count from 0 here and from 1 in file
// names and on screen.
#pragma once

#include "engine/core/StdGamePlayerProfile.h"

#include <cstdint>

namespace Game {

class CPlayerProfile : public Engine::CStdGamePlayerProfile
{
public:
    static constexpr int kBonusKinds = 16;
    static constexpr int kHintSlots = 32;
    // Bytes written after the name: four counters, the bonus counters, the
    // shown flags and the hint times.
    static constexpr int kBodySize = 4 * 4 + kBonusKinds * 4 + kHintSlots + kHintSlots * 8;

    CPlayerProfile() { ResetProgress(); }

    int GetLevel() const { return m_level; }
    void SetLevel(int level) { m_level = level; }
    int GetSubLevel() const { return m_subLevel; }
    void SetSubLevel(int subLevel) { m_subLevel = subLevel; }
    int GetLives() const { return m_lives; }
    void SetLives(int lives) { m_lives = lives; }
    int GetScore() const { return m_score; }
    void SetScore(int score) { m_score = score; }

    static int GetBonusKindCount() { return kBonusKinds; }
    // Kinds and slots outside their range are ignored (read as 0 / false).
    int GetBonusCount(int kind) const { return ValidKind(kind) ? m_bonuses[kind] : 0; }
    void SetBonusCount(int kind, int count);
    void IncBonusCount(int kind);
    void IncLives() { ++m_lives; }
    void LoseLife() { --m_lives; }

    bool GetHintShown(int slot) const { return ValidSlot(slot) && m_hintShown[slot]; }
    void SetHintShown(int slot, bool shown);
    double GetHintTime(int slot) const { return ValidSlot(slot) ? m_hintTimes[slot] : 0.0; }
    void SetHintTime(int slot, double time);

    // The counters the screens move.
    void AdvanceSubLevel() { ++m_subLevel; }
    void RetreatSubLevel() { --m_subLevel; }
    // Sub-level 0 of the next level pack.
    void AdvanceLevel();
    // A full reset, only while at the very start (level 0, sub-level 0).
    void ResetIfAtStart();
    // Level and sub-level back to 0; the rest stays.
    void ResetLevelProgress();
    bool HasNoProgress() const { return m_level == 0 && m_subLevel == 0; }

    // Everything back to a new player's values.
    void ResetProgress();
    // After a lost game: the pack starts again with full lives; level and
    // hints stay. In the first pack this is the full reset.
    void RestartPack();

    // The name, then the body; hint times are not kept over a load.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;

private:
    static bool ValidKind(int kind) { return kind >= 0 && kind < kBonusKinds; }
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kHintSlots; }

    int32_t m_level = 0;
    int32_t m_subLevel = 0;
    int32_t m_lives = 3;
    int32_t m_score = 0;
    int32_t m_bonuses[kBonusKinds] = {};
    bool m_hintShown[kHintSlots] = {};
    double m_hintTimes[kHintSlots] = {};
};

} // namespace Game
