/*
 * Collects processor, kernel and memory figures and writes them to the log in titled blocks. Small
 * readers fetch the raw registers and /proc text, and separate decoding and parsing functions turn
 * that input into records without touching the machine. The processor record is built on first use
 * and then shared by the getters and the system block, while kernel and memory figures are read
 * afresh for each report. LogApplicationInfo runs the blocks in order and returns a figure from
 * the same memory snapshot that it logs.
 */
#include "engine/core/SystemInfo.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#define ENGINE_X86 1
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace Engine {

namespace {

bool Bit(uint32_t value, int bit)
{
    return ((value >> bit) & 1u) != 0;
}

// Without a time-stamp counter the speed stays 0. Thread priorities have no
// effect here, so the measurement runs at the caller's priority.
int MeasureSpeed(uint32_t features)
{
#if ENGINE_X86
    if ((features & CPU_FEATURE_RDTSC) == 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point target = Clock::now() + std::chrono::milliseconds(10);
    const uint64_t start = __rdtsc();
    // Spinning ends close to the deadline. A sleep could overrun it, and with the fixed divisor
    // below a longer interval would raise the result.
    while (Clock::now() < target) {}
    // The interval is 10 ms, or 10000 microseconds, so the division gives ticks per microsecond,
    // which is MHz: 30,000,000 ticks yield 3000.
    return static_cast<int>((__rdtsc() - start) / 10000);
#else
    (void)features;
    return 0;
#endif
}

SProcessorInfo DetectProcessorInfo()
{
    SProcessorInfo info;
    info.features = DecodeProcessorFeatures(ReadCpuIdLeaves());
    // Must follow the feature decoding, because the measurement checks the RDTSC bit before it
    // touches the counter.
    info.speed = MeasureSpeed(info.features);
    info.processors = static_cast<int>(std::thread::hardware_concurrency());
    // The standard library returns 0 when it cannot tell the count, so at least one processor is
    // reported.
    if (info.processors < 1)
        info.processors = 1;
    return info;
}

const char* EndianName()
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return "Big";
#else
    return "Little";
#endif
}

// A file that cannot be opened gives an empty string, since the failed read leaves the line as it
// was constructed.
std::string ReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "VmSize:   123456 kB" from /proc/self/status, in bytes; 0 when missing.
uint64_t ReadProcessVirtualBytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // A line shorter than seven characters simply compares unequal. The conversion skips the
        // padding and stops at the unit, so 123456 kB becomes 126418944 bytes.
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

// The user address space of a 64-bit process (47 bits on x86-64); a 32-bit
// process gets 3 GiB.
uint64_t AddressSpaceBytes()
{
    // The operands are widened before the shift, because neither result fits in a 32-bit int.
    return sizeof(void*) >= 8 ? uint64_t(1) << 47 : uint64_t(3) << 30;
}

void LogApplicationBlock(const SApplicationInfo& application, const Platform::SLocalTime& now)
{
    CLog& log = CLog::GetInstance();
    CLogSection block("Application Info");
    log.WriteLine("Name : %s", application.name.c_str());
    log.WriteLine("Compiled at : %s, %s", application.buildDate, application.buildTime);
    log.WriteLine("Date/Time: %s", FormatLogDateTime(now).c_str());
}

// The kernel stands in for the Windows version record; there is no platform
// id on Linux, so "Platform" is 0.
void LogOsBlock()
{
    const SOsVersion os =
        ParseOsVersion(ReadFirstLine("/proc/sys/kernel/ostype"), ReadFirstLine("/proc/sys/kernel/osrelease"));
    CLog& log = CLog::GetInstance();
    CLogSection block("Operation System Info");
    log.WriteLine("Version : %d.%d", os.major, os.minor);
    log.WriteLine("Patch Version : %s", os.release.c_str());
    log.WriteLine("Build Number : %d", os.build);
    log.WriteLine("Platform : %d", 0);
}

// Type and architecture use the numbers Windows reports for the same
// processor (8664 and 9 for x86-64), so logs from both read alike. Level is
// the family and revision the model and stepping, from identification leaf 1.
void LogSystemBlock()
{
    const SCpuIdLeaves leaves = ReadCpuIdLeaves();
    const uint32_t eax = leaves.standardEax;
    // For example, 0x000906EA has base family 6, base model 0xE and stepping 0xA. The extended
    // model 9 makes the model 0x9E, so the level is logged as 6 and the revision as 0x9E0A, or
    // 40458.
    uint32_t family = (eax >> 8) & 0xF;
    uint32_t model = (eax >> 4) & 0xF;
    // The extended family counts only when the four-bit field is full: 0xF plus an extended value
    // of 0xA gives family 25.
    if (family == 0xF)
        family += (eax >> 20) & 0xFF;
    // Tested after the family has been extended, so the comparison with 0xF also covers the larger
    // families. The extended model supplies the upper four bits.
    if (family == 6 || family >= 0xF)
        model += ((eax >> 16) & 0xF) << 4;
#if defined(__x86_64__)
    const int type = 8664, architecture = 9;
#elif defined(__i386__)
    const int type = 586, architecture = 0;
#else
    const int type = 0, architecture = 0xFFFF;
#endif
    CLog& log = CLog::GetInstance();
    CLogSection block("System Info");
    log.WriteLine("Number of Processors : %d", GetProcessorInfo().processors);
    log.WriteLine("Processor Type : %d", type);
    log.WriteLine("Processor Architecture : %d", architecture);
    log.WriteLine("Processor Level : %d", static_cast<int>(family));
    log.WriteLine("Processor Revision : %d", static_cast<int>((model << 8) | (eax & 0xF)));
}

void LogMemoryBlock(const SMemoryStatus& memory)
{
    CLog& log = CLog::GetInstance();
    CLogSection block("Memory Status");
    log.WriteLine("Memory Load : %u%%", memory.load);
    // The shift turns bytes into whole units of 1048576, rounding down. PRIu64 keeps the format
    // matched to uint64_t on both 32-bit and 64-bit builds.
    log.WriteLine("Total Physically : %" PRIu64 " MB", memory.totalPhysical >> 20);
    log.WriteLine("Avail. Physically : %" PRIu64 " MB", memory.availablePhysical >> 20);
    log.WriteLine("Total Page File : %" PRIu64 " MB", memory.totalPageFile >> 20);
    log.WriteLine("Avail. Page File : %" PRIu64 " MB", memory.availablePageFile >> 20);
    log.WriteLine("Total Virtual : %" PRIu64 " MB", memory.totalVirtual >> 20);
    log.WriteLine("Avail. Virtual : %" PRIu64 " MB", memory.availableVirtual >> 20);
}

SProcessorInfo& ProcessorInfo()
{
    // The first caller pays for the detection, including the timed loop. Initialization of a local
    // static is serialized, so threads arriving meanwhile wait and then share the same record.
    static SProcessorInfo s_info = DetectProcessorInfo();
    return s_info;
}

} // namespace

SCpuIdLeaves ReadCpuIdLeaves()
{
    SCpuIdLeaves leaves;
#if ENGINE_X86
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid_max returns 0 when the identification instruction is missing.
    leaves.maxStandard = __get_cpuid_max(0, nullptr);
    if (leaves.maxStandard >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        leaves.standardEax = eax;
        leaves.standardEdx = edx;
    }
    // Without any standard leaf the extended range is not queried. Its maximum stays 0, which
    // makes the decoder skip it as well.
    if (leaves.maxStandard == 0)
        return leaves;
    leaves.maxExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (leaves.maxExtended >= 0x80000001u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        leaves.extendedEdx = edx;
#endif
    return leaves;
}

// Each register is decoded only if its range reaches the leaf, so stray register values in a
// hand-made record are ignored. Bit 22 means ACPI in the standard leaf but MMXEXT in the extended
// one, so the registers must not be mixed up. A standard EDX of 0x06800010 has bits 4, 23, 25 and
// 26 set and decodes to 0xC3.
uint32_t DecodeProcessorFeatures(const SCpuIdLeaves& leaves)
{
    uint32_t features = 0;
    if (leaves.maxStandard >= 1) {
        const uint32_t edx = leaves.standardEdx;
        features |= Bit(edx, 4) ? uint32_t(CPU_FEATURE_RDTSC) : 0u;
        features |= Bit(edx, 23) ? uint32_t(CPU_FEATURE_MMX) : 0u;
        features |= Bit(edx, 25) ? uint32_t(CPU_FEATURE_SSE) : 0u;
        features |= Bit(edx, 26) ? uint32_t(CPU_FEATURE_SSE2) : 0u;
        features |= Bit(edx, 22) ? uint32_t(CPU_FEATURE_ACPI) : 0u;
        features |= Bit(edx, 29) ? uint32_t(CPU_FEATURE_TM) : 0u;
    }
    if (leaves.maxExtended >= 0x80000001u) {
        const uint32_t edx = leaves.extendedEdx;
        features |= Bit(edx, 22) ? uint32_t(CPU_FEATURE_MMXEXT) : 0u;
        features |= Bit(edx, 31) ? uint32_t(CPU_FEATURE_3DNOW) : 0u;
        features |= Bit(edx, 30) ? uint32_t(CPU_FEATURE_3DNOWEXT) : 0u;
    }
    return features;
}

const SProcessorInfo& GetProcessorInfo()
{
    return ProcessorInfo();
}

// Each call writes the block again. Detection happens here only if no earlier call has already
// needed the record.
const SProcessorInfo& ReadProcessorInfo()
{
    const SProcessorInfo& info = ProcessorInfo();
    LogProcessorInfo(info);
    return info;
}

void LogProcessorInfo(const SProcessorInfo& info)
{
    // The labels carry their own leading space, so they can be appended directly one after
    // another. The table order is the order in the log.
    static const struct
    {
        uint32_t bit;
        const char* label;
    } kLabels[] = {
        {CPU_FEATURE_RDTSC, " RDTSC"}, {CPU_FEATURE_MMX, " MMX"},           {CPU_FEATURE_MMXEXT, " MMXExt"},
        {CPU_FEATURE_3DNOW, " 3DNow"}, {CPU_FEATURE_3DNOWEXT, " 3DNowExt"}, {CPU_FEATURE_SSE, " SSE"},
        {CPU_FEATURE_SSE2, " SSE2"},   {CPU_FEATURE_ACPI, " ACPI"},         {CPU_FEATURE_TM, " TM"},
    };
    CLog& log = CLog::GetInstance();
    CLogSection block("CPU Info");
    if (info.speed != 0)
        log.WriteLine("Speed : %d MHz", info.speed);
    log.WriteLine("Number of Processors : %d", info.processors);
    log.WriteLine("Endian : %s", EndianName());
    log.Write("Features :");
    for (const auto& label : kLabels) {
        if ((info.features & label.bit) != 0)
            log.Append("%s", label.label);
    }
    log.AppendLine("%s", "");
}

CString FormatLogDateTime(const Platform::SLocalTime& time)
{
    const int offset = time.utcOffsetMinutes;
    // The sign is printed separately because division and remainder would both carry it. An offset
    // of -150 gives "GMT-2:30", and -30 gives "GMT-0:30", where the hour alone would lose the
    // sign.
    const int magnitude = offset < 0 ? -offset : offset;
    return FormatString("%d-%02d-%02d %02d:%02d:%02d GMT%c%d:%02d", time.year, time.month, time.day, time.hour,
                        time.minute, time.second, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// Fills major, minor and build in turn and stops at the first piece that does not start with a
// digit, leaving the rest 0. "6.1.0-18-amd64" gives 6, 1, 0, while "5.10-rc1" gives 5, 10 and
// build 0.
SOsVersion ParseOsVersion(const std::string& osType, const std::string& osRelease)
{
    SOsVersion os;
    os.release = osType.empty() ? osRelease : osType + " " + osRelease;
    int* parts[] = {&os.major, &os.minor, &os.build};
    const char* p = osRelease.c_str();
    for (int* part : parts) {
        // strtol would accept a sign or leading blanks, so without this test the "-18" of a suffix
        // could be read as a number. The test also ends the loop at the terminator.
        if (*p < '0' || *p > '9')
            break;
        char* end = nullptr;
        *part = static_cast<int>(std::strtol(p, &end, 10));
        // Only a dot is stepped over. Any other character stays in place and fails the digit test
        // in the next round.
        p = *end == '.' ? end + 1 : end;
    }
    return os;
}

SMemoryStatus ParseMemoryStatus(std::istream& meminfo, uint64_t processVirtualBytes)
{
    uint64_t total = 0, available = 0, free = 0, swapTotal = 0, swapFree = 0;
    bool hasAvailable = false;
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kb = 0;
        // Lines without a name followed by a number are skipped; the unit after the number is not
        // looked at.
        if (!(fields >> key >> kb))
            continue;
        const uint64_t bytes = kb * 1024;
        if (key == "MemTotal:")
            total = bytes;
        else if (key == "MemAvailable:")
            available = bytes, hasAvailable = true;
        else if (key == "MemFree:")
            free = bytes;
        else if (key == "SwapTotal:")
            swapTotal = bytes;
        else if (key == "SwapFree:")
            swapFree = bytes;
    }
    SMemoryStatus memory;
    memory.totalPhysical = total;
    // The flag tells a reported value of zero from a missing line; only the missing line falls
    // back to free memory.
    memory.availablePhysical = hasAvailable ? available : free;
    // Keeps the unsigned subtraction for the load from wrapping around.
    if (memory.availablePhysical > total)
        memory.availablePhysical = total;
    // With 8 GiB in total and 2 GiB available, the load is 6 * 100 / 8 = 75. A zero total reports
    // 0 instead of dividing by it.
    memory.load = total != 0 ? static_cast<uint32_t>((total - memory.availablePhysical) * 100 / total) : 0;
    memory.totalPageFile = total + swapTotal;
    memory.availablePageFile = memory.availablePhysical + swapFree;
    memory.totalVirtual = AddressSpaceBytes();
    memory.availableVirtual = processVirtualBytes < memory.totalVirtual ? memory.totalVirtual - processVirtualBytes : 0;
    return memory;
}

// If /proc/meminfo cannot be opened, the physical, page file and load figures are 0, while the
// virtual ones are still filled in.
SMemoryStatus ReadMemoryStatus()
{
    std::ifstream meminfo("/proc/meminfo");
    return ParseMemoryStatus(meminfo, ReadProcessVirtualBytes());
}

uint64_t LogApplicationInfo(const SApplicationInfo& application)
{
    return LogApplicationInfo(application, Platform::GetLocalTime());
}

uint64_t LogApplicationInfo(const SApplicationInfo& application, const Platform::SLocalTime& now)
{
    // Read once before any block is written, so the logged and returned figures agree.
    const SMemoryStatus memory = ReadMemoryStatus();
    LogApplicationBlock(application, now);
    LogOsBlock();
    LogSystemBlock();
    LogMemoryBlock(memory);
    return memory.availablePhysical;
}

} // namespace Engine
