/*
 * Feeds hand-filled records and fixed text to the system information functions, so the expected
 * values do not depend on the machine running the tests. Decoding, parsing and date formatting are
 * checked through their return values alone. The two fixture tests let the log functions write
 * whole blocks first and then compare the lines that ReadLines gives back. Where a block is not
 * determined by the arguments, only its heading is compared.
 */
#include "engine/core/SystemInfo.h"

#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using SysInfoLogTest = EngineTest::CLogTest;

using namespace Engine;

using TextLines = std::vector<std::string>;

TEST_F(SysInfoLogTest, CpuInfoBlockListsFeaturesInTheirFixedOrder)
{
    SProcessorInfo info;
    info.features = CPU_FEATURE_TM | CPU_FEATURE_SSE2 | CPU_FEATURE_RDTSC | CPU_FEATURE_ACPI | CPU_FEATURE_SSE;
    info.speed = 2400;
    info.processors = 8;
    LogProcessorInfo(info);
    // An empty mask keeps the Features line, which then ends at the colon. The processor count
    // stays 8 from the first call, so the second block differs only in speed and features.
    info.features = 0;
    info.speed = 0; // not measured: no speed line
    LogProcessorInfo(info);
    EXPECT_EQ(
        ReadLines(),
        (TextLines{"[CPU Info begin]", "    Speed : 2400 MHz", "    Number of Processors : 8", "    Endian : Little",
                   "    Features : RDTSC SSE SSE2 ACPI TM", "[CPU Info end]", "[CPU Info begin]",
                   "    Number of Processors : 8", "    Endian : Little", "    Features :", "[CPU Info end]"}));
}

TEST(SystemInfo, FeaturesComeOnlyFromLeavesTheProcessorReports)
{
    // The register bits are set from the start while both leaf limits are still at their defaults,
    // so the first result shows that bits count only once the matching limit covers their leaf.
    SCpuIdLeaves leaves;
    leaves.standardEdx = (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26) | (1u << 22) | (1u << 29);
    leaves.extendedEdx = (1u << 22) | (1u << 30) | (1u << 31);
    EXPECT_EQ(DecodeProcessorFeatures(leaves), 0u) << "no identification instruction";

    // Leaf 1 is now covered, and the six bits of standardEdx give the six result bits of 0x6C3.
    // The extended bits still add nothing.
    leaves.maxStandard = 1;
    leaves.maxExtended = 0x80000000u; // extended range without leaf 0x80000001
    EXPECT_EQ(DecodeProcessorFeatures(leaves), 0x6C3u);

    // A limit past 0x80000001 lets the three extendedEdx bits in: 0x6F7 is 0x6C3 plus 0x34.
    leaves.maxExtended = 0x80000008u;
    EXPECT_EQ(DecodeProcessorFeatures(leaves), 0x6F7u);
}

TEST(SystemInfo, DateTimeCarriesTheOffsetFromUniversalTime)
{
    Platform::SLocalTime time;
    time.year = 2009;
    time.month = 1;
    time.day = 15;
    time.hour = 14;
    time.minute = 5;
    time.second = 9;
    // The -30 case needs its sign written apart from the hours, because -30 / 60 is 0 in integers
    // and would lose the minus.
    const struct
    {
        int offset;
        const char* text;
    } cases[] = {{150, "2009-01-15 14:05:09 GMT+2:30"},
                 {-330, "2009-01-15 14:05:09 GMT-5:30"},
                 {-30, "2009-01-15 14:05:09 GMT-0:30"},
                 {0, "2009-01-15 14:05:09 GMT+0:00"}};
    for (const auto& c : cases) {
        time.utcOffsetMinutes = c.offset;
        EXPECT_STREQ(FormatLogDateTime(time).c_str(), c.text);
    }
}

TEST(SystemInfo, MemoryFiguresAre64BitAndPreferAvailableOverFree)
{
    std::istringstream meminfo("MemTotal:       67108864 kB\n"
                               "MemFree:         1048576 kB\n"
                               "MemAvailable:   50331648 kB\n"
                               "SwapTotal:       8388608 kB\n"
                               "SwapFree:        4194304 kB\n");
    // The second argument is the virtual memory in use, here 1 GiB, and comes back as total minus
    // available virtual.
    const SMemoryStatus memory = ParseMemoryStatus(meminfo, uint64_t(1) << 30);
    EXPECT_EQ(memory.totalPhysical, uint64_t(64) << 30);
    EXPECT_EQ(memory.availablePhysical, uint64_t(48) << 30);
    // 16 of 64 GiB are in use, which is 25 percent. The page file figures are physical plus swap:
    // 64 + 8 = 72 GiB in total and 48 + 4 = 52 GiB available.
    EXPECT_EQ(memory.load, 25u);
    EXPECT_EQ(memory.totalPageFile, uint64_t(72) << 30);
    EXPECT_EQ(memory.availablePageFile, uint64_t(52) << 30);
    EXPECT_EQ(memory.totalVirtual - memory.availableVirtual, uint64_t(1) << 30);

    // Without a MemAvailable line the MemFree figure is used, converted from kB to bytes.
    std::istringstream oldKernel("MemTotal: 1024 kB\nMemFree: 256 kB\n");
    EXPECT_EQ(ParseMemoryStatus(oldKernel, 0).availablePhysical, 256u * 1024);
    // With no total to divide by, the load is 0.
    std::istringstream empty("");
    EXPECT_EQ(ParseMemoryStatus(empty, 0).load, 0u);
}

TEST(SystemInfo, KernelReleaseGivesTheVersionNumbers)
{
    const SOsVersion os = ParseOsVersion("Linux", "6.1.0-18-amd64");
    EXPECT_EQ(os.major, 6);
    EXPECT_EQ(os.minor, 1);
    // The build is the third number and ends at the dash, so the 18 after it is not taken.
    EXPECT_EQ(os.build, 0);
    EXPECT_EQ(os.release, "Linux 6.1.0-18-amd64");
    // An empty system name adds no leading space to the release, and text without numbers gives
    // version 0.
    const SOsVersion odd = ParseOsVersion("", "weird");
    EXPECT_EQ(odd.major, 0);
    EXPECT_EQ(odd.release, "weird");
}

TEST_F(SysInfoLogTest, ApplicationInfoWritesItsFourBlocksAndKeepsAvailableMemory)
{
    Platform::SLocalTime now;
    now.year = 2009;
    now.month = 1;
    now.day = 15;
    now.hour = 14;
    now.minute = 5;
    now.second = 9;
    now.utcOffsetMinutes = 150;
    SApplicationInfo application;
    application.name = "Tamberwickson";
    application.buildDate = "Jan 15 2009";
    application.buildTime = "14:00:00";
    EXPECT_GT(LogApplicationInfo(application, now), 0u);

    const TextLines lines = ReadLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(
        TextLines(lines.begin(), lines.begin() + 5),
        (TextLines{"[Application Info begin]", "    Name : Tamberwickson", "    Compiled at : Jan 15 2009, 14:00:00",
                   "    Date/Time: 2009-01-15 14:05:09 GMT+2:30", "[Application Info end]"}));
    // The lines inside the later blocks are not fixed by the arguments, so just the headings are
    // picked out, which checks their number and order.
    TextLines blocks;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(blocks),
                 [](const std::string& line) { return line.find(" begin]") != std::string::npos; });
    EXPECT_EQ(blocks,
              (TextLines{"[Application Info begin]", "[Operation System Info begin]", "[System Info begin]",
                         "[Memory Status begin]"}));
}
