// The process-wide allocation tracker whose report the application prints at
// shutdown. Nothing records allocations on Linux (AddressSanitizer's leak
// checker does that job), so the report stays empty unless a debugging hook
// calls Record.
#pragma once

#include "engine/core/String.h"

#include <cstdint>
#include <map>

namespace Engine {

class CMemoryLeakTracker
{
public:
    static CMemoryLeakTracker& GetInstance();

    // Only allocations recorded from now on are reported.
    void StartReporting() { m_threshold = m_serial + 1; }
    void Record(uintptr_t key, int32_t size, const char* file, int32_t line);
    void Forget(uintptr_t key);
    // Logs the records since the threshold inside a "Memory Leaks" block;
    // logs nothing at all when there are none.
    void ReportLeaks();

private:
    struct SRecord
    {
        int32_t size;
        CString file;
        int32_t line;
        int32_t serial;
        int32_t allocated;
    };

    std::map<uintptr_t, SRecord> m_records;
    int32_t m_serial = 0;
    int32_t m_threshold = 0;
};

} // namespace Engine
