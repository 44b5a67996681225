/*
 * Exercises the profile list through insertion, name lookup, choice of the current profile,
 * removal and a round trip through an archive. Profiles are addressed by index, and the current
 * one may be absent, which the index -1 stands for. The helpers build a named profile and flatten
 * the list to comma-separated text, so that one comparison checks both content and order.
 */
#include "engine/core/PlayerProfiles.h"

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/tests/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Engine::CException;
using Engine::CPlayerProfiles;
using Engine::CStdGamePlayerProfile;
using Engine::ref_ptr;
using EngineTest::CTestFactory;
using EngineTest::CTestProfile;

namespace {

// The new profile has no owner yet: the caller must hand it to a list or a ref_ptr.
CStdGamePlayerProfile* Named(const char* name)
{
    auto* profile = new CTestProfile;
    profile->SetName(name);
    return profile;
}

std::string Names(const CPlayerProfiles& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i)
        text += std::string(i ? "," : "") + list.GetProfile(i)->GetName().c_str();
    return text;
}

} // namespace

TEST(PlayerProfiles, InsertPositionsAndNameMatching)
{
    CTestFactory factory;
    ref_ptr<CPlayerProfiles> list = new CPlayerProfiles(factory);
    // Index -1 appends, and so does one beyond the end; other indexes insert before the entry
    // there. The list grows as bob; amy,bob; amy,bob,zed; amy,bob,cat,zed.
    list->InsertProfile(Named("bob"), -1);
    list->InsertProfile(Named("amy"), 0);
    list->InsertProfile(Named("zed"), 99);
    list->InsertProfile(Named("cat"), 2);
    // A null profile is ignored, and a listed one is neither doubled nor moved: amy stays first
    // despite the -1.
    list->InsertProfile(nullptr, 0);
    list->InsertProfile(list->GetProfile(0), -1); // already listed
    EXPECT_EQ(Names(*list), "amy,bob,cat,zed");
    EXPECT_EQ(list->GetProfile(4), nullptr);

    // Names match whole and without regard to case. The empty name counts as used only once a
    // profile really has it.
    EXPECT_TRUE(list->IsProfileNameUsed("BOB"));
    EXPECT_TRUE(list->IsProfileNameUsed("Cat"));
    EXPECT_FALSE(list->IsProfileNameUsed("bo"));
    EXPECT_FALSE(list->IsProfileNameUsed(""));
    list->InsertProfile(Named(""), -1);
    EXPECT_TRUE(list->IsProfileNameUsed(""));
}

TEST(PlayerProfiles, CurrentProfileRules)
{
    CTestFactory factory;
    ref_ptr<CPlayerProfiles> list = new CPlayerProfiles(factory);
    list->InsertProfile(Named("a"), -1);
    list->InsertProfile(Named("b"), -1);
    list->SetCurrentProfileIndex(1);
    EXPECT_EQ(list->GetCurrentProfile(), list->GetProfile(1));

    ref_ptr<CStdGamePlayerProfile> stranger = Named("x");
    // Caught by hand rather than with EXPECT_THROW because the exact message is checked as well.
    try {
        list->SetCurrentProfile(stranger);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(
            e.what(),
            "CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = 'x')");
    }
    // With two profiles, 2 is the first index out of range. The failed calls must leave the
    // earlier choice in place.
    EXPECT_THROW(list->SetCurrentProfileIndex(2), CException);
    EXPECT_EQ(list->GetCurrentProfile(), list->GetProfile(1));

    // Removing the current profile leaves none; the caller gets the profile.
    ref_ptr<CStdGamePlayerProfile> removed = list->RemoveProfile(1);
    ASSERT_TRUE(removed);
    EXPECT_STREQ(removed->GetName().c_str(), "b");
    EXPECT_EQ(list->GetCurrentProfile(), nullptr);
    // Removal out of range returns null, where choosing a current profile out of range throws.
    EXPECT_EQ(list->RemoveProfile(5), nullptr);

    list->SetCurrentProfile(list->GetProfile(0));
    // -1 is a valid argument here and clears the choice.
    list->SetCurrentProfileIndex(-1);
    EXPECT_EQ(list->GetCurrentProfile(), nullptr);
}

TEST(PlayerProfiles, NoCurrentProfileIsStoredAsMinusOne)
{
    CTestFactory factory;
    ref_ptr<CPlayerProfiles> list = new CPlayerProfiles(factory);
    list->InsertProfile(Named("a"), -1);
    list->InsertProfile(Named("b"), -1);
    list->SetCurrentProfileIndex(0);
    // Removes the profile that was current, so "b" remains in the list with nothing chosen.
    list->RemoveProfile(0);

    Engine::CMemoryFile memory;
    Engine::CArchive out(memory, true);
    list->Serialize(out, 0x11000);
    const uint8_t* bytes = memory.GetBuffer();
    const int32_t size = memory.GetSize();
    ASSERT_GE(size, 4);
    // The index of the current profile is the last field written, four bytes with the lowest
    // first, so -1 shows as four 0xFF bytes. The top byte is widened to unsigned before the shift
    // to keep it out of the sign bit of an int.
    EXPECT_EQ(int32_t(bytes[size - 4] | bytes[size - 3] << 8 | bytes[size - 2] << 16 | uint32_t(bytes[size - 1]) << 24),
              -1);

    // The same file is read back, so its position must return to the start first.
    memory.Seek(0, Engine::CAbstractFile::kFromStart);
    ref_ptr<CPlayerProfiles> loaded = new CPlayerProfiles(factory);
    loaded->InsertProfile(Named("stale"), -1);
    Engine::CArchive in(memory, false);
    loaded->Serialize(in, 0x11000);
    EXPECT_EQ(Names(*loaded), "b"); // reading replaces the list
    EXPECT_EQ(loaded->GetCurrentProfile(), nullptr);
}
