/*
 * Tests how a game config is saved to and loaded from memory: settings, player profiles, version
 * and ID checks, and the scrambled, checksummed container around them. A filled config is turned
 * into an image, which is then loaded, compared with a fixed text or damaged on purpose. An image
 * is a scrambled body followed by four checksum bytes that are not scrambled. To forge a valid
 * container, a test has to unscramble the body, edit it, compute the checksum over the plain bytes
 * and scramble it again.
 */
#include "engine/core/ApplicationConfig.h"

#include "engine/core/ConfigFileCodec.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PlayerProfiles.h"
#include "engine/core/tests/ConfigTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Engine::CApplicationConfig;
using Engine::CMemoryFile;
using Engine::CPlayerProfiles;
using Engine::CStdGameConfigFile;
using Engine::ref_ptr;
using EngineTest::CLogCapture;
using EngineTest::CScratchFolder;
using EngineTest::CTestFactory;
using EngineTest::CTestProfile;

namespace {

// A config of the game's kind holding three profiles, the second current.
struct CFilledConfig
{
    // The values differ from one another so that mixed-up fields show: levels are 10, 11 and 12,
    // and the current index is 1, neither the first nor the last.
    explicit CFilledConfig(CTestFactory& factory)
        : config(factory.CreateConfigFile()), profiles(new CPlayerProfiles(factory))
    {
        config->SetPlayerProfiles(profiles.get_raw());
        const char* names[] = {"Ann", "Bob", "Cy"};
        for (int i = 0; i < 3; ++i) {
            auto* profile = new CTestProfile;
            profile->SetName(names[i]);
            profile->m_level = 10 + i;
            // Index -1 appends, so the profiles keep the order of the names array; later tests
            // compare by index and depend on this.
            profiles->InsertProfile(profile, -1);
        }
        profiles->SetCurrentProfileIndex(1);
        config->SetFullScreen(false);
        config->Set32BitColor(true);
        config->SetCounter(77);
    }

    // Saves anew on each call and returns a copy that outlives the memory file. A failed save is
    // recorded as a test failure but does not stop the caller.
    std::vector<uint8_t> Image()
    {
        CMemoryFile memory;
        EXPECT_TRUE(config->SaveToMemory(memory));
        return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetSize());
    }

    ref_ptr<CStdGameConfigFile> config;
    ref_ptr<CPlayerProfiles> profiles;
};

// Two lower-case digits per byte; the buffer holds those and the terminating zero.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

} // namespace

TEST(ConfigFile, RoundTripKeepsSettingsProfilesAndCurrentIndex)
{
    CTestFactory factory;
    CFilledConfig saved(factory);
    std::vector<uint8_t> image = saved.Image();

    CFilledConfig empty(factory);
    empty.profiles->RemoveAll();
    ref_ptr<CStdGameConfigFile> loaded = factory.CreateConfigFile();
    ref_ptr<CPlayerProfiles> profiles = new CPlayerProfiles(factory);
    loaded->SetPlayerProfiles(profiles.get_raw());
    // Set to the opposite of the saved value, so the check for false below can pass only if
    // loading really overwrote it.
    loaded->SetFullScreen(true);
    ASSERT_TRUE(loaded->LoadFromMemory(image.data(), int32_t(image.size())));

    EXPECT_FALSE(loaded->IsFullScreen());
    EXPECT_TRUE(loaded->Is32BitColor());
    EXPECT_FALSE(loaded->GetSecondFlag());
    // Neither volume was set by the filled config; 0.4 comes from the test factory, which gives it
    // to each config it makes.
    EXPECT_EQ(loaded->GetGroup0Volume(), 0.5f);
    EXPECT_EQ(loaded->GetGroup1Volume(), 0.4f);
    EXPECT_EQ(loaded->GetCounter(), 77);
    // Stops here on a wrong count, since the loop below indexes three profiles.
    ASSERT_EQ(profiles->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* profile = static_cast<CTestProfile*>(profiles->GetProfile(i));
        EXPECT_STREQ(profile->GetName().c_str(), saved.profiles->GetProfile(i)->GetName().c_str());
        EXPECT_EQ(profile->m_level, 10 + i);
        // The profile gets the version passed down by the loader, here the factory's default.
        EXPECT_EQ(profile->m_seenVersion, 0x11000u);
    }
    // Compares pointers: the current profile must be the very object at index 1, not one with
    // equal contents.
    EXPECT_EQ(profiles->GetCurrentProfile(), profiles->GetProfile(1));
}

// The scrambling and checksum constants are part of the file format: this
// image must never change, or every player's existing config would be lost.
TEST(ConfigFile, GoldenImage)
{
    CTestFactory factory;
    CFilledConfig filled(factory);
    EXPECT_EQ(Hex(filled.Image()),
              "1632c091ab0f64937b2058477b04013b872b1b6c283d0f7103f86ff1bc8b778ceed64185247373101e11850fd286b00990c9855"
              "c7601053c01a3793f6f45562cabeb3697ee690ac19f1e");
}

TEST(ConfigFileCodec, ScramblingIsItsOwnInverseAndAnyByteChangeShowsInTheChecksum)
{
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    std::vector<uint8_t> copy = data;
    Engine::ScrambleConfigBytes(copy.data(), copy.size());
    // Without this check a scrambler that did nothing would also pass the inverse test.
    EXPECT_NE(copy, data);
    Engine::ScrambleConfigBytes(copy.data(), copy.size());
    EXPECT_EQ(copy, data);
    // The checksum is linear: a change of one byte is seen exactly when the
    // table words its changed bits select do not cancel out. Check every
    // change at every bit phase.
    for (unsigned phase = 0; phase < 17; ++phase)
        for (unsigned mask = 1; mask < 256; ++mask) {
            // The XOR of the table words picked by the changed bits, with the index wrapping at
            // 17. Mask 0x05 at phase 16, for example, combines word 16 with word 1, because (16 +
            // 2) % 17 is 1. A zero result would be a byte change the checksum cannot see.
            uint32_t delta = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
                if (mask & (1u << bit))
                    delta ^= Engine::kConfigChecksumTable[(phase + bit) % 17];
            ASSERT_NE(delta, 0u) << "phase " << phase << " mask " << mask;
        }
}

TEST(ConfigFile, EverySingleChangedByteFailsTheChecksum)
{
    CTestFactory factory;
    CFilledConfig filled(factory);
    const std::vector<uint8_t> image = filled.Image();
    for (size_t i = 0; i < image.size(); ++i) {
        CLogCapture log;
        std::vector<uint8_t> damaged = image;
        // Flips one bit, moving on by one with each byte: byte 9 gets mask 0x02. The loop runs to
        // the end of the image, so damage to the stored checksum itself is covered as well.
        damaged[i] ^= uint8_t(1u << (i % 8));
        ref_ptr<CStdGameConfigFile> config = factory.CreateConfigFile();
        EXPECT_FALSE(config->LoadFromMemory(damaged.data(), int32_t(damaged.size()))) << "byte " << i;
        // Exactly one line is expected. Damage to the ID or version fields must also end as a
        // checksum error, so the checksum is tested before those fields are looked at.
        EXPECT_EQ(log.Count("CConfigFile::LoadFromMemory() : Invalid file CRC"), 1) << "byte " << i;
    }
}

TEST(ConfigFile, VersionsAndIdsAreChecked)
{
    struct Case
    {
        uint32_t fileID;
        uint32_t version;
        bool loads;
        // Null means the load should succeed and the log is not examined.
        const char* log;
    };
    const Case cases[] = {
        {0xFDFDFDFD, 0x10000, true, nullptr}, // older: the body reader gets the stored version
        {0xFDFDFDFD, 0x11000, true, nullptr},
        {0xFDFDFDFD, 0x11001, false, "CConfigFile::LoadFromMemory(...) : Incompatible file version!"},
        {0xFDFDFDFE, 0x11000, false, "CConfigFile::LoadFromMemory(...) : Incompatible file ID!"},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        // The file takes ID and version from the object that writes it, so differing constructor
        // arguments are enough to produce a foreign or newer file with a correct checksum. No
        // profiles are attached here, and saving must still work.
        CStdGameConfigFile writer(c.fileID, c.version);
        CMemoryFile memory;
        ASSERT_TRUE(writer.SaveToMemory(memory));
        CStdGameConfigFile reader(0xFDFDFDFD, 0x11000);
        EXPECT_EQ(reader.LoadFromMemory(memory.GetBuffer(), memory.GetSize()), c.loads) << std::hex << c.version;
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), 1);
        }
    }
}

TEST(ConfigFile, DamagedBodiesAreRefusedWithoutHugeAllocations)
{
    // A well-formed container around a body that lies: a profile count of
    // four billion, and a body cut short in the middle of a profile.
    CTestFactory factory;
    CFilledConfig filled(factory);
    std::vector<uint8_t> image = filled.Image();
    // Drops the four checksum bytes before unscrambling, because they lie outside the scrambled
    // range.
    std::vector<uint8_t> body(image.begin(), image.end() - 4);
    Engine::ScrambleConfigBytes(body.data(), body.size());
    // Position 39 in the plain body, where the 32-bit profile count starts. It must be adjusted
    // whenever a field before the count changes size.
    const size_t countOffset = 4 + 4 + 4 + 4 + 3 + 8 + 12;

    // Rebuilds a container that passes the checksum, so the load gets as far as reading the body.
    // The sum is taken before scrambling and appended low byte first afterwards; another order
    // would fail as a checksum error and never reach the case under test.
    auto rewrap = [](std::vector<uint8_t> plain) {
        uint32_t sum = Engine::ComputeConfigChecksum(plain.data(), plain.size());
        Engine::ScrambleConfigBytes(plain.data(), plain.size());
        for (int i = 0; i < 4; ++i)
            plain.push_back(uint8_t(sum >> (8 * i)));
        return plain;
    };
    // Four 0xFF bytes make the count 4294967295. It is compared with the 27 bytes left after it,
    // so the loader gives up before making profiles.
    std::vector<uint8_t> hugeCount = body;
    for (int i = 0; i < 4; ++i)
        hugeCount[countOffset + i] = 0xFF;
    // Cut inside the second profile's name: the count still fits the bytes.
    std::vector<uint8_t> truncated(body.begin(), body.begin() + countOffset + 4 + 8 + 3);

    CLogCapture log;
    for (const auto& plain : {hugeCount, truncated}) {
        std::vector<uint8_t> file = rewrap(plain);
        ref_ptr<CStdGameConfigFile> config = factory.CreateConfigFile();
        ref_ptr<CPlayerProfiles> profiles = new CPlayerProfiles(factory);
        config->SetPlayerProfiles(profiles.get_raw());
        EXPECT_FALSE(config->LoadFromMemory(file.data(), int32_t(file.size())));
    }
    const std::vector<std::string> expected = {
        "CConfigFile::LoadFromMemory() : Exception : CStdGamePlayerProfiles::Serialize(...) : FAILED : "
        "Profile count 4294967295 does not fit in 27 bytes",
        "CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot read 3 bytes, 2 readed",
    };
    // Compares the whole log, so each bad file must produce its one line, in this order, and
    // nothing more.
    EXPECT_EQ(log.Lines(), expected);
}
