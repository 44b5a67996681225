// Diagnostics the application frame writes into the log at start-up: the
// processor information ("CPU Info"), and the application, operating-system,
// processor and memory blocks. The only figure kept for the program's own use
// is the available physical memory, which decides whether the game preloads
// all sprites.
//
// Everything is read from the processor identification instruction and from
// /proc; the parsing and formatting steps take their input as arguments so
// that fixed values can be checked.
#pragma once

#include "engine/core/String.h"
#include "engine/platform/Time.h"

#include <cstdint>
#include <istream>
#include <string>

namespace Engine {

// Processor feature bits; the software renderer picks its MMX routines by
// CPU_FEATURE_MMX.
enum ECpuFeature : uint32_t
{
    CPU_FEATURE_RDTSC = 0x1,
    CPU_FEATURE_MMX = 0x2,
    CPU_FEATURE_MMXEXT = 0x4,
    CPU_FEATURE_3DNOW = 0x10,
    CPU_FEATURE_3DNOWEXT = 0x20,
    CPU_FEATURE_SSE = 0x40,
    CPU_FEATURE_SSE2 = 0x80,
    CPU_FEATURE_TM = 0x200,
    CPU_FEATURE_ACPI = 0x400,
};

struct SProcessorInfo
{
    uint32_t features = 0; // ECpuFeature bits
    int speed = 0; // MHz; 0 when not measured
    int processors = 0;
};

// The identification registers the features come from. A leaf counts only
// when the highest leaf of its range reaches it; all zero when the processor
// has no identification instruction.
struct SCpuIdLeaves
{
    uint32_t maxStandard = 0;
    uint32_t standardEax = 0; // leaf 1: family, model, stepping
    uint32_t standardEdx = 0; // leaf 1
    uint32_t maxExtended = 0;
    uint32_t extendedEdx = 0; // leaf 0x80000001
};

SCpuIdLeaves ReadCpuIdLeaves();
uint32_t DecodeProcessorFeatures(const SCpuIdLeaves& leaves);

// Detects the processor once per process (the clock speed is measured over
// 10 ms), writes the "CPU Info" block and returns the record.
const SProcessorInfo& ReadProcessorInfo();
// The same record without the log block.
const SProcessorInfo& GetProcessorInfo();
void LogProcessorInfo(const SProcessorInfo& info);

// What LogApplicationInfo needs of the application. The build stamp is the
// application's own __DATE__ and __TIME__.
struct SApplicationInfo
{
    CString name;
    const char* buildDate = "";
    const char* buildTime = "";
};

// "2009-01-15 14:05:09 GMT+2:30": local time and its offset from UTC.
CString FormatLogDateTime(const Platform::SLocalTime& time);

struct SOsVersion
{
    int major = 0;
    int minor = 0;
    int build = 0; // third number of the release, when there is one
    std::string release; // kernel name and release, e.g. "Linux 6.1.0-18-amd64"
};

// From the kernel's type ("Linux") and release ("6.1.0-18-amd64") texts.
SOsVersion ParseOsVersion(const std::string& osType, const std::string& osRelease);

// Byte figures, 64-bit throughout.
struct SMemoryStatus
{
    uint32_t load = 0; // percent of physical memory in use
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPageFile = 0; // physical memory plus swap: what can be committed
    uint64_t availablePageFile = 0;
    uint64_t totalVirtual = 0; // the process's address space
    uint64_t availableVirtual = 0;
};

// From the text of /proc/meminfo and the process's VmSize in bytes.
SMemoryStatus ParseMemoryStatus(std::istream& meminfo, uint64_t processVirtualBytes);
SMemoryStatus ReadMemoryStatus();

// Writes the "Application Info", "Operation System Info", "System Info" and
// "Memory Status" blocks and returns the available physical memory in bytes.
uint64_t LogApplicationInfo(const SApplicationInfo& application);
uint64_t LogApplicationInfo(const SApplicationInfo& application, const Platform::SLocalTime& now);

} // namespace Engine
