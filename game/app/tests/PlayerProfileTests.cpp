// The player profile's counters, resets and record, and the game's config
// defaults, through the engine's archive and config container.
#include "game/app/GameConfigFile.h"
#include "game/app/PlayerProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Game::CGameConfigFile;
using Game::CPlayerProfile;

namespace {

// A profile with something in every field.
void Fill(CPlayerProfile& p)
{
    // Each value differs from what ExpectFresh wants, so a field that a reset forgets shows up.
    // Level, lives, sub-level and score also differ from one another, so two swapped fields in the
    // record would show too.
    p.SetName("Ann");
    p.SetLevel(2);
    p.SetSubLevel(3);
    p.SetScore(1500);
    p.SetLives(1);
    // Kind k gets k + 1: kind 0 is then non-zero as well, and kind 15 holds 16, which the load
    // test looks for.
    for (int k = 0; k < CPlayerProfile::GetBonusKindCount(); ++k)
        p.SetBonusCount(k, k + 1);
    p.SetHintShown(4, true);
    p.SetHintTime(4, 12.5);
    p.SetHintShown(31, true);
}

// Serialize works in both directions and the archive's flag picks one: true writes. The bytes are
// copied out because the buffer goes away with the memory file on return.
std::vector<uint8_t> Store(CPlayerProfile& p)
{
    Engine::CMemoryFile memory;
    Engine::CArchive archive(memory, true);
    p.Serialize(archive, CGameConfigFile::kVersion);
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetSize());
}

// The reading half of Store, with the same version. A record that is too short throws out of here.
void Load(CPlayerProfile& p, const std::vector<uint8_t>& bytes)
{
    Engine::CMemoryFile memory(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(memory, false);
    p.Serialize(archive, CGameConfigFile::kVersion);
}

// The name is left out on purpose: a reset keeps it, so it is no part of a fresh game. Lives are
// the one counter that starts above zero.
void ExpectFresh(const CPlayerProfile& p)
{
    EXPECT_EQ(p.GetLevel(), 0);
    EXPECT_EQ(p.GetSubLevel(), 0);
    EXPECT_EQ(p.GetLives(), 3);
    EXPECT_EQ(p.GetScore(), 0);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(p.GetBonusCount(k), 0) << k;
    for (int s = 0; s < 32; ++s) {
        EXPECT_FALSE(p.GetHintShown(s)) << s;
        EXPECT_EQ(p.GetHintTime(s), 0.0) << s;
    }
}

} // namespace

TEST(PlayerProfile, NewAndResetProfilesStartAFreshGame)
{
    CPlayerProfile fresh;
    ExpectFresh(fresh);
    CPlayerProfile used;
    Fill(used);
    used.ResetProgress();
    ExpectFresh(used);
    EXPECT_EQ(used.GetName(), "Ann");
}

TEST(PlayerProfile, RestartPackKeepsLevelAndHintsExceptInTheFirstPack)
{
    CPlayerProfile p;
    Fill(p);
    p.RestartPack();
    EXPECT_EQ(p.GetLevel(), 2);
    EXPECT_EQ(p.GetSubLevel(), 0);
    EXPECT_EQ(p.GetScore(), 0);
    EXPECT_EQ(p.GetLives(), 3);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(p.GetBonusCount(k), 0) << k;
    EXPECT_TRUE(p.GetHintShown(4));
    EXPECT_EQ(p.GetHintTime(4), 12.5);

    CPlayerProfile first;
    Fill(first);
    // At level 0 the restart clears the hints too, which ExpectFresh checks slot by slot.
    first.SetLevel(0);
    first.RestartPack();
    ExpectFresh(first);
}

TEST(PlayerProfile, RecordAfterTheNameIs368BytesAndHintTimesDoNotSurviveALoad)
{
    CPlayerProfile p;
    Fill(p);
    const std::vector<uint8_t> bytes = Store(p);
    // A profile with the same name and nothing else measures how many bytes the name takes, so the
    // offsets below don't depend on how the archive writes a string.
    CPlayerProfile named;
    named.SetName("Ann");
    const size_t nameBytes = Store(named).size() - CPlayerProfile::kBodySize;
    ASSERT_EQ(bytes.size(), nameBytes + 368u);
    // level, lives, sub-level, score in this order, little-endian.
    const int32_t head[4] = {2, 1, 3, 1500};
    EXPECT_EQ(std::memcmp(bytes.data() + nameBytes, head, sizeof(head)), 0);
    // 16 bytes of counters and 64 of bonus counts (16 of 4 bytes) come before the flags, one byte
    // each.
    EXPECT_EQ(bytes[nameBytes + 16 + 64 + 4], 1); // hint 4 shown
    double stored = 0;
    // The times follow the 32 flags, from byte 112 on, so slot 4 lies at 112 + 32 = 144. All 32 of
    // them end at 112 + 256 = 368, the size of the body.
    std::memcpy(&stored, bytes.data() + nameBytes + 16 + 64 + 32 + 4 * 8, 8);
    EXPECT_EQ(stored, 12.5);

    CPlayerProfile loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetName(), "Ann");
    EXPECT_EQ(loaded.GetLevel(), 2);
    EXPECT_EQ(loaded.GetSubLevel(), 3);
    EXPECT_EQ(loaded.GetLives(), 1);
    EXPECT_EQ(loaded.GetScore(), 1500);
    EXPECT_EQ(loaded.GetBonusCount(15), 16);
    EXPECT_TRUE(loaded.GetHintShown(4));
    EXPECT_TRUE(loaded.GetHintShown(31));
    EXPECT_FALSE(loaded.GetHintShown(5));
    // The record holds 12.5 for this slot, yet the loaded profile has to start at zero.
    EXPECT_EQ(loaded.GetHintTime(4), 0.0);
}

TEST(PlayerProfile, ShortRecordThrowsTheArchiveError)
{
    CPlayerProfile p;
    Fill(p);
    std::vector<uint8_t> bytes = Store(p);
    // The missing byte belongs to the last hint time, a value that a load does not keep; the load
    // must fail all the same.
    bytes.resize(bytes.size() - 1);
    CPlayerProfile loaded;
    EXPECT_THROW(Load(loaded, bytes), Engine::CException);
}

TEST(PlayerProfile, CountersTheScreensMove)
{
    CPlayerProfile p;
    EXPECT_TRUE(p.HasNoProgress());
    p.AdvanceSubLevel();
    p.AdvanceSubLevel();
    EXPECT_EQ(p.GetSubLevel(), 2);
    EXPECT_FALSE(p.HasNoProgress());
    p.RetreatSubLevel();
    EXPECT_EQ(p.GetSubLevel(), 1);
    p.AdvanceLevel();
    EXPECT_EQ(p.GetLevel(), 1);
    EXPECT_EQ(p.GetSubLevel(), 0);
    p.LoseLife();
    p.LoseLife();
    p.IncLives();
    EXPECT_EQ(p.GetLives(), 2);
    p.SetScore(40);
    p.ResetIfAtStart(); // level 1: nothing
    EXPECT_EQ(p.GetScore(), 40);
    // Only the level goes back and the score of 40 stays; at level 0 the next ResetIfAtStart then
    // clears everything.
    p.ResetLevelProgress();
    EXPECT_EQ(p.GetLevel(), 0);
    EXPECT_EQ(p.GetScore(), 40);
    p.ResetIfAtStart();
    ExpectFresh(p);

    p.SetBonusCount(5, 0);
    p.IncBonusCount(5);
    p.IncBonusCount(5);
    EXPECT_EQ(p.GetBonusCount(5), 2);
    // Kinds and slots outside the record change nothing.
    p.IncBonusCount(16);
    p.SetHintShown(-1, true);
    p.SetHintTime(32, 1.0);
    EXPECT_EQ(p.GetBonusCount(16), 0);
    EXPECT_FALSE(p.GetHintShown(-1));
}

TEST(GameConfig, DefaultsAndTheEngineContainer)
{
    CGameConfigFile config;
    EXPECT_EQ(config.GetFileID(), 0xFDFDFDFDu);
    EXPECT_EQ(config.GetVersion(), 0x11000u);
    EXPECT_EQ(config.GetGroup0Volume(), 0.5f);
    // The floats are compared exactly, so the suffix matters: 0.4 as a double is another number.
    EXPECT_EQ(config.GetGroup1Volume(), 0.4f);
}
